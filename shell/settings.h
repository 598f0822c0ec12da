// The shell's run-wide state and the loading of every settings file of the
// current directory (at start and after Set Directory).
#pragma once

#include <span>
#include <string_view>

#include "platform/files/os_services.h"
#include "platform/text/pstring.h"
#include "toolkit/screen/screen_state.h"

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

// Settings files of text lines (tea.cnf, pro.cnf): one value a line, in a
// fixed order, no keys. Reading empties every value first and then gives
// each the next line, so the lines a file does not give (it ends early, or
// cannot be opened or read further) leave their values empty; a longer
// line is cut to 255 characters. Writing puts every value on a CR LF line
// and replaces the file in one step; false, with errno, when it failed (the
// old file is then left as it was).
void readSettingsLines(std::string_view file, std::span<PString<255>* const> values);
platform::SaveResult writeSettingsLines(std::string_view file, std::span<PString<255>* const> values);

// The box of the dialogs that edit tea.cnf and pro.cnf: in the menu
// colours, centred across the screen (row 0: down it too), the screen
// beneath saved in slot 1, the title centred on its top line and the keys
// of the dialog on its bottom line.
void openSettingsDialog(int row, int height, std::string_view title);
// The line of a settings dialog whose values were proposed and not yet
// saved, centred on a row of the box (an offset from its top line).
void showProposedLine(int rowOffset);
inline constexpr const char* ProposedLine = "Proposed for this project: F3 saves";

// Resets the run's flags and reads tea.cnf, Switch.Dat and pro.cnf of the
// current directory; a missing file gives its unit's defaults, over which
// the host's tools and the project the directory's files show are
// proposed (platform::RecogniseProject), in memory only. The message
// forms of the project and the user are read again too (their problems
// are told by toolkit::TellMessageFormProblems once the desktop is drawn).
void loadSettings();

}  // namespace shell
