/*
 * Brings up the toolkit and the screen, loads the settings, draws the desktop, then stays in the
 * main menu loop until that returns and the screen can be ended.
 */
#include "shell/startup.h"

#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "toolkit/messages/message_forms.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/widgets.h"
#include "toolkit/screen/screen_layout.h"

namespace shell {

void installDesktopPainter() {
  toolkit::backgroundPainter = [] {
    paintDesktop();
    drawMenuBar();
  };
}

int runTarveno() {
  toolkit::InitToolkit();
  toolkit::StartScreen();
  installDesktopPainter();
  // Must precede the test below, because loading the settings also reads the message forms.
  loadSettings();
  drawDesktop();
  if (!toolkit::messageFormProblems.empty()) {
    drawMenuBar();  // the bar is under the boxes, as it is after them
    toolkit::TellMessageFormProblems();
  }
  mainMenuLoop();
  toolkit::EndScreen();
  return 0;
}

}  // namespace shell
