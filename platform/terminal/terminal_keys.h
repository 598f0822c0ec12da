// The key strings of the terminal's terminfo entry, taught to the key
// decoder: the cursor, editing and function keys the entry names, their
// shifted and modified forms (kLFT, kUP5, kf13-kf63 as xterm numbers them:
// F13-F24 are Shift+F1-F12, then Ctrl+, Ctrl+Shift+, Alt+, Alt+Shift+),
// the keypad keys that stand for cursor keys, and whether the terminal
// reports the mouse (kmous).
//
// The entry is read through a function, so the tables are tested against
// any terminfo entry, or one that is only a table.
#pragma once

#include <functional>

#include "platform/terminal/key_decoder.h"

namespace platform {

// A terminfo string capability of the current terminal, nullptr when it
// has none.
const char* TerminfoString(const char* name);

using Capability = std::function<const char*(const char*)>;

// Teaches the decoder the entry's key strings; true when the entry names a
// mouse (kmous), in which case the decoder reads mouse reports and the
// terminal may be asked for them.
bool LoadTerminalKeys(const Capability& capability, KeyDecoder* decoder);

}  // namespace platform
