// The project's file names and tool paths, kept in "tea.cnf" in the current
// directory, and the SET FILE NAMES dialog that edits them.
#pragma once

#include <array>

#include "platform/files/os_services.h"
#include "platform/project/project_recogniser.h"
#include "platform/text/pstring.h"

namespace shell {

using platform::PString;

struct ProjectSettings {
  PString<255> mainFile;
  PString<255> executeFile;
  // The dialog's "1 INCLUDE file" to "5 INCLUDE file" are elements 0 to 4.
  std::array<PString<255>, 5> includeFiles;
  PString<255> commandPath;
  PString<255> editorPath;
  PString<255> linkerPath;
  PString<255> compilerPath;
  PString<255> defaultExtension;  // with its leading full stop, e.g. ".txt"
  PString<255> debuggerPath;
};

inline ProjectSettings projectSettings{};

inline constexpr const char* ProjectSettingsFile = "tea.cnf";

// True while the values in memory were proposed, with no "tea.cnf" to read
// them from, and have not been saved: SET FILE NAMES then says so.
inline bool projectSettingsProposed = false;

// Reads "tea.cnf" of the current directory into projectSettings. Lines
// missing from the file, or past a read error, leave their fields empty; a
// file that is there is taken as it is. Without the file every field gets
// its default, and with a proposal the host's tools (FindHostTools) and
// what the directory's files propose replace the defaults they have; a
// tool the host does not have keeps its default. Nothing is written.
void readProjectSettings(const platform::ProjectProposal* proposal = nullptr);
// Writes projectSettings to "tea.cnf" as thirteen CR LF lines, replacing the
// old file in one step. False when the file could not be written (the old
// one is then left as it was).
platform::SaveResult writeProjectSettings();

// The SET FILE NAMES dialog (File menu, "File Names..."). F3 saves (a
// failed save is reported), Esc keeps the typed values in memory only. The box is left on the screen for
// the desktop repaint that follows.
void editFileNames();

}  // namespace shell
