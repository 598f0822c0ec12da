// The terminal backend on ncursesw: setting the terminal up and giving it
// back (terminal_output.cpp draws, terminal_input.cpp reads).
//
// The 80x25 image is drawn at the top-left of the terminal; the tool screen
// (a started program's) fills it.
//
// The user's terminal must come back as it was on every way out: shutdown()
// is endwin plus our own copy of the start termios; ending signals, crashes
// and exit() go through terminal_signals, which this backend prepares.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_backend.h"

#include <term.h>

#include "platform/text/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/mouse_events.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_locale.h"
#include "platform/terminal/terminal_signals.h"

namespace platform {

bool TerminalBackend::open(int fd, bool ownsFd, const char* termName, std::string* error) {
  fd_ = fd;
  ownsFd_ = ownsFd;
  if (tcgetattr(fd_, &saved_) != 0) {
    if (error) *error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  ascii_ = ChooseTerminalLocale();

  // Resizes come through a pipe, watched from before newterm on.
  if (!WatchResizes(error)) return false;

  int outFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  int inFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  out_ = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  in_ = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
  if (!out_ || !in_) {
    if (error) *error = std::string("cannot open the terminal: ") + std::strerror(errno);
    if (out_) fclose(out_); else if (outFd >= 0) close(outFd);
    if (in_) fclose(in_); else if (inFd >= 0) close(inFd);
    out_ = in_ = nullptr;
    StopWatchingResizes();
    return false;
  }

  // ncurses keeps screens of the size it is told: an 80x25 one, whatever
  // the terminal's size (asked of the terminal here), for the frame is drawn
  // past it. LINES and COLUMNS are set for newterm only, as the user had
  // them before and after.
  askSize();
  use_env(TRUE);
  use_tioctl(FALSE);
  {
    struct Kept {
      const char* name;
      bool was = false;
      std::string value;
    } kept[] = {{"LINES", false, {}}, {"COLUMNS", false, {}}};
    for (Kept& k : kept)
      if (const char* v = std::getenv(k.name)) k.was = true, k.value = v;
    setenv("LINES", std::to_string(ScreenRows).c_str(), 1);
    setenv("COLUMNS", std::to_string(ScreenColumns).c_str(), 1);
    screen_ = newterm(termName, out_, in_);
    for (Kept& k : kept) {
      if (k.was)
        setenv(k.name, k.value.c_str(), 1);
      else
        unsetenv(k.name);
    }
  }
  // The terminal type named in the errors below.
  const char* name = termName ? termName : std::getenv("TERM");
  if (!screen_) {
    if (error) {
      *error = (name && *name) ? std::string("unknown terminal type \"") + name + "\""
                               : std::string("the terminal type is not set (TERM)");
    }
    closeStreams();
    return false;
  }
  set_term(screen_);
  // A terminal that cannot place the cursor would show garbage. Asked of the
  // entry newterm has read, so that the terminal description is read once.
  if (!TerminfoString("cup")) {
    if (error) {
      *error = std::string("the terminal \"") + (name ? name : "") +
               "\" cannot place the cursor (no cup capability)";
    }
    // Nothing was drawn yet: the screen goes without endwin (which would
    // move the cursor), and the modes newterm set are taken back.
    delscreen(screen_);
    screen_ = nullptr;
    tcsetattr(fd_, TCSADRAIN, &saved_);
    closeStreams();
    return false;
  }
  active_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  setUpKeys();
  // Eight-bit input (UTF-8) without meta(): that would also put xterm into
  // its meta-key mode (smm), where Alt no longer sends Esc first, and
  // endwin would not take it back.
  {
    struct termios t {};
    if (tcgetattr(fd_, &t) == 0 && ((t.c_iflag & ISTRIP) || (t.c_cflag & CSIZE) != CS8)) {
      t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
      t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
      tcsetattr(fd_, TCSANOW, &t);
      def_prog_mode();
    }
  }
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  wtimeout(stdscr, 0);
  set_escdelay(EscapeDelayMs);
  // A key typed during an update must not cut the update short.
  typeahead(-1);

  // The colours the entry has (no ncurses colour pairs: the frames set
  // the colours themselves, see emitPen).
  const int colours = tigetnum("colors");
  setUpPen();
  if (colours >= 8 && penCaps_.foreground && penCaps_.background) {
    colour_ = true;
    brightColours_ = colours >= 16;
    palette_ = colours >= 256;
  }
  startMode_ = (colour_ ? ColorMode : MonoMode) | (termRows_ > 42 ? TallScreenFlag : 0);
  moveCap_ = TerminfoString("cup");
  clearCap_ = TerminfoString("clear");
  if (tigetflag("bce") > 0) eraseCap_ = TerminfoString("ech");
  repeatCap_ = TerminfoString("rep");
  if (repeatCap_ && std::string_view(repeatCap_).starts_with("%p1%c")) repeatAfterCharacter_ = repeatCap_ + 5;
  lastCellSafe_ = !(tigetflag("am") > 0) || tigetflag("xenl") > 0;
  if (repeatCap_) askTerminal();

  showCursor_ = TerminfoString("cnorm");
  hideCursor_ = TerminfoString("civis");
  setShape_ = TerminfoString("Ss");
  resetShape_ = TerminfoString("Se");
  setUpRestoreSequence();
  return true;
}

// Repeats are used only once the terminal has said what it is (see
// terminal_repeat.h): only an entry with rep asks. The wait is bounded and
// ends with the answer to the primary device attributes, the query's last
// part; keys typed meanwhile stay in the decoder, an answer that comes
// later is taken when it comes.
void TerminalBackend::askTerminal() {
  sendSequence(TerminalQuery);
  const long long deadline = MonotonicMs() + QueryWaitMs;
  while (!decoder_.answers().primary && !hungUp_) {
    const long long left = deadline - MonotonicMs();
    if (left <= 0) break;
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    readAvailable();
  }
  takeAnswers();
}

void TerminalBackend::takeAnswers() {
  const TerminalAnswers& answers = decoder_.answers();
  if (answers.count == answersTaken_) return;
  answersTaken_ = answers.count;
  repeatTrust_ = RepeatTrustFor(answers);
}

void TerminalBackend::setUpRestoreSequence() {
  PrepareEmergencyRestore(fd_, saved_,
                          {TerminfoString("sgr0"), showCursor_, TerminfoString("rmkx"),
                           mouseOn_ ? MouseOff : nullptr, PasteOff, TerminfoString("rmcup")},
                          resetShape_);
}

// Gives the terminal back as the user had it; the screen stays open.
void TerminalBackend::giveBack() {
  endwin();
  if (mouseOn_) sendSequence(MouseOff);
  sendSequence(PasteOff);
  // endwin shows the cursor only when ncurses hid it; the user's terminal
  // had it visible in any case.
  if (showCursor_) {
    char seq[128];
    sig_atomic_t n = 0;
    AppendCap(seq, sizeof seq, &n, showCursor_);
    ssize_t ignored = write(fd_, seq, static_cast<std::size_t>(n));
    (void)ignored;
  }
  if (shapeSent_ >= 0) {
    const char* seq = resetShape_ ? resetShape_ : (setShape_ ? tiparm(setShape_, 0) : nullptr);
    if (seq) sendSequence(seq);
  }
  // endwin puts back the modes it saved; ours were read before ncurses
  // touched anything, so they are what the user had.
  tcsetattr(fd_, TCSADRAIN, &saved_);
  DisarmEmergencyRestore();
}

void TerminalBackend::suspend() {
  giveBack();
  suspended_ = true;
  StopUntilContinued();
}

// After a stop, or a continue from a stop someone else made: the modes,
// the alternate screen and the keypad again, the size as it is now, and
// every cell repainted, since the shell may have written over them.
void TerminalBackend::resume() {
  if (suspended_) {
    suspended_ = false;  // the next update after endwin sets everything up
  } else {
    reset_prog_mode();
  }
  if (handlers_) ArmEmergencyRestore();
  cursorVisible_ = -1;
  shapeSent_ = -1;
  penKnown_ = false;
  // The job may go on in another terminal (tmux attached elsewhere): no
  // repeats until this one says what it is; its answer comes with the keys.
  if (repeatCap_) {
    decoder_.forgetAnswers();
    answersTaken_ = 0;
    repeatTrust_ = RepeatTrust::None;
    sendSequence(TerminalQuery);
  }
  // ncurses sets the terminal up again (the alternate screen, the modes of
  // its own) at its first update after endwin; the frame follows in full.
  wnoutrefresh(stdscr);
  doupdate();
  // The keypad mode (ncurses reads no keys, so it would not set it again)
  // and the modes of our own, before the repaint: a click on what it shows
  // is reported.
  keypad(stdscr, TRUE);
  sendSequence(PasteOn);
  if (mouseOn_) sendSequence(MouseOn);
  handleResize(true);
}

void TerminalBackend::handleEvents() {
  TerminalEvents events = TakeTerminalEvents();
  if (events.suspendRequested) {
    suspend();
    // The continue that ended the stop has posted its own event.
    TerminalEvents after = TakeTerminalEvents();
    events.resized |= after.resized;
    events.continued = true;
  }
  if (events.continued) {
    resume();
  } else if (events.resized) {
    handleResize(true);
  }
}

// The streams ncurses was given and the resize watch, which open() sets up
// before newterm: what a failure after that point and the end hand back.
void TerminalBackend::closeStreams() {
  fclose(out_);
  fclose(in_);
  out_ = in_ = nullptr;
  StopWatchingResizes();
}

void TerminalBackend::shutdown() {
  if (!active_) return;
  active_ = false;
  ForgetAtExit(this);
  set_term(screen_);
  giveBack();
  delscreen(screen_);
  screen_ = nullptr;
  closeStreams();
  if (ownsFd_) close(fd_);
  fd_ = -1;
}

bool StartTerminal(std::string* error) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::string("no controlling terminal (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  // The ending signals are ours before newterm, so ncurses leaves them be.
  InstallEndingHandlers();
  auto backend = std::make_unique<TerminalBackend>();
  if (!backend->open(fd, true, nullptr, error)) {
    close(fd);
    return false;
  }
  backend->useEndingHandlers();
  ArmEmergencyRestore();
  ShutDownAtExit(backend.get());
  InstallBackend(std::move(backend));
  return true;
}

std::unique_ptr<Backend> OpenTerminalBackend(int fd, const char* termName, std::string* error) {
  auto backend = std::make_unique<TerminalBackend>();
  if (!backend->open(fd, false, termName, error)) return nullptr;
  return backend;
}

}  // namespace platform
