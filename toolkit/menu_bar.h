// The menu bar: one row of items across the screen, chosen with the arrow
// keys and Enter or by an item's first character.
#pragma once

#include <cstdint>

#include "toolkit/screen_state.h"

namespace toolkit {

// menuBarItems, menuBarCurrent, menuBarChoice, escapePressed and
// lastChoiceText are declared with the toolkit's screen state.
inline uint8_t menuBarCount = 0;
inline uint8_t menuBarCellWidth = 80;
// When set, the bar chooses menuBarCurrent at once without reading a key.
inline bool menuAutoOpen = false;

// The start values of the state above (called by InitToolkit).
void ResetMenuBar();

void MenuBar(int column, int row);

// True when a typed key chooses an item or entry with this hot letter: the
// letters a-z match either case, every other character only itself.
bool HotLetterMatches(uint8_t key, char hot);

}  // namespace toolkit
