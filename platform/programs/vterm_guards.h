// What libvterm 0.1.4 reads, kept clear of its faults. Everything a
// started program writes and everything Tarveno writes into its terminal
// goes to libvterm through a VTermInput:
//  - DECSET/DECRST of mode 3 (DECCOLM), which libvterm ignores, is acted on
//    as a VT100 acts on it, less the change of width;
//  - string sequences (OSC, DCS and the like: window titles, queries of
//    settings) are left out whole: libvterm reads out of bounds on the
//    controls inside them and on an ST split between two writes, and
//    nothing of them shows on the screen;
//  - so are the arguments of a CSI sequence past the 16th, which it would
//    write beyond its array;
//  - text reaches it as whole, valid UTF-8 characters only: a character
//    split between two writes is held until its end has come (libvterm
//    decodes it as two wrong ones), a byte that starts no character or a
//    character cut short is U+FFFD (libvterm writes past its buffer for
//    one cut short by a control), and a C1 control written as a character
//    (U+0080-U+009F) is left out (libvterm gives it a width of -1 and moves
//    the cursor off the row);
//  - REP (CSI b) is left out: libvterm loops for ever repeating a
//    character that takes no cell, and the terminal a program is told it
//    has (screen-256color) has no REP;
//  - after a resize the scrolling margins are the whole screen again, as
//    xterm sets them, and the cursor is on the screen: libvterm keeps a top
//    margin below a screen made shorter and can leave the cursor above its
//    first row, and then reads and writes outside its rows (resized); a
//    cursor restored (DECRC, modes 1048 and 1049) where it was saved on a
//    larger screen is moved onto the screen;
//  - the last bytes of each write are given from a copy with room after
//    it, as libvterm may read two bytes past the end of a write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/programs/output_tokens.h"

struct VTerm;

namespace platform {

class VTermInput {
 public:
  void attach(VTerm* vt) { vt_ = vt; }

  // A program's output, with the column-mode switches acted on and what
  // libvterm would mishandle left out.
  void feed(const char* bytes, size_t length);
  // Bytes known to hold no escape sequence of the program's and only whole
  // characters (Tarveno's own seed): past the scanner.
  void input(const char* bytes, size_t length);
  // The terminal took a new size (vterm_set_size): margins and cursor are
  // put back inside it. A sequence of the program's under way is ended.
  void resized(int rows, int columns);

 private:
  void text(const char* bytes, size_t length, bool pieceEnds);
  void dropHeld();
  void keepCursorOnScreen();
  void columnModeSwitched();
  bool switchesColumnMode() const;

  VTerm* vt_ = nullptr;
  OutputTokens tokens_;  // the output as libvterm reads it
  // The end of each input to libvterm, with room after it (see input).
  static constexpr size_t InputTail = 16;
  char tail_[InputTail + 16] = {};
  // The start of a character whose rest is still to come.
  char held_[4] = {};
  size_t heldLength_ = 0;
  std::string text_;  // text as it is given, where it had to change
};

}  // namespace platform
