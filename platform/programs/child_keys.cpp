// Keys and mouse events typed for a started program, given to libvterm,
// which encodes them in the modes the program set.
#include <vterm.h>

#include "platform/programs/child_screen.h"
#include "platform/terminal/keyboard.h"
#include "platform/text/cp437.h"

namespace platform {

void ChildScreen::key(Key k) {
  if (k.isMouse()) return mouse(k);
  if (!k.extended) {
    switch (k.code) {
      case keys::Enter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); return;
      case keys::Backspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); return;
      case keys::Tab: vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE); return;
      case keys::Esc: vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE); return;
      default: break;
    }
    char32_t c = k.code < 0x80 ? char32_t(k.code) : Cp437ToUnicode[k.code];
    vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
    return;
  }
  extendedKey(k.code);
}

// Only a program that asked for the mouse gets its events, encoded by
// libvterm in the reporting mode and form the program chose.
void ChildScreen::mouse(Key k) {
  if (!mouseWanted_) return;
  vterm_mouse_move(vt_, k.row - 1, k.column - 1, VTERM_MOD_NONE);
  switch (k.mouse) {
    case MouseAction::Press: vterm_mouse_button(vt_, k.button, true, VTERM_MOD_NONE); break;
    case MouseAction::Release: vterm_mouse_button(vt_, k.button, false, VTERM_MOD_NONE); break;
    case MouseAction::WheelUp: vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); break;
    case MouseAction::WheelDown: vterm_mouse_button(vt_, 5, true, VTERM_MOD_NONE); break;
    case MouseAction::None: break;
  }
}

void ChildScreen::extendedKey(uint8_t code) {
  struct Named {
    uint8_t code;
    VTermKey key;
    VTermModifier mod;
  };
  static constexpr Named named[] = {
      {keys::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
      {keys::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
      {keys::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
      {keys::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
      {keys::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
      {keys::End, VTERM_KEY_END, VTERM_MOD_NONE},
      {keys::PgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
      {keys::PgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
      {keys::Ins, VTERM_KEY_INS, VTERM_MOD_NONE},
      {keys::Del, VTERM_KEY_DEL, VTERM_MOD_NONE},
      {keys::CtrlLeft, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
      {keys::CtrlRight, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
      {keys::CtrlEnd, VTERM_KEY_END, VTERM_MOD_CTRL},
      {keys::CtrlHome, VTERM_KEY_HOME, VTERM_MOD_CTRL},
      {keys::CtrlPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
      {keys::CtrlPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
      {141, VTERM_KEY_UP, VTERM_MOD_CTRL},
      {145, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
      {146, VTERM_KEY_INS, VTERM_MOD_CTRL},
      {147, VTERM_KEY_DEL, VTERM_MOD_CTRL},
      {151, VTERM_KEY_HOME, VTERM_MOD_ALT},
      {152, VTERM_KEY_UP, VTERM_MOD_ALT},
      {153, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},
      {155, VTERM_KEY_LEFT, VTERM_MOD_ALT},
      {157, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
      {159, VTERM_KEY_END, VTERM_MOD_ALT},
      {160, VTERM_KEY_DOWN, VTERM_MOD_ALT},
      {161, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
      {162, VTERM_KEY_INS, VTERM_MOD_ALT},
      {163, VTERM_KEY_DEL, VTERM_MOD_ALT},
      {keys::ShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
      {14, VTERM_KEY_BACKSPACE, VTERM_MOD_ALT},
      {28, VTERM_KEY_ENTER, VTERM_MOD_ALT},
      {1, VTERM_KEY_ESCAPE, VTERM_MOD_ALT},
  };
  for (const Named& n : named) {
    if (n.code == code) {
      vterm_keyboard_key(vt_, n.key, n.mod);
      return;
    }
  }
  auto function = [&](int number, VTermModifier mod) {
    vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION(number)), mod);
  };
  if (code >= keys::F1 && code <= keys::F10) return function(code - keys::F1 + 1, VTERM_MOD_NONE);
  if (code >= keys::ShiftF1 && code < keys::ShiftF1 + 10)
    return function(code - keys::ShiftF1 + 1, VTERM_MOD_SHIFT);
  if (code >= keys::CtrlF1 && code < keys::CtrlF1 + 10)
    return function(code - keys::CtrlF1 + 1, VTERM_MOD_CTRL);
  if (code >= keys::AltF1 && code < keys::AltF1 + 10)
    return function(code - keys::AltF1 + 1, VTERM_MOD_ALT);
  if (code == keys::F11 || code == keys::F12) return function(code - keys::F11 + 11, VTERM_MOD_NONE);
  if (code >= 135 && code <= 140) {  // Shift, Ctrl, Alt + F11/F12
    static constexpr VTermModifier mods[3] = {VTERM_MOD_SHIFT, VTERM_MOD_CTRL, VTERM_MOD_ALT};
    return function(11 + (code - 135) % 2, mods[(code - 135) / 2]);
  }
  for (int i = 0; i < 26; ++i) {
    if (keys::AltLetterCodes[i] == code) {
      vterm_keyboard_unichar(vt_, 'a' + i, VTERM_MOD_ALT);
      return;
    }
  }
  if (code >= keys::AltDigit1 && code <= keys::AltDigit1 + 9) {
    int i = code - keys::AltDigit1;
    vterm_keyboard_unichar(vt_, i == 9 ? '0' : '1' + i, VTERM_MOD_ALT);
    return;
  }
  if (code == 130) return vterm_keyboard_unichar(vt_, '-', VTERM_MOD_ALT);
  if (code == 131) return vterm_keyboard_unichar(vt_, '=', VTERM_MOD_ALT);
  if (code == 3) return vterm_keyboard_unichar(vt_, 0, VTERM_MOD_NONE);  // Ctrl+@
}

}  // namespace platform
