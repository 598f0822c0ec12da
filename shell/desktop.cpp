#include "shell/desktop.h"

#include <string>

#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "toolkit/drawing.h"
#include "toolkit/menu_bar.h"

namespace shell {

void drawDesktop() {
  using toolkit::colors;
  // After a started program the screen is 80x25 again; the backend clears
  // what the program left around it.
  platform::EndToolScreen();
  toolkit::OpenWindow(1, 2, 80, 23, false, false, 1, 0xB1);
  toolkit::ClearField(1, 25, 80, colors.menuBackground);
  toolkit::WriteAt("Tarveno ", 2, 25, colors.menuHighlight, colors.menuBackground);
  toolkit::WriteAt(StatusNotice, 11, 25, colors.menuForeground, colors.menuBackground);
  // Columns 50 to 80: a deeper directory keeps its end, the part that
  // changes as the user moves about.
  const std::string dir = toolkit::FitName(platform::GetCurrentDir(), StatusDirectoryColumns);
  toolkit::WriteAt(dir, StatusDirectoryColumn, 25, colors.menuHighlight, colors.menuBackground);
}

}  // namespace shell
