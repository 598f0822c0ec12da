// The terminal given back from signal handlers and at exit, and the resize
// notice. Everything a handler touches lives here, prepared beforehand.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/screen.h"

namespace platform {

long long MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

// --- a started program still running -------------------------------------------

volatile sig_atomic_t runningChild = 0;

// Grace given to the program after each of SIGHUP and SIGTERM, and the
// bound on the wait for it after SIGKILL.
constexpr long HangUpGraceMs = 150;
constexpr long TerminateGraceMs = 350;
constexpr long KillWaitMs = 1000;

// Reaps pid within ms milliseconds; true when it is gone.
bool reapWithin(pid_t pid, long ms) {
  long long deadline = MonotonicMs() + ms;
  for (;;) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (MonotonicMs() >= deadline) return false;
    struct timespec pause {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// The group, and the process itself in case it has not made its own
// session yet; SIGCONT so that a stopped program sees the signal.
void signalChild(pid_t pid, int sig) {
  kill(-pid, sig);
  kill(pid, sig);
  if (sig != SIGKILL) {
    kill(-pid, SIGCONT);
    kill(pid, SIGCONT);
  }
}

// --- ending -------------------------------------------------------------------------

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Default action would end us in the middle of a write.
constexpr int WriteSignals[] = {SIGXFSZ, SIGPIPE};
struct sigaction previousAction[65];

void onEndingSignal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  emergencyRestore();
  EndRunningChild();
  sigaction(sig, &previousAction[sig], nullptr);
  errno = saved;
  bool fault = sig != SIGABRT && sig != SIGTERM && sig != SIGHUP && sig != SIGINT &&
               sig != SIGQUIT;
  // A real fault returns and happens again under the previous handler (with
  // its true context); anything sent is sent again.
  if (fault && info && info->si_code > 0) return;
  raise(sig);
}

// --- terminal events ----------------------------------------------------------------

int eventPipe[2] = {-1, -1};
struct sigaction previousWinch {};
constexpr char ResizedByte = 'W', SuspendByte = 'S', ContinuedByte = 'C';

bool ensureEventPipe(std::string* error) {
  if (eventPipe[0] >= 0) return true;
  if (pipe2(eventPipe, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
  return false;
}

void postEvent(char byte) {
  if (eventPipe[1] < 0) return;
  int saved = errno;
  ssize_t ignored = write(eventPipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void onWinch(int) { postEvent(ResizedByte); }
void onSuspendOrContinue(int sig) { postEvent(sig == SIGTSTP ? SuspendByte : ContinuedByte); }

// --- at exit -------------------------------------------------------------------

Backend* activeTerminal = nullptr;

void restoreAtExit() {
  if (activeTerminal) activeTerminal->shutdown();
  EndRunningChild();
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

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : WriteSignals) sigaction(sig, &ignore, nullptr);

  // Suspend and continue become terminal events; without the pipe they keep
  // their default actions.
  if (!ensureEventPipe(nullptr)) return;
  struct sigaction job {};
  job.sa_handler = onSuspendOrContinue;
  job.sa_flags = SA_RESTART;
  sigemptyset(&job.sa_mask);
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  if (before.sa_handler != SIG_IGN) sigaction(SIGTSTP, &job, nullptr);
  sigaction(SIGCONT, &job, nullptr);
}

void EndAfterHangUp() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : EndingSignals) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  emergencyRestore();
  EndRunningChild();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGHUP, &dfl, nullptr);
  raise(SIGHUP);
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
  _exit(128 + SIGHUP);
}

void NoteRunningChild(pid_t pid) { runningChild = pid; }
void ForgetRunningChild() { runningChild = 0; }

void EndRunningChild() {
  pid_t pid = runningChild;
  if (pid <= 0) return;
  runningChild = 0;
  int saved = errno;
  signalChild(pid, SIGHUP);
  if (!reapWithin(pid, HangUpGraceMs)) {
    signalChild(pid, SIGTERM);
    if (!reapWithin(pid, TerminateGraceMs)) {
      signalChild(pid, SIGKILL);
      reapWithin(pid, KillWaitMs);
    }
  }
  errno = saved;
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
  if (!ensureEventPipe(error)) return false;
  struct sigaction sa {};
  sa.sa_handler = onWinch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &previousWinch);
  return true;
}

void StopWatchingResizes() { sigaction(SIGWINCH, &previousWinch, nullptr); }

int TerminalEventDescriptor() { return eventPipe[0]; }

TerminalEvents TakeTerminalEvents() {
  TerminalEvents events;
  char bytes[64];
  ssize_t n;
  while (eventPipe[0] >= 0 && (n = read(eventPipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == ResizedByte) events.resized = true;
      if (bytes[i] == SuspendByte) events.suspendRequested = true;
      if (bytes[i] == ContinuedByte) events.continued = true;
    }
  }
  return events;
}

void StopUntilContinued() { kill(getpid(), SIGSTOP); }

}  // namespace platform
