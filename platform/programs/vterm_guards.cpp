#include "platform/programs/vterm_guards.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

#include "platform/text/utf8.h"

namespace platform {
namespace {

// Ends the sequence libvterm is reading, and is nothing itself: what takes
// the place of a sequence's last byte when the sequence is left out.
constexpr char Cancel = 0x18;

bool isRepeat(const OutputTokens& tokens) {
  return tokens.final() == 'b' && tokens.leader() == 0 && !tokens.intermediate();
}

}  // namespace

// The output to libvterm, with the column-mode switches acted on where
// they are in it and what a terminal ignores or libvterm mishandles left
// out.
void VTermInput::feed(const char* bytes, size_t length) {
  size_t start = 0;  // bytes before it are with libvterm, or left out
  tokens_.forgetSequenceStart();
  for (size_t at = 0; at < length;) {
    const bool inString = tokens_.inString();
    const OutputTokens::Token token = tokens_.next(bytes, at, length);
    if (token.kind != OutputTokens::Kind::Text && heldLength_ > 0) {
      input(bytes + start, at - start);
      start = at;
      dropHeld();
    }
    if (inString || tokens_.inString() || tokens_.endedString()) {
      // A string sequence, left out from its ESC on; libvterm may have
      // its ESC from the last piece, which the cancel takes back.
      if (!inString) {
        const size_t from = std::clamp(tokens_.sequenceStart(), start, at);
        input(bytes + start, from - start);
        input(&Cancel, 1);
      }
      start = token.end;
      // Ended by an ESC that starts another sequence: that ESC is given.
      if (token.kind == OutputTokens::Kind::String && tokens_.inSequence()) input("\033", 1);
      at = token.end;
      continue;
    }
    switch (token.kind) {
      case OutputTokens::Kind::Text: {
        bool plain = heldLength_ == 0;
        for (size_t i = at; plain && i < token.end; ++i) plain = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (!plain) {
          input(bytes + start, at - start);
          text(bytes + at, token.end - at, token.end == length);
          start = token.end;
        }
        break;
      }
      case OutputTokens::Kind::Ignored:  // one byte, the token's last
        input(bytes + start, token.end - 1 - start);
        start = token.end;
        break;
      case OutputTokens::Kind::Escape:
        if (tokens_.final() == '8') {  // DECRC
          input(bytes + start, token.end - start);
          start = token.end;
          keepCursorOnScreen();
        }
        break;
      case OutputTokens::Kind::Csi:
        if (isRepeat(tokens_)) {
          input(bytes + start, token.end - 1 - start);
          input(&Cancel, 1);
          start = token.end;
        } else if ((tokens_.final() == 'h' || tokens_.final() == 'l') && tokens_.leader() == '?') {
          input(bytes + start, token.end - start);
          start = token.end;
          if (!tokens_.intermediate() && switchesColumnMode()) columnModeSwitched();
          else keepCursorOnScreen();  // 1048 and 1049 restore the cursor too
        }
        break;
      default:
        break;
    }
    at = token.end;
  }
  input(bytes + start, length - start);
}

// Text with a byte from 0x80 up, or the rest of a character held: given as
// whole, valid characters (see the header), the start of one that the end
// of the piece cuts short held for the next.
void VTermInput::text(const char* bytes, size_t length, bool pieceEnds) {
  text_.clear();
  size_t i = 0;
  if (heldLength_ > 0) {
    char joined[8];
    const size_t held = heldLength_, more = std::min(length, sizeof held_ - held);
    std::memcpy(joined, held_, held);
    std::memcpy(joined + held, bytes, more);
    const Utf8Char c = DecodeUtf8(std::string_view(joined, held + more));
    heldLength_ = 0;
    if (c.status == Utf8Status::Incomplete && more == length && pieceEnds) {
      std::memcpy(held_, joined, held + more);
      heldLength_ = held + more;
      return;
    }
    if (c.status != Utf8Status::Valid) AppendUtf8(text_, ReplacementCharacter);
    else if (!IsC1Control(c.ch)) text_.append(joined, c.length);
    i = c.status == Utf8Status::Incomplete ? length : c.length - held;
  }
  size_t clean = i;  // bytes from here on go as they are
  while (i < length) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(std::string_view(bytes + i, length - i));
    if (c.status == Utf8Status::Valid && !IsC1Control(c.ch)) {
      i += c.length;
      continue;
    }
    text_.append(bytes + clean, i - clean);
    if (c.status == Utf8Status::Incomplete && pieceEnds) {
      std::memcpy(held_, bytes + i, length - i);
      heldLength_ = length - i;
      i = clean = length;
      break;
    }
    if (c.status != Utf8Status::Valid) AppendUtf8(text_, ReplacementCharacter);
    i += c.length;
    clean = i;
  }
  if (clean == 0 && text_.empty()) return input(bytes, length);
  text_.append(bytes + clean, length - clean);
  input(text_.data(), text_.size());
}

// A character cut short by what follows it.
void VTermInput::dropHeld() {
  heldLength_ = 0;
  static constexpr char Replacement[] = "\xEF\xBF\xBD";
  input(Replacement, sizeof Replacement - 1);
}

// DECSET or DECRST with mode 3 among its modes.
bool VTermInput::switchesColumnMode() const {
  for (int i = 0; i < tokens_.argumentCount(); ++i)
    if (tokens_.argument(i) == 3) return true;
  return false;
}

// libvterm reads two bytes past the end of what it is given when that ends
// in a string sequence closed by ESC, a control and "\\": the last bytes
// are given from a copy with room after it.
void VTermInput::input(const char* bytes, size_t length) {
  if (length == 0) return;
  if (length > InputTail) {
    // Cut before a character, not inside one: libvterm decodes a
    // character split between two writes as two wrong ones.
    const size_t cut = Utf8CompleteLength(std::string_view(bytes, length - InputTail));
    vterm_input_write(vt_, bytes, cut);
    bytes += cut;
    length -= cut;
  }
  std::memcpy(tail_, bytes, length);
  vterm_input_write(vt_, tail_, length);
}

// libvterm restores a cursor saved on a larger screen where it was: it is
// moved onto the screen, by relative moves, which libvterm keeps inside the
// margins too.
void VTermInput::keepCursorOnScreen() {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string moves;
  const auto move = [&](int count, char direction) {
    if (count > 0) moves += "\033[" + std::to_string(count) + direction;
  };
  move(pos.row - (rows - 1), 'A');
  move(-pos.row, 'B');
  move(pos.col - (columns - 1), 'D');
  move(-pos.col, 'C');
  input(moves.data(), moves.size());
}

void VTermInput::resized(int rows, int columns) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  const int row = std::clamp(pos.row, 0, std::max(rows, 1) - 1);
  const int column = std::clamp(pos.col, 0, std::max(columns, 1) - 1);
  // Margins reset (which homes the cursor), then the cursor put back.
  const std::string reset = std::string(1, Cancel) + "\033[r\033[s\033[" + std::to_string(row + 1) + ";" +
                            std::to_string(column + 1) + "H";
  input(reset.data(), reset.size());
  // libvterm reads no string sequence (feed leaves them out): one under
  // way goes on being left out; any other is over for both.
  if (!tokens_.inString()) tokens_ = OutputTokens();
}

// A VT100 switching between 80 and 132 columns clears the screen, resets
// the scrolling region and homes the cursor. The program keeps the size it
// has: the terminal's.
void VTermInput::columnModeSwitched() {
  static constexpr char Reset[] = "\033[r\033[2J\033[H";
  input(Reset, sizeof Reset - 1);
}

}  // namespace platform
