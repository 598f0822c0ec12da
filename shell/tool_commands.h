// The Edit, Comp, Link and Debug menus: each picks the file to work on,
// builds the tool's command text, hands the screen to the tool and takes it
// back. Also the tool screen and the pause after a tool, which the Exec
// menu and the DOS shell use as well.
#pragma once

#include <string>
#include <string_view>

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

// Column of the pop-up under the bar item being opened.
int popupColumn();

// A file chosen from a pick list under the menu (column, row 2, "*" with
// the extension pattern): its full path or its bare name. False when the
// list was cancelled or found nothing. With changeDirectory the chosen
// file's directory becomes the current directory.
bool pickFromList(int column, std::string_view extension, bool fullPath, std::string& file,
                  bool changeDirectory = false);

// The command texts, as the menus build them from the settings.
std::string mainCompileCommand();

// The menus themselves are declared with the main loop (editMenu, compMenu,
// linkMenu, debugMenu).

}  // namespace shell
