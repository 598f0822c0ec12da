/*
 * Keeps a text screen in memory as pairs of character and attribute bytes, together with the
 * cursor, the current attribute and the video mode, all in one shared state object. Text goes in
 * at the cursor and takes the current attribute, and the wrap after the last column is put off
 * until the next character. Writing changes only the image; the installed backend is told to show
 * it when Present is called.
 */
#include "platform/screen.h"

#include <cstring>

#include "platform/keyboard.h"

namespace platform {
namespace {

struct ScreenState {
  uint8_t image[ScreenBytes] = {};
  int cursorX = 1;
  int cursorY = 1;
  CursorShape shape = CursorShape::Underline;
  uint8_t textAttr = 0x07;
  // Set by WriteText once a character fills the last column: the cursor stays there, and the next
  // ordinary character starts the new line first.
  bool pendingWrap = false;
  int startMode = ColorMode;
  bool startModeKnown = false;
  int mode = ColorMode;
  std::unique_ptr<Backend> backend;
};

ScreenState& state() {
  static ScreenState s;
  return s;
}

// Positions count from 1 and a cell takes two bytes, so with 80 columns, column 3 of row 2 is at
// 160 + 4 = 164.
int offset(int column, int row) { return (row - 1) * ScreenColumns * 2 + (column - 1) * 2; }

void blankImage() {
  auto& s = state();
  for (int i = 0; i < ScreenBytes; i += 2) {
    s.image[i] = ' ';
    s.image[i + 1] = s.textAttr;
  }
}

void scrollUp() {
  auto& s = state();
  // The two ranges overlap, which memmove allows and memcpy does not.
  std::memmove(s.image, s.image + ScreenColumns * 2, ScreenBytes - ScreenColumns * 2);
  for (int c = 1; c <= ScreenColumns; ++c) {
    int o = offset(c, ScreenRows);
    s.image[o] = ' ';
    s.image[o + 1] = s.textAttr;
  }
}

void newLine() {
  auto& s = state();
  s.cursorX = 1;
  if (s.cursorY >= ScreenRows) {
    scrollUp();
    s.cursorY = ScreenRows;
  } else {
    ++s.cursorY;
  }
}

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  auto& s = state();
  if (s.backend) s.backend->shutdown();
  s.backend = std::move(backend);
  // The next StartVideoMode must ask the new backend and not return the old one's answer.
  s.startModeKnown = false;
  DiscardPendingExtended();
}

Backend* CurrentBackend() { return state().backend.get(); }

void ShutdownBackend() {
  auto& s = state();
  if (s.backend) s.backend->shutdown();
}

uint8_t* ScreenBuffer() { return state().image; }

uint8_t CellChar(int column, int row) { return state().image[offset(column, row)]; }
uint8_t CellAttr(int column, int row) { return state().image[offset(column, row) + 1]; }

void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
  int o = offset(column, row);
  if (o < 0 || o + 1 >= ScreenBytes) return;
  state().image[o] = character;
  state().image[o + 1] = attribute;
}

void GotoXY(int column, int row) {
  auto& s = state();
  // A position off the screen leaves the cursor and any pending wrap as they were.
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  s.cursorX = column;
  s.cursorY = row;
  s.pendingWrap = false;
}

int WhereX() { return state().cursorX; }
int WhereY() { return state().cursorY; }

void SetCursor(CursorShape shape) { state().shape = shape; }
CursorShape Cursor() { return state().shape; }

void TextColor(int color) {
  auto& s = state();
  uint8_t blink = (color & 0x10) ? 0x80 : 0;
  // Bit 4 of the colour becomes the blink bit and the background stays: colour 0x1E on attribute
  // 0x17 gives 0x10 | 0x0E | 0x80 = 0x9E.
  s.textAttr = static_cast<uint8_t>((s.textAttr & 0x70) | (color & 0x0F) | blink);
}

void TextBackground(int color) {
  auto& s = state();
  s.textAttr = static_cast<uint8_t>((s.textAttr & 0x8F) | ((color & 0x07) << 4));
}

uint8_t TextAttr() { return state().textAttr; }
void SetTextAttr(uint8_t attribute) { state().textAttr = attribute; }

bool PendingWrap() { return state().pendingWrap; }
void SetPendingWrap(bool pending) { state().pendingWrap = pending; }

void WriteText(std::string_view text) {
  auto& s = state();
  for (unsigned char ch : text) {
    switch (ch) {
      case '\r':
        s.cursorX = 1;
        s.pendingWrap = false;
        break;
      case '\n':
        // A line feed after a character that filled the last column does
        // not skip a row: the wrap it was waiting for is the new line.
        s.pendingWrap = false;
        newLine();
        break;
      case 8:
        if (s.cursorX > 1) --s.cursorX;
        s.pendingWrap = false;
        break;
      case 7:
        break;
      default: {
        if (s.pendingWrap) {
          s.pendingWrap = false;
          newLine();
        }
        int o = offset(s.cursorX, s.cursorY);
        s.image[o] = ch;
        s.image[o + 1] = s.textAttr;
        if (s.cursorX >= ScreenColumns) {
          s.pendingWrap = true;
        } else {
          ++s.cursorX;
        }
      }
    }
  }
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\n");
}

void ClrScr() {
  blankImage();
  GotoXY(1, 1);
}

int StartVideoMode() {
  auto& s = state();
  if (!s.startModeKnown) {
    // Without a backend ColorMode is remembered too, until InstallBackend clears the flag.
    s.startMode = s.backend ? s.backend->startMode() : ColorMode;
    s.startModeKnown = true;
  }
  return s.startMode;
}

int VideoMode() { return state().mode; }

void SetVideoMode(int mode) {
  auto& s = state();
  s.mode = ((mode & 0xFF) == MonoMode) ? MonoMode : ColorMode;
  // Set before the image is blanked, since the blanks take the current attribute.
  s.textAttr = 0x07;
  blankImage();
  GotoXY(1, 1);
}

void Present() {
  if (auto* b = state().backend.get()) b->present();
}

}  // namespace platform
