// The terminal backend's input: keys read through ncurses (which knows the
// terminal's key sequences) and decoded into PC codes by KeyDecoder, mouse
// reports, and the wait for either, which also notices a hang-up.
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"

namespace platform {

// ncurses recognises the prefix of a mouse report as a key; the rest
// arrives as characters for MouseReportReader.
void TerminalBackend::setUpMouse() {
  mousePrefixes_ = BindMousePrefixes(CursesKeyBindings());
  if (mousePrefixes_.empty()) return;
  sendSequence(MouseOn);
  mouseOn_ = true;
}

void TerminalBackend::mouseCharacter(int ch) {
  MouseReport r;
  if (mouseReport_.feed(ch, &r)) {
    Key k = mouse_.report(r.button, r.pressed, r.column, r.row, MonotonicMs());
    if (k.isMouse()) decoder_.deliver(k);
  } else if (!mouseReport_.active()) {
    decoder_.feed(TerminalInput{false, ch});  // not part of a report after all
  }
}

// True when anything came. A read that fails with EIO is a hang-up; one
// that gives end of file looks to ncurses like no key, which waitKey tells
// apart.
bool TerminalBackend::readAvailable() {
  bool got = false;
  for (;;) {
    wint_t wch = 0;
    errno = 0;
    int r = wget_wch(stdscr, &wch);
    if (r == ERR) {
      if (errno == EIO) hangUp();
      break;
    }
    got = true;
    if (r == KEY_CODE_YES && wch == KEY_RESIZE) {
      handleResize(false);
      continue;
    }
    if (mouseReport_.active()) {
      if (r != KEY_CODE_YES) {
        mouseCharacter(static_cast<int>(wch));
        continue;
      }
      mouseReport_.reset();
    }
    if (r == KEY_CODE_YES) {
      auto prefix = std::find_if(mousePrefixes_.begin(), mousePrefixes_.end(),
                                 [&](const auto& p) { return p.first == static_cast<int>(wch); });
      if (prefix != mousePrefixes_.end()) {
        mouseReport_.start(prefix->second);
        continue;
      }
    }
    decoder_.feed(TerminalInput{r == KEY_CODE_YES, static_cast<int>(wch)});
  }
  // ncurses has already waited the escape delay after a lone Esc.
  decoder_.idle();
  return got;
}

void TerminalBackend::hangUp() {
  hungUp_ = true;
  // The program ends as it does on SIGHUP, whether or not SIGHUP is ignored.
  if (handlers_) EndAfterHangUp();
}

bool TerminalBackend::waitKey(int timeoutMs) {
  if (!active_) return false;
  if (!tooSmall() && decoder_.hasKey()) return true;
  long long deadline = timeoutMs >= 0 ? MonotonicMs() + timeoutMs : -1;
  bool readable = false;  // the last poll said the terminal had input
  int lateRounds = 0;
  for (;;) {
    handleEvents();
    bool got = readAvailable();
    if (readable && !got && !hungUp_) {
      // Readable, yet nothing to read: end of file, which on a terminal
      // means it was hung up (it then answers every request with EIO).
      int pending = 0;
      if (ioctl(fd_, FIONREAD, &pending) != 0 && errno == EIO) hangUp();
    }
    if (tooSmall()) {
      // Keys typed into a window too small to show the screen are dropped.
      decoder_.reset();
    } else if (decoder_.hasKey()) {
      return true;
    } else if (timeoutMs < 0 && ResizeNoticePending()) {
      return true;  // the reader lays its screen out again first
    }
    int wait = -1;
    if (deadline >= 0) {
      long long left = deadline - MonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    if (hungUp_) {
      // The terminal is gone; nothing will arrive.
      poll(nullptr, 0, wait < 0 || wait > 100 ? 100 : wait);
      if (deadline < 0) continue;
      return false;
    }
    // Polled even when the time is up, so that a hang-up is seen by callers
    // that only ask whether a key is there.
    struct pollfd fds[2] = {{fd_, POLLIN, 0}, {TerminalEventDescriptor(), POLLIN, 0}};
    int n = poll(fds, 2, wait);
    if (n < 0 && errno != EINTR) return false;
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      hangUp();
      continue;
    }
    readable = n > 0 && (fds[0].revents & POLLIN);
    // Once the time is up, input that the poll found is read once more.
    if (wait == 0 && (n <= 0 || ++lateRounds > 1)) return false;
  }
}

Key TerminalBackend::takeKey() {
  if (!decoder_.hasKey()) return Key{false, keys::Esc};
  return decoder_.next();
}

}  // namespace platform
