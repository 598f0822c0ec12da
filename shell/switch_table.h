// The compiler switch table, kept in "Switch.Dat" in the current directory,
// with the CONFIGURE SWITCHES and SET SWITCHES dialogs.
#pragma once

#include <array>

#include "platform/pstring.h"

namespace shell {

using platform::PString;

inline constexpr int SwitchRows = 15;

struct SwitchTable {
  std::array<PString<40>, SwitchRows> description;
  std::array<PString<15>, SwitchRows> switchText;
  std::array<bool, SwitchRows> enabled{};
};

inline SwitchTable switchTable{};

inline constexpr const char* SwitchTableFile = "Switch.Dat";

// Reads "Switch.Dat" of the current directory into switchTable, or clears
// the table when there is no such file.
void readSwitchTable();
// Writes switchTable to "Switch.Dat", replacing the old file in one step.
// False when it could not be written.
bool writeSwitchTable();

// The CONFIGURE SWITCHES dialog (Misc menu).
void configureSwitches();
// The SET SWITCHES dialog (File menu, "Switch Settings...").
void setSwitches();

}  // namespace shell
