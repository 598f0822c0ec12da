#include "shell/main_menu.h"

#include "shell/desktop.h"
#include "shell/dos_menu.h"
#include "shell/exec_menu.h"
#include "shell/file_utilities.h"
#include "shell/messages.h"
#include "shell/misc_menu.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "shell/switch_table.h"
#include "shell/tool_menus.h"
#include "platform/terminal/keyboard.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/help.h"
#include "toolkit/views/output_view.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

using toolkit::popupItems;

constexpr const char* BarItems[9] = {"File", "Exec", "/Edit", "Comp", "Link",
                                     "Debug", "Misc", "\\DOS", "Quit"};

void fileMenu() {
  const char* entries[8] = {"File Names...",    "Program Names....", "Switch Settings...",
                            "@",                "Set Directory...",  "@",
                            "Delete Files...",  "Print Files..."};
  // Element i becomes entry i + 1, so the two "@" entries hold numbers 4 and 6, and Set Directory
  // is choice 5.
  for (int i = 0; i < 8; ++i) popupItems[i + 1] = entries[i];
  toolkit::PopupMenu(1, 2, 2, "");
  auto help = toolkit::ChosenHelpPlace();
  switch (toolkit::popupChoice) {
    case 0:
      return;  // the pop-up put back what it covered
    case 1:
      editFileNames();
      break;
    case 2:
      editProgramNames();
      break;
    case 3:
      setSwitches();
      break;
    case 5:
      setDirectory();
      break;
    case 7:
      deleteFiles();
      break;
    case 8:
      printFiles();
      break;
    default:
      break;
  }
  drawDesktop();
}

void quitMenu() {
  popupItems[1] = "Quit program";
  popupItems[2] = "Cancel";
  toolkit::PopupMenu(62, 2, 2, "");
  // Any other choice only repaints, and the main loop goes on.
  if (toolkit::popupChoice == 1) quitRequested = true;
  drawDesktop();
}

}  // namespace

void drawMenuBar() {
  // Drawn also while a bar reads its keys (the desktop's, or the colour
  // screen's, when the terminal is resized): that bar's items and figures
  // stay as they were.
  const auto items = toolkit::menuBarItems;
  const auto count = toolkit::menuBarCount;
  const auto cellWidth = toolkit::menuBarCellWidth;
  for (int i = 0; i < 9; ++i) toolkit::menuBarItems[i] = BarItems[i];
  {
    toolkit::StageScope onScreen(toolkit::Stage::screen());
    toolkit::DrawMenuBar(1, 1);
  }
  toolkit::menuBarItems = items;
  if (count != 0) {
    toolkit::menuBarCount = count;
    toolkit::menuBarCellWidth = cellWidth;
  }
}

void mainMenuLoop() {
  do {
    for (int i = 0; i < 9; ++i) toolkit::menuBarItems[i] = BarItems[i];
    // F8 opens the messages of the last run again, F9 and F7 open the
    // editor on the next and the previous of them, F5 its screen and output
    // (the user screen).
    toolkit::menuBarCommandKeys = {platform::keys::F8, platform::keys::F9, platform::keys::F7, UserScreenKey};
    toolkit::MenuBar(1, 1);
    switch (toolkit::menuBarCommandKey) {
      case platform::keys::F8: showMessages(); continue;
      case platform::keys::F9: openNextMessage(1); continue;
      case platform::keys::F7: openNextMessage(-1); continue;
      default: break;
    }
    if (toolkit::menuBarCommandKey == UserScreenKey) {
      toolkit::OutputView();
      continue;
    }
    toolkit::menuNeighbourSwitch = true;
    int selection = toolkit::escapePressed ? 8 : toolkit::menuBarChoice;
    toolkit::HelpPlace help(toolkit::HelpBelow, BarItems[selection]);
    // The item's pop-up hangs under it, wherever the bar's width puts it.
    toolkit::StageScope underItem(toolkit::Stage::barItem(selection, 9));
    switch (selection) {
      case 0: fileMenu(); break;
      case 1: execMenu(); break;
      case 2: editMenu(); break;
      case 3: compMenu(); break;
      case 4: linkMenu(); break;
      case 5: debugMenu(); break;
      case 6: miscMenu(); break;
      case 7: dosShell(); break;
      default: quitMenu(); break;
    }
  } while (!quitRequested);
}

}  // namespace shell
