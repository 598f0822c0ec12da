// The five user program entries of the Exec menu, kept in "pro.cnf" in the
// current directory, and the SET PROGRAM NAMES dialog that edits them.
#pragma once

#include <array>

#include "platform/files/os_services.h"
#include "platform/project/project_recogniser.h"
#include "platform/text/pstring.h"

namespace shell {

using platform::PString;

struct ProgramEntry {
  PString<255> menuName;  // empty: the entry is not in use
  PString<255> programPath;
  PString<255> commandLine;
};

inline constexpr int ProgramEntryCount = 5;
// Entries 1 to 5 are elements 0 to 4.
inline std::array<ProgramEntry, ProgramEntryCount> programEntries{};

inline constexpr const char* ProgramEntriesFile = "pro.cnf";

// True while the entries in memory were proposed, with no "pro.cnf" to
// read them from, and have not been saved: SET PROGRAM NAMES then says so.
inline bool programEntriesProposed = false;

// Reads "pro.cnf" of the current directory into programEntries; without
// the file every entry is empty, or holds the proposal's entries in order.
void readProgramEntries(const platform::ProjectProposal* proposal = nullptr);
// Writes programEntries to "pro.cnf" as fifteen CR LF lines, replacing the
// old file in one step. False when it could not be written.
platform::SaveResult writeProgramEntries();

// The SET PROGRAM NAMES dialog (File menu, "Program Names....").
void editProgramNames();

}  // namespace shell
