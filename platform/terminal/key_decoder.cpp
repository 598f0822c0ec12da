#include "platform/terminal/key_decoder.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "platform/text/cp437.h"
#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

constexpr uint8_t AltDigit0 = 129;

// xterm numbers the modified function keys on: F13-F24 are Shift+F1-F12,
// F25-F36 Ctrl+, F37-F48 Ctrl+Shift+ (no PC code), F49-F60 Alt+.
bool functionKey(int n, uint8_t* code) {
  auto pick = [&](int base, uint8_t first, uint8_t eleventh) {
    int i = n - base;  // 0..11
    *code = i < 10 ? static_cast<uint8_t>(first + i) : static_cast<uint8_t>(eleventh + (i - 10));
    return true;
  };
  if (n >= 1 && n <= 12) return pick(1, keys::F1, keys::F11);
  if (n >= 13 && n <= 24) return pick(13, keys::ShiftF1, keys::ShiftF11);
  if (n >= 25 && n <= 36) return pick(25, keys::CtrlF1, keys::CtrlF11);
  if (n >= 49 && n <= 60) return pick(49, keys::AltF1, keys::AltF11);
  return false;
}

// The editing keypad as VT220, tmux, screen, PuTTY and rxvt send it:
// ESC [ n ~ without modifiers. 1 and 7 are Home, 4 and 8 End.
bool editingKey(const std::string& params, uint8_t* code) {
  if (params.size() != 1) return false;
  switch (params[0]) {
    case '1': case '7': *code = keys::Home; return true;
    case '4': case '8': *code = keys::End; return true;
    case '2': *code = keys::Ins; return true;
    case '3': *code = keys::Del; return true;
    case '5': *code = keys::PgUp; return true;
    case '6': *code = keys::PgDn; return true;
    default: return false;
  }
}

}  // namespace

bool PcKeyForCursesCode(int cursesCode, Key* key) {
  uint8_t code = 0;
  if (cursesCode >= KEY_F(1) && cursesCode <= KEY_F(63)) {
    if (!functionKey(cursesCode - KEY_F0, &code)) return false;
    *key = Key{true, code};
    return true;
  }
  switch (cursesCode) {
    case KEY_ENTER: *key = Key{false, keys::Enter}; return true;
    case KEY_BACKSPACE: *key = Key{false, keys::Backspace}; return true;
    case KEY_BTAB: code = keys::ShiftTab; break;
    // Shifted cursor keys are the cursor keys, as on the PC keyboard.
    case KEY_UP: case KEY_SR: code = keys::Up; break;
    case KEY_DOWN: case KEY_SF: code = keys::Down; break;
    case KEY_LEFT: case KEY_SLEFT: code = keys::Left; break;
    case KEY_RIGHT: case KEY_SRIGHT: code = keys::Right; break;
    case KEY_HOME: case KEY_SHOME: case KEY_A1: case KEY_FIND: code = keys::Home; break;
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_SELECT: code = keys::End; break;
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: code = keys::PgUp; break;
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: code = keys::PgDn; break;
    case KEY_IC: case KEY_SIC: code = keys::Ins; break;
    case KEY_DC: case KEY_SDC: code = keys::Del; break;
    default: return false;
  }
  *key = Key{true, code};
  return true;
}

void KeyDecoder::mapKeyCode(int cursesCode, uint8_t extended) {
  for (auto& entry : mapped_) {
    if (entry.first == cursesCode) {
      entry.second = extended;
      return;
    }
  }
  mapped_.emplace_back(cursesCode, extended);
}

Key KeyDecoder::next() {
  Key k = ready_.front();
  ready_.pop_front();
  return k;
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  ready_.clear();
}

void KeyDecoder::feed(TerminalInput input) {
  switch (state_) {
    case State::Ground:
      plain(input);
      return;
    case State::Escape: {
      state_ = State::Ground;
      if (input.keyCode) {
        // Alt with a function or cursor key: the key alone.
        plain(input);
        return;
      }
      int c = input.value;
      if (c == '[') {
        state_ = State::Csi;
        csiParams_.clear();
        csiIntermediate_ = false;
        return;
      }
      if (c == 'O') {  // Alt+O, unless a sequence follows at once
        state_ = State::Ss3;
        return;
      }
      if (c >= 'a' && c <= 'z') return extended(keys::AltLetterCodes[c - 'a']);
      if (c >= 'A' && c <= 'Z') return extended(keys::AltLetterCodes[c - 'A']);
      if (c >= '1' && c <= '9') return extended(static_cast<uint8_t>(keys::AltDigit1 + (c - '1')));
      if (c == '0') return extended(AltDigit0);
      ready_.push_back(Key{false, keys::Esc});
      plain(input);
      return;
    }
    case State::Csi:
      // A control sequence ncurses did not recognise: parameters and
      // intermediates, then one final byte. It is not typed text; the
      // editing keys among them are keys.
      if (!input.keyCode && input.value >= 0x30 && input.value <= 0x3F) {
        if (csiParams_.size() < 16) csiParams_ += static_cast<char>(input.value);
        return;
      }
      if (!input.keyCode && input.value >= 0x20 && input.value <= 0x2F) {
        csiIntermediate_ = true;
        return;
      }
      state_ = State::Ground;
      if (!input.keyCode && input.value >= 0x40 && input.value <= 0x7E) {
        uint8_t code;
        if (input.value == '~' && !csiIntermediate_ && editingKey(csiParams_, &code)) extended(code);
        return;
      }
      plain(input);
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (!input.keyCode && input.value >= 0x20 && input.value <= 0x7E) return;
      plain(input);
      return;
  }
}

void KeyDecoder::idle() {
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      ready_.push_back(Key{false, keys::Esc});
      break;
    case State::Ss3:
      // Esc and a capital O with nothing after it: Alt+O.
      extended(keys::AltLetterCodes['o' - 'a']);
      break;
    case State::Csi:
      break;
  }
  state_ = State::Ground;
}

void KeyDecoder::plain(TerminalInput input) {
  if (!input.keyCode) return character(input.value);
  Key k;
  if (PcKeyForCursesCode(input.value, &k)) {
    ready_.push_back(k);
    return;
  }
  for (const auto& entry : mapped_) {
    if (entry.first == input.value) return extended(entry.second);
  }
  // Keys without a PC code (mouse, resize, unknown) are dropped.
}

void KeyDecoder::character(int ch) {
  if (ch == keys::Esc) {
    state_ = State::Escape;
    return;
  }
  if (ch == '\r' || ch == '\n') {
    ready_.push_back(Key{false, keys::Enter});
    return;
  }
  if (ch == 0x7F || ch == 0x08) {
    ready_.push_back(Key{false, keys::Backspace});
    return;
  }
  if (ch >= 1 && ch < 0x7F) {
    ready_.push_back(Key{false, static_cast<uint8_t>(ch)});
    return;
  }
  if (ch >= 0x80) {
    // Typed Unicode: its code page 437 byte. Characters whose byte is a
    // control code in the table (the PC pictures) would arrive as control
    // keys, so only the upper half is taken.
    int b = UnicodeToCp437(static_cast<char32_t>(ch));
    if (b >= 0x80) ready_.push_back(Key{false, static_cast<uint8_t>(b)});
  }
  // NUL (Ctrl+Space) and characters outside code page 437 are dropped.
}

}  // namespace platform
