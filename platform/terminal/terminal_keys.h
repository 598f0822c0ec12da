// The key sequences the terminal backend teaches ncurses beyond its terminfo
// entry, and what they mean as PC keys: the modified cursor keys the entry
// names (kLFT5 ...), the sequences common terminals send whatever their
// entry says (Ctrl+cursor keys, both cursor-key modes, the VT220 and rxvt
// Home and End), and the prefixes of the mouse reports.
//
// The tables reach ncurses only through KeyBindingHost, so the rules (a key
// the entry already has keeps its meaning, a sequence that would hide a
// longer key of the entry is left out) are tested without a terminal.
#pragma once

#include <utility>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_events.h"

namespace platform {

// What binding keys needs of the terminal library.
class KeyBindingHost {
 public:
  virtual ~KeyBindingHost() = default;
  // The terminfo string capability, nullptr when the entry has none.
  virtual const char* capability(const char* name) = 0;
  // As key_defined: the key code the sequence is bound to, 0 when it is
  // none, negative when it is the start of a longer bound sequence.
  virtual int keyDefined(const char* seq) = 0;
  // As define_key: binds the sequence to a key code.
  virtual bool defineKey(const char* seq, int code) = 0;
};

// The ncurses screen that is current (set_term).
KeyBindingHost& CursesKeyBindings();

// A terminfo string capability of the current terminal, nullptr when it
// has none.
const char* TerminfoString(const char* name);

// Private key codes for sequences bound here; far above the codes ncurses
// hands out for terminfo's extended keys.
inline constexpr int PrivateKeyBase = 0x7000;
inline constexpr int PrivateMouseBase = 0x7100;

// Binds the modified and common cursor-key sequences and tells the decoder
// what each key code means.
void BindTerminalKeys(KeyBindingHost& host, KeyDecoder* decoder);

// The key codes of the mouse report prefixes (ESC [ <, ESC [ M) with the
// report form each starts, bound where the entry lacks them. Empty when the
// entry names no mouse (kmous): such a terminal is not asked for reports.
std::vector<std::pair<int, MouseFormat>> BindMousePrefixes(KeyBindingHost& host);

}  // namespace platform
