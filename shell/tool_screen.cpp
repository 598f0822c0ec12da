/*
 * Hands the terminal to a tool in the chosen colours and, once the tool is done, holds its output
 * on the screen until a key is pressed.
 */
#include "shell/tool_screen.h"

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"

namespace shell {

void prepareToolScreen(ToolScreen screen, bool normalCursor) {
  using toolkit::colors;
  switch (screen) {
    case ToolScreen::DataSwapped:
      platform::TextColor(colors.dataBackground);
      platform::TextBackground(colors.dataForeground);
      break;
    case ToolScreen::Data:
      platform::TextColor(colors.dataForeground);
      platform::TextBackground(colors.dataBackground);
      break;
    case ToolScreen::Main:
      platform::TextColor(colors.mainForeground);
      platform::TextBackground(colors.mainBackground);
      break;
  }
  // The colours must already be set here, since this call clears the screen in them.
  platform::BeginToolScreen();
  // Compiles pass false, so no cursor shape is set for them.
  if (normalCursor) toolkit::SetCursorShape(1);
}

void returnPause() {
  platform::WriteLine("");
  platform::WriteLine("Press any key to return to Tarveno");
  platform::OneKeyPress();
}

}  // namespace shell
