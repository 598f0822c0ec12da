/*
 * Runs a program on a pseudo-terminal and plays the terminal for it with libvterm. The constructor
 * sets up the emulator and the terminal, then forks; there is no reader thread, so output reaches
 * the screen only while a wait or an input call runs pump(). Keys are encoded by libvterm into
 * pendingWrite_, which also collects its answers to queries, and flushVtermOutput() writes that
 * buffer to the master. The end of the program is learned from wait4, whose result is kept in
 * exited_, status_ and usage_.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/text/cp437.h"

extern char** environ;

namespace testing_support {

// libvterm's callbacks get this object as their user pointer and reach the session through owner.
// Screen and state belong to vt, so freeing vt frees them too.
struct PtySession::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  PtySession* owner = nullptr;

  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->owner->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->owner->altScreen_ = val->boolean;
    if (prop == VTERM_PROP_MOUSE) self->owner->mouseReporting_ = val->number != VTERM_PROP_MOUSE_NONE;
    return 1;
  }
  // Only queues the bytes: this runs inside libvterm calls, both for encoded keys and for answers
  // to queries, and the caller flushes afterwards.
  static void output(const char* s, size_t len, void* user) {
    static_cast<Impl*>(user)->owner->pendingWrite_.append(s, len);
  }
  ~Impl() {
    if (vt) vterm_free(vt);
  }
};

namespace {

// The slots go by position; the fourth is settermprop. Damage, cursor moves and the rest are not
// followed, as the screen is asked when a test looks at it.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, &PtySession::Impl::settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The 16 PC colours as a VGA shows them, for matching RGB colours.
constexpr uint8_t PcPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// ANSI colour order (black red green yellow blue magenta cyan white) to PC.
constexpr int AnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The smallest squared distance wins, and on a tie the lower index. For (205, 0, 0), entry 4
// (0xAA, 0, 0) is 35 away, 1225 squared, and entry 12 (0xFF, 0x55, 0x55) comes to 16950, so the
// result is 4.
int nearestPc(int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - PcPalette[i][0], dg = g - PcPalette[i][1], db = b - PcPalette[i][2];
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The default is tested first, because the conversion to RGB would turn it into an ordinary
// colour. Palette entries below 16 are mapped by number: bright red, 9, gives AnsiToPc[1] + 8 =
// 12. Higher entries and direct colours go by the nearest RGB value. The colour is a copy, so
// converting it leaves the cell alone.
int pcColour(VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    int idx = colour.indexed.idx;
    return AnsiToPc[idx & 7] + (idx & 8);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return nearestPc(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// The lead byte carries the length and the top bits, each later byte six more: U+20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8 (a bad byte stands for itself).
std::vector<char32_t> decodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // ASCII, a stray continuation byte and a sequence cut off by the end of the text all take this
    // way, one byte at a time, so the loop always moves on.
    if (extra == 0 || i + extra >= s.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte. For C3 A9 extra is 1: C3 & 1F is 3, and 3
    // << 6 | 29 gives E9.
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

VTermKey vtermKey(PtyKey key) {
  switch (key) {
    case PtyKey::Enter: return VTERM_KEY_ENTER;
    case PtyKey::Tab: return VTERM_KEY_TAB;
    case PtyKey::Backspace: return VTERM_KEY_BACKSPACE;
    case PtyKey::Esc: return VTERM_KEY_ESCAPE;
    case PtyKey::Up: return VTERM_KEY_UP;
    case PtyKey::Down: return VTERM_KEY_DOWN;
    case PtyKey::Left: return VTERM_KEY_LEFT;
    case PtyKey::Right: return VTERM_KEY_RIGHT;
    case PtyKey::Home: return VTERM_KEY_HOME;
    case PtyKey::End: return VTERM_KEY_END;
    case PtyKey::PgUp: return VTERM_KEY_PAGEUP;
    case PtyKey::PgDn: return VTERM_KEY_PAGEDOWN;
    case PtyKey::Ins: return VTERM_KEY_INS;
    case PtyKey::Del: return VTERM_KEY_DEL;
    default:
      // Relies on F1 to F12 standing last and in sequence in PtyKey: F3 is two after F1, so it
      // becomes function key 3.
      return static_cast<VTermKey>(VTERM_KEY_FUNCTION(static_cast<int>(key) -
                                                      static_cast<int>(PtyKey::F1) + 1));
  }
}

std::string builtProgram() {
#ifdef TARVENO_BINARY
  return TARVENO_BINARY;
#else
  return "tarveno";
#endif
}

}  // namespace

// When openpty or fork fails, error_ is set and pid_ stays -1, which is what started() looks at. A
// failure in the child after fork shows only as its exit code.
PtySession::PtySession(PtyOptions options) : options_(std::move(options)), impl_(new Impl) {
  if (options_.program.empty()) options_.program = builtProgram();
  impl_->owner = this;
  impl_->vt = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(impl_->vt, 1);
  vterm_output_set_callback(impl_->vt, &Impl::output, impl_.get());
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->state = vterm_obtain_state(impl_->vt);
  vterm_screen_set_callbacks(impl_->screen, &screenCallbacks, impl_.get());
  // Without this libvterm keeps no alternate buffer, and a full-screen program would draw over the
  // normal one.
  vterm_screen_enable_altscreen(impl_->screen, 1);
  vterm_screen_reset(impl_->screen, 1);

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  // The program must not inherit the master, or hangUp() would not close its last copy. The copies
  // dup2 makes as 0, 1 and 2 do not carry this flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // pump() reads until nothing is left and flushVtermOutput() writes until the terminal is full;
  // both need the call to return then instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // A shell's usual cooked mode, as a fresh pseudo-terminal has it, in UTF-8.
  tcgetattr(slave_, &before_);
  before_.c_iflag |= IUTF8;
  tcsetattr(slave_, TCSANOW, &before_);
  // Read back, so that termiosRestored() compares with the modes the kernel really took.
  tcgetattr(slave_, &before_);

  // Everything the child needs is built before fork.
  std::vector<std::string> envStrings;
  auto setVariable = [&](const std::string& name, const std::string& value) {
    for (auto it = envStrings.begin(); it != envStrings.end();) {
      // The "=" belongs to the comparison: "TERM=" must not remove "TERMINFO=...".
      if (it->compare(0, name.size() + 1, name + "=") == 0) it = envStrings.erase(it);
      else ++it;
    }
    if (!value.empty()) envStrings.push_back(name + "=" + value);
  };
  for (char** e = environ; e && *e; ++e) envStrings.emplace_back(*e);
  setVariable("TERM", options_.term);
  setVariable("LANG", "C.UTF-8");
  setVariable("LC_ALL", "C.UTF-8");
  setVariable("LC_CTYPE", "");
  setVariable("LINES", "");
  setVariable("COLUMNS", "");
  // Applied last, so a test can override or remove the variables set above as well as the
  // inherited ones.
  for (const auto& [name, value] : options_.env) setVariable(name, value);
  std::vector<char*> envp;
  // envp and argv point into the strings, so the string vectors must not change from here until
  // execve.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{options_.program};
  for (const auto& a : options_.args) argStrings.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const char* dir = options_.directory.empty() ? nullptr : options_.directory.c_str();
  const std::vector<int> ignored = options_.ignoredSignals;
  const long long fileSizeLimit = options_.fileSizeLimit;

  startTime_ = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  // Another thread of the test may have held a lock, such as the allocator's, at the fork. The
  // child therefore keeps to plain system calls and data already built, and leaves by _exit so
  // that the test's own exit handlers do not run.
  if (pid == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid has to come
    // before TIOCSCTTY. With it the terminal's Ctrl+C and hang-up reach the program.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    // The signal mask and ignored signals survive execve. Both are reset, so that the test
    // runner's own settings do not leak into the program, and only then are the signals asked for
    // ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH})
      ::signal(sig, SIG_DFL);
    for (int sig : ignored) ::signal(sig, SIG_IGN);
    if (fileSizeLimit >= 0) {
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
      // 125 means the limit could not be set, 126 the directory could not be entered and 127 the
      // program could not be run; exitCode() gives them to the test.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (dir && chdir(dir) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The slave stays open here as well. The modes can then be read after the program has ended, and
  // its last output remains readable, but the master gives no end of file: the end has to come
  // from reap().
  pid_ = pid;
}

PtySession::~PtySession() {
  // Once the child has been reaped its pid may belong to another process, so it is not signalled
  // again. SIGKILL cannot be caught, so the blocking wait comes to an end.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

double PtySession::elapsedMs() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime_)
      .count();
}

// Records the end once; after that the status and usage stay as they are. Without block, a child
// still running changes nothing. Stops are not reported here, which is why waitStopped() waits by
// itself.
void PtySession::reap(bool block) {
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  struct rusage ru {};
  pid_t r;
  do {
    r = wait4(pid_, &status, block ? 0 : WNOHANG, &ru);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exited_ = true;
    status_ = status;
    usage_ = ru;
  }
}

void PtySession::flushVtermOutput() {
  while (!pendingWrite_.empty() && master_ >= 0) {
    ssize_t n = write(master_, pendingWrite_.data(), pendingWrite_.size());
    if (n > 0) {
      // A write may take only part of the bytes; the rest stays queued in order.
      pendingWrite_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // full: pump() waits for room
    }
  }
}

// Does one round of input and output. True means that output was read; a timeout, a round that
// only wrote and a closed master all give false.
bool PtySession::pump(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p {};
  p.fd = master_;
  // Room to write is asked for only when something is queued, since a terminal with room would end
  // every poll at once.
  p.events = POLLIN | (pendingWrite_.empty() ? 0 : POLLOUT);
  int n = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (n <= 0) return false;
  if (p.revents & POLLOUT) flushVtermOutput();
  if (!(p.revents & POLLIN)) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    ssize_t r = read(master_, buffer, sizeof buffer);
    if (r > 0) {
      lastOutputMs_ = elapsedMs();
      bytesReceived_ += static_cast<std::size_t>(r);
      if (keepOutput_) received_.append(buffer, static_cast<std::size_t>(r));
      // libvterm does not answer XTVERSION: a session that plays a
      // terminal of a name answers it before libvterm's own answers.
      if (!options_.terminalVersion.empty() &&
          std::string_view(buffer, static_cast<std::size_t>(r)).find("\x1b[>q") != std::string_view::npos)
        pendingWrite_ += "\x1bP>|" + options_.terminalVersion + "\x1b\\";
      vterm_input_write(impl_->vt, buffer, static_cast<std::size_t>(r));
      got = true;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  // Answers libvterm gave while it took in the output leave now, without waiting for the next
  // round.
  flushVtermOutput();
  return got;
}

void PtySession::drainAfterExit() {
  // What the program wrote before it ended is still in the terminal.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Ends at the first 20 ms without output. The 500 ms bound is for a terminal that some other
  // process is still writing to.
  while (std::chrono::steady_clock::now() < deadline && pump(20)) {
  }
}

bool PtySession::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the time, so a condition that already holds succeeds even with a timeout of 0.
    if (condition()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    // Slices of at most 20 ms let the loop notice that the program has ended. That is checked only
    // after a round without output, and what is left is drained before the condition is asked a
    // last time.
    if (!pump(static_cast<int>(left < 20 ? left : 20))) {
      reap(false);
      if (exited_ || pid_ <= 0) {
        drainAfterExit();
        return condition();
      }
    }
  }
}

// Quiet is measured from the call at first, so with no output at all this returns true after
// quietMs. A program that has ended counts as quiet too.
bool PtySession::waitQuiet(int quietMs, int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  auto lastOutput = start;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (now - lastOutput >= std::chrono::milliseconds(quietMs)) return true;
    if (now - start >= std::chrono::milliseconds(timeoutMs)) return false;
    if (pump(5)) lastOutput = std::chrono::steady_clock::now();
  }
}

PtyCell PtySession::cell(int column, int row) const {
  PtyCell out;
  VTermScreenCell c{};
  VTermPos pos{row - 1, column - 1};
  // libvterm counts from 0, row first. A position off the screen gives the blank default cell.
  if (!vterm_screen_get_cell(impl_->screen, pos, &c)) return out;
  char32_t ch = c.chars[0];
  // 0 is a cell never written and 0xFFFFFFFF the right half of a wide character; both are shown as
  // a blank.
  if (ch == 0 || ch == 0xFFFFFFFFu) ch = U' ';
  out.ch = ch;
  out.cp437 = ch == U' ' ? 0x20 : platform::UnicodeToCp437(ch);
  // The index is the program's own choice, while fg and bg below are matched to the 16 PC colours:
  // index 196, pure red, gives fgIndex 196 but fg 4.
  if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) out.fgIndex = c.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.bgIndex = c.bg.indexed.idx;
  out.fg = pcColour(impl_->screen, c.fg, true);
  out.bg = pcColour(impl_->screen, c.bg, false);
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.underline = c.attrs.underline != 0;
  out.reverse = c.attrs.reverse;
  return out;
}

std::string PtySession::rowText(int row) const {
  std::string out;
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  for (int col = 1; col <= cols; ++col) {
    VTermScreenCell c{};
    vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, col - 1}, &c);
    if (c.chars[0] == 0xFFFFFFFFu) continue;  // right half of a wide character
    // Empty cells become blanks, so trailing ones are kept. With wide or non-ASCII characters a
    // byte offset in the result is not a column.
    appendUtf8(out, c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]));
  }
  return out;
}

std::string PtySession::screenText() const {
  std::string out;
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  for (int row = 1; row <= rows; ++row) {
    out += rowText(row);
    out += '\n';
  }
  return out;
}

// Rows are separated by a newline in screenText(), so a text that wraps from one row to the next
// is not found.
bool PtySession::shows(std::string_view text) const {
  return screenText().find(text) != std::string::npos;
}

bool PtySession::rowHas(int row, std::string_view text) const {
  return rowText(row).find(text) != std::string::npos;
}

int PtySession::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(impl_->state, &pos);
  return pos.col + 1;
}

int PtySession::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(impl_->state, &pos);
  return pos.row + 1;
}

// Waits out the rest of the 60 ms: with an Esc sent 45 ms ago, 15 ms remain. Output is still read
// meanwhile, and pump() may return early, hence the loop.
void PtySession::holdAfterEsc() {
  if (!escPending_) return;
  escPending_ = false;
  auto until = escSent_ + std::chrono::milliseconds(60);
  while (std::chrono::steady_clock::now() < until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    pump(static_cast<int>(left > 0 ? left : 0));
  }
}

// The bytes go to the emulator alone; the program does not see them and they are not counted as
// received. A query among them is still answered to the program.
void PtySession::showOnScreen(std::string_view bytes) {
  vterm_input_write(impl_->vt, bytes.data(), bytes.size());
}

void PtySession::send(std::string_view bytes) {
  // Has to come before the bytes are queued: the wait runs pump(), which would send them right
  // behind the Esc.
  holdAfterEsc();
  pendingWrite_.append(bytes);
  // Writes and reads alternate so that neither side can block the other.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  flushVtermOutput();
  while (!pendingWrite_.empty() && std::chrono::steady_clock::now() < deadline) pump(10);
  // Only a lone Esc starts the hold; a sequence such as Esc [ A does not.
  if (bytes == "\x1b") {
    escPending_ = true;
    escSent_ = std::chrono::steady_clock::now();
  }
}

void PtySession::type(std::string_view utf8Text) {
  for (char32_t c : decodeUtf8(utf8Text)) {
    holdAfterEsc();
    vterm_keyboard_unichar(impl_->vt, c, VTERM_MOD_NONE);
    // The encoded character is already in pendingWrite_ through output(); the empty send only
    // flushes it.
    send(std::string_view{});
  }
}

void PtySession::press(PtyKey key, int modifiers) {
  holdAfterEsc();
  vterm_keyboard_key(impl_->vt, vtermKey(key), static_cast<VTermModifier>(modifiers));
  // The encoded key is taken out of the queue and sent as bytes, so that send() can recognise a
  // lone Esc and start the hold.
  std::string bytes;
  bytes.swap(pendingWrite_);
  send(bytes);
}

void PtySession::alt(char letter) {
  holdAfterEsc();
  vterm_keyboard_unichar(impl_->vt, static_cast<unsigned char>(letter), VTERM_MOD_ALT);
  send(std::string_view{});
}

int PtySession::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  return columns;
}

int PtySession::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  return rows;
}

void PtySession::paste(std::string_view utf8Text) {
  holdAfterEsc();
  vterm_keyboard_start_paste(impl_->vt);
  // The whole paste is queued before anything is sent, unlike type(), which sends character by
  // character.
  for (char32_t c : decodeUtf8(utf8Text)) vterm_keyboard_unichar(impl_->vt, c, VTERM_MOD_NONE);
  vterm_keyboard_end_paste(impl_->vt);
  send(std::string_view{});
}

void PtySession::resize(int columns, int rows) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // No output is read between here and the end, so the program's redraw meets a screen that
  // already has the new size.
  vterm_set_size(impl_->vt, rows, columns);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel signals the foreground group
  // The kernel signals only when the size has changed. This one comes in any case, so the program
  // may get SIGWINCH twice.
  if (pid_ > 0 && !exited_) kill(pid_, SIGWINCH);
}

void PtySession::signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

void PtySession::hangUp() {
  if (master_ >= 0) close(master_);
  // From now on pump() returns false at once and queued input is no longer written. A second call
  // does nothing.
  master_ = -1;
}

bool PtySession::waitStopped(int timeoutMs) {
  if (pid_ <= 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (exited_) return false;
    int status = 0;
    struct rusage ru {};
    // A stop is reported once, so a second call waits for the next stop. This wait may also
    // collect the end of the program, which must be recorded here as reap() does, because a later
    // wait4 would no longer find the child.
    pid_t r = wait4(pid_, &status, WNOHANG | WUNTRACED, &ru);
    if (r == pid_ && WIFSTOPPED(status)) return true;
    if (r == pid_) {
      exited_ = true;
      status_ = status;
      usage_ = ru;
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!pump(10) && master_ < 0) poll(nullptr, 0, 10);
  }
}

bool PtySession::waitExit(int timeoutMs) {
  if (pid_ <= 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    reap(false);
    if (exited_) {
      // Takes in the last output first, so the screen can be checked as soon as this returns true.
      drainAfterExit();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // After a hang-up there is nothing to read: wait without spinning.
    if (!pump(10) && master_ < 0) poll(nullptr, 0, 10);
  }
}

int PtySession::exitCode() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int PtySession::exitSignal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

struct termios PtySession::termiosNow() const {
  struct termios t {};
  // Works after the program has ended, because the session holds the slave open. Without a slave
  // the result is all zeros.
  if (slave_ >= 0) tcgetattr(slave_, &t);
  return t;
}

bool PtySession::termiosRestored() const {
  return TermiosDifference(before_, termiosNow()).empty();
}

// Values are written in decimal: an interrupt character changed from 3 to 0 gives "c_cc[0] 3 -> 0;
// ". An empty result is what termiosRestored() takes as equal.
std::string TermiosDifference(const struct termios& a, const struct termios& b) {
  std::string out;
  auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
    if (x != y) out += std::string(name) + " " + std::to_string(x) + " -> " + std::to_string(y) + "; ";
  };
  flag("c_iflag", a.c_iflag, b.c_iflag);
  flag("c_oflag", a.c_oflag, b.c_oflag);
  flag("c_cflag", a.c_cflag, b.c_cflag);
  flag("c_lflag", a.c_lflag, b.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i])
      out += "c_cc[" + std::to_string(i) + "] " + std::to_string(a.c_cc[i]) + " -> " +
             std::to_string(b.c_cc[i]) + "; ";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) out += "speed; ";
  return out;
}

}  // namespace testing_support
