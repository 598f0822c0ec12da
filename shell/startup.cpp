#include "platform/keyboard.h"
#include "shell/desktop.h"
#include "toolkit/drawing.h"

namespace shell {

int runTarveno() {
  toolkit::InitToolkit();
  toolkit::StartScreen();
  loadSettings();
  drawDesktop();
  // Until the main menu loop exists, any key press ends the run.
  platform::OneKeyPress();
  toolkit::EndScreen();
  return 0;
}

}  // namespace shell
