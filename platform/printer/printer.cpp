#include "platform/printer/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/programs/launch_plan.h"
#include "platform/terminal/terminal_signals.h"

extern char** environ;

namespace platform {
namespace {

constexpr uint8_t SpoolerStatus = PrinterNotBusy | PrinterSelected;   // 0x90
constexpr uint8_t NoPrinterStatus = PrinterAcknowledge;               // 0x40
constexpr std::size_t MaxErrorLength = 60;
constexpr std::string_view NotReady = "Printer not ready";

struct Job {
  enum Kind { None, Device, Spooler } kind = None;
  int fd = -1;         // the device, or the spooler's standard input
  pid_t pid = -1;      // the spooler
  int errorFd = -1;    // what the spooler wrote to its error output
  std::string name;    // the spooler's name, for messages
};
Job job;

// A host text made fit for an error box: printable ASCII, one line, cut.
std::string boxText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') break;
    if (out.size() == MaxErrorLength) break;
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void setError(std::string* error, std::string_view text) {
  if (error) *error = boxText(text);
}

int openDevice(int extraFlags) {
  if (printerDevice.empty()) return -1;
  return open(printerDevice.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
}

uint8_t deviceStatus(int fd) {
  int raw = 0;
  if (ioctl(fd, LPGETSTATUS, &raw) != 0) return SpoolerStatus;  // takes data, no register
  return PcPrinterStatus(raw);
}

// The host path of the first spooler found in PATH, or "".
std::string findSpooler(std::string* name) {
  for (const std::string& spooler : printerSpoolers) {
    if (spooler.empty() || spooler.find('/') != std::string::npos) continue;
    for (const std::string& candidate : PathCandidates(spooler)) {
      if (IsExecutableHostFile(candidate)) {
        if (name) *name = spooler;
        return candidate;
      }
    }
  }
  return "";
}

// The first line the spooler wrote to its error output, or "".
std::string spoolerMessage() {
  if (job.errorFd < 0) return "";
  char buffer[256];
  ssize_t n = pread(job.errorFd, buffer, sizeof buffer, 0);
  if (n <= 0) return "";
  return boxText(std::string_view(buffer, static_cast<std::size_t>(n)));
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Waits for the spooler to end, at most printerWaitMs. True with its wait
// status (-1 when it was lost to someone else's wait) once it has ended;
// false when it is still running.
bool waitForSpooler(int* status) {
  *status = -1;
  if (job.pid <= 0) return true;
  const long long deadline = MonotonicMs() + printerWaitMs;
  // Its end makes the pidfd readable; without pidfds it is looked for
  // every few milliseconds.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, job.pid, 0));
  bool ended = false;
  for (;;) {
    pid_t r = waitpid(job.pid, status, WNOHANG);
    if (r == job.pid || (r < 0 && errno != EINTR)) {
      if (r != job.pid) *status = -1;
      ended = true;
      break;
    }
    const long long left = deadline - MonotonicMs();
    if (left <= 0) break;
    if (pidFd >= 0) {
      struct pollfd p = {pidFd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      struct timespec pause {0, 5 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (pidFd >= 0) close(pidFd);
  return ended;
}

// Waits for the spooler; its wait status, or -1. One that has not ended
// within printerWaitMs (an lp that hangs) is ended with its process group,
// as an ending signal would end it, and gives -2.
int reapSpooler() {
  int status = -1;
  if (job.pid > 0) {
    if (waitForSpooler(&status)) {
      ForgetRunningChild();
    } else {
      EndRunningChild();  // signals its group, then reaps it
      status = -2;
    }
  }
  job.pid = -1;
  return status;
}

void forgetJob() {
  closeFd(job.fd);
  closeFd(job.errorFd);
  job = Job{};
}

// Ends a spooler's job: its input closed, the spooler waited for. True
// when it ended with code 0; otherwise *error says why.
bool finishSpooler(std::string* error) {
  closeFd(job.fd);
  int status = reapSpooler();
  bool ok = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) {
    std::string reason = status == -2 ? std::string(NotReady) : spoolerMessage();
    if (reason.empty()) {
      if (status >= 0 && WIFEXITED(status))
        reason = job.name + " ended with code " + std::to_string(WEXITSTATUS(status));
      else if (status >= 0 && WIFSIGNALED(status))
        reason = job.name + " was stopped by signal " + std::to_string(WTERMSIG(status));
      else
        reason = "The print spooler was lost";
    }
    setError(error, reason);
  }
  forgetJob();
  return ok;
}

bool startSpooler(const std::string& path, std::string* error) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    setError(error, std::strerror(errno));
    return false;
  }
  // Only our end waits no longer than printerWaitMs for a spooler that
  // stops reading; the spooler reads as usual.
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  int errorFd = memfd_create("tarveno-spooler-errors", MFD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errorFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // Default signal handling, nothing blocked, a process group of its own so
  // that signals meant for the terminal's foreground do not reach it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETPGROUP);

  std::string argv0 = job.name;
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = -1;
  // The ending signals wait until the spooler is noted, so that an end of
  // ours never leaves it behind.
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &all, &before);
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  if (rc == 0) NoteRunningChild(pid);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(pipeFds[0]);
  if (rc != 0) {
    close(pipeFds[1]);
    if (errorFd >= 0) close(errorFd);
    setError(error, job.name + ": " + std::strerror(rc));
    job = Job{};
    return false;
  }
  job.kind = Job::Spooler;
  job.fd = pipeFds[1];
  job.pid = pid;
  job.errorFd = errorFd;
  return true;
}

// Writes everything. A full device is waited for (it is open non-blocking
// so that a printer that is off cannot hang the program) up to
// printerWaitMs without progress. A spooler that has gone away gives EPIPE,
// not a SIGPIPE that would end the program. Returns 0 or an errno value;
// ETIMEDOUT when the device took nothing in time.
int writeAll(int fd, std::string_view data) {
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigpending(&pending);
  bool pipeWasPending = sigismember(&pending, SIGPIPE) == 1;

  int result = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto waited = std::chrono::steady_clock::now() - lastProgress;
      if (waited >= std::chrono::milliseconds(printerWaitMs)) {
        result = ETIMEDOUT;
        break;
      }
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 20);  // a parallel port may not support poll: retry anyway
      continue;
    }
    result = n < 0 ? errno : EIO;
    break;
  }

  if (result == EPIPE && !pipeWasPending) {
    struct timespec zero {};
    sigtimedwait(&pipeSignal, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace

// Acknowledge and error are active low in the register, active high in the
// PC's byte; the low three bits are no status lines.
uint8_t PcPrinterStatus(int statusRegister) {
  return static_cast<uint8_t>((statusRegister ^ (LP_PACK | LP_PERRORP)) & 0xF8);
}

uint8_t PrinterStatus(int printer) {
  if (printerStatusOverride >= 0) return static_cast<uint8_t>(printerStatusOverride & 0xFF);
  if (printer != 0) return NoPrinterStatus;
  // The device allows one opener: during a job its status is read there.
  if (job.kind == Job::Device) return deviceStatus(job.fd);
  int fd = openDevice(0);
  if (fd >= 0) {
    uint8_t status = deviceStatus(fd);
    close(fd);
    return status;
  }
  if (job.kind == Job::Spooler || !findSpooler(nullptr).empty()) return SpoolerStatus;
  return NoPrinterStatus;
}

bool BeginPrintJob(std::string* error) {
  if (job.kind != Job::None) EndPrintJob(nullptr);
  int fd = openDevice(O_APPEND);
  if (fd >= 0) {
    job.kind = Job::Device;
    job.fd = fd;
    return true;
  }
  std::string name;
  std::string path = findSpooler(&name);
  if (path.empty()) {
    setError(error, "No printer found");
    return false;
  }
  job.name = name;
  return startSpooler(path, error);
}

bool PrintLine(std::string_view bytes, std::string* error) {
  if (job.kind == Job::None) {
    setError(error, "No print job");
    return false;
  }
  std::string line(bytes);
  line += "\r\n";
  int rc = writeAll(job.fd, line);
  if (rc == 0) return true;
  if (job.kind == Job::Device) {
    setError(error, rc == ETIMEDOUT ? NotReady : std::strerror(rc));
    forgetJob();
    return false;
  }
  if (rc == ETIMEDOUT) {
    // The spooler took nothing for printerWaitMs: it is ended.
    if (job.pid > 0) EndRunningChild();
    forgetJob();
    setError(error, NotReady);
    return false;
  }
  // The spooler stopped reading: its end or its message says why.
  std::string reason;
  finishSpooler(&reason);
  setError(error, reason.empty() ? "The print spooler stopped reading" : reason);
  return false;
}

bool EndPrintJob(std::string* error) {
  switch (job.kind) {
    case Job::None:
      return true;
    case Job::Device: {
      int rc = close(job.fd);
      int closeErrno = errno;
      job.fd = -1;
      forgetJob();
      if (rc != 0 && closeErrno != EINTR) {
        setError(error, std::strerror(closeErrno));
        return false;
      }
      return true;
    }
    case Job::Spooler:
      return finishSpooler(error);
  }
  return true;
}

}  // namespace platform
