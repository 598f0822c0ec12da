// The Edit, Comp, Link and Debug menus: each picks the file to work on,
// builds the tool's command text, hands the screen to the tool and takes it
// back. Each runs its pop-up and command and does its own repainting.
#pragma once

#include <string>

namespace shell {

void editMenu();
void compMenu();
void linkMenu();
void debugMenu();

// The command text of a compile of the main file, as the Comp menu builds
// it from the settings.
std::string mainCompileCommand();

}  // namespace shell
