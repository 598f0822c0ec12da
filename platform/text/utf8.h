// UTF-8, the one reading of it: the host's names, the terminal's keys and
// pastes, a started program's output and its captured lines, and the
// columns of a message's line are all decoded here, by one set of rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class Utf8Status : uint8_t {
  Valid,       // a whole character
  Incomplete,  // a valid start that the end of the bytes cuts short
  Invalid,     // no character: `length` bytes to pass over
};

struct Utf8Char {
  char32_t ch = 0;
  std::size_t length = 0;
  Utf8Status status = Utf8Status::Invalid;
};

// The character at the start of `bytes` (not empty). Overlong forms,
// surrogates and values past U+10FFFF are invalid. An invalid sequence is
// as long as its longest valid start (at least one byte), so that the byte
// that broke it is read again as the start of what follows: "\xE2\x82A"
// is an invalid sequence of two bytes, then "A".
Utf8Char DecodeUtf8(std::string_view bytes);

// How much of `bytes` comes before a character that their end cuts short
// (all of them when none is).
std::size_t Utf8CompleteLength(std::string_view bytes);

// True when the bytes are UTF-8 through and through.
bool IsValidUtf8(std::string_view bytes);

// Appends a character as UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

// A byte that goes on a character begun before it (10xxxxxx): what a
// count of the characters of valid UTF-8 passes over.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The C1 controls (U+0080-U+009F): characters no text shows.
constexpr bool IsC1Control(char32_t ch) { return ch >= 0x80 && ch <= 0x9F; }

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

}  // namespace platform
