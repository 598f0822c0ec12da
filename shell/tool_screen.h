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

// Sets the tool colours and clears the whole screen in them.
void prepareToolScreen(ToolScreen screen, bool normalCursor);

// An empty line and "Press any key to return to Tarveno" after what the
// tool left on the screen, then one key press.
void returnPause();

}  // namespace shell
