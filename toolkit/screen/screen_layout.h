// Where Tarveno's own screens go at every size of at least 80x25: the one
// placing rule, the boxes on the screen and what lies under them, and the
// layout again after a resize.
//
// Every drawing call of the toolkit takes its columns and rows in the
// current stage, a frame of coordinates moved by an offset that follows the
// terminal's size:
//   Screen   the terminal itself (offset 0): the menu bar on row 1, the
//            desktop, the status line on the last row, the messages box.
//   Centre   the 80x25 screen the boxes were designed on, centred by
//            ((W-80)/2, (H-25)/2): dialogs, prompts, message and error
//            boxes, System Info, the colour screen, the batch editor, help.
//            At exactly 80x25 the offset is 0, so every cell is where it
//            always was.
//   BarItem  the 80-column frame of a menu bar item's pop-up, moved with
//            the item as the bar spreads over the width: the pop-up hangs
//            under its item, and a pick list opened from it stays beside it.
// A box drawn at column or row 0 (centred, see DrawBox) is a Centre box; any
// other keeps the stage it is drawn in, so a box opened from a pop-up or a
// list keeps its place beside it.
//
// A layer is a box on the screen: SaveScreen(slot) (or OpenWindow) saves the
// whole image, of whatever size, under a new layer, the box drawn next is
// its box, and RestoreScreen(slot) puts back what was under it. On a resize
// every layer is taken off (its cells kept), the background is drawn again
// at the new size (backgroundPainter: the desktop), and the layers go back
// on at their stage's new offset, the cursor moving with the box it is in.
// Screens whose shape follows the size (the pick list, the messages box,
// help) lay themselves out again when ReadStageInput gives them the resize.
#pragma once

#include <cstdint>

#include "platform/terminal/screen.h"

namespace toolkit {

struct Stage {
  enum Kind : uint8_t { Screen, Centre, BarItem };
  Kind kind = Screen;
  int item = 0, items = 1;  // BarItem: the item of a bar of `items`
  // BarItem, for a box: its last column (with its shadow) in the 80-column
  // frame. The box moves right with its item only as far as it stays on
  // the screen, as the pop-ups of the last items were placed on 80 columns.
  int right = 0;

  static Stage screen() { return {}; }
  static Stage centre() { return {Centre, 0, 1, 0}; }
  static Stage barItem(int item, int items) { return {BarItem, item, items > 0 ? items : 1, 0}; }
};

struct Offset {
  int columns = 0, rows = 0;
};

// The stage's offset at the terminal's size now.
Offset StageOffset(const Stage& stage);
// The stage a box drawn now at column, row goes on: the centred frame for
// column or row 0, else the current stage (held back at the screen's right
// edge for a bar item's box).
Stage StageForBox(int column, int row, int width, bool shadow);
// The stage drawing uses now: that of the top layer or stage scope.
Stage CurrentStage();
Offset CurrentOffset();
// The columns of the current stage (80 for Centre and a bar item; the
// whole terminal for Screen).
int StageWidth();
// The first and last column, and the last row, of the terminal in the
// current stage.
int StageLeftEdge();
int StageRightEdge();
int StageBottomEdge();

// Draws in a stage until the end of the scope (layers opened meanwhile
// keep it).
class StageScope {
 public:
  explicit StageScope(const Stage& stage);
  ~StageScope();
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  int id_;
};

// A new layer (slot 1-3, or 0 for a box that keeps its own, such as help)
// over the screen as it is now.
void PushLayer(int slot, const Stage& stage);
// Puts back what was under the top layer of the slot and takes it and the
// layers above it off; false when the slot has no layer.
bool PopLayer(int slot);
// The box of the top layer, when it has none yet (DrawBox calls it).
void NoteLayerBox(int column, int row, int width, int height, bool shadow);
// The screen under the top layer again, its box forgotten (a box that
// takes another size draws itself anew).
void ReopenTopLayer();
// Forgets every layer: the screen is drawn anew (the desktop).
void ClearLayers();
int LayerCount();
// The top layer, to know it again (0: none; never the same for two).
int TopLayerId();

// Draws the screen under every layer at the size now (set by the shell:
// the desktop and its menu bar); without one the cells that fit stay.
inline void (*backgroundPainter)() = nullptr;
// Makes resizes lay the screen out again (StartScreen).
void InstallLayout();

// The cursor at a cell of the current stage.
void GotoCell(int column, int row);
// The next input (platform::ReadInput) with a mouse event's cell in the
// current stage (0 for a cell left of or above it).
platform::Key ReadStageInput();

}  // namespace toolkit
