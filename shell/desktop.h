// The shell's run-wide state, loading the settings of the current directory,
// and the desktop below the menu bar with its status line.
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

// The notice text of the status line (columns 11 to 49).
inline constexpr const char* StatusNotice = "Press the first letter of a menu";

void loadSettings();
void drawDesktop();

// The whole run: start-up, main loop, shutdown. Returns the exit code.
int runTarveno();

}  // namespace shell
