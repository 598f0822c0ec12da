/*
 * Holds the text screen in memory: the cells, cursor, colours, size and video mode live in one
 * ScreenState that the functions share through state(). Drawing only changes this state; Present()
 * has the installed backend show it. Size changes, whether from the tool screen, a mode set or the
 * terminal, end in reshape(), which keeps the cells that fit. TerminalResized() also leaves a
 * notice that stays until TakeResizeNotice() collects it.
 */
#include "platform/terminal/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

// Two rules hold between calls: the image has exactly columns * rows * 2 bytes, and the cursor
// lies on it. WriteText() stores at the cursor without a bounds check, so whatever moves the
// cursor or changes the size must keep both.
struct ScreenState {
  // The image: `columns` cells of two bytes per row, `rows` rows.
  std::vector<uint8_t> image = std::vector<uint8_t>(size_t(ScreenColumns) * ScreenRows * 2, 0);
  int columns = ScreenColumns;
  int rows = ScreenRows;
  bool toolScreen = false;
  int cursorX = 1;
  int cursorY = 1;
  CursorShape shape = CursorShape::Underline;
  uint8_t textAttr = 0x07;
  bool pendingWrap = false;
  int startMode = ColorMode;
  bool startModeKnown = false;
  int mode = ColorMode;
  bool fixedSize = false;
  bool resizeNotice = false;
  std::unique_ptr<Backend> backend;
};

// Built on the first call, so it is ready even for code that runs before main.
ScreenState& state() {
  static ScreenState s;
  return s;
}

// Byte offset of a cell, the character first and its attribute after it. At 80 columns, cell (80,
// 25) gives (24 * 80 + 79) * 2 = 3998. Callers check the position first.
int offset(int column, int row) { return ((row - 1) * state().columns + (column - 1)) * 2; }

bool onScreen(int column, int row) {
  const auto& s = state();
  return column >= 1 && column <= s.columns && row >= 1 && row <= s.rows;
}

// Blanks the cells of bytes [from, end) in the text colours.
void blankCells(uint8_t* from, uint8_t* end) {
  const uint8_t attr = state().textAttr;
  for (uint8_t* cell = from; cell < end; cell += 2) {
    cell[0] = ' ';
    cell[1] = attr;
  }
}

void blankImage() {
  auto& s = state();
  blankCells(s.image.data(), s.image.data() + s.image.size());
}

void scrollUp() {
  auto& s = state();
  const size_t line = size_t(s.columns) * 2;
  // Source and target overlap, which memmove allows and memcpy does not. With a single row nothing
  // moves and that row is just blanked.
  std::memmove(s.image.data(), s.image.data() + line, s.image.size() - line);
  blankCells(s.image.data() + s.image.size() - line, s.image.data() + s.image.size());
}

void newLine() {
  auto& s = state();
  s.cursorX = 1;
  if (s.cursorY >= s.rows) {
    scrollUp();
    s.cursorY = s.rows;
  } else {
    ++s.cursorY;
  }
}

// Gives the image another size: the cells that fit stay where they are,
// the new ones are blank in the text colours, and the cursor stays on it.
void reshape(int rows, int columns) {
  auto& s = state();
  if (rows == s.rows && columns == s.columns) return;
  std::vector<uint8_t> image(size_t(rows) * size_t(columns) * 2);
  // Everything is blanked before the copy, so the cells the old image does not cover are already
  // right.
  blankCells(image.data(), image.data() + image.size());
  const int keepRows = std::min(rows, s.rows), keepColumns = std::min(columns, s.columns);
  for (int r = 0; r < keepRows; ++r)
    std::memcpy(image.data() + size_t(r) * columns * 2, s.image.data() + size_t(r) * s.columns * 2,
                size_t(keepColumns) * 2);
  // The size fields change only after the copy, which steps through the old image by the old
  // width. Replacing the vector also ends the life of pointers taken earlier from ScreenBuffer().
  s.image = std::move(image);
  s.rows = rows;
  s.columns = columns;
  // A cursor that had to be moved no longer stands behind the character that filled a row, so its
  // waiting wrap is dropped.
  if (s.cursorX > columns || s.cursorY > rows) {
    s.cursorX = std::min(s.cursorX, columns);
    s.cursorY = std::min(s.cursorY, rows);
    s.pendingWrap = false;
  }
}

// The size the tool screen takes: the terminal's, within the bounds.
void terminalSize(int* rows, int* columns) {
  *rows = ScreenRows;
  *columns = ScreenColumns;
  // Without a backend the defaults set above stand, giving 80x25.
  if (auto* b = state().backend.get()) b->terminalSize(rows, columns);
  *rows = std::clamp(*rows, 1, MaxToolRows);
  *columns = std::clamp(*columns, MinToolColumns, MaxToolColumns);
}

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  auto& s = state();
  // The old backend gives up the terminal before the new one takes its place. It may have been
  // ended already by ShutdownBackend(), which leaves it installed, so shutdown() must bear a
  // second call.
  if (s.backend) s.backend->shutdown();
  s.backend = std::move(backend);
  // The start mode belongs to a backend; the next StartVideoMode() asks the new one.
  s.startModeKnown = false;
  DiscardPendingExtended();
}

Backend* CurrentBackend() { return state().backend.get(); }

void ShutdownBackend() {
  auto& s = state();
  if (s.backend) s.backend->shutdown();
}

uint8_t* ScreenBuffer() { return state().image.data(); }
int ScreenWidth() { return state().columns; }
int ScreenHeight() { return state().rows; }

void BeginToolScreen() {
  auto& s = state();
  int rows, columns;
  terminalSize(&rows, &columns);
  s.toolScreen = true;
  reshape(rows, columns);
  ClrScr();
}

void EndToolScreen() {
  auto& s = state();
  if (!s.toolScreen) return;
  // Must be cleared first, since TakeOwnScreenSize() does nothing while the tool screen is active.
  s.toolScreen = false;
  TakeOwnScreenSize();
}

bool ToolScreenActive() { return state().toolScreen; }

void FixScreenSize(bool fixed) { state().fixedSize = fixed; }

// A 60x20 terminal gives 80 columns by 25 rows here, and one of 100x20 gives 100 by 25, because
// each side is raised on its own.
void OwnScreenSize(int* rows, int* columns) {
  terminalSize(rows, columns);
  if (state().fixedSize) {
    *rows = ScreenRows;
    *columns = ScreenColumns;
  }
  *rows = std::max(*rows, ScreenRows);
  *columns = std::max(*columns, ScreenColumns);
}

void TakeOwnScreenSize() {
  if (state().toolScreen) return;
  int rows, columns;
  OwnScreenSize(&rows, &columns);
  reshape(rows, columns);
}

void TerminalResized() {
  auto& s = state();
  int rows, columns;
  if (s.toolScreen) {
    terminalSize(&rows, &columns);
    if (rows == s.rows && columns == s.columns) return;
    reshape(rows, columns);
    // A view on the tool screen (the output view) lays itself out again
    // at once; readers of plain keys pass the notice on.
    s.resizeNotice = true;
    return;
  }
  OwnScreenSize(&rows, &columns);
  // Compared by the size the screen would take, not the terminal's: going from 70x20 to 60x18
  // stays at 80x25 and posts no notice.
  if (rows == s.rows && columns == s.columns) return;
  if (screenResizeHandler)
    screenResizeHandler();
  else
    reshape(rows, columns);
  s.resizeNotice = true;
}

bool ResizeNoticePending() { return state().resizeNotice; }
void PostResizeNotice() { state().resizeNotice = true; }

// Reading clears the notice, so several resizes before a read are reported as one.
bool TakeResizeNotice() {
  bool notice = state().resizeNotice;
  state().resizeNotice = false;
  return notice;
}

void SaveImage(SavedImage* saved) {
  const auto& s = state();
  saved->rows = s.rows;
  saved->columns = s.columns;
  saved->cells = s.image;
}

void RestoreImage(const SavedImage& saved) {
  auto& s = state();
  // Equal sizes mean equal row lengths, so one copy does. Otherwise each row is copied with its
  // own stride on either side, and cells outside the shared part keep what they show now.
  if (saved.rows == s.rows && saved.columns == s.columns && saved.cells.size() == s.image.size()) {
    std::memcpy(s.image.data(), saved.cells.data(), s.image.size());
    return;
  }
  const int rows = std::min(s.rows, saved.rows), columns = std::min(s.columns, saved.columns);
  for (int row = 0; row < rows; ++row)
    std::memcpy(s.image.data() + size_t(row) * s.columns * 2,
                saved.cells.data() + size_t(row) * saved.columns * 2, size_t(columns) * 2);
}

uint8_t CellChar(int column, int row) {
  return onScreen(column, row) ? state().image[size_t(offset(column, row))] : ' ';
}
uint8_t CellAttr(int column, int row) {
  return onScreen(column, row) ? state().image[size_t(offset(column, row)) + 1] : state().textAttr;
}

void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
  if (!onScreen(column, row)) return;
  size_t o = size_t(offset(column, row));
  state().image[o] = character;
  state().image[o + 1] = attribute;
}

void GotoXY(int column, int row) {
  auto& s = state();
  // A position off the image is ignored whole: the cursor and a waiting wrap both stay as they
  // were.
  if (!onScreen(column, row)) return;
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
  // Bit 4 of the colour becomes bit 7 of the attribute. With attribute 0x17, colour 30 (0x1E)
  // gives 0x10 | 0x0E | 0x80 = 0x9E, the background kept.
  uint8_t blink = (color & 0x10) ? 0x80 : 0;
  s.textAttr = static_cast<uint8_t>((s.textAttr & 0x70) | (color & 0x0F) | blink);
}

void TextBackground(int color) {
  auto& s = state();
  // The mask keeps the blink bit and the foreground: background 1 turns 0x87 into 0x97.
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
        // Steps back without erasing the character, and stops at column 1 rather than going up a
        // row.
        if (s.cursorX > 1) --s.cursorX;
        s.pendingWrap = false;
        break;
      case 7:
        break;
      default: {
        // The wrap put off by the previous character happens now, scrolling if the cursor is on
        // the last row.
        if (s.pendingWrap) {
          s.pendingWrap = false;
          newLine();
        }
        size_t o = size_t(offset(s.cursorX, s.cursorY));
        s.image[o] = ch;
        s.image[o + 1] = s.textAttr;
        // Wrapping waits for the next character, so filling the last cell of the screen does not
        // scroll it. The cursor stays on the column just written.
        if (s.cursorX >= s.columns) {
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
  // The answer is kept, so a backend is asked once, and a later change of the terminal's size does
  // not alter it.
  if (!s.startModeKnown) {
    s.startMode = s.backend ? s.backend->startMode() : ColorMode;
    s.startModeKnown = true;
  }
  return s.startMode;
}

int VideoMode() { return state().mode; }

void SetVideoMode(int mode) {
  auto& s = state();
  // The low byte decides, which drops TallScreenFlag: 0x107 gives MonoMode, and values other than
  // 7 there give ColorMode.
  s.mode = ((mode & 0xFF) == MonoMode) ? MonoMode : ColorMode;
  s.textAttr = 0x07;
  // Cleared before the size is taken, as in EndToolScreen(). The whole image is blanked afterwards
  // because reshape() would keep the old cells.
  s.toolScreen = false;
  TakeOwnScreenSize();
  blankImage();
  GotoXY(1, 1);
}

void Present() {
  if (auto* b = state().backend.get()) b->present();
}

}  // namespace platform
