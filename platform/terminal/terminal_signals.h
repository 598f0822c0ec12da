// Giving the terminal back on the ways out that bypass the backend's own
// shutdown: the ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT), crashes,
// a hang-up, and exit() while the backend is still open. Every such end
// also ends a started program that is still running. Besides these, the
// terminal events the backend listens to: a resize, a request to suspend
// (SIGTSTP) and the continue after it (SIGCONT).
//
// A signal handler may only make plain system calls (write, tcsetattr,
// kill, waitpid), so what it sends is prepared beforehand as plain bytes.
// Used by the terminal backend, the program runner and the printer only.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace platform {

class Backend;

// Milliseconds of the monotonic clock, for waits and timeouts.
// Async-signal-safe.
long long MonotonicMs();

// Appends a terminfo string without its padding marks ($<5>) to buffer
// (size bytes, *length of them in use), for writing it directly. Null
// appends nothing; what does not fit is dropped.
void AppendCap(char* buffer, std::size_t size, sig_atomic_t* length, const char* cap);

// Catches the ending signals, the faults and SIGTSTP / SIGCONT; once per
// process. A signal the caller ignores (nohup) stays ignored. SIGXFSZ and
// SIGPIPE are ignored, so that a write beyond the file-size limit or into a
// closed pipe fails as a write instead of ending us with the terminal raw
// (a started program gets default handling back). To be called before
// newterm, so ncurses leaves these signals to us.
void InstallEndingHandlers();

// The terminal is gone (hang-up, end of file, EIO): the same end as SIGHUP
// gives, also when SIGHUP is ignored, since nothing can reach us any more.
[[noreturn]] void EndAfterHangUp();

// The child that an end must not leave behind: a started program or the
// print spooler, never both at once. Its pid is also its process group (a
// program leads its own session, the spooler its own group). Noted with
// the ending signals blocked, right after it is started; forgotten before
// it is reaped.
void NoteRunningChild(pid_t pid);
void ForgetRunningChild();
// Ends the running child's process group: SIGHUP, then SIGTERM, then
// SIGKILL, each after a short grace, and reaps it. Async-signal-safe; does
// nothing when no program runs.
void EndRunningChild();

// What a handler sends to fd before putting saved back: the restore strings
// in order and, once the cursor shape was changed, shapeReset. Leaves the
// restore disarmed and the shape unchanged.
void PrepareEmergencyRestore(int fd, const struct termios& saved,
                             std::initializer_list<const char*> restore, const char* shapeReset);
// A handler restores only while armed, and only once.
void ArmEmergencyRestore();
void DisarmEmergencyRestore();
// The cursor shape was sent: the handler resets it too.
void NoteCursorShapeChanged();

// exit() while backend is the active terminal shuts it down; a backend
// that shuts down by itself withdraws with ForgetAtExit.
void ShutDownAtExit(Backend* backend);
void ForgetAtExit(Backend* backend);

// Terminal events arrive as bytes on TerminalEventDescriptor(), so a wait
// for keys never misses one. WatchResizes installs the SIGWINCH handler
// (false with a reason in *error when the pipe cannot be made);
// StopWatchingResizes puts the previous handler back. Suspend and continue
// come only where InstallEndingHandlers caught them.
bool WatchResizes(std::string* error);
void StopWatchingResizes();
int TerminalEventDescriptor();

struct TerminalEvents {
  bool resized = false;
  bool suspendRequested = false;  // SIGTSTP: give the terminal back, then StopUntilContinued
  bool continued = false;         // SIGCONT: set the terminal up again and repaint it all
};
// Reads what has arrived since the last call.
TerminalEvents TakeTerminalEvents();
// Stops the process (the terminal already given back) and returns once it
// is continued. Stops also where the process group is orphaned, where the
// default action of SIGTSTP would be dropped: the user asked for the stop.
void StopUntilContinued();

}  // namespace platform
