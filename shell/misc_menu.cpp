#include "shell/misc_menu.h"

#include "shell/batch_editor.h"
#include "shell/desktop.h"
#include "shell/switch_table.h"
#include "toolkit/views/color_setup.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/views/system_info.h"

namespace shell {

void miscMenu() {
  using toolkit::popupItems;
  popupItems[1] = "System Info...";
  popupItems[2] = "Change Colors....";
  popupItems[3] = "Batch File Editor";
  popupItems[4] = "Configure Switches..";
  toolkit::PopupMenu(49, 2, 2, "");
  auto help = toolkit::ChosenHelpPlace();
  switch (toolkit::popupChoice) {
    case 0:
      return;  // the pop-up put back what it covered
    case 1:
      toolkit::ShowSystemInfo();
      break;
    case 2:
      // The colour screen has a bar of its own whose pop-ups switch to
      // their neighbours; the shell's next pop-up sets the flag again.
      toolkit::menuNeighbourSwitch = true;
      toolkit::ColorSetup();
      toolkit::menuNeighbourSwitch = false;
      break;
    case 3:
      batchMenu();
      break;
    default:
      configureSwitches();
      break;
  }
  drawDesktop();
}

}  // namespace shell
