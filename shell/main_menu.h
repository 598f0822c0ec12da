// The main menu loop: the menu bar on the top row, the pop-up of the chosen
// item, its command, a repaint, until Quit program is chosen.
#pragma once

namespace shell {

void mainMenuLoop();

// The Edit, Comp, Link and Debug menus (tool_commands.cpp). Each runs its
// pop-up and command and does its own repainting.
void editMenu();
void compMenu();
void linkMenu();
void debugMenu();

}  // namespace shell
