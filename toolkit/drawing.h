// Drawing primitives: coloured text at a cell, filling and recolouring runs
// of cells, boxes with frame and shadow, text placed inside the last box,
// whole-screen save and restore, and the cursor shape. Everything writes the
// screen image directly; callers keep what they draw on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

struct WindowOrigin {
  int16_t textLeft = 1;
  int16_t textWidth = 78;
  int16_t top = 1;
};
inline WindowOrigin windowOrigin{};

// WriteInWindow alignments (100-180: column offset inside the window).
inline constexpr int AlignLeft = 0;
inline constexpr int AlignCentre = 1;
inline constexpr int AlignRight = 2;

uint8_t MakeAttr(int foreground, int background);

void WriteAt(std::string_view text, int column, int row, int foreground, int background);
void FillCells(int column, int row, int count, uint8_t character, int background);
void PaintCells(int column, int row, int count, int foreground, int background);
void ClearField(int column, int row, int count, int background);
void DrawBox(int column, int row, int width, int height, uint8_t fill, int foreground,
             int background, bool frame, bool shadow);
void OpenWindow(int column, int row, int width, int height, bool frame, bool shadow, int slot,
                uint8_t fill);
void OpenMenuWindow(int column, int row, int width, int height, bool frame, bool shadow,
                    int slot);
void SaveScreen(int slot);
void RestoreScreen(int slot);
void WriteInWindow(int rowOffset, int alignment, int foreground, int background,
                   std::string_view text);
void SetCursorShape(int shape);

// True when the box DrawBox draws at column, row (0 centres, as there) ends
// inside column 80 and row 25 with its shadow (two columns to the right,
// one row below) when it has one, and starts inside the screen.
bool BoxOnScreen(int column, int row, int width, int height, bool shadow);

// The text as it fits into `columns` cells: whole when it fits, otherwise
// "..." and as much of its end as fits, because the end of a path is what
// tells files apart ("...\src\main.c"). Fewer than four columns keep only
// the end.
std::string FitText(std::string_view text, int columns);

}  // namespace toolkit
