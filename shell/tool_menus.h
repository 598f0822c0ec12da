// The Edit, Comp, Link and Debug menus: each picks the file to work on,
// builds the tool's command text, hands the screen to the tool and takes it
// back. Each runs its pop-up and command and does its own repainting.
#pragma once

#include <string>
#include <string_view>

namespace shell {

void editMenu();
void compMenu();
void linkMenu();
void debugMenu();

// What the Exec menu shares with these menus: the column of the pop-up
// under the bar item being opened, and a file chosen from a pick list under
// the menu (that column, row 2, "*" with the extension pattern) as its full
// path or its bare name; false when the list was cancelled or found
// nothing.
int popupColumn();
bool pickFromList(int column, std::string_view extension, bool fullPath, std::string& file);

// The command text of a compile of the main file, as the Comp menu builds
// it from the settings.
std::string mainCompileCommand();

}  // namespace shell
