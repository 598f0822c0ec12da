// The shell's run-wide state and the loading of every settings file of the
// current directory (at start and after Set Directory).
#pragma once

#include "platform/pstring.h"
#include "toolkit/screen_state.h"

namespace shell {

using platform::PString;

// Set by the Quit menu; ends the main loop after its cycle.
inline bool& quitRequested = toolkit::quitFlag;
// Compiler switches put on the compiler's command line.
inline PString<255> switchString{};

// The scratch strings the File, Exec and Misc commands keep their last file
// name and command line in.
struct ScratchStrings {
  PString<255> fileName;
  PString<255> commandLine;
  PString<255> programPath;
  PString<255> batchName;
};
inline ScratchStrings scratch{};

// Resets the run's flags and reads tea.cnf, Switch.Dat and pro.cnf of the
// current directory; a missing file gives its unit's defaults.
void loadSettings();

}  // namespace shell
