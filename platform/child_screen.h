// The screen of a started program: a libvterm terminal of 80x25 that
// starts as a copy of the screen image (cells, text colours, cursor, a
// pending wrap) and turns the program's output back into cells of the
// image, its colours into PC attributes and its characters into code page
// 437 (what has no glyph there becomes '?'). Colours the program leaves at
// the default stay in the text colours. Keys go the other way: a PC key
// becomes the bytes a terminal sends for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/output_capture.h"
#include "platform/screen.h"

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

  // Creates the terminal and seeds it from the image and the current text
  // attribute. False when libvterm has no memory for it.
  bool open();

  // Keeps the text of the program's output in *capture from here on
  // (output_capture.h); called after open(). Without it nothing is kept and
  // nothing is spent on it.
  void startCapture(RunCapture* capture);
  // Adds the rows left on the screen to the capture, at the end of the run.
  void finishCapture();

  // The program's output.
  void write(const char* bytes, size_t length);

  // A key typed for the program, or a mouse event over its screen.
  void key(Key k);

  // Copies what changed into the screen image and the cursor position.
  void copyToImage();

  // Whether the program wants the cursor shown.
  bool cursorVisible() const { return cursorVisible_; }

 private:
  struct Callbacks;  // libvterm's callbacks

  void seed();
  void feed(const char* bytes, size_t length);
  void readScrolledRows();
  // OutputCapture::Terminal
  void receive(const char* bytes, size_t length) override;
  int cursorRow() const override;
  int cursorColumn() const override;
  std::string rowText(int row) const override;
  bool skipScrolledText(const char* bytes, size_t length);
  void copyCell(int row, int col);
  void extendedKey(uint8_t code);
  void mouse(Key k);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  std::string* input_;
  std::unique_ptr<OutputCapture> capture_;
  uint8_t textAttr_ = 0x07;
  bool plain_ = true;
  bool cursorVisible_ = true;
  bool mouseWanted_ = false;  // the program set a mouse reporting mode
  int damageTop_ = ScreenRows + ScreenColumns, damageBottom_ = 0;
  int damageLeft_ = ScreenRows + ScreenColumns, damageRight_ = 0;
};

}  // namespace platform
