#include "shell/settings.h"

#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/switch_table.h"
#include "toolkit/menu_bar.h"

namespace shell {

void loadSettings() {
  switchString.clear();
  quitRequested = false;
  toolkit::menuNeighbourSwitch = true;
  toolkit::menuAutoOpen = false;
  readProjectSettings();
  readSwitchTable();
  readProgramEntries();
  scratch = ScratchStrings{};
}

}  // namespace shell
