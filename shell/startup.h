// The whole run of Tarveno: start-up, the main loop, shutdown.
#pragma once

namespace shell {

// Returns the process's exit code.
int runTarveno();

}  // namespace shell
