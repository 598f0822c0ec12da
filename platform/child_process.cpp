#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/child_screen.h"
#include "platform/keyboard.h"
#include "platform/os_services.h"
#include "platform/screen.h"

extern char** environ;

namespace platform {
namespace {

// Error codes beyond those of os_services.h.
constexpr int ErrBadFormat = 11;
constexpr int ErrGeneralFailure = 31;

// Presenting while the program writes: at most every PresentIntervalMs.
// Poll wake-up when nothing happens: picks up keys a backend buffered
// without its descriptor becoming readable, and a child that ended while
// another process still holds the terminal.
constexpr int IdleWakeMs = 25;
// After the child ended: read until the terminal stays quiet this long ...
constexpr int64_t QuietAfterExitMs = 150;
// ... or, when something else keeps writing to it, at most this long.
constexpr int64_t DrainLimitMs = 500;
// Bytes read from the terminal before they are given to the emulator.
constexpr size_t ReadChunk = 256 * 1024;
// Keys not yet taken by the program beyond this are dropped.
constexpr size_t MaxQueuedInput = 1 << 20;

int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int dosCodeForErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return ErrFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return ErrAccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return ErrNotEnoughMemory;
    case ENOEXEC:
      return ErrBadFormat;
    default:
      return ErrGeneralFailure;
  }
}

// Everything the child needs, built before forking so that the child only
// makes system calls.
struct ChildExec {
  std::vector<std::string> argStore, envStore, shArgStore;
  std::vector<char*> argv, envp, shArgv;
  const char* path = nullptr;
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

void buildExec(const LaunchPlan& launch, ChildExec& plan) {
  plan.argStore = launch.argv;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    if (entry.starts_with("TERM=") || entry.starts_with("LINES=") ||
        entry.starts_with("COLUMNS="))
      continue;
    plan.envStore.emplace_back(entry);
  }
  plan.envStore.push_back("TERM=screen-256color");
  plan.envStore.push_back("LINES=25");
  plan.envStore.push_back("COLUMNS=80");
  // A file the kernel cannot execute is given to /bin/sh, as execvp does.
  plan.shArgStore.push_back("sh");
  plan.shArgStore.push_back(launch.path);
  for (size_t i = 1; i < launch.argv.size(); ++i) plan.shArgStore.push_back(launch.argv[i]);
  plan.argv = pointers(plan.argStore);
  plan.envp = pointers(plan.envStore);
  plan.shArgv = pointers(plan.shArgStore);
  plan.path = launch.path.c_str();
}

[[noreturn]] void childFail(int statusFd) {
  int err = errno;
  while (write(statusFd, &err, sizeof err) < 0 && errno == EINTR) {
  }
  _exit(127);
}

[[noreturn]] void runChild(const ChildExec& plan, int slave, int statusFd) {
  // Own session, the pseudo-terminal as controlling terminal and as the
  // three standard files.
  if (setsid() < 0) childFail(statusFd);
  if (ioctl(slave, TIOCSCTTY, 0) < 0) childFail(statusFd);
  int s = fcntl(slave, F_DUPFD_CLOEXEC, 10);
  int w = fcntl(statusFd, F_DUPFD_CLOEXEC, 10);
  if (s < 0 || w < 0) childFail(statusFd);
  if (dup2(s, 0) < 0 || dup2(s, 1) < 0 || dup2(s, 2) < 0) childFail(w);
  if (dup3(w, 3, O_CLOEXEC) < 0) childFail(w);
  statusFd = 3;
  // Nothing else of ours is inherited.
  if (close_range(4, ~0U, 0) < 0) {
    long maxFd = sysconf(_SC_OPEN_MAX);
    if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
    for (int fd = 4; fd < maxFd; ++fd) close(fd);
  }
  // Default signal handling and nothing blocked.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  execve(plan.path, plan.argv.data(), plan.envp.data());
  if (errno == ENOEXEC) {
    execve("/bin/sh", plan.shArgv.data(), plan.envp.data());
    errno = ENOEXEC;
  }
  childFail(statusFd);
}

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset(int f = -1) {
    if (fd >= 0) close(fd);
    fd = f;
  }
};

bool openTerminal(Fd& master, Fd& slave) {
  termios tio{};
  tio.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL | IUTF8;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_cflag = CS8 | CREAD | HUPCL;
  tio.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  tio.c_cc[VINTR] = 0x03;
  tio.c_cc[VQUIT] = 0x1C;
  tio.c_cc[VERASE] = 0x7F;
  tio.c_cc[VKILL] = 0x15;
  tio.c_cc[VEOF] = 0x04;
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;
  tio.c_cc[VSUSP] = 0x1A;
  tio.c_cc[VREPRINT] = 0x12;
  tio.c_cc[VWERASE] = 0x17;
  tio.c_cc[VLNEXT] = 0x16;
  tio.c_cc[VDISCARD] = 0x0F;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
  winsize ws{};
  ws.ws_row = ScreenRows;
  ws.ws_col = ScreenColumns;
  int m = -1, s = -1;
  if (openpty(&m, &s, nullptr, &tio, &ws) < 0) return false;
  master.reset(m);
  slave.reset(s);
  fcntl(m, F_SETFD, FD_CLOEXEC);
  fcntl(s, F_SETFD, FD_CLOEXEC);
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  return true;
}

// Waits for the child, retrying on signals.
void reap(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Writes what is queued for the program without blocking.
void flushInput(int master, std::string& queue) {
  while (!queue.empty()) {
    ssize_t n = ::write(master, queue.data(), queue.size());
    if (n > 0) {
      queue.erase(0, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno != EAGAIN) queue.clear();  // the terminal is gone
      return;
    }
  }
}

}  // namespace

int RunInTerminal(const LaunchPlan& launch) {
  ChildExec plan;
  buildExec(launch, plan);

  std::string input;
  input.reserve(MaxQueuedInput);
  std::string buffer(ReadChunk, '\0');
  ChildScreen screen(&input);
  if (!screen.open()) return ErrNotEnoughMemory;

  Fd master, slave;
  if (!openTerminal(master, slave)) return errno == ENOMEM ? ErrNotEnoughMemory : ErrGeneralFailure;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) < 0) return dosCodeForErrno(errno);
  Fd statusRead(pipeFds[0]), statusWrite(pipeFds[1]);

  pid_t pid = fork();
  if (pid < 0) return (errno == ENOMEM || errno == EAGAIN) ? ErrNotEnoughMemory : ErrGeneralFailure;
  if (pid == 0) runChild(plan, slave.fd, statusWrite.fd);

  slave.reset();
  statusWrite.reset();
  int childErrno = 0;
  ssize_t got;
  while ((got = read(statusRead.fd, &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    reap(pid);
    return dosCodeForErrno(childErrno);
  }
  statusRead.reset();

  // The program has the screen and the keyboard now.
  DiscardPendingExtended();
  Backend* backend = CurrentBackend();
  CursorShape shape = Cursor();
  CursorShape visibleShape = shape == CursorShape::Hidden ? CursorShape::Underline : shape;

  Fd pidFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  bool childDone = false;
  bool terminalOpen = true;   // until reading it gives EIO: nobody holds it
  bool dirty = false;
  int64_t lastPresent = nowMs(), lastOutput = 0, endedAt = 0;

  auto present = [&] {
    screen.copyToImage();
    SetCursor(screen.cursorVisible() ? visibleShape : CursorShape::Hidden);
    Present();
    dirty = false;
    lastPresent = nowMs();
  };

  for (;;) {
    if (!childDone && backend) {
      while (backend->keysForProgram() && backend->waitKey(0)) {
        Key k = backend->takeKey();
        // Ctrl+L is the program's key, and draws our terminal afresh too.
        if (!k.isMouse() && !k.extended && k.code == RepaintKey) backend->repaint();
        screen.key(k);
      }
    }
    if (terminalOpen) flushInput(master.fd, input);

    if (!childDone) {
      int status;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0 && errno == ECHILD)) {
        childDone = true;
        endedAt = lastOutput = nowMs();
        input.clear();
      }
    }
    int64_t now = nowMs();
    if (childDone && (!terminalOpen || now - lastOutput >= QuietAfterExitMs ||
                      now - endedAt >= DrainLimitMs))
      break;

    pollfd fds[3];
    nfds_t count = 0;
    int masterIndex = -1;
    if (terminalOpen) {
      masterIndex = int(count);
      fds[count++] = {master.fd, short(POLLIN | (input.empty() ? 0 : POLLOUT)), 0};
    }
    int keyFd = backend ? backend->keyDescriptor() : -1;
    if (!childDone && keyFd >= 0) {
      fds[count++] = {keyFd, POLLIN, 0};
    }
    if (!childDone && pidFd.fd >= 0) fds[count++] = {pidFd.fd, POLLIN, 0};
    int64_t timeout = IdleWakeMs;
    if (dirty) timeout = std::min<int64_t>(timeout, std::max<int64_t>(0, lastPresent + PresentIntervalMs - now));
    if (childDone) timeout = std::min<int64_t>(timeout, std::max<int64_t>(0, lastOutput + QuietAfterExitMs - now));
    int ready = poll(fds, count, int(timeout));
    if (ready < 0) {
      if (errno == EINTR) continue;
      ready = 0;
    }

    if (masterIndex >= 0 && (fds[masterIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      size_t filled = 0;
      while (filled < buffer.size()) {
        ssize_t n = read(master.fd, buffer.data() + filled, buffer.size() - filled);
        if (n > 0) {
          filled += size_t(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          if (n == 0 || errno != EAGAIN) terminalOpen = false;
          break;
        }
      }
      if (filled > 0) {
        screen.write(buffer.data(), filled);
        dirty = true;
        lastOutput = nowMs();
      }
    }
    if (dirty && (ready == 0 || nowMs() - lastPresent >= PresentIntervalMs)) present();
  }
  if (!childDone) reap(pid);

  screen.copyToImage();
  SetCursor(shape);
  // The terminal's wrap-pending state is not visible: a cursor left in the
  // last column is taken to be waiting to wrap, so the next character does
  // not overwrite the program's last one.
  if (WhereX() == ScreenColumns) SetPendingWrap(true);
  Present();
  return 0;
}

}  // namespace platform
