// Running a launch plan in a pseudo-terminal of the image's size (on the
// tool screen, the user's terminal's size, which the program follows when
// it is resized): the child is started in its own session with the
// terminal as its standard files, a clean signal state and an environment
// that says TERM=screen-256color, without LINES and COLUMNS. While it runs,
// keys the backend has for the program go to it and its output goes
// through a ChildScreen into the screen image, presented at most every
// 25 ms. After it ended, what it still writes is read until the terminal is
// quiet, then the image, the cursor and a pending wrap are left as the
// program left them.
#pragma once

#include <string>

#include "platform/programs/launch_plan.h"
#include "platform/programs/process.h"

namespace platform {

// Returns when the child has ended and been reaped: 0 when it ran (its
// exit code is not reported), else the DOS error code of why it could not
// start (ErrFileNotFound, ErrAccessDenied, ErrNotEnoughMemory, 11 for a
// format nothing can run, 31 for other failures), with the host's errno in
// *hostErrno (EISDIR for a directory). The caller keeps SIGCHLD at its
// default so that nobody else reaps the child; allocation failures before
// the fork throw std::bad_alloc. childDirectory, when given, gets the
// child's working directory as RunProcess (process.h) describes. While the
// child runs, the ending signals know it (NoteRunningChild) and end it
// with us; a run left by an exception (out of memory) ends it and reaps
// it on the way out.
// capture, when given, gets the text the program writes (RunCapture,
// process.h).
int RunInTerminal(const LaunchPlan& plan, int* hostErrno, std::string* childDirectory = nullptr,
                  RunCapture* capture = nullptr);

}  // namespace platform
