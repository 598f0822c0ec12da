// Drawing primitives: coloured text at a cell, filling and recolouring runs
// of cells, boxes with frame and shadow, text placed inside the last box,
// saving the screen under a box and putting it back, and the cursor shape.
// Everything writes the screen image directly, at the columns and rows of
// the current stage (screen_layout.h), and is cut at the screen's edges;
// callers keep what they draw on the screen.
#pragma once

#include <cstddef>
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
// Saves the screen in the slot (a new layer: column or row 0, a centred
// one) and draws the box in the main colours.
void OpenWindow(int column, int row, int width, int height, bool frame, bool shadow, int slot,
                uint8_t fill);
void OpenMenuWindow(int column, int row, int width, int height, bool frame, bool shadow,
                    int slot);
// Slots 1-3: a layer over the screen as it is (screen_layout.h), and what
// was under the slot's last layer put back, the layers above it gone.
void SaveScreen(int slot);
void RestoreScreen(int slot);
void WriteInWindow(int rowOffset, int alignment, int foreground, int background,
                   std::string_view text);
void SetCursorShape(int shape);

// True when the box DrawBox draws at column, row (0 centres it on the
// centred 80x25 frame, as there) lies inside the screen with its shadow
// (two columns to the right, one row below) when it has one.
bool BoxOnScreen(int column, int row, int width, int height, bool shadow);

// The widest text a box centred by column 0 can hold when the box is as
// wide as the text plus four columns (a pop-up menu's entries): a box of
// 77 columns and its shadow fill the 80 columns of its frame.
inline constexpr std::size_t CentredBoxText = 73;

// A text that must fit in `width` columns: unchanged when it fits, else its
// end after "..." (a path's end names the file best: "...\src\main.c").
// Fewer than four columns keep only the end. The one rule for every text
// cut to fit a box: pop-up entries and titles, prompt titles, error lines.
std::string CutFromLeft(std::string_view text, std::size_t width);

// Which part of a name FitName keeps when the name does not fit.
enum class KeepOfName { End, Start };

// A name (of a file or a directory, or a whole path) as it shows in
// `cells` cells: converted for the screen once (platform::ShownText: a
// UTF-8 host name shows its letters, a cell each), then, when it does not
// fit, cut between two of those characters. KeepOfName::End keeps its end
// after "..." (CutFromLeft); KeepOfName::Start keeps its start and makes
// the last cell "~", with a directory's closing backslash after the mark.
// The one routine for every place that shows a name: the status line, the
// error boxes, the messages box, the pick list. Texts with a name in them
// are put together from what it gives, and are not converted again.
std::string FitName(std::string_view name, std::size_t cells, KeepOfName keep = KeepOfName::End);

}  // namespace toolkit
