// Turns what ncurses reports for the terminal's keyboard into PC keys.
//
// ncurses recognises the function and cursor keys of the terminal (its
// terminfo entry plus the sequences we bind with define_key) and hands over
// either a key code (wget_wch's KEY_CODE_YES) or a character. The decoder
// maps those to the PC codes of platform::Key and handles what ncurses leaves
// to us: Alt+letter arrives as Esc followed at once by the letter, Esc alone
// is an Esc that nothing follows, the editing keys as VT220-style terminals
// send them (ESC [1~ Home, ESC [4~ End, rxvt's ESC [7~ and ESC [8~ ...) are
// keys whatever the terminfo entry lists, any other escape sequence ncurses
// does not know is swallowed rather than typed, and typed Unicode becomes its code page 437
// byte (or nothing). The decoder does no input itself, so it is tested by
// feeding it events.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/screen.h"

namespace platform {

// One event as wget_wch reports it: a key code, or a character.
struct TerminalInput {
  bool keyCode = false;
  int value = 0;
};

class KeyDecoder {
 public:
  // Binds a terminal-specific key code (a terminfo extended key such as
  // kLFT5, or a sequence bound with define_key) to a PC extended code.
  void mapKeyCode(int cursesCode, uint8_t extended);

  // One event that was read.
  void feed(TerminalInput input);
  // No further input is waiting right now: an Esc still open is an Esc, an
  // unknown sequence still open ends.
  void idle();

  bool hasKey() const { return !ready_.empty(); }
  Key next();
  Key peek() const { return ready_.front(); }
  // An event decoded elsewhere (the mouse), queued in order with the keys.
  void deliver(Key k) { ready_.push_back(k); }
  // True while an Esc or an escape sequence waits for what follows it.
  bool midSequence() const { return state_ != State::Ground; }
  void reset();

 private:
  enum class State { Ground, Escape, Csi, Ss3 };
  void plain(TerminalInput input);
  void character(int ch);
  void extended(uint8_t code) { ready_.push_back(Key{true, code}); }

  State state_ = State::Ground;
  // The parameter bytes of the control sequence being read, and whether it
  // had intermediate bytes (then it is no key of ours).
  std::string csiParams_;
  bool csiIntermediate_ = false;
  std::vector<std::pair<int, uint8_t>> mapped_;
  std::deque<Key> ready_;
};

// The PC key of an ncurses key code (KEY_F(3), KEY_LEFT ...), or false when
// the key has none. Characters are not key codes.
bool PcKeyForCursesCode(int cursesCode, Key* key);

}  // namespace platform
