// Keys and mouse events typed for a started program, given to libvterm,
// which encodes them in the modes the program set.
#include <vterm.h>

#include "platform/programs/child_screen.h"
#include "platform/terminal/key_event.h"

namespace platform {

void ChildScreen::key(const Key& k) {
  if (k.isMouse()) return mouse(k);
  const KeyEvent& e = k.event;
  switch (e.kind) {
    case KeyEvent::Kind::None: return;
    case KeyEvent::Kind::Character: return character(e.character, e.mods);
    case KeyEvent::Kind::Named: return namedKey(e);
    case KeyEvent::Kind::Paste:
      // libvterm brackets it only when the program set bracketed paste.
      if (e.pasteOpens) vterm_keyboard_start_paste(vt_);
      sendBytes(e.text.data(), e.text.size());
      if (e.pasteCloses) vterm_keyboard_end_paste(vt_);
      return;
    case KeyEvent::Kind::Sequence: return sendBytes(e.text.data(), e.text.size());
  }
}

// A character with Ctrl that has a control byte is that byte, as every
// terminal sends it (libvterm would write Ctrl+j, Ctrl+i and Ctrl+m in
// its CSI u form); Alt puts Esc before it.
void ChildScreen::character(char32_t c, uint8_t mods) {
  if (mods & ModCtrl) {
    char32_t lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    int control = -1;
    if (lower >= 'a' && lower <= 'z') control = static_cast<int>(lower - 'a' + 1);
    else if (c == ' ' || c == '@' || c == '2') control = 0;
    else if (c >= '[' && c <= '_') control = static_cast<int>(c & 0x1F);
    else if (c == '?') control = 0x7F;
    if (control >= 0) {
      vterm_keyboard_unichar(vt_, static_cast<uint32_t>(control),
                             static_cast<VTermModifier>(mods & ModAlt));
      return;
    }
  }
  vterm_keyboard_unichar(vt_, c, static_cast<VTermModifier>(mods));
}

void ChildScreen::namedKey(const KeyEvent& e) {
  VTermKey key = VTERM_KEY_NONE;
  switch (e.name) {
    case KeyName::None: return;
    case KeyName::Enter: key = VTERM_KEY_ENTER; break;
    case KeyName::Tab: key = VTERM_KEY_TAB; break;
    case KeyName::Backspace: key = VTERM_KEY_BACKSPACE; break;
    case KeyName::Esc: key = VTERM_KEY_ESCAPE; break;
    case KeyName::Up: key = VTERM_KEY_UP; break;
    case KeyName::Down: key = VTERM_KEY_DOWN; break;
    case KeyName::Left: key = VTERM_KEY_LEFT; break;
    case KeyName::Right: key = VTERM_KEY_RIGHT; break;
    case KeyName::Home: key = VTERM_KEY_HOME; break;
    case KeyName::End: key = VTERM_KEY_END; break;
    case KeyName::PgUp: key = VTERM_KEY_PAGEUP; break;
    case KeyName::PgDn: key = VTERM_KEY_PAGEDOWN; break;
    case KeyName::Ins: key = VTERM_KEY_INS; break;
    case KeyName::Del: key = VTERM_KEY_DEL; break;
    case KeyName::Function: key = static_cast<VTermKey>(VTERM_KEY_FUNCTION(e.function)); break;
  }
  vterm_keyboard_key(vt_, key, static_cast<VTermModifier>(e.mods));
}

// Only a program that asked for the mouse gets its events, encoded by
// libvterm in the reporting mode and form the program chose.
void ChildScreen::mouse(const Key& k) {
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

}  // namespace platform
