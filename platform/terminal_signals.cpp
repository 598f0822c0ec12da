// The terminal given back from signal handlers and at exit, and the resize
// notice. Everything a handler touches lives here, prepared beforehand.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/screen.h"

namespace platform {
namespace {

// --- giving the terminal back from a signal handler ------------------------

// Everything the handler needs, prepared beforehand: it may only write()
// and tcsetattr().
struct EmergencyRestore {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t shapeChanged = 0;
  int fd = -1;
  struct termios saved {};
  char sequence[512] = {};
  volatile sig_atomic_t length = 0;
  char shapeReset[64] = {};
  volatile sig_atomic_t shapeResetLength = 0;
};
EmergencyRestore emergency;

void emergencyRestore() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  int saved = errno;
  if (emergency.length > 0) {
    ssize_t ignored = write(emergency.fd, emergency.sequence, emergency.length);
    (void)ignored;
  }
  if (emergency.shapeChanged && emergency.shapeResetLength > 0) {
    ssize_t ignored = write(emergency.fd, emergency.shapeReset, emergency.shapeResetLength);
    (void)ignored;
  }
  tcsetattr(emergency.fd, TCSANOW, &emergency.saved);
  errno = saved;
}

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousAction[65];

void onEndingSignal(int sig, siginfo_t* info, void*) {
  emergencyRestore();
  sigaction(sig, &previousAction[sig], nullptr);
  bool fault = sig != SIGABRT && sig != SIGTERM && sig != SIGHUP && sig != SIGINT &&
               sig != SIGQUIT;
  // A real fault returns and happens again under the previous handler (with
  // its true context); anything sent is sent again.
  if (fault && info && info->si_code > 0) return;
  raise(sig);
}

// --- at exit -------------------------------------------------------------------

Backend* activeTerminal = nullptr;

void restoreAtExit() {
  if (activeTerminal) activeTerminal->shutdown();
}

// --- resize notification -----------------------------------------------------

int resizePipe[2] = {-1, -1};
struct sigaction previousWinch {};

void onWinch(int) {
  int saved = errno;
  char b = 1;
  ssize_t ignored = write(resizePipe[1], &b, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

void AppendCap(char* buffer, std::size_t size, sig_atomic_t* length, const char* cap) {
  if (!cap) return;
  std::size_t n = static_cast<std::size_t>(*length);
  for (const char* p = cap; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    if (n + 1 >= size) break;
    buffer[n++] = *p;
  }
  *length = static_cast<sig_atomic_t>(n);
}

void InstallEndingHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_sigaction = onEndingSignal;
  sa.sa_flags = SA_SIGINFO;
  // One restore at a time: the other ending signals wait meanwhile (and,
  // raised again from the handler, this one too until it returns).
  sigemptyset(&sa.sa_mask);
  for (int sig : EndingSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : EndingSignals) {
    // A signal the caller ignores (nohup) stays ignored.
    sigaction(sig, nullptr, &previousAction[sig]);
    if (previousAction[sig].sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
  for (int sig : FaultSignals) sigaction(sig, &sa, &previousAction[sig]);
}

void PrepareEmergencyRestore(int fd, const struct termios& saved,
                             std::initializer_list<const char*> restore, const char* shapeReset) {
  emergency.armed = 0;
  emergency.fd = fd;
  emergency.saved = saved;
  emergency.length = 0;
  sig_atomic_t n = 0;
  for (const char* cap : restore) AppendCap(emergency.sequence, sizeof emergency.sequence, &n, cap);
  emergency.length = n;
  n = 0;
  AppendCap(emergency.shapeReset, sizeof emergency.shapeReset, &n, shapeReset);
  emergency.shapeResetLength = n;
  emergency.shapeChanged = 0;
}

void ArmEmergencyRestore() { emergency.armed = 1; }
void DisarmEmergencyRestore() { emergency.armed = 0; }
void NoteCursorShapeChanged() { emergency.shapeChanged = 1; }

void ShutDownAtExit(Backend* backend) {
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(restoreAtExit);
    atExitSet = true;
  }
  activeTerminal = backend;
}

void ForgetAtExit(Backend* backend) {
  if (activeTerminal == backend) activeTerminal = nullptr;
}

bool WatchResizes(std::string* error) {
  // The handler is in place before newterm, which then leaves SIGWINCH to us.
  if (resizePipe[0] < 0 && pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  struct sigaction sa {};
  sa.sa_handler = onWinch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &previousWinch);
  return true;
}

void StopWatchingResizes() { sigaction(SIGWINCH, &previousWinch, nullptr); }

int ResizeDescriptor() { return resizePipe[0]; }

}  // namespace platform
