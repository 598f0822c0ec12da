#include "platform/programs/vterm_guards.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace platform {

// The output to libvterm, with the column-mode switches acted on where
// they are in it and what a terminal ignores left out.
void VTermInput::feed(const char* bytes, size_t length) {
  size_t start = 0;  // bytes before it are with libvterm
  for (size_t at = 0; at < length;) {
    const OutputTokens::Token token = tokens_.next(bytes, at, length);
    if (token.kind == OutputTokens::Kind::Ignored) {  // one byte, the token's last
      input(bytes + start, token.end - 1 - start);
      start = token.end;
    } else if (token.kind == OutputTokens::Kind::Csi && (tokens_.final() == 'h' || tokens_.final() == 'l') &&
               tokens_.leader() == '?' && !tokens_.intermediate() && switchesColumnMode()) {
      input(bytes + start, token.end - start);
      start = token.end;
      columnModeSwitched();
    }
    at = token.end;
  }
  input(bytes + start, length - start);
}

// DECSET or DECRST with mode 3 among its modes.
bool VTermInput::switchesColumnMode() const {
  for (int i = 0; i < tokens_.argumentCount(); ++i)
    if (tokens_.argument(i) == 3) return true;
  return false;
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

}  // namespace platform
