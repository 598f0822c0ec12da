#include "shell/desktop.h"

#include <string>

#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/screen/screen_layout.h"

namespace shell {

namespace {
constexpr int StatusNoticeColumn = 11;
constexpr int StatusNoticeColumns = StatusDirectoryColumn - StatusNoticeColumn;
}  // namespace

void showStatusNotice(std::string_view text) {
  using toolkit::colors;
  toolkit::StageScope onScreen(toolkit::Stage::screen());
  const int last = platform::ScreenHeight();
  toolkit::ClearField(StatusNoticeColumn, last, StatusNoticeColumns, colors.menuBackground);
  toolkit::WriteAt(text.substr(0, StatusNoticeColumns), StatusNoticeColumn, last, colors.menuForeground,
                   colors.menuBackground);
}

void paintDesktop() {
  using toolkit::colors;
  toolkit::StageScope onScreen(toolkit::Stage::screen());
  const int width = platform::ScreenWidth(), last = platform::ScreenHeight();
  toolkit::DrawBox(1, 2, width, last - 2, 0xB1, colors.mainBorder, colors.mainBackground, false,
                   false);
  toolkit::ClearField(1, last, width, colors.menuBackground);
  toolkit::WriteAt("Tarveno ", 2, last, colors.menuHighlight, colors.menuBackground);
  showStatusNotice(StatusNotice);
  // From column 50 to the end of the line: a deeper directory keeps its
  // end, the part that changes as the user moves about.
  const std::string dir = toolkit::FitName(platform::GetCurrentDir(),
                                           StatusDirectoryColumns + (width - platform::ScreenColumns));
  toolkit::WriteAt(dir, StatusDirectoryColumn, last, colors.menuHighlight, colors.menuBackground);
}

void drawDesktop() {
  // After a started program the screen is Tarveno's own again; the backend
  // clears what the program left around it.
  platform::EndToolScreen();
  toolkit::ClearLayers();
  paintDesktop();
}

}  // namespace shell
