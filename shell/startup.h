// The whole run of Tarveno: start-up, the main loop, shutdown.
#pragma once

namespace shell {

// Returns the process's exit code.
int runTarveno();

// Makes a resize draw the desktop and its bar again under the boxes on the
// screen (runTarveno does it after StartScreen).
void installDesktopPainter();

}  // namespace shell
