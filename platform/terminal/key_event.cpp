// Terminal keys and PC keys: which PC key Tarveno's own screens get for a
// key the terminal sent, and what a terminal sends for a PC key.
#include "platform/terminal/key_event.h"

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"

namespace platform {
namespace {

// Translates between key events and PC key codes, in both directions and without state kept
// between calls. PcKeysFor sends an event to characterKeys, namedKeys or a loop over NextPasteKey,
// according to its kind, gathers the PC keys they append and attaches the event to the last. Typed
// and pasted characters share pcCharacter, so both get the same code page 437 bytes. EventForPcKey
// goes the other way and leaves most control codes to EventForCharacter, while DescribeKeyEvent
// puts an event into words.
constexpr uint8_t AltDigit0 = 129, AltMinus = 130, AltEquals = 131, CtrlAt = 3;

Key pcChar(uint8_t c) { return Key{false, c}; }
Key pcExtended(uint8_t c) { return Key{true, c}; }

// The PC character of a character with Ctrl or without modifiers; false
// when the PC keyboard has none. Ctrl+j is Enter, as a terminal's 0x0A has
// always been here; Ctrl+h is Backspace's byte.
bool pcCharacter(char32_t c, bool ctrl, Key* k) {
  if (ctrl) {
    // Capitals are folded first, so Ctrl+H and Ctrl+h both give 8. Enter has to be picked out
    // before the letter range, which would make 10 of Ctrl+j.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c == 'j') return *k = pcChar(keys::Enter), true;
    if (c >= 'a' && c <= 'z') return *k = pcChar(static_cast<uint8_t>(c - 'a' + 1)), true;
    // The low five bits are the control code: '[' is 0x5B and gives 0x1B, the same byte as Esc.
    if (c == '[' || c == '\\' || c == ']' || c == '^' || c == '_')
      return *k = pcChar(static_cast<uint8_t>(c & 0x1F)), true;
    return false;  // Ctrl+Space (NUL) and the rest
  }
  if (c == 0x7F) return *k = pcChar(keys::Backspace), true;
  if (c >= 1 && c < 0x7F) return *k = pcChar(static_cast<uint8_t>(c)), true;
  // Only NUL is left below 0x80 here. It gets no key, since a plain code of 0 is how ReadKey
  // announces an extended code.
  if (c < 0x80) return false;
  // Characters whose byte is a control code in the table (the PC pictures)
  // would arrive as control keys, so only the upper half is taken.
  int b = UnicodeToCp437(c);
  if (b < 0x80) return false;
  return *k = pcChar(static_cast<uint8_t>(b)), true;
}

// Alt with an ASCII letter or digit is one extended key. With Ctrl as well, or with another
// character, it becomes two: Ctrl+Alt+h is Esc, then 8.
void characterKeys(const KeyEvent& e, std::vector<Key>* out) {
  bool ctrl = e.mods & ModCtrl;
  Key k;
  if (e.mods & ModAlt) {
    char32_t c = e.character;
    // The range test comes before the cast to char, which would cut a larger character down to
    // some unrelated one.
    if (!ctrl && c < 0x80) {
      const char letter = AsciiUpper(static_cast<char>(c));
      if (IsAsciiLetter(letter)) return out->push_back(pcExtended(keys::AltLetterCodes[letter - 'A']));
      // Alt+3 is 120 + 2 = 122. '0' needs its own line because its code follows that of '9', while
      // its character comes before '1'.
      if (c >= '1' && c <= '9')
        return out->push_back(pcExtended(static_cast<uint8_t>(keys::AltDigit1 + (c - '1'))));
      if (c == '0') return out->push_back(pcExtended(AltDigit0));
    }
    // No Alt code: Esc, then the key.
    out->push_back(pcChar(keys::Esc));
  }
  if (pcCharacter(e.character, ctrl, &k)) out->push_back(k);
}

// Appends the PC key of a named key, or nothing when it has none; PcKeysFor then supplies the
// placeholder.
void namedKeys(const KeyEvent& e, std::vector<Key>* out) {
  bool shift = e.mods & ModShift, alt = e.mods & ModAlt, ctrl = e.mods & ModCtrl;
  auto plain = [&](uint8_t code) {
    if (alt) out->push_back(pcChar(keys::Esc));
    out->push_back(pcChar(code));
  };
  switch (e.name) {
    case KeyName::Enter: return plain(keys::Enter);
    case KeyName::Backspace: return plain(keys::Backspace);
    case KeyName::Esc: return plain(keys::Esc);
    case KeyName::Tab:
      // Shift decides first, so Alt or Ctrl held with Shift+Tab makes no difference.
      if (shift) return out->push_back(pcExtended(keys::ShiftTab));
      return plain(keys::Tab);
    case KeyName::Function: {
      int n = e.function;
      if (n < 1 || n > 12) return;
      int i = n - 1;
      // F11 and F12 don't follow F10 in the PC codes, so each modifier has two starting codes.
      // Ctrl+F5 has i = 4 and gives 94 + 4 = 98; Ctrl+F12 has i = 11 and gives 137 + 1 = 138.
      auto pick = [&](uint8_t first, uint8_t eleventh) {
        out->push_back(pcExtended(static_cast<uint8_t>(i < 10 ? first + i : eleventh + (i - 10))));
      };
      int count = shift + alt + ctrl;
      if (count == 0) return pick(keys::F1, keys::F11);
      if (count > 1) return;  // Ctrl+Shift+F1 and the like have no PC code
      if (shift) return pick(keys::ShiftF1, keys::ShiftF11);
      if (ctrl) return pick(keys::CtrlF1, keys::CtrlF11);
      return pick(keys::AltF1, keys::AltF11);
    }
    default: break;
  }
  // The cursor and editing keys: shifted they are the keys themselves, as
  // on the PC keyboard, and Alt (an Esc before the key) is passed over.
  struct Cursor {
    KeyName name;
    uint8_t plain, ctrl;  // 0: Ctrl with it has no PC code
  };
  static constexpr Cursor cursor[] = {
      {KeyName::Up, keys::Up, 0},           {KeyName::Down, keys::Down, 0},
      {KeyName::Left, keys::Left, keys::CtrlLeft}, {KeyName::Right, keys::Right, keys::CtrlRight},
      {KeyName::Home, keys::Home, keys::CtrlHome}, {KeyName::End, keys::End, keys::CtrlEnd},
      {KeyName::PgUp, keys::PgUp, keys::CtrlPgUp}, {KeyName::PgDn, keys::PgDn, keys::CtrlPgDn},
      {KeyName::Ins, keys::Ins, 0},         {KeyName::Del, keys::Del, 0},
  };
  for (const Cursor& c : cursor) {
    if (c.name != e.name) continue;
    // Shift isn't looked at, so Ctrl+Shift+Left gives the code of Ctrl+Left.
    uint8_t code = ctrl ? c.ctrl : c.plain;
    if (code) out->push_back(pcExtended(code));
    return;
  }
}

}  // namespace

KeyEvent EventForCharacter(char32_t c) {
  // These are taken out before the ranges below, which would otherwise read 0x09 as Ctrl+i and
  // 0x0D as Ctrl+m.
  switch (c) {
    case 0x00: return KeyEvent::Char(' ', ModCtrl);
    case 0x09: return KeyEvent::Key(KeyName::Tab);
    case 0x0D: return KeyEvent::Key(KeyName::Enter);
    case 0x1B: return KeyEvent::Key(KeyName::Esc);
    case 0x7F: return KeyEvent::Key(KeyName::Backspace);
    default: break;
  }
  // 0x08 is 'a' + 7, that is Ctrl+h.
  if (c < 0x1B) return KeyEvent::Char(U'a' + (c - 1), ModCtrl);
  if (c < 0x20) return KeyEvent::Char(c + 0x40, ModCtrl);  // Ctrl+\ ] ^ _
  return KeyEvent::Char(c);
}

bool NextPasteKey(std::string_view text, std::size_t* at, Key* key) {
  while (*at < text.size()) {
    // The position moves on before the character is judged, so skipped and malformed bytes are not
    // met again. The loop relies on a length of at least 1.
    const Utf8Char c = DecodeUtf8(text.substr(*at));
    *at += c.length;
    if (c.status != Utf8Status::Valid) continue;
    char32_t ch = c.ch;
    if (ch == '\r' && *at < text.size() && text[*at] == '\n') ++*at;  // CR LF: one line end
    // Line ends and tabs are blanks between words; other controls are
    // no text at all.
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    // Comes after the blanks are made, or tabs and line ends would be lost. Without it pcCharacter
    // would pass control codes on as keys: a pasted 0x0C would be the repaint key.
    if (ch < 0x20 || ch == 0x7F || IsC1Control(ch)) continue;
    Key k;
    if (!pcCharacter(ch, false, &k)) continue;  // no character of code page 437
    *key = k;
    return true;
  }
  return false;
}

std::vector<Key> PcKeysFor(const KeyEvent& event) {
  std::vector<Key> out;
  switch (event.kind) {
    case KeyEvent::Kind::Character: characterKeys(event, &out); break;
    case KeyEvent::Kind::Named: namedKeys(event, &out); break;
    case KeyEvent::Kind::Paste:
      // NextPasteKey moves the position itself. Its last call may find nothing but skipped
      // characters; it then returns false with the position at the end.
      for (std::size_t at = 0; at < event.text.size();) {
        Key k;
        if (NextPasteKey(event.text, &at, &k)) out.push_back(k);
      }
      break;
    case KeyEvent::Kind::None:
    case KeyEvent::Kind::Sequence: break;
  }
  // The result is never empty: an event without PC keys still needs one entry to carry it, and
  // back() below needs an element.
  if (out.empty()) {
    Key none;
    none.pc = false;
    out.push_back(none);
  }
  // Only the last key carries the event, so an event that became several keys is still handed over
  // once.
  out.back().event = event;
  return out;
}

KeyEvent EventForPcKey(bool extended, uint8_t code) {
  if (!extended) {
    // Backspace must be caught here, as EventForCharacter would read its 8 as Ctrl+h.
    switch (code) {
      case keys::Enter: return KeyEvent::Key(KeyName::Enter);
      case keys::Backspace: return KeyEvent::Key(KeyName::Backspace);
      case keys::Tab: return KeyEvent::Key(KeyName::Tab);
      case keys::Esc: return KeyEvent::Key(KeyName::Esc);
      default: break;
    }
    if (code == 0) return KeyEvent{};
    if (code < 0x20) return EventForCharacter(code);
    // The table is indexed by the whole byte, not by its distance from 0x80.
    return KeyEvent::Char(code < 0x80 ? char32_t(code) : Cp437ToUnicode[code]);
  }
  struct Named {
    uint8_t code;
    KeyName name;
    uint8_t mods;
  };
  // Holds more codes than namedKeys gives out: 141 is read as Ctrl+Up here, though Ctrl+Up gets no
  // PC key there. The codes in this table and in the tests after it don't overlap, which a new row
  // has to respect.
  static constexpr Named named[] = {
      {keys::Up, KeyName::Up, 0},           {keys::Down, KeyName::Down, 0},
      {keys::Left, KeyName::Left, 0},       {keys::Right, KeyName::Right, 0},
      {keys::Home, KeyName::Home, 0},       {keys::End, KeyName::End, 0},
      {keys::PgUp, KeyName::PgUp, 0},       {keys::PgDn, KeyName::PgDn, 0},
      {keys::Ins, KeyName::Ins, 0},         {keys::Del, KeyName::Del, 0},
      {keys::CtrlLeft, KeyName::Left, ModCtrl},   {keys::CtrlRight, KeyName::Right, ModCtrl},
      {keys::CtrlEnd, KeyName::End, ModCtrl},     {keys::CtrlHome, KeyName::Home, ModCtrl},
      {keys::CtrlPgDn, KeyName::PgDn, ModCtrl},   {keys::CtrlPgUp, KeyName::PgUp, ModCtrl},
      {141, KeyName::Up, ModCtrl},          {145, KeyName::Down, ModCtrl},
      {146, KeyName::Ins, ModCtrl},         {147, KeyName::Del, ModCtrl},
      {151, KeyName::Home, ModAlt},         {152, KeyName::Up, ModAlt},
      {153, KeyName::PgUp, ModAlt},         {155, KeyName::Left, ModAlt},
      {157, KeyName::Right, ModAlt},        {159, KeyName::End, ModAlt},
      {160, KeyName::Down, ModAlt},         {161, KeyName::PgDn, ModAlt},
      {162, KeyName::Ins, ModAlt},          {163, KeyName::Del, ModAlt},
      {keys::ShiftTab, KeyName::Tab, ModShift},   {14, KeyName::Backspace, ModAlt},
      {28, KeyName::Enter, ModAlt},         {1, KeyName::Esc, ModAlt},
  };
  for (const Named& n : named)
    if (n.code == code) return KeyEvent::Key(n.name, n.mods);
  auto function = [](int number, uint8_t mods) {
    return KeyEvent::Key(KeyName::Function, mods, static_cast<uint8_t>(number));
  };
  if (code >= keys::F1 && code <= keys::F10) return function(code - keys::F1 + 1, 0);
  if (code >= keys::ShiftF1 && code < keys::ShiftF1 + 10) return function(code - keys::ShiftF1 + 1, ModShift);
  if (code >= keys::CtrlF1 && code < keys::CtrlF1 + 10) return function(code - keys::CtrlF1 + 1, ModCtrl);
  if (code >= keys::AltF1 && code < keys::AltF1 + 10) return function(code - keys::AltF1 + 1, ModAlt);
  if (code == keys::F11 || code == keys::F12) return function(code - keys::F11 + 11, 0);
  if (code >= keys::ShiftF11 && code <= keys::AltF12) {  // Shift, Ctrl, Alt + F11/F12
    static constexpr uint8_t mods[3] = {ModShift, ModCtrl, ModAlt};
    // The six codes run in pairs of F11 and F12, one pair a modifier. For 138 the distance is 3: 3
    // % 2 = 1 gives F12, 3 / 2 = 1 gives Ctrl.
    return function(11 + (code - keys::ShiftF11) % 2, mods[(code - keys::ShiftF11) / 2]);
  }
  // The Alt codes follow the keyboard's rows, not the alphabet, so the letter is found by search:
  // 48 is at index 1, Alt+b.
  for (int i = 0; i < 26; ++i)
    if (keys::AltLetterCodes[i] == code) return KeyEvent::Char(U'a' + i, ModAlt);
  if (code >= keys::AltDigit1 && code <= AltDigit0) {
    int i = code - keys::AltDigit1;
    return KeyEvent::Char(i == 9 ? U'0' : U'1' + i, ModAlt);
  }
  if (code == AltMinus) return KeyEvent::Char('-', ModAlt);
  if (code == AltEquals) return KeyEvent::Char('=', ModAlt);
  if (code == CtrlAt) return KeyEvent::Char(' ', ModCtrl);
  return KeyEvent{};
}

std::string DescribeKeyEvent(const KeyEvent& e) {
  // Indexed by the value of KeyName, so the order must be that of the enum, and a new name there
  // needs its entry here.
  static const char* const names[] = {"None", "Enter", "Tab", "Backspace", "Esc", "Up", "Down",
                                      "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
                                      "Del", "F"};
  std::string s;
  auto hex = [](std::string_view bytes) {
    std::string h;
    for (unsigned char c : bytes) {
      static const char digits[] = "0123456789ABCDEF";
      // A blank is written as \x20 to stay visible; Esc [ A comes out as \x1B[A.
      if (c >= 0x21 && c < 0x7F) {
        h += static_cast<char>(c);
      } else {
        h += "\\x";
        h += digits[c >> 4];
        h += digits[c & 15];
      }
    }
    return h;
  };
  switch (e.kind) {
    case KeyEvent::Kind::None: return "nothing";
    case KeyEvent::Kind::Sequence: return "sequence " + hex(e.text);
    case KeyEvent::Kind::Paste:
      return std::string("paste") + (e.pasteOpens ? " opens" : "") + (e.pasteCloses ? " closes" : "") +
             " " + hex(e.text);
    default: break;
  }
  if (e.mods & ModCtrl) s += "Ctrl+";
  if (e.mods & ModAlt) s += "Alt+";
  if (e.mods & ModShift) s += "Shift+";
  if (e.kind == KeyEvent::Kind::Named) {
    s += names[static_cast<int>(e.name)];
    if (e.name == KeyName::Function) s += std::to_string(e.function);
    return s;
  }
  char32_t c = e.character;
  if (c > 0x20 && c < 0x7F) return s + static_cast<char>(c);
  static const char digits[] = "0123456789ABCDEF";
  std::string u = "U+";
  // Four hex digits up to U+FFFF, six above: 0x20AC gives U+20AC, 0x1F600 gives U+01F600. A blank
  // lands here too, as U+0020.
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) u += digits[(c >> shift) & 15];
  return s + u;
}

}  // namespace platform
