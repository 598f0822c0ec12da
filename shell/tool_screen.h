// The screen a started tool gets and the pause after it, shared by the
// Edit, Comp, Link and Debug menus, the Exec menu and the DOS shell.
#pragma once

namespace shell {

// Colours of the screen a tool starts on.
enum class ToolScreen {
  DataSwapped,  // dataBackground text on dataForeground: editor, linker, most compiles
  Data,         // dataForeground text on dataBackground: compiles of a chosen file
  Main,         // mainForeground on mainBackground: the debugger
};

// Sets the tool colours and clears the whole screen in them: from here on
// the screen is the whole terminal at its size (platform::BeginToolScreen)
// until drawDesktop draws the 80x25 desktop again.
void prepareToolScreen(ToolScreen screen, bool normalCursor);

// An empty line and "Press any key to return to Tarveno" after what the
// tool left on the screen (at the terminal's size), then one key press.
void returnPause();

}  // namespace shell
