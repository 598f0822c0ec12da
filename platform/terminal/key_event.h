// A key as the terminal sent it, before anything is made of it: a Unicode
// character or a named key, each with its Shift, Alt and Ctrl; a paste; or
// an escape sequence nothing here knows, kept as its bytes. The key
// decoder makes these of the terminal's bytes; a started program gets them
// whole (child_keys.cpp), and Tarveno's own screens get the PC keys derived
// from them (PcKeysFor, in key_event.cpp: the one place that says which PC
// key a terminal key is).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Modifier bits, as libvterm numbers them (and xterm's parameter less 1).
inline constexpr uint8_t ModShift = 1, ModAlt = 2, ModCtrl = 4;

enum class KeyName : uint8_t {
  None, Enter, Tab, Backspace, Esc,
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  Function,  // F1-F12: KeyEvent::function
};

struct KeyEvent {
  enum class Kind : uint8_t {
    None,       // nothing for a program (the first half of a split PC key)
    Character,  // character, with mods
    Named,      // name (and function), with mods
    Paste,      // text: part of a paste, as the terminal bracketed it
    Sequence,   // text: the bytes of an escape sequence, as they came
  };
  Kind kind = Kind::None;
  // A character with Shift is the shifted character: Shift is not set for
  // it. A control byte is its character with Ctrl: 0x08 is Ctrl+h, 0x0A
  // Ctrl+j, 0x00 Ctrl+Space; 0x09, 0x0D, 0x1B and 0x7F are Tab, Enter, Esc
  // and Backspace.
  char32_t character = 0;
  KeyName name = KeyName::None;
  uint8_t function = 0;  // 1-12 for KeyName::Function
  uint8_t mods = 0;
  // A paste comes in parts as it arrives: the first opens it, the last
  // closes it (one part can do both).
  bool pasteOpens = false, pasteCloses = false;
  std::string text;

  static KeyEvent Char(char32_t c, uint8_t mods = 0) {
    KeyEvent e;
    e.kind = Kind::Character;
    e.character = c;
    e.mods = mods;
    return e;
  }
  static KeyEvent Key(KeyName name, uint8_t mods = 0, uint8_t function = 0) {
    KeyEvent e;
    e.kind = Kind::Named;
    e.name = name;
    e.function = function;
    e.mods = mods;
    return e;
  }
  bool operator==(const KeyEvent&) const = default;
};

// The key a control byte or character stands for when it arrives alone
// (see KeyEvent::character): the decoder's and a paste's reading of it.
KeyEvent EventForCharacter(char32_t c);

// A short description ("Ctrl+Alt+h", "Shift+Up", "U+20AC", "paste ..."),
// for test messages.
std::string DescribeKeyEvent(const KeyEvent& e);

}  // namespace platform
