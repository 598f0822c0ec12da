// Length-limited byte strings. Every text of Tarveno is a run of code page
// 437 bytes with a fixed capacity; assigning a longer value cuts it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// Keeps the bytes inside the object, with no allocation and no terminating zero, so data() must be
// read together with length(). The members that set the length hold it to N at most. Indexing and
// writing through data() are unchecked and do not change the length.
template <std::size_t N>
class PString {
 public:
  static constexpr std::size_t capacity = N;

  PString() = default;
  PString(std::string_view text) { assign(text); }  // NOLINT: implicit by design
  // The pointer must not be null, and the text ends at its first zero byte; the string_view form
  // keeps zero bytes.
  PString(const char* text) { assign(std::string_view(text)); }
  PString(const std::string& text) { assign(std::string_view(text)); }  // NOLINT
  template <std::size_t M>
  PString(const PString<M>& other) { assign(other.view()); }

  PString& operator=(std::string_view text) { assign(text); return *this; }
  PString& operator=(const char* text) { assign(std::string_view(text)); return *this; }
  PString& operator=(const std::string& text) { assign(std::string_view(text)); return *this; }
  template <std::size_t M>
  PString& operator=(const PString<M>& other) { assign(other.view()); return *this; }

  void assign(std::string_view text) {
    // The cut is silent: a PString<3> given "abcde" holds "abc". It counts bytes, so a UTF-8
    // character can be split.
    length_ = std::min(text.size(), N);
    std::copy_n(text.data(), length_, data_.data());
  }
  // The old bytes stay in data_; only the length says what counts.
  void clear() { length_ = 0; }

  PString& operator+=(std::string_view text) {
    // Cannot wrap below zero, since length_ never exceeds N. A PString<5> holding "abc" has room
    // for 2, so adding "defg" gives "abcde".
    std::size_t room = N - length_;
    std::size_t n = std::min(room, text.size());
    std::copy_n(text.data(), n, data_.data() + length_);
    length_ += n;
    return *this;
  }
  // On a full string the character is dropped without notice.
  PString& operator+=(char c) { return *this += std::string_view(&c, 1); }

  std::size_t length() const { return length_; }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return data_.data(); }
  char* data() { return data_.data(); }
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }
  // Borrows the object's own storage: the view must not outlive it, and it keeps its old length
  // when the string changes later.
  std::string_view view() const { return std::string_view(data_.data(), length_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  friend bool operator==(const PString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const PString& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const PString& a, const std::string& b) { return a.view() == std::string_view(b); }
  friend bool operator==(const PString& a, const PString& b) { return a.view() == b.view(); }
  template <std::size_t M>
  friend bool operator==(const PString& a, const PString<M>& b) { return a.view() == b.view(); }
  friend std::ostream& operator<<(std::ostream& out, const PString& s) { return out << s.view(); }
  // Compares just the bytes in use, as unsigned values, so accented 437 letters such as 0x82 sort
  // after 'z'.
  friend auto operator<=>(const PString& a, const PString& b) { return a.view() <=> b.view(); }

 private:
  std::size_t length_ = 0;
  std::array<char, N> data_{};
};

// Host paths are longer than DOS ones; directory texts use this capacity.
inline constexpr std::size_t PathCapacity = 4096;
using PathString = PString<PathCapacity>;

}  // namespace platform
