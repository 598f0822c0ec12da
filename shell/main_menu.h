// The main menu loop: the menu bar on the top row, the pop-up of the chosen
// item, its command, a repaint, until Quit program is chosen.
#pragma once

namespace shell {

void mainMenuLoop();

// The branches of the bar items that their own units provide. Each runs its
// pop-up and command and does its own repainting.
void execMenu();
void editMenu();
void compMenu();
void linkMenu();
void debugMenu();
void miscMenu();
void dosShell();

// The File menu's commands.
void editFileNames();
void editProgramNames();
void setSwitches();
void setDirectory();
void deleteFiles();
void printFiles();

}  // namespace shell
