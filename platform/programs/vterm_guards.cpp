#include "platform/programs/vterm_guards.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace platform {

// The output to libvterm, with the column-mode switches acted on where
// they are in it and the controls inside string sequences left out.
void VTermInput::feed(const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    auto found = OutputScanner::Found::Nothing;
    size_t end = scanner_.next(bytes, done, length, &found);
    input(bytes + done, end - done);
    done = end;
    if (found == OutputScanner::Found::ColumnMode) columnModeSwitched();
    if (found == OutputScanner::Found::Ignored) ++done;
  }
}

// Everything libvterm reads goes through here, for two faults of libvterm
// 0.1.4: it decodes a UTF-8 character split between two writes as two
// wrong ones, so the start of a character at the end waits for the rest;
// and it reads two bytes past the end of what it is given when that ends
// in a string sequence closed by ESC, a control and "\\", so the last bytes
// are given from a copy with room after it (deliver).
void VTermInput::input(const char* bytes, size_t length) {
  if (carried_ > 0) {
    size_t more = 0;
    while (more < length && more + carried_ < sizeof carry_ &&
           (static_cast<unsigned char>(bytes[more]) & 0xC0) == 0x80)
      ++more;
    char joined[sizeof carry_];
    std::memcpy(joined, carry_, carried_);
    std::memcpy(joined + carried_, bytes, more);
    const size_t joinedLength = carried_ + more;
    carried_ = 0;
    bytes += more;
    length -= more;
    if (length == 0 && incompleteEnd(joined, joinedLength) == joinedLength) {
      std::memcpy(carry_, joined, joinedLength);  // still waiting for its end
      carried_ = joinedLength;
      return;
    }
    deliver(joined, joinedLength);
  }
  carried_ = incompleteEnd(bytes, length);
  std::memcpy(carry_, bytes + length - carried_, carried_);
  deliver(bytes, length - carried_);
}

// How many bytes at the end are the start of a UTF-8 character whose
// other bytes have not come yet.
size_t VTermInput::incompleteEnd(const char* bytes, size_t length) {
  for (size_t back = 1; back <= 3 && back <= length; ++back) {
    auto c = static_cast<unsigned char>(bytes[length - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (c < 0xC0) return 0;
    size_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return size > back ? back : 0;
  }
  return 0;
}

void VTermInput::deliver(const char* bytes, size_t length) {
  if (length == 0) return;
  if (length > InputTail) {
    // Cut before a character, not inside one.
    size_t cut = length - InputTail;
    while (cut > 0 && length - cut < InputTail + 3 &&
           (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
      --cut;
    vterm_input_write(vt_, bytes, cut);
    bytes += cut;
    length -= cut;
  }
  std::memcpy(tail_, bytes, length);
  vterm_input_write(vt_, tail_, length);
}

// A VT100 switching between 80 and 132 columns clears the screen, resets
// the scrolling region and homes the cursor. The program keeps the size it
// has: the terminal's.
void VTermInput::columnModeSwitched() {
  static constexpr char Reset[] = "\033[r\033[2J\033[H";
  input(Reset, sizeof Reset - 1);
}

size_t VTermInput::OutputScanner::next(const char* bytes, size_t from, size_t length,
                                        Found* found) {
  // CAN and SUB end any sequence; inside a string, the other controls but
  // BEL (an end) and ESC are ignored, and so are NUL and DEL.
  auto ignoredInString = [](unsigned char c) {
    return (c < 0x20 && c != 0x07 && c != 0x18 && c != 0x1A && c != 0x1B) || c == 0x7F;
  };
  for (size_t i = from; i < length; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::Ground: {
        const void* esc = std::memchr(bytes + i, 0x1B, length - i);
        if (!esc) return length;
        i = size_t(static_cast<const char*>(esc) - bytes);
        state_ = State::Escape;
        break;
      }
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          private_ = intermediate_ = modeThree_ = tooMany_ = false;
          parameter_ = separators_ = 0;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
          state_ = State::String;
        } else if (c == 0x18 || c == 0x1A || (c >= 0x30 && c < 0x7F)) {
          state_ = State::Ground;
        }
        // Intermediates (ESC ( B), controls, another ESC, DEL and bytes
        // from 0x80 up keep it going, as libvterm takes them.
        break;
      case State::Csi:
        // libvterm 0.1.4 writes arguments past the 16th beyond its array:
        // they are left out, as a terminal ignores arguments it has no
        // room for.
        if (separators_ >= MaxCsiArguments - 1 &&
            ((c >= '0' && c <= '9' && tooMany_) || c == ';' || c == ':')) {
          tooMany_ = true;
          *found = Found::Ignored;
          return i;
        }
        if (c >= '0' && c <= '9') {
          parameter_ = std::min(parameter_ * 10 + (c - '0'), 10000);
        } else if (c == ';' || c == ':') {
          modeThree_ = modeThree_ || parameter_ == 3;
          parameter_ = 0;
          ++separators_;
        } else if (c == '?' || c == '<' || c == '=' || c == '>') {
          private_ = c == '?';
        } else if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = true;
        } else if (c >= 0x40 && c <= 0x7E) {
          state_ = State::Ground;
          modeThree_ = modeThree_ || parameter_ == 3;
          if (private_ && !intermediate_ && modeThree_ && (c == 'h' || c == 'l')) {
            *found = Found::ColumnMode;
            return i + 1;
          }
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A || c >= 0x80) {
          state_ = State::Ground;  // as libvterm ends it there
        }
        break;
      case State::String:
        if (ignoredInString(c)) {
          *found = Found::Ignored;
          return i;
        }
        if (c == 0x07 || c == 0x18 || c == 0x1A) state_ = State::Ground;
        if (c == 0x1B) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        if (ignoredInString(c)) {
          *found = Found::Ignored;
          return i;
        }
        // ESC \ ends the string, another ESC leaves it waiting for the byte
        // after that; anything else ends it and begins a sequence.
        if (c == 0x1B) break;
        state_ = c == '\\' ? State::Ground : State::Escape;
        if (c != '\\') --i;  // read again as the byte after ESC (wraps at 0, as size_t does)
        break;
    }
  }
  return length;
}

}  // namespace platform
