/*
 * Draws text, boxes and shadows into the screen image as pairs of character and attribute bytes,
 * and saves or restores the screen through numbered slots. Columns and rows count from 1 and
 * become a linear index into an 80x25 area; cellAt turns that into an address and drops what falls
 * outside. DrawBox records its box in the shared windowOrigin, from which WriteInWindow places
 * text, so the box has to be drawn first and a later box takes over the placement.
 */
#include "toolkit/drawing.h"

#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "toolkit/screen_state.h"

namespace toolkit {
namespace {

// The cell of a linear cell index of the 80x25 screen, in the image (on
// the tool screen, its top-left corner), or null past the end of the screen
// (text running over column 80 continues on the next row).
uint8_t* cellAt(int index) {
  if (index < 0 || index >= platform::ScreenColumns * platform::ScreenRows) return nullptr;
  const int row = index / platform::ScreenColumns, column = index % platform::ScreenColumns;
  const int width = platform::ScreenWidth();
  if (column >= width || row >= platform::ScreenHeight()) return nullptr;
  // The stride is the image's real width, not 80: on a screen 100 wide, index 165 is row 2, column
  // 5, at byte (200 + 5) * 2 = 410.
  return platform::ScreenBuffer() + (static_cast<std::size_t>(row) * width + column) * 2;
}

void putLinear(int index, uint8_t character, uint8_t attribute) {
  if (uint8_t* cell = cellAt(index)) {
    cell[0] = character;
    cell[1] = attribute;
  }
}

void paintLinear(int index, uint8_t attribute) {
  if (uint8_t* cell = cellAt(index)) cell[1] = attribute;
}

// Column 81 of row 1 gives 80, the same index as column 1 of row 2.
int linear(int column, int row) { return (row - 1) * platform::ScreenColumns + (column - 1); }

// Null without slot storage or for a slot outside 1 to 3, which makes saving and restoring do
// nothing; slot 0 thus opens a window without keeping what was under it.
uint8_t* slotBytes(int slot) {
  if (!screenSlots || slot < 1 || slot > 3) return nullptr;
  return (*screenSlots)[slot].data();
}

}  // namespace

// The background takes the high four bits: foreground 14 on background 1 gives 30 (0x1E). A
// foreground above 15 would carry into the background.
uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

void WriteAt(std::string_view text, int column, int row, int foreground, int background) {
  uint8_t attr = MakeAttr(foreground, background);
  int start = linear(column, row);
  for (std::size_t i = 0; i < text.size(); ++i)
    putLinear(start + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

// The foreground is always colour 0, which matters when the fill character is not a blank.
void FillCells(int column, int row, int count, uint8_t character, int background) {
  uint8_t attr = MakeAttr(0, background);
  int start = linear(column, row);
  for (int i = 0; i < count; ++i) putLinear(start + i, character, attr);
}

void PaintCells(int column, int row, int count, int foreground, int background) {
  uint8_t attr = MakeAttr(foreground, background);
  int start = linear(column, row);
  for (int i = 0; i < count; ++i) paintLinear(start + i, attr);
}

void ClearField(int column, int row, int count, int background) {
  FillCells(column, row, count, ' ', background);
  platform::GotoXY(column, row);
}

void DrawBox(int x, int y, int w, int h, uint8_t fill, int foreground, int background, bool frame,
             bool shadow) {
  // Zero asks for centring: a width of 40 gives x = 21, columns 21 to 60, and a height of 10 gives
  // y = 7, rows 7 to 16.
  if (x == 0) x = (80 - w) / 2 + 1;
  if (y == 0) y = (25 - h) / 2;
  windowOrigin.top = static_cast<int16_t>(y);
  // The text area leaves out one column at each side, even when no frame is drawn.
  windowOrigin.textLeft = static_cast<int16_t>(x + 1);
  windowOrigin.textWidth = static_cast<int16_t>(w - 2);

  uint8_t attr = MakeAttr(foreground, background);
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) putLinear(linear(c, r), fill, attr);

  if (frame) {
    auto setChar = [&](int c, int r, uint8_t ch) {
      // Only the character changes, so the border keeps the attribute of the fill.
      if (uint8_t* cell = cellAt(linear(c, r))) cell[0] = ch;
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

  // The shadow lies one row below and two columns to the right, set in from the top and left. It
  // changes attributes only, so the characters underneath stay readable.
  if (shadow) {
    uint8_t shade = MakeAttr(colors.shadowForeground, colors.shadowBackground);
    for (int c = x + 2; c <= x + w + 1; ++c) paintLinear(linear(c, y + h), shade);
    for (int r = y + 1; r <= y + h; ++r) {
      paintLinear(linear(x + w, r), shade);
      paintLinear(linear(x + w + 1, r), shade);
    }
  }
}

void SaveScreen(int slot) {
  if (uint8_t* bytes = slotBytes(slot)) platform::CopyScreenTo(bytes);
}

// windowOrigin is not set back here: it still describes the box drawn last, even when that box has
// just been covered by the restored screen.
void RestoreScreen(int slot) {
  if (uint8_t* bytes = slotBytes(slot)) platform::CopyScreenFrom(bytes);
}

void OpenWindow(int column, int row, int width, int height, bool frame, bool shadow, int slot,
                uint8_t fill) {
  SaveScreen(slot);
  DrawBox(column, row, width, height, fill, colors.mainBorder, colors.mainBackground, frame, shadow);
}

void OpenMenuWindow(int column, int row, int width, int height, bool frame, bool shadow,
                    int slot) {
  // The saved copies are 8 bits wide, as the toolkit always kept them.
  uint8_t fg = static_cast<uint8_t>(colors.mainForeground);
  uint8_t bg = static_cast<uint8_t>(colors.mainBackground);
  uint8_t hi = static_cast<uint8_t>(colors.mainHighlight);
  uint8_t bo = static_cast<uint8_t>(colors.mainBorder);
  // OpenWindow takes its colours from the main set, so the menu set stands in for it during that
  // call. Text written into the menu afterwards needs its colours passed explicitly.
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

// Row offset 0 is the box's top row, where a frame's title goes. With textLeft 22 and textWidth
// 38, ten characters start at column 36 when centred and at 50 when aligned right. Alignments 100
// to 180 are offsets from textLeft, 100 being its first column; any other value writes nothing.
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
  // the box but stays on its own row: it is cut at columns 1 and 80 rather
  // than running onto the rows above or below.
  if (column < 1) {
    // For 90 characters centred in that same area the column comes out as -4: five are dropped
    // here, and the cut at column 80 keeps 80 of the remaining 85.
    int skip = 1 - column;
    if (skip >= n) return;
    text.remove_prefix(static_cast<std::size_t>(skip));
    column = 1;
  }
  if (column > 80) return;
  if (column + static_cast<int>(text.size()) - 1 > 80) text = text.substr(0, static_cast<std::size_t>(81 - column));
  WriteAt(text, column, row, foreground, background);
}

// Repeats DrawBox's centring, so the two must change together. The shadow counts as part of the
// box: at x = 1 a width of 78 just fits with one, since its columns would otherwise wrap onto the
// next row.
bool BoxOnScreen(int x, int y, int w, int h, bool shadow) {
  if (x == 0) x = (80 - w) / 2 + 1;
  if (y == 0) y = (25 - h) / 2;
  const int right = x + w - 1 + (shadow ? 2 : 0);
  const int bottom = y + h - 1 + (shadow ? 1 : 0);
  return x >= 1 && y >= 1 && right <= platform::ScreenColumns && bottom <= platform::ScreenRows;
}

void SetCursorShape(int shape) {
  // An unknown shape falls back to 1; the cast relies on the platform's enumerators having these
  // same numbers.
  if (shape < 0 || shape > 3) shape = 1;
  platform::SetCursor(static_cast<platform::CursorShape>(shape));
}

// Keeps the end of the text within width: C:\WORK\MAIN.CPP cut to 10 becomes "...AIN.CPP". At 3 or
// less there is no room for the dots and a character, so the bare tail is returned.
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
  // Must come before the last cut, where the unsigned cells - 1 would wrap round at zero.
  if (cells == 0) return "";
  return shown.substr(0, cells - 1) + "~";
}

}  // namespace toolkit
