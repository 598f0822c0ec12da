// The terminal backend's input: the terminal's bytes, read as they come
// and decoded by KeyDecoder into keys (with the PC keys of our own screens)
// and mouse events, and the wait for them, which also notices a hang-up.
// ncurses reads nothing: a started program gets each key as the terminal
// sent it.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"

namespace platform {

// The entry's key strings; the mouse when the entry names one; and, in a
// locale of a single-byte character set, that set's upper half.
void TerminalBackend::setUpKeys() {
  bool mouse = LoadTerminalKeys(TerminfoString, &decoder_);
  if (MB_CUR_MAX == 1) {
    for (int b = 0x80; b < 0x100; ++b) {
      wint_t c = btowc(b);
      byteCharset_[b - 0x80] = c == WEOF ? 0 : static_cast<char32_t>(c);
    }
    decoder_.useByteCharset(byteCharset_);
  }
  sendSequence(PasteOn);
  if (!mouse) return;
  sendSequence(MouseOn);
  mouseOn_ = true;
}

// True when anything came. Once the bytes there are read, an escape
// sequence still open waits the escape delay for the rest. A read that
// gives end of file or fails with EIO is a hang-up. While the decoder is
// full nothing more is read: the terminal's input waits in the kernel,
// and a terminal that writes more waits there too (flow control), until
// the keys queued are taken.
bool TerminalBackend::readAvailable() {
  bool got = false;
  char buffer[4096];
  for (;;) {
    if (decoder_.full()) return got;
    struct pollfd p = {fd_, POLLIN, 0};
    int n = poll(&p, 1, decoder_.midSequence() ? EscapeDelayMs : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!(p.revents & POLLIN)) {
      hangUp();
      break;
    }
    ssize_t r = read(fd_, buffer, sizeof buffer);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) {
      if (r == 0 || errno == EIO) hangUp();
      break;
    }
    got = true;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(r)), MonotonicMs());
  }
  decoder_.idle(MonotonicMs());
  takeAnswers();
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
  int lateRounds = 0;
  for (;;) {
    handleEvents();
    if (!hungUp_) readAvailable();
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
    // A paste left open wakes the wait when it is to be taken as ended.
    if (long long pasteEnds = decoder_.pasteDeadline(); pasteEnds >= 0) {
      long long left = std::max(0LL, pasteEnds - MonotonicMs()) + 1;
      if (wait < 0 || left < wait) wait = static_cast<int>(left);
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
    // Once the time is up, input that the poll found is read once more.
    if (wait == 0 && (n <= 0 || ++lateRounds > 1)) return false;
  }
}

Key TerminalBackend::takeKey() {
  if (!decoder_.hasKey()) return Key{false, keys::Esc};
  return decoder_.next();
}

Key TerminalBackend::takeWholeKey() {
  if (!decoder_.hasKey()) return Key{false, keys::Esc};
  return decoder_.nextWhole();
}

}  // namespace platform
