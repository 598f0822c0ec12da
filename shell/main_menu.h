// The main menu loop: the menu bar on the top row, the pop-up of the chosen
// item, its command, a repaint, until Quit program is chosen.
#pragma once

namespace shell {

// Draws the main menu bar as the loop shows it, without reading a key: for
// a box that opens over the desktop after a tool has had the whole screen.
void drawMenuBar();

void mainMenuLoop();

}  // namespace shell
