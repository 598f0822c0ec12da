// Pop-up menus: a framed, shadowed list of entries in the menu colours,
// chosen with Up/Down and Enter or by an entry's first character. The screen
// under the menu is saved in a slot and restored before the menu returns.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text/pstring.h"

namespace toolkit {

// An entry holds a label and a whole host file name (255 bytes), so that a
// box too narrow for it can still show the name's end; entries wider than
// the screen allows are cut where the box is drawn.
using MenuItem = platform::PString<32 + 255>;

// An entry of exactly this text is a separator line.
inline constexpr std::string_view separatorMark = "@";

// Entries 1-24 (index 0 unused); the first empty text ends the list.
inline std::array<MenuItem, 25> popupItems{};
inline std::array<bool, 25> popupDisabled{};
inline int16_t popupChoice = 0;
// The entry highlighted first; set back to 1 after every call.
inline uint8_t popupStartEntry = 1;

// popupChoice gets the chosen entry, or 0 (Esc, or Left/Right with
// menuNeighbourSwitch set, which also moves menuBarCurrent and sets
// menuAutoOpen). Column or row 0 centres the box (on the centred 80x25
// frame); other places are in the current stage, so a pop-up under a bar
// item hangs under it. The box with its shadow stays inside the screen: a
// wider one gets its entries and title
// cut ("..." and the end kept; the label before " - " of an entry naming a
// file stays whole, as does a leading hot key and its blanks, "4  "), a
// taller one shows only the entries that fit.
void PopupMenu(int column, int row, int slot, std::string_view title);

// Empties both tables and sets the start entry to 1 (also called by
// InitToolkit).
void ResetPopupTables();

}  // namespace toolkit
