// Giving the terminal back on the ways out that bypass the backend's own
// shutdown: the ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT), crashes,
// and exit() while the backend is still open. Also the resize notice, the
// other signal the terminal backend listens to.
//
// A signal handler may only write() and tcsetattr(), so what it sends is
// prepared beforehand as plain bytes. Used by the terminal backend only.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace platform {

class Backend;

// Appends a terminfo string without its padding marks ($<5>) to buffer
// (size bytes, *length of them in use), for writing it directly. Null
// appends nothing; what does not fit is dropped.
void AppendCap(char* buffer, std::size_t size, sig_atomic_t* length, const char* cap);

// Catches the ending signals and the faults; once per process. A signal the
// caller ignores (nohup) stays ignored. To be called before newterm, so
// ncurses leaves these signals to us.
void InstallEndingHandlers();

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

// Resizes arrive as bytes on ResizeDescriptor(), so a wait for keys never
// misses one. WatchResizes installs the SIGWINCH handler (false with a
// reason in *error when the pipe cannot be made); StopWatchingResizes puts
// the previous handler back.
bool WatchResizes(std::string* error);
void StopWatchingResizes();
int ResizeDescriptor();

}  // namespace platform
