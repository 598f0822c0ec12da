// The main menu loop: the menu bar on the top row, the pop-up of the chosen
// item, its command, a repaint, until Quit program is chosen.
#pragma once

#include <cstdint>

#include "platform/terminal/keyboard.h"

namespace shell {

// The key at the menu bar that shows the last run's screen and output
// (toolkit::OutputView): F5, which every terminal sends (xterm, tmux,
// screen, the Linux console) and which no state of the bar takes.
inline constexpr uint8_t UserScreenKey = platform::keys::F5;

// Draws the main menu bar as the loop shows it, without reading a key: for
// a box that opens over the desktop after a tool has had the whole screen.
void drawMenuBar();

void mainMenuLoop();

}  // namespace shell
