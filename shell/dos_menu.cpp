#include "shell/dos_menu.h"

#include <string>

#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "shell/desktop.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "shell/tool_menus.h"
#include "shell/tool_screen.h"
#include "toolkit/messages/message_forms.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/views/program_launch.h"

namespace shell {

void dosShell() {
  toolkit::popupItems[1] = "Shell to DOS";
  toolkit::PopupMenu(popupColumn(), 2, 2, "");
  if (toolkit::popupChoice != 1) return;  // the pop-up put back what it covered
  auto help = toolkit::ChosenHelpPlace();
  prepareToolScreen(ToolScreen::DataSwapped, false);
  platform::WriteLine("Type EXIT to return to Tarveno");
  toolkit::SetCursorShape(1);
  // The directory the interpreter was in when it ended stays current, as
  // it would on DOS. A child cannot change ours, so it is followed while
  // the interpreter runs and made ours afterwards; one removed meanwhile
  // leaves ours as it was.
  std::string last;
  const std::string before = platform::GetCurrentDir();
  toolkit::RunProgram(projectSettings.commandPath.view(), "", &last);
  if (!last.empty()) platform::ChangeDir(last);
  // Another directory is another project: its settings are loaded as Set
  // Directory loads them, so that no command and no save works on the
  // last project's values there.
  // The forms files may have been edited there: read again either way.
  if (platform::GetCurrentDir() != before) loadSettings();
  else toolkit::LoadMessageForms();
  drawDesktop();
  toolkit::TellMessageFormProblems();
}

}  // namespace shell
