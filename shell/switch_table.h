// The compiler switch table, kept in "Switch.Dat" in the current directory,
// with the CONFIGURE SWITCHES and SET SWITCHES dialogs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files/os_services.h"
#include "platform/project/project_recogniser.h"
#include "platform/text/pstring.h"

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

// "Switch.Dat" is one raw record: the fifteen descriptions (a length byte
// and 40 character bytes each), the fifteen switch texts (a length byte and
// 15 character bytes each), then the fifteen flags (one byte each).
inline constexpr std::size_t DescriptionOffset = 0;
inline constexpr std::size_t SwitchTextOffset = 615;
inline constexpr std::size_t EnabledOffset = 855;
inline constexpr std::size_t SwitchRecordSize = 870;
using SwitchRecord = std::array<uint8_t, SwitchRecordSize>;

// The record of a table. The bytes after a string's length are zeros, so
// the same table always gives the same bytes; a flag that is on is 1.
SwitchRecord encodeSwitchTable(const SwitchTable& table);
// The table of the first `size` bytes of a record (up to 870): what a
// shorter record lacks is empty and off; a length byte above its string's
// capacity counts as the capacity; any flag byte other than 0 is on.
SwitchTable decodeSwitchTable(const uint8_t* bytes, std::size_t size);

// Reads "Switch.Dat" of the current directory into switchTable, or clears
// the table when there is no such file and fills its first rows with the
// proposal's switches, if given. A file shorter than the record gives what
// it holds (the rest empty and off); bytes after the record are ignored.
void readSwitchTable(const platform::ProjectProposal* proposal = nullptr);
// Writes switchTable to "Switch.Dat", replacing the old file in one step.
// False, with errno, when it could not be written.
platform::SaveResult writeSwitchTable();

// switchString from the table: the switch texts of the rows that are on,
// in row order, joined as they are stored.
void buildSwitchString();

// The CONFIGURE SWITCHES dialog (Misc menu): edits the descriptions and
// switch texts. F3 saves the table, Esc keeps the typed values in memory.
void configureSwitches();
// The SET SWITCHES dialog (File menu, "Switch Settings..."): Space turns a
// row on or off. Closing it, by F3 or Esc, sets the flags and rebuilds
// switchString; only F3 saves the table. Both dialogs leave their box on
// the screen for the desktop repaint that follows.
void setSwitches();

}  // namespace shell
