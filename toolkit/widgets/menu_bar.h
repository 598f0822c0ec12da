// The menu bar: one row of items across the stage it is drawn in (the whole
// terminal for the desktop's bar, the 80 columns of the colour screen for
// its own), each item owning its share of the width, chosen with the arrow
// keys and Enter or by an item's first character.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/screen/screen_state.h"

namespace toolkit {

// menuBarItems, menuBarCurrent, menuBarChoice, escapePressed and
// lastChoiceText are declared with the toolkit's screen state.
inline uint8_t menuBarCount = 0;
inline int menuBarCellWidth = 80;
// When set, the bar chooses menuBarCurrent at once without reading a key.
inline bool menuAutoOpen = false;

// Extended keys that end the bar without a choice (the main loop's F8),
// filled by the caller before each call as the items are; a 0 ends the
// list, and the bar empties it when it returns. Such a key leaves
// menuBarChoice -1 with escapePressed clear and its code in
// menuBarCommandKey, which is 0 after any other ending.
inline std::array<uint8_t, 4> menuBarCommandKeys{};
inline uint8_t menuBarCommandKey = 0;

// The start values of the state above (called by InitToolkit).
void ResetMenuBar();

void MenuBar(int column, int row);

// Where the pop-up of bar item `item` (from 0) hangs: its column in the
// 80-column frame of the item's stage (Stage::barItem), which moves with the
// item as the bar spreads over a wider terminal.
int BarItemColumn(int item);

// Draws the bar of the items in menuBarItems as MenuBar shows it, the item
// menuBarCurrent highlighted, without reading a key; the items stay.
void DrawMenuBar(int column, int row);

// True when a typed key chooses an item or entry with this hot letter: the
// letters a-z match either case, every other character only itself.
bool HotLetterMatches(uint8_t key, char hot);

}  // namespace toolkit
