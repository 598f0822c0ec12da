// The terminal backend on ncursesw.
//
// The 80x25 image is drawn at the top-left of the terminal; the tool screen
// (a started program's) fills it. Each present compares the image with the
// one presented last and hands ncurses only the cells that changed; ncurses
// in turn sends only what differs from the screen it knows. Keys are read
// through ncurses (which knows the terminal's key sequences) and decoded
// into PC codes by KeyDecoder.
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
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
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
namespace {

constexpr int EscapeDelayMs = 25;
constexpr const char* TooSmallNotice =
    "Please make the window at least 80 columns and 25 rows.";

// PC colour order onto the curses colours.
constexpr short PcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Mouse reports: presses and releases (1000), in the SGR form where the
// terminal has it (1006). Each mode is set on its own, as some terminals
// take only the first mode of a list.
constexpr const char* MouseOn = "\033[?1000h\033[?1006h";
constexpr const char* MouseOff = "\033[?1006l\033[?1000l";

class TerminalBackend : public Backend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override { shutdown(); }

  bool open(int fd, bool ownsFd, const char* termName, std::string* error);

  int startMode() override { return startMode_; }
  void present() override;
  bool waitKey(int timeoutMs) override;
  Key takeKey() override;
  void shutdown() override;
  int keyDescriptor() override { return fd_; }
  // Hang-ups end the program through the SIGHUP handler.
  void useEndingHandlers() { handlers_ = true; }

 private:
  void setUpRestoreSequence();
  void makeCell(uint8_t ch, uint8_t attr, bool mono, cchar_t* cell);
  void drawImage();
  void showNotice();
  void placeCursor();
  bool readAvailable();
  void handleResize(bool askTerminal);
  void handleEvents();
  void giveBack();
  void closeStreams();
  void suspend();
  void resume();
  void hangUp();
  // Our own screens need 80x25; a started program takes the size there is.
  bool tooSmall() const {
    return !ToolScreenActive() && (LINES < ScreenRows || COLS < ScreenColumns);
  }
  // (term.h takes the names "lines" and "columns".)
  void terminalSize(int* height, int* width) override {
    *height = LINES;
    *width = COLS;
  }
  void prepareGlyph(uint8_t ch);
  short colourPair(int fg, int bg);
  void setUpMouse();
  void mouseCharacter(int ch);
  // A fixed sequence straight to the terminal, past ncurses.
  void sendSequence(const char* seq) {
    ssize_t ignored = write(fd_, seq, std::strlen(seq));
    (void)ignored;
  }
  void repaint() override;
  bool peekKey(Key* key) override {
    if (!decoder_.hasKey()) return false;
    *key = decoder_.peek();
    return true;
  }

  int fd_ = -1;
  bool ownsFd_ = false;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  struct termios saved_ {};
  bool active_ = false;

  bool colour_ = false;
  bool brightColours_ = false;
  bool palette_ = false;  // 256 colours: the PC colours are palette entries
  // Colour pairs and glyphs are worked out when a cell first needs them: a
  // screen shows a handful of the 128 pairs, and setting them all up (and
  // asking the locale the width of all 256 glyphs) would be most of the
  // work before the first frame.
  bool pairReady_[129] = {};
  bool glyphReady_[256] = {};
  int startMode_ = ColorMode;
  wchar_t glyph_[256] = {};
  attr_t glyphAttr_[256] = {};  // A_ALTCHARSET for line-drawing glyphs
  bool ascii_ = false;          // no UTF-8: ASCII and the line-drawing set
  KeyDecoder decoder_;
  MouseTracker mouse_;
  MouseReportReader mouseReport_;
  // Key codes of the report prefixes (ESC [ <, ESC [ M) and their forms.
  std::vector<std::pair<int, MouseFormat>> mousePrefixes_;
  bool mouseOn_ = false;

  std::vector<uint8_t> last_;  // the image presented last, of this size:
  int lastRows_ = 0, lastColumns_ = 0;
  bool lastValid_ = false;
  bool lastMono_ = false;
  bool noticeShown_ = false;
  int cursorVisible_ = -1;  // as last set with curs_set
  int shapeSent_ = -1;      // DECSCUSR parameter last sent
  const char* setShape_ = nullptr;
  const char* resetShape_ = nullptr;
  bool hungUp_ = false;
  bool handlers_ = false;
  bool suspended_ = false;  // given back for a stop, set up again on continue
};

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

  // The window's real size, even when LINES or COLUMNS are set.
  use_tioctl(TRUE);
  screen_ = newterm(termName, out_, in_);
  if (!screen_) {
    const char* name = termName ? termName : std::getenv("TERM");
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
    const char* name = termName ? termName : std::getenv("TERM");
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
  setUpMouse();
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

  // COLORS is only known once start_color has run.
  if (has_colors() && start_color() == OK && COLORS >= 8) {
    colour_ = true;
    // Pair 0 is the terminal's own colours: what lies outside the image
    // and the end of each update stay in them.
    use_default_colors();
    brightColours_ = COLORS >= 16 && COLOR_PAIRS > 128;
    palette_ = brightColours_ && COLORS >= 256;
  }
  startMode_ = (colour_ ? ColorMode : MonoMode) | (LINES > 42 ? TallScreenFlag : 0);

  setShape_ = TerminfoString("Ss");
  resetShape_ = TerminfoString("Se");
  BindTerminalKeys(CursesKeyBindings(), &decoder_);
  setUpRestoreSequence();
  return true;
}

void TerminalBackend::prepareGlyph(uint8_t ch) {
  glyphReady_[ch] = true;
  if (ascii_) {
    // acs_map holds the terminal's line-drawing character with
    // A_ALTCHARSET, or an ASCII stand-in where its entry has none.
    if (char acs = AcsForCp437(ch)) {
      chtype drawn = acs_map[static_cast<unsigned char>(acs)];
      glyph_[ch] = static_cast<wchar_t>(drawn & A_CHARTEXT);
      glyphAttr_[ch] = drawn & A_ALTCHARSET;
      if (glyph_[ch] == 0) glyph_[ch] = static_cast<wchar_t>(AsciiForCp437(ch));
    } else {
      glyph_[ch] = static_cast<wchar_t>(AsciiForCp437(ch));
    }
    return;
  }
  // A glyph the terminal would not show one column wide would shift the
  // rest of its row; it is shown as '?'.
  wchar_t g = static_cast<wchar_t>(Cp437ToUnicode[ch]);
  glyph_[ch] = wcwidth(g) == 1 ? g : L'?';
}

// With 256 colours the PC colours are the palette entries nearest to them,
// which no colour theme of the terminal changes: brown stays brown. With 16
// the bright forms are the terminal's colours 8-15; with 8, bold.
short TerminalBackend::colourPair(int fg, int bg) {
  auto pair = static_cast<short>(brightColours_ ? 1 + bg * 16 + fg : 1 + bg * 8 + (fg & 7));
  if (pairReady_[pair]) return pair;
  pairReady_[pair] = true;
  if (palette_) {
    init_pair(pair, static_cast<short>(XtermIndexForPcColour(fg)),
              static_cast<short>(XtermIndexForPcColour(bg)));
  } else if (brightColours_) {
    init_pair(pair, static_cast<short>(PcToCurses[fg & 7] + (fg & 8)), PcToCurses[bg]);
  } else {
    init_pair(pair, PcToCurses[fg & 7], PcToCurses[bg]);
  }
  return pair;
}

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

void TerminalBackend::repaint() {
  if (!active_) return;
  clearok(curscr, TRUE);
  lastValid_ = false;
  noticeShown_ = false;
  // The terminal may have lost the cursor's state as well.
  cursorVisible_ = -1;
  shapeSent_ = -1;
  present();
}

void TerminalBackend::setUpRestoreSequence() {
  PrepareEmergencyRestore(fd_, saved_,
                          {TerminfoString("sgr0"), TerminfoString("cnorm"), TerminfoString("rmkx"),
                           mouseOn_ ? MouseOff : nullptr, TerminfoString("rmcup")},
                          resetShape_);
}

void TerminalBackend::makeCell(uint8_t ch, uint8_t attr, bool mono, cchar_t* cell) {
  if (!glyphReady_[ch]) prepareGlyph(ch);
  wchar_t text[2] = {glyph_[ch], L'\0'};
  attr_t a = glyphAttr_[ch];
  short pair = 0;
  bool blink = attr & 0x80;
  if (mono) {
    // The monochrome adapter: black on black is not shown, black on light
    // grey is reverse, blue foreground is underlined, intensity is bold.
    int fg = attr & 7, bg = (attr >> 4) & 7;
    bool intense = attr & 8;
    if (fg == 0 && bg == 0) {
      text[0] = L' ';
      a = A_NORMAL;
      blink = false;
    } else if (fg == 0 && bg == 7) {
      a |= A_REVERSE;
    } else if (fg == 1) {
      a |= A_UNDERLINE;
    }
    if (intense && !(fg == 0 && bg == 0)) a |= A_BOLD;
  } else {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    pair = colourPair(fg, bg);
    if (!brightColours_ && (fg & 8)) a |= A_BOLD;
  }
  if (blink) a |= A_BLINK;
  setcchar(cell, text, a, pair, nullptr);
}

void TerminalBackend::drawImage() {
  const uint8_t* image = ScreenBuffer();
  bool mono = !colour_ || VideoMode() == MonoMode;
  if (mono != lastMono_) lastValid_ = false;
  lastMono_ = mono;
  const int height = ScreenHeight(), width = ScreenWidth();
  if (height != lastRows_ || width != lastColumns_) {
    // The tool screen began, ended or took another size: every cell the
    // image no longer covers is cleared (what a program left to the right
    // of column 80 or below row 25 goes with it).
    werase(stdscr);
    lastValid_ = false;
    lastRows_ = height;
    lastColumns_ = width;
  }
  const size_t rowBytes = size_t(width) * 2;
  const int shownRows = std::min(height, LINES), shownColumns = std::min(width, COLS);
  for (int row = 0; row < shownRows; ++row) {
    const uint8_t* line = image + row * rowBytes;
    const uint8_t* before = last_.data() + row * rowBytes;
    if (lastValid_ && std::memcmp(line, before, rowBytes) == 0) continue;
    for (int col = 0; col < shownColumns; ++col) {
      uint8_t ch = line[col * 2], attr = line[col * 2 + 1];
      if (lastValid_ && before[col * 2] == ch && before[col * 2 + 1] == attr) continue;
      cchar_t cell;
      makeCell(ch, attr, mono, &cell);
      // The bottom-right cell reports an error (the cursor cannot advance)
      // but is written all the same.
      mvwadd_wch(stdscr, row, col, &cell);
    }
  }
  last_.assign(image, image + size_t(height) * rowBytes);
  lastValid_ = true;
}

void TerminalBackend::placeCursor() {
  CursorShape shape = Cursor();
  int visible = shape == CursorShape::Hidden ? 0 : 1;
  // A hidden cursor is left wherever the update ends.
  leaveok(stdscr, visible ? FALSE : TRUE);
  wmove(stdscr, WhereY() - 1, WhereX() - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
  }
  if (visible && setShape_) {
    // DECSCUSR: 3 blinking underline, 1 blinking block (the PC cursor blinks).
    int param = shape == CursorShape::Underline ? 3 : 1;
    if (param != shapeSent_) {
      const char* seq = tiparm(setShape_, param);
      if (seq) {
        ssize_t ignored = write(fd_, seq, std::strlen(seq));
        (void)ignored;
        shapeSent_ = param;
        NoteCursorShapeChanged();
      }
    }
  }
}

void TerminalBackend::showNotice() {
  if (noticeShown_) return;
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, TooSmallNotice, COLS);
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursorVisible_ != 0) {
    curs_set(0);
    cursorVisible_ = 0;
  }
  noticeShown_ = true;
  lastValid_ = false;
}

void TerminalBackend::present() {
  if (!active_) return;
  if (tooSmall()) {
    showNotice();
    return;
  }
  if (noticeShown_) {
    werase(stdscr);
    noticeShown_ = false;
    lastValid_ = false;
  }
  drawImage();
  placeCursor();
}

void TerminalBackend::handleResize(bool askTerminal) {
  if (askTerminal) {
    struct winsize ws {};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
  }
  // The tool screen takes the new size.
  TerminalResized();
  // What the terminal shows after a resize is not known: paint it all.
  werase(stdscr);
  clearok(curscr, TRUE);
  lastValid_ = false;
  noticeShown_ = false;
  present();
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

// Gives the terminal back as the user had it; the screen stays open.
void TerminalBackend::giveBack() {
  endwin();
  if (mouseOn_) sendSequence(MouseOff);
  // endwin shows the cursor only when ncurses hid it; the user's terminal
  // had it visible in any case.
  if (const char* cnorm = TerminfoString("cnorm")) {
    char seq[128];
    sig_atomic_t n = 0;
    AppendCap(seq, sizeof seq, &n, cnorm);
    ssize_t ignored = write(fd_, seq, static_cast<std::size_t>(n));
    (void)ignored;
  }
  if (shapeSent_ >= 0) {
    const char* seq = resetShape_ ? resetShape_ : (setShape_ ? tiparm(setShape_, 0) : nullptr);
    if (seq) {
      ssize_t ignored = write(fd_, seq, std::strlen(seq));
      (void)ignored;
    }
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
  handleResize(true);
  if (mouseOn_) sendSequence(MouseOn);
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

}  // namespace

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
