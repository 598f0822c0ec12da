#include "toolkit/screen/drawing.h"

#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

// The cell at a column and row of the current stage, or null off the
// screen: text reaching the screen's edge is cut there.
uint8_t* cellAt(int column, int row) {
  const Offset o = CurrentOffset();
  const int x = column + o.columns - 1, y = row + o.rows - 1;
  const int width = platform::ScreenWidth();
  if (x < 0 || y < 0 || x >= width || y >= platform::ScreenHeight()) return nullptr;
  return platform::ScreenBuffer() + (static_cast<std::size_t>(y) * width + x) * 2;
}

void putCell(int column, int row, uint8_t character, uint8_t attribute) {
  if (uint8_t* cell = cellAt(column, row)) {
    cell[0] = character;
    cell[1] = attribute;
  }
}

void paintCell(int column, int row, uint8_t attribute) {
  if (uint8_t* cell = cellAt(column, row)) cell[1] = attribute;
}

// Column or row 0 of a box w by h: centred on the 80x25 frame.
void centreBox(int& x, int& y, int w, int h) {
  if (x == 0) x = (platform::ScreenColumns - w) / 2 + 1;
  if (y == 0) y = (platform::ScreenRows - h) / 2;
}

}  // namespace

uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

void WriteAt(std::string_view text, int column, int row, int foreground, int background) {
  uint8_t attr = MakeAttr(foreground, background);
  for (std::size_t i = 0; i < text.size(); ++i)
    putCell(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void FillCells(int column, int row, int count, uint8_t character, int background) {
  uint8_t attr = MakeAttr(0, background);
  for (int i = 0; i < count; ++i) putCell(column + i, row, character, attr);
}

void PaintCells(int column, int row, int count, int foreground, int background) {
  uint8_t attr = MakeAttr(foreground, background);
  for (int i = 0; i < count; ++i) paintCell(column + i, row, attr);
}

void ClearField(int column, int row, int count, int background) {
  FillCells(column, row, count, ' ', background);
  GotoCell(column, row);
}

void DrawBox(int x, int y, int w, int h, uint8_t fill, int foreground, int background, bool frame,
             bool shadow) {
  centreBox(x, y, w, h);
  windowOrigin.top = static_cast<int16_t>(y);
  windowOrigin.textLeft = static_cast<int16_t>(x + 1);
  windowOrigin.textWidth = static_cast<int16_t>(w - 2);
  NoteLayerBox(x, y, w, h, shadow);

  uint8_t attr = MakeAttr(foreground, background);
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) putCell(c, r, fill, attr);

  if (frame) {
    auto setChar = [&](int c, int r, uint8_t ch) {
      if (uint8_t* cell = cellAt(c, r)) cell[0] = ch;
    };
    setChar(x, y, BorderChar(topLeft));
    setChar(x + w - 1, y, BorderChar(topRight));
    setChar(x, y + h - 1, BorderChar(bottomLeft));
    setChar(x + w - 1, y + h - 1, BorderChar(bottomRight));
    for (int c = x + 1; c <= x + w - 2; ++c) {
      setChar(c, y, BorderChar(horizontal));
      setChar(c, y + h - 1, BorderChar(horizontal));
    }
    for (int r = y + 1; r <= y + h - 2; ++r) {
      setChar(x, r, BorderChar(vertical));
      setChar(x + w - 1, r, BorderChar(vertical));
    }
  }

  if (shadow) {
    uint8_t shade = MakeAttr(colors.shadowForeground, colors.shadowBackground);
    for (int c = x + 2; c <= x + w + 1; ++c) paintCell(c, y + h, shade);
    for (int r = y + 1; r <= y + h; ++r) {
      paintCell(x + w, r, shade);
      paintCell(x + w + 1, r, shade);
    }
  }
}

void SaveScreen(int slot) {
  if (slot >= 1 && slot <= 3) PushLayer(slot, CurrentStage());
}

void RestoreScreen(int slot) { PopLayer(slot); }

void OpenWindow(int column, int row, int width, int height, bool frame, bool shadow, int slot,
                uint8_t fill) {
  // A centred box is placed on the centred 80x25 frame, and what is drawn
  // in it after goes there too.
  if (slot >= 1 && slot <= 3) PushLayer(slot, StageForBox(column, row, width, shadow));
  DrawBox(column, row, width, height, fill, colors.mainBorder, colors.mainBackground, frame, shadow);
}

void OpenMenuWindow(int column, int row, int width, int height, bool frame, bool shadow,
                    int slot) {
  // The saved copies are 8 bits wide, as the toolkit always kept them.
  uint8_t fg = static_cast<uint8_t>(colors.mainForeground);
  uint8_t bg = static_cast<uint8_t>(colors.mainBackground);
  uint8_t hi = static_cast<uint8_t>(colors.mainHighlight);
  uint8_t bo = static_cast<uint8_t>(colors.mainBorder);
  colors.mainForeground = colors.menuForeground;
  colors.mainBackground = colors.menuBackground;
  colors.mainHighlight = colors.menuHighlight;
  colors.mainBorder = colors.menuBorder;
  OpenWindow(column, row, width, height, frame, shadow, slot, ' ');
  colors.mainForeground = fg;
  colors.mainBackground = bg;
  colors.mainHighlight = hi;
  colors.mainBorder = bo;
}

void WriteInWindow(int rowOffset, int alignment, int foreground, int background,
                   std::string_view text) {
  int n = static_cast<int>(text.size());
  int column;
  if (alignment == AlignLeft) {
    column = windowOrigin.textLeft;
  } else if (alignment == AlignCentre) {
    column = windowOrigin.textLeft + (windowOrigin.textWidth - n) / 2;
  } else if (alignment == AlignRight) {
    column = windowOrigin.textLeft + windowOrigin.textWidth - n;
  } else if (alignment >= 100 && alignment <= 180) {
    column = windowOrigin.textLeft + (alignment - 100);
  } else {
    return;
  }
  int row = windowOrigin.top + rowOffset;
  // A text too wide for its box (a long path centred on a frame) overhangs
  // the box but stays on its own row: it is cut at the screen's edges
  // rather than running onto the rows above or below.
  const int left = StageLeftEdge(), right = StageRightEdge();
  if (column < left) {
    int skip = left - column;
    if (skip >= n) return;
    text.remove_prefix(static_cast<std::size_t>(skip));
    column = left;
  }
  if (column > right) return;
  if (column + static_cast<int>(text.size()) - 1 > right)
    text = text.substr(0, static_cast<std::size_t>(right + 1 - column));
  WriteAt(text, column, row, foreground, background);
}

bool BoxOnScreen(int x, int y, int w, int h, bool shadow) {
  // Where the box will be on the screen: a centred one on the centred frame.
  const Offset o = StageOffset(StageForBox(x, y, w, shadow));
  centreBox(x, y, w, h);
  x += o.columns;
  y += o.rows;
  const int right = x + w - 1 + (shadow ? 2 : 0);
  const int bottom = y + h - 1 + (shadow ? 1 : 0);
  return x >= 1 && y >= 1 && right <= platform::ScreenWidth() && bottom <= platform::ScreenHeight();
}

void SetCursorShape(int shape) {
  if (shape < 0 || shape > 3) shape = 1;
  platform::SetCursor(static_cast<platform::CursorShape>(shape));
}

std::string CutFromLeft(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  if (width <= 3) return std::string(text.substr(text.size() - width));
  return "..." + std::string(text.substr(text.size() - (width - 3)));
}

std::string FitName(std::string_view name, std::size_t cells, KeepOfName keep) {
  // Shown, the text has a byte a cell: a cut between bytes is one between
  // characters.
  std::string shown = platform::ShownText(name);
  if (keep == KeepOfName::End) return CutFromLeft(shown, cells);
  if (shown.size() <= cells) return shown;
  const bool directory = !shown.empty() && shown.back() == '\\';
  if (directory && cells >= 2) return shown.substr(0, cells - 2) + "~\\";
  if (cells == 0) return "";
  return shown.substr(0, cells - 1) + "~";
}

}  // namespace toolkit
