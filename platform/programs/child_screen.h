// The screen of a started program: a libvterm terminal of the image's size
// (the whole terminal on the tool screen) that starts as a copy of the
// image (cells, text colours, cursor, a pending wrap) and turns the
// program's output back into cells of the image, its colours into PC
// attributes and its characters into code page 437 (what has no glyph
// there becomes '?'). Colours the program leaves at the default stay in the
// text colours. When the image changes size (a resize of the terminal) the
// terminal follows it. Keys go the other way: a PC key becomes the bytes a
// terminal sends for it.
//
// The program's output reaches libvterm through write(): while it is all
// plain text it is held until the screen is copied, and what would scroll
// off unseen is skipped (flushPlainText, skipScrolledText); the column-mode
// switch libvterm ignores is acted on, and what libvterm would mishandle
// is kept from it (feed, OutputScanner, input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/programs/output_capture.h"
#include "platform/terminal/screen.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace platform {

class ChildScreen : private OutputCapture::Terminal {
 public:
  // Keys and the terminal's answers to the program's queries are appended
  // to *input, but only into the room it has reserved: what does not fit
  // is dropped, so nothing allocates while libvterm calls back.
  explicit ChildScreen(std::string* input) : input_(input) {}
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  // Creates the terminal at the image's size and seeds it from the image
  // and the current text attribute. False when libvterm has no memory for
  // it.
  bool open();

  // Takes the image's size when it has another one; true when it did, so
  // that the program's pseudo-terminal can be told.
  bool followImageSize();
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Keeps the text of the program's output in *capture from here on
  // (output_capture.h); called after open(). Without it nothing is kept and
  // nothing is spent on it.
  void startCapture(RunCapture* capture);
  // Adds the rows left on the screen to the capture, at the end of the run
  // (after copyToImage, which gives libvterm what was held back).
  void finishCapture();

  // The program's output.
  void write(const char* bytes, size_t length);

  // A key typed for the program, or a mouse event over its screen.
  void key(Key k);

  // Copies what changed into the screen image and the cursor position
  // (after followImageSize, so that both have one size).
  void copyToImage();

  // Whether the program wants the cursor shown.
  bool cursorVisible() const { return cursorVisible_; }

 private:
  struct Callbacks;  // libvterm's callbacks

  // Follows the escape sequences of the output across writes. It finds
  // DECSET/DECRST of mode 3 (DECCOLM), which libvterm 0.1.4 ignores, and
  // what libvterm 0.1.4 would read or write out of bounds on, which is left
  // out: the controls inside a string sequence (OSC, DCS and the like),
  // which terminals ignore there, and the arguments of a CSI sequence past
  // the 16th.
  class OutputScanner {
   public:
    enum class Found : uint8_t { Nothing, ColumnMode, Ignored };
    // The end of the next piece of bytes[from, length) to give libvterm,
    // and what follows it: the end of a column-mode sequence (the piece
    // includes it), a byte to leave out (the piece ends before it), or
    // nothing (the piece is the rest).
    size_t next(const char* bytes, size_t from, size_t length, Found* found);

   private:
    enum class State : uint8_t { Ground, Escape, Csi, String, StringEscape };
    static constexpr int MaxCsiArguments = 16;
    State state_ = State::Ground;
    bool private_ = false, intermediate_ = false, modeThree_ = false, tooMany_ = false;
    int parameter_ = 0, separators_ = 0;
  };

  void seed();
  void input(const char* bytes, size_t length);
  static size_t incompleteEnd(const char* bytes, size_t length);
  void deliver(const char* bytes, size_t length);
  void feed(const char* bytes, size_t length);
  // The output after the plain text, through the capture when there is one.
  void passOn(const char* bytes, size_t length);
  void readScrolledRows();
  // OutputCapture::Terminal
  void receive(const char* bytes, size_t length) override;
  int cursorRow() const override;
  int cursorColumn() const override;
  std::string rowText(int row) const override;
  void flushPlainText();
  void columnModeSwitched();
  bool skipScrolledText(const char* bytes, size_t length);
  void resetDamage();
  void copyCell(int row, int col);
  void extendedKey(uint8_t code);
  void mouse(Key k);

  // The end of each input to libvterm, with room after it, and the start
  // of a character whose rest is still to come (see input).
  static constexpr size_t InputTail = 16;
  char tail_[InputTail + 16] = {};
  char carry_[4] = {};
  size_t carried_ = 0;
  // Plain output not yet given to libvterm (see write).
  static constexpr size_t PendingLimit = 256 * 1024;
  std::string pending_;
  OutputScanner scanner_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  std::string* input_;
  std::unique_ptr<OutputCapture> capture_;
  uint8_t textAttr_ = 0x07;
  bool plain_ = true;
  bool cursorVisible_ = true;
  bool mouseWanted_ = false;  // the program set a mouse reporting mode
  int rows_ = ScreenRows, columns_ = ScreenColumns;
  // The cells changed since the last copy: rows top to bottom - 1, columns
  // left to right - 1 (none when top >= bottom).
  int damageTop_ = 0, damageBottom_ = 0, damageLeft_ = 0, damageRight_ = 0;
};

}  // namespace platform
