// Independent terminal emulators that the tests feed Tarveno's bytes to, to
// see what a terminal makes of them: libvterm in the test process, and
// pyte (a Python emulator that has no REP, so that a repeat it is sent
// shows as missing cells) in a child process.
//
//   testing_support::VtermScreen vt(80, 25);
//   vt.feed(bytes);
//   testing_support::TermCell c = vt.cell(1, 1);   // columns and rows from 1
//   std::string reply = vt.answerTo("\x1b[c");     // what it says to a query
//
//   std::string error;
//   auto screens = testing_support::PyteScreens(80, 25, {stream1, stream2}, &error);
//   screens[0][(row - 1) * 80 + column - 1]         // the cells each stream left
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// One cell as a terminal shows it: the character (blank for an erased
// cell), the colours as palette indexes (-1 the terminal's default) and the
// attributes. pyte knows no blink: there it is always false.
struct TermCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
  bool bold = false, underline = false, reverse = false, blink = false;
};

class VtermScreen {
 public:
  VtermScreen(int columns, int rows);
  ~VtermScreen();
  void feed(std::string_view bytes);
  // The terminal takes another size (its window was resized).
  void resize(int columns, int rows);
  TermCell cell(int column, int row) const;
  // What the emulator answers to the bytes (its replies to queries); the
  // screen is reset afterwards.
  std::string answerTo(std::string_view query);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The screen each stream of bytes leaves in a fresh pyte screen of that
// size, row by row; empty (with *error said) when pyte cannot be run.
std::vector<std::vector<TermCell>> PyteScreens(int columns, int rows, const std::vector<std::string>& streams,
                                               std::string* error);

}  // namespace testing_support
