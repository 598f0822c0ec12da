// Keeping the text of a program's screen as lines (RunCapture, process.h)
// while a terminal emulator draws it: the rows that scroll off the top as
// the emulator hands them over, the rows left at the end, and in between
// what the child screen leaves out of the emulator because it would scroll
// off unseen. A row the program's text ran past the right margin of is
// joined with the row the text went on on.
//
// While the output is plain text (ASCII text and line controls, with
// colour changes and erases in the line: the common case of a build's
// output, coloured or not) its lines are taken from the bytes themselves,
// and the emulator is not asked for anything. From the first other
// sequence or character on the lines are taken from the emulator's rows. It does not tell which
// rows were wrapped, so the output is followed on its way in: the column
// the text has reached (a character written at the margin with a wrap
// pending starts the next row), taken again from the emulator's cursor
// after every escape sequence that may move it and after characters
// other than ASCII, whose cells the emulator knows. At each wrap the bytes
// before it are given to the emulator first, so that the emulator's
// cursor says which row wrapped. The escape sequences are read as the
// emulator reads them (output_tokens.h).
//
// Keeping text takes memory; a step that cannot have it loses the line it
// was keeping, and nothing is thrown into the run (plainText,
// leavePlainText, rowScrolledOff and finish).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs/output_tokens.h"
#include "platform/programs/process.h"

namespace platform {

// Characters other than ASCII that take one cell on every terminal (and
// in libvterm): Latin-1, Latin Extended, IPA, the spacing modifiers,
// Greek, Cyrillic, the dashes and quotation marks (which compilers write
// around names in a UTF-8 locale). Plain text may hold them.
constexpr bool PlainNarrow(char32_t c) {
  return (c >= 0xA0 && c <= 0x2FF) || (c >= 0x370 && c <= 0x482) || (c >= 0x2010 && c <= 0x2027) ||
         (c >= 0x2030 && c <= 0x205E);
}

// Where plain text (what plainText takes) stops in a token just read from
// bytes[at, token.end): token.end when the token is plain text.
std::size_t PlainTextEnd(const OutputTokens& tokens, OutputTokens::Token token, const char* bytes,
                         std::size_t at);

class OutputCapture {
 public:
  // What the capture needs of the emulator.
  struct Terminal {
    virtual void receive(const char* bytes, std::size_t length) = 0;
    virtual int cursorRow() const = 0;
    virtual int cursorColumn() const = 0;
    // The text of a row (UTF-8), up to its last cell written: written
    // blanks at its end are kept, cells never written (or erased) there
    // are not.
    virtual std::string rowText(int row) const = 0;
    // The characters of one cell (UTF-8; "" for the right half of a wide
    // character) and how many cells its character takes.
    virtual std::string cellText(int row, int column) const = 0;
    virtual int cellWidth(int row, int column) const = 0;

   protected:
    ~Terminal() = default;
  };

  OutputCapture(RunCapture& capture, Terminal& terminal, int rows, int columns);

  // Plain text of the program's output (printable ASCII and the
  // characters of PlainNarrow, CR, LF, tab, backspace, colour changes and
  // erases in the line), which the caller
  // gives to the terminal itself. Returns how much of the bytes was taken:
  // all of them while they are plain text; the rest, from the first that
  // is not (or that the capture cannot follow without the emulator, an
  // erase with a wrap pending), is to be fed after leavePlainText.
  std::size_t plainText(const char* bytes, std::size_t length) noexcept;
  // The output is plain text no longer: from here on the rows are read.
  // The rows the screen shows now were kept from the bytes already (or are
  // what the screen showed before the program).
  void leavePlainText();
  bool plain() const { return plain_; }

  // The program's output, passed on to the terminal (after leavePlainText).
  void feed(const char* bytes, std::size_t length);

  // Row 0 scrolled off the top with this text; called by the terminal,
  // from inside feed(). Nothing is thrown out of it.
  void rowScrolledOff(std::string_view text) noexcept;

  // The terminal has a new size (after the terminal followed a resize).
  void resized(int rows, int columns);

  // The rows left on the screen at the end of the run (or the plain text's
  // last line); blank rows at the end are no lines. The rows above the
  // cursor's row at the start are what the screen showed before the
  // program and are not kept.
  void finish() noexcept;

 private:
  void plainCharacter(char c);
  void plainRun(const char* bytes, std::size_t n);
  std::size_t byteOfCell(std::size_t cell) const;
  void putCell(std::size_t cell, std::string_view character);
  void flushTo(std::size_t end);
  void control(char c);
  void text(std::size_t from, std::size_t end);
  void oneCharacter(std::size_t from, std::size_t end);
  void noteWrap();
  void rowsRearranged();
  void resync();
  void rowsOnScreen(int count) noexcept;
  void endLine(std::string_view text, bool continues) noexcept;
  void loseLine() noexcept;

  RunCapture& capture_;
  Terminal& terminal_;
  int rows_, columns_;
  int column_ = 0;        // where the next character goes; columns_ with a wrap pending
  OutputTokens tokens_;
  const char* bytes_ = nullptr;  // the piece feed() is reading ...
  std::size_t start_ = 0;        // ... and how much of it the terminal has
  std::vector<char> continues_;  // per row: its text goes on on the next row
  std::string pending_;          // rows of a line whose end has not scrolled off yet
  bool plain_ = true;
  std::string partial_;          // plain text: the line being written
  std::size_t partialColumn_ = 0;  // the cell in it where the next character goes
  std::size_t partialCells_ = 0;   // its cells, one a character
  bool multibyte_ = false;         // it holds characters of more than one byte
  int seedRows_ = 0;             // rows at the top the screen had before the program
  bool lineLost_ = false;        // out of memory: the rest of the line is not kept
};

}  // namespace platform
