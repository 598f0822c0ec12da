#include "platform/programs/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/programs/child_screen.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_signals.h"

extern char** environ;

namespace platform {
namespace {

// Error code beyond those of os_services.h.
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
// What is queued for the program and not yet taken by it: keys are read
// from the terminal only while the queue has room for one more whole
// (a paste's part, or the terminal's answer to a query); until then
// Tarveno reads nothing of the terminal, and the user's terminal waits.
constexpr size_t MaxQueuedInput = 1 << 20;
constexpr size_t KeyRoom = KeyDecoder::PastePart + 256;  // with its brackets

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
  // LINES and COLUMNS would hide the terminal's size (and its changes)
  // from the program: it asks the terminal instead.
  plan.envStore.push_back("TERM=screen-256color");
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

// Runs with every signal blocked (see RunInTerminal) until the handlers
// are back at their defaults: a signal meanwhile waits, and never runs a
// handler of ours (which would give back the user's terminal) in the child.
[[noreturn]] void runChild(const ChildExec& plan, int slave, int statusFd) {
  // Default signal handling first.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);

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
  // Nothing blocked.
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

winsize windowSize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  return ws;
}

bool openTerminal(Fd& master, Fd& slave, int rows, int columns) {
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
  winsize ws = windowSize(rows, columns);
  int m = -1, s = -1;
  if (openpty(&m, &s, nullptr, &tio, &ws) < 0) return false;
  master.reset(m);
  slave.reset(s);
  fcntl(m, F_SETFD, FD_CLOEXEC);
  fcntl(s, F_SETFD, FD_CLOEXEC);
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  return true;
}

// Waits for the child, retrying on signals. The ending signals no longer
// need to end it.
void reap(pid_t pid) {
  ForgetRunningChild();
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The started program (noted with NoteRunningChild), reaped by reap() when
// it has ended; on any other way out of the run (an exception) the guard
// ends it as the ending signals would (EndRunningChild) and reaps it, so
// that no program is left running, or noted, behind a run that is over.
class StartedChild {
 public:
  explicit StartedChild(pid_t pid) : pid_(pid) {}
  ~StartedChild() {
    if (pid_ <= 0) return;
    EndRunningChild();
    platform::reap(pid_);  // at once, unless it had not gone yet after SIGKILL
  }
  StartedChild(const StartedChild&) = delete;
  StartedChild& operator=(const StartedChild&) = delete;
  void reap() {
    platform::reap(pid_);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

// True once the child has ended; it stays a zombie (so its pid and group
// cannot be reused) until reap.
bool ended(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
    return errno == ECHILD;
  return info.si_pid == pid;
}

// The keys queued for the program: bytes from `sent` on are still to be
// written. The string's room is reserved once; nothing of it is moved but
// to make room for a key (roomForKey).
struct InputQueue {
  std::string bytes;
  size_t sent = 0;

  bool empty() const { return sent == bytes.size(); }
  void clear() {
    bytes.clear();
    sent = 0;
  }
  bool roomForKey() {
    if (bytes.capacity() - bytes.size() >= KeyRoom) return true;
    bytes.erase(0, sent);
    sent = 0;
    return bytes.capacity() - bytes.size() >= KeyRoom;
  }
  // Writes what is queued without blocking.
  void flush(int master) {
    while (!empty()) {
      ssize_t n = ::write(master, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += size_t(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n < 0 && errno != EAGAIN) clear();  // the terminal is gone
        return;
      }
    }
    clear();
  }
};

// Follows the child's working directory through /proc/<pid>/cwd. The
// buffers are taken before the child starts, so reading allocates nothing.
class DirectoryFollower {
 public:
  explicit DirectoryFollower(bool wanted) : wanted_(wanted) {
    if (!wanted_) return;
    buffer_.resize(PathBuffer);
    last_.reserve(PathBuffer);
  }
  void start(pid_t pid) {
    if (wanted_) snprintf(link_, sizeof link_, "/proc/%d/cwd", int(pid));
  }
  // Reads it now; a failed read (no /proc, a child already gone) keeps
  // the last one read.
  void read() {
    if (!wanted_ || !link_[0]) return;
    ssize_t n = readlink(link_, buffer_.data(), buffer_.size());
    if (n > 0 && size_t(n) < buffer_.size() && buffer_[0] == '/') last_.assign(buffer_.data(), size_t(n));
  }
  const std::string& last() const { return last_; }

 private:
  static constexpr size_t PathBuffer = 8192;
  bool wanted_;
  char link_[40] = {};
  std::string buffer_, last_;
};

}  // namespace

int RunInTerminal(const LaunchPlan& launch, int* hostErrno, std::string* childDirectory,
                  RunCapture* capture) {
  *hostErrno = 0;
  ChildExec plan;
  buildExec(launch, plan);

  InputQueue input;
  input.bytes.reserve(MaxQueuedInput);
  std::string buffer(ReadChunk, '\0');
  ChildScreen screen(&input.bytes);
  if (!screen.open()) {
    *hostErrno = ENOMEM;
    return ErrNotEnoughMemory;
  }
  screen.startCapture(capture);
  DirectoryFollower directory(childDirectory != nullptr);

  Fd master, slave;
  if (!openTerminal(master, slave, screen.rows(), screen.columns())) {
    *hostErrno = errno;
    return errno == ENOMEM ? ErrNotEnoughMemory : ErrGeneralFailure;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) < 0) {
    *hostErrno = errno;
    return dosCodeForErrno(errno);
  }
  Fd statusRead(pipeFds[0]), statusWrite(pipeFds[1]);

  // Every signal waits across the fork: the child takes them only once its
  // handlers are the defaults, and an ending signal in the parent already
  // knows the child it must end.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  pid_t pid = fork();
  if (pid == 0) runChild(plan, slave.fd, statusWrite.fd);
  int forkErrno = errno;
  if (pid > 0) NoteRunningChild(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    *hostErrno = forkErrno;
    return (forkErrno == ENOMEM || forkErrno == EAGAIN) ? ErrNotEnoughMemory : ErrGeneralFailure;
  }
  StartedChild child(pid);

  directory.start(pid);
  slave.reset();
  statusWrite.reset();
  int childErrno = 0;
  ssize_t got;
  while ((got = read(statusRead.fd, &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    child.reap();
    // execve says EACCES for a directory; the user is better told that.
    struct stat st{};
    if (childErrno == EACCES && stat(plan.path, &st) == 0 && S_ISDIR(st.st_mode))
      childErrno = EISDIR;
    *hostErrno = childErrno;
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
  bool keyboardGone = false;
  bool dirty = false;
  int64_t lastPresent = MonotonicMs(), lastOutput = 0, endedAt = 0;

  // A resize of our terminal reaches the program: its terminal takes the
  // new size, and the kernel sends it SIGWINCH.
  auto followSize = [&] {
    if (!screen.followImageSize()) return;
    winsize ws = windowSize(screen.rows(), screen.columns());
    ioctl(master.fd, TIOCSWINSZ, &ws);
    dirty = true;
  };
  auto present = [&] {
    followSize();
    screen.copyToImage();
    SetCursor(screen.cursorVisible() ? visibleShape : CursorShape::Hidden);
    Present();
    dirty = false;
    lastPresent = MonotonicMs();
  };

  for (;;) {
    if (!childDone && backend) {
      bool sent = false;
      while (input.roomForKey() && backend->keysForProgram() && backend->waitKey(0)) {
        Key k = backend->takeWholeKey();
        // Ctrl+L is the program's key, and draws our terminal afresh too.
        if (k.isPcKey() && !k.extended && k.code == RepaintKey) backend->repaint();
        screen.key(k);
        sent = true;
      }
      if (sent) directory.read();
    }
    followSize();
    if (terminalOpen) input.flush(master.fd);

    if (!childDone) {
      if (ended(pid)) {
        child.reap();
        childDone = true;
        endedAt = lastOutput = MonotonicMs();
        input.clear();
      }
    }
    int64_t now = MonotonicMs();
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
    int keyFd = backend && !keyboardGone ? backend->keyDescriptor() : -1;
    int keyIndex = -1;
    // A full queue: the keyboard waits (see KeyRoom).
    if (!childDone && keyFd >= 0 && input.roomForKey()) {
      keyIndex = int(count);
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
    // A keyboard that hung up would wake every poll at once; the backend
    // deals with the hang-up when it is asked for keys.
    if (keyIndex >= 0 && (fds[keyIndex].revents & (POLLHUP | POLLERR | POLLNVAL)))
      keyboardGone = true;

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
        lastOutput = MonotonicMs();
        if (!childDone) directory.read();
      }
    }
    if (dirty && (ready == 0 || MonotonicMs() - lastPresent >= PresentIntervalMs)) present();
  }
  if (!childDone) child.reap();

  followSize();
  screen.copyToImage();
  screen.finishCapture();
  SetCursor(shape);
  // The terminal's wrap-pending state is not visible: a cursor left in the
  // last column is taken to be waiting to wrap, so the next character does
  // not overwrite the program's last one.
  if (WhereX() == ScreenWidth()) SetPendingWrap(true);
  Present();
  if (childDirectory && !directory.last().empty()) *childDirectory = HostToDos(directory.last());
  return 0;
}

}  // namespace platform
