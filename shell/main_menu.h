// The main menu loop: the menu bar on the top row, the pop-up of the chosen
// item, its command, a repaint, until Quit program is chosen.
#pragma once

namespace shell {

void mainMenuLoop();

}  // namespace shell
