// The terminal backend: the screen image shown on the controlling terminal
// through ncursesw, keys decoded into PC codes.
#pragma once

#include <string>

namespace platform {

// Opens /dev/tty and installs the terminal backend. False (with a reason in
// *error) when there is no controlling terminal.
bool StartTerminal(std::string* error);

}  // namespace platform
