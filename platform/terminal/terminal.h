// The terminal backend: the screen image shown on the controlling terminal
// through ncursesw, keys decoded into PC codes.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal/screen.h"

namespace platform {

// Opens /dev/tty and installs the terminal backend. False (with a reason in
// *error) when there is no controlling terminal or its type is unknown or
// cannot place the cursor (no cup). Also arranges that the terminal is
// given back on every way out: normal exit, SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, a hang-up (SIGHUP ignored or not) and crashes; and for a stop:
// SIGTSTP gives it back and stops, SIGCONT sets it up and repaints.
bool StartTerminal(std::string* error);

// The backend on a terminal that is already open (fd stays the caller's),
// with the given terminfo name (nullptr: $TERM). Installs no handlers for
// ending signals; used by tests on a pseudo-terminal. Null on failure.
std::unique_ptr<Backend> OpenTerminalBackend(int fd, const char* termName, std::string* error);

}  // namespace platform
