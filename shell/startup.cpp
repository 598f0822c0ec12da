#include "shell/startup.h"

#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "toolkit/drawing.h"
#include "toolkit/screen_layout.h"

namespace shell {

int runTarveno() {
  toolkit::InitToolkit();
  toolkit::StartScreen();
  // At a resize the desktop and its bar are drawn again under the boxes.
  toolkit::backgroundPainter = [] {
    paintDesktop();
    drawMenuBar();
  };
  loadSettings();
  drawDesktop();
  mainMenuLoop();
  toolkit::EndScreen();
  return 0;
}

}  // namespace shell
