// The screen of a started program: a libvterm terminal of the image's size
// (the whole terminal on the tool screen) that starts as a copy of the
// image (cells, text colours, cursor, a pending wrap) and turns the
// program's output back into cells of the image, its colours into PC
// attributes and its characters into code page 437 (what has no glyph
// there becomes '?'). Colours the program leaves at the default stay in the
// text colours. When the image changes size (a resize of the terminal) the
// terminal follows it. Keys go the other way: a key as the user's terminal
// sent it (Key::event) becomes what a terminal in the program's modes
// sends for it.
//
// The program's output reaches libvterm through write(): while it is all
// plain text (text, line controls, colours and erases in the line) it is
// held until the screen is copied, and what would scroll off unseen is
// skipped (flushPlainText, skipScrolledText); the column-mode
// switch libvterm ignores is acted on, and what libvterm would mishandle
// is kept from it (vterm_guards.h). Keys and mouse events for the program
// are in child_keys.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/programs/output_capture.h"
#include "platform/programs/vterm_guards.h"
#include "platform/terminal/screen.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace platform {

class ChildScreen : private OutputCapture::Terminal {
 public:
  // Keys and the terminal's answers to the program's queries are appended
  // to *input, but only into the room it has reserved, so that nothing
  // allocates while libvterm calls back: the caller gives a key only when
  // there is room for it (a paste's part and its brackets), and an answer
  // that finds none is dropped.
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

  // A key typed for the program, or a mouse event over its screen: the key
  // whole (its character or name with its modifiers) through libvterm,
  // which encodes it in the modes the program set; a paste as its bytes,
  // bracketed when the program asked for that; a sequence nothing knows as
  // it came.
  void key(const Key& k);

  // Copies what changed into the screen image and the cursor position
  // (after followImageSize, so that both have one size).
  void copyToImage();

  // Whether the program wants the cursor shown.
  bool cursorVisible() const { return cursorVisible_; }

 private:
  struct Callbacks;  // libvterm's callbacks

  void seed();
  // The output after the plain text, through the capture when there is one.
  void passOn(const char* bytes, size_t length);
  void readScrolledRows();
  // OutputCapture::Terminal
  void receive(const char* bytes, size_t length) override;
  int cursorRow() const override;
  int cursorColumn() const override;
  std::string rowText(int row) const override;
  std::string cellText(int row, int column) const override;
  int cellWidth(int row, int column) const override;
  void flushPlainText();
  size_t plainPrefix(const char* bytes, size_t length);
  bool skipScrolledText(const char* bytes, size_t length);
  void replayColours(const char* bytes, size_t length);
  void resetDamage();
  void copyCell(int row, int col);
  void character(char32_t c, uint8_t mods);
  void namedKey(const KeyEvent& e);
  void mouse(const Key& k);
  // Bytes for the program, into the room *input_ has (see the constructor).
  void sendBytes(const char* bytes, size_t length) {
    if (input_->size() + length <= input_->capacity()) input_->append(bytes, length);
  }

  // Plain output not yet given to libvterm (see write).
  static constexpr size_t PendingLimit = 256 * 1024;
  std::string pending_;
  OutputTokens plainTokens_;  // the output read while it is plain text
  VTermInput vtInput_;  // everything libvterm reads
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
