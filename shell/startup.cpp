/*
 * Brings up the toolkit and screen before loading settings, which also clears the quit flag
 * mainMenuLoop tests.
 */
#include "shell/startup.h"

#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "toolkit/drawing.h"

namespace shell {

int runTarveno() {
  toolkit::InitToolkit();
  toolkit::StartScreen();
  loadSettings();
  drawDesktop();
  mainMenuLoop();
  toolkit::EndScreen();
  return 0;
}

}  // namespace shell
