// What libvterm 0.1.4 reads, kept clear of its faults. Everything a
// started program writes and everything Tarveno writes into its terminal
// goes to libvterm through a VTermInput:
//  - DECSET/DECRST of mode 3 (DECCOLM), which libvterm ignores, is acted on
//    as a VT100 acts on it, less the change of width;
//  - what a terminal ignores (output_tokens.h) is left out: the controls
//    inside a string sequence (OSC, DCS and the like), which libvterm
//    would read out of bounds on, and the arguments of a CSI sequence past
//    the 16th, which it would write beyond its array;
//  - a UTF-8 character split between two writes, which libvterm decodes as
//    two wrong ones, is held until its end has come;
//  - the last bytes of each write are given from a copy with room after
//    it, as libvterm reads two bytes past the end of a write that ends in a
//    string sequence closed by ESC, a control and "\\".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/programs/output_tokens.h"

struct VTerm;

namespace platform {

class VTermInput {
 public:
  void attach(VTerm* vt) { vt_ = vt; }

  // A program's output, with the column-mode switches acted on and what
  // libvterm would mishandle left out.
  void feed(const char* bytes, size_t length);
  // Bytes known to hold no escape sequence of the program's (Tarveno's own
  // seed, plain text): past the scanner, through the other guards.
  void input(const char* bytes, size_t length);

 private:
  static size_t incompleteEnd(const char* bytes, size_t length);
  void deliver(const char* bytes, size_t length);
  void columnModeSwitched();
  bool switchesColumnMode() const;

  VTerm* vt_ = nullptr;
  OutputTokens tokens_;  // the output as libvterm reads it
  // The end of each input to libvterm, with room after it, and the start
  // of a character whose rest is still to come (see input).
  static constexpr size_t InputTail = 16;
  char tail_[InputTail + 16] = {};
  char carry_[4] = {};
  size_t carried_ = 0;
};

}  // namespace platform
