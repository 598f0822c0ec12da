#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/os_services.h"
#include "platform/screen.h"

extern char** environ;

namespace platform {
namespace {

// Error codes beyond those of os_services.h.
constexpr int ErrBadFormat = 11;
constexpr int ErrGeneralFailure = 31;

// Presenting while the program writes: at most this often.
constexpr int64_t PresentIntervalMs = 25;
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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// --- command tail ---------------------------------------------------------

// The tail split into words, quotes removed, nothing converted.
std::vector<std::string> splitWords(std::string_view tail) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && isBlank(tail[i])) ++i;
    if (i >= tail.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < tail.size(); ++i) {
      char c = tail[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (isBlank(c) && !quoted) {
        break;
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool isDriveCPath(std::string_view arg) {
  return arg.size() >= 3 && (arg[0] == 'C' || arg[0] == 'c') && arg[1] == ':' &&
         (arg[2] == '\\' || arg[2] == '/');
}

bool endsWithBat(std::string_view word) {
  if (word.size() < 4) return false;
  std::string_view ext = word.substr(word.size() - 4);
  return ext[0] == '.' && (ext[1] == 'b' || ext[1] == 'B') && (ext[2] == 'a' || ext[2] == 'A') &&
         (ext[3] == 't' || ext[3] == 'T');
}

// --- finding the program ----------------------------------------------------

bool isExecutableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Host path of the program to run, or "" when there is no such file.
std::string findProgram(const std::string& host) {
  if (host.empty()) return "";
  struct stat st{};
  if (host.find('/') != std::string::npos) {
    if (stat(host.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP))
      return "";
    return host;  // whatever else is wrong, exec tells
  }
  // A bare name: the file in the current directory, else a PATH search as
  // execvp does it (an empty PATH entry is the current directory).
  if (stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return "./" + host;
  const char* pathEnv = getenv("PATH");
  std::string_view dirs = pathEnv ? pathEnv : "/bin:/usr/bin";
  std::string firstFound;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + host;
    if (isExecutableFile(candidate)) return candidate;
    if (firstFound.empty() && stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      firstFound = candidate;  // exists but may not be run: exec reports that
    start = end + 1;
  }
  return firstFound;
}

bool isPosixShell(const std::string& host) {
  std::string_view name = host;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  for (std::string_view shell : {"sh", "bash", "dash", "ksh", "mksh", "zsh", "ash"})
    if (name == shell) return true;
  return false;
}

// "/C" or "/c" followed by a blank or the end: the text after it, or
// nothing when the tail does not start with the switch.
bool commandSwitch(std::string_view tail, std::string_view& rest) {
  size_t i = 0;
  while (i < tail.size() && isBlank(tail[i])) ++i;
  if (tail.size() - i < 2 || tail[i] != '/' || (tail[i + 1] != 'C' && tail[i + 1] != 'c'))
    return false;
  if (i + 2 < tail.size() && !isBlank(tail[i + 2])) return false;
  i += 2;
  while (i < tail.size() && isBlank(tail[i])) ++i;
  rest = tail.substr(i);
  return true;
}

// A batch file run by a POSIX shell: the script is the file with its CR
// characters removed. The file's name is $0 and its arguments $1 ...; they
// are passed as arguments, never put into the script text, and the file is
// read through a redirection so that the script's commands keep the
// terminal as their standard input.
constexpr const char* BatchRunner = "eval \"$(tr -d '\\r' < \"$0\")\"";

struct Launch {
  std::string path;                 // host path given to execve
  std::vector<std::string> argv;
};

// Builds what to execute, or returns a DOS error code.
int prepareLaunch(std::string_view programPath, std::string_view tail, Launch& launch) {
  if (programPath.empty()) return ErrFileNotFound;
  std::string host = DosToHost(programPath);
  launch.path = findProgram(host);
  if (launch.path.empty()) return ErrFileNotFound;
  launch.argv.clear();
  launch.argv.push_back(host);

  std::string_view rest;
  if (isPosixShell(launch.path) && commandSwitch(tail, rest)) {
    std::vector<std::string> words = splitWords(rest);
    if (!words.empty() && endsWithBat(words[0])) {
      std::string batch = DosToHost(words[0]);
      struct stat st{};
      if (stat(batch.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return ErrFileNotFound;
      launch.argv.push_back("-c");
      launch.argv.push_back(BatchRunner);
      launch.argv.push_back(batch);
      for (size_t i = 1; i < words.size(); ++i)
        launch.argv.push_back(isDriveCPath(words[i]) ? DosToHost(words[i]) : words[i]);
    } else {
      launch.argv.push_back("-c");
      launch.argv.emplace_back(rest);
    }
    return 0;
  }
  for (std::string& arg : SplitCommandTail(tail)) launch.argv.push_back(std::move(arg));
  return 0;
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

// --- the child --------------------------------------------------------------

// Everything the child needs, built before forking so that the child only
// makes system calls.
struct ChildPlan {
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

void buildPlan(Launch& launch, ChildPlan& plan) {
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

[[noreturn]] void runChild(const ChildPlan& plan, int slave, int statusFd) {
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

// --- the emulated screen ------------------------------------------------------

// The 16 PC colours as a VGA shows them.
constexpr uint8_t PcRgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// ANSI colour order (black, red, green, yellow, blue ...) and PC order
// (black, blue, green, cyan, red ...) differ by swapping bits 0 and 2.
int swapRedBlue(int c) { return (c & ~5) | ((c & 1) << 2) | ((c & 4) >> 2); }

int nearestPc(int r, int g, int b, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    long dr = r - PcRgb[i][0], dg = g - PcRgb[i][1], db = b - PcRgb[i][2];
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void xtermRgb(int index, int& r, int& g, int& b) {
  if (index >= 232) {
    r = g = b = 8 + 10 * (index - 232);
    return;
  }
  static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  r = level[i / 36];
  g = level[(i / 6) % 6];
  b = level[i % 6];
}

// A colour of the program as one of the first `count` PC colours (16 for
// foregrounds, 8 for backgrounds).
int pcColor(const VTermColor& color, int count) {
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    int index = color.indexed.idx;
    if (index < 16) return (swapRedBlue(index & 7) | (index & 8)) & (count - 1);
    int r, g, b;
    xtermRgb(index, r, g, b);
    return nearestPc(r, g, b, count);
  }
  return nearestPc(color.rgb.red, color.rgb.green, color.rgb.blue, count);
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// SGR that gives a cell the attribute `attr`. The current text colours
// become the terminal's default colours, so that cells in them are flagged
// "default" and stay in the text colours when they come back.
void appendSgr(std::string& out, uint8_t attr, uint8_t textAttr) {
  out += "\033[0";
  if ((attr & 0x7F) != (textAttr & 0x7F)) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    out += fg >= 8 ? ";9" : ";3";
    out += char('0' + swapRedBlue(fg & 7));
    out += ";4";
    out += char('0' + swapRedBlue(bg));
  }
  if (attr & 0x80) out += ";5";
  out += 'm';
}

class Emulator {
 public:
  explicit Emulator(std::string* input) : input_(input) {}
  ~Emulator() {
    if (vt_) vterm_free(vt_);
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  bool open() {
    vt_ = vterm_new(ScreenRows, ScreenColumns);
    if (!vt_) return false;
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Emulator::onOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    static const VTermScreenCallbacks callbacks = {
        &Emulator::onDamage, nullptr, nullptr, &Emulator::onTermProp,
        nullptr,             nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCREEN);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    textAttr_ = TextAttr();
    seed();
    return true;
  }

  // The program's output.
  void write(const char* bytes, size_t length) {
    if (plain_) {
      for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (!((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == '\b')) {
          plain_ = false;
          break;
        }
      }
      if (plain_ && skipScrolledText(bytes, length)) return;
    }
    vterm_input_write(vt_, bytes, length);
  }

  void key(Key k) {
    if (!k.extended) {
      switch (k.code) {
        case keys::Enter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); return;
        case keys::Backspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); return;
        case keys::Tab: vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE); return;
        case keys::Esc: vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE); return;
        default: break;
      }
      char32_t c = k.code < 0x80 ? char32_t(k.code) : Cp437ToUnicode[k.code];
      vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
      return;
    }
    extendedKey(k.code);
  }

  // Copies what changed into the screen image and the cursor position.
  void copyToImage() {
    vterm_screen_flush_damage(screen_);
    if (damageTop_ < damageBottom_) {
      for (int row = damageTop_; row < damageBottom_; ++row)
        for (int col = damageLeft_; col < damageRight_; ++col) copyCell(row, col);
      damageTop_ = damageLeft_ = ScreenRows + ScreenColumns;
      damageBottom_ = damageRight_ = 0;
    }
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    GotoXY(pos.col + 1, pos.row + 1);
  }

  bool cursorVisible() const { return cursorVisible_; }

 private:
  // Writes the image into the terminal: per row a cursor position (a CR LF
  // on the last row would scroll), then the cells as SGR and glyphs; the
  // cursor goes where ours is.
  void seed() {
    const uint8_t* image = ScreenBuffer();
    std::string out;
    out.reserve(ScreenBytes * 3);
    for (int row = 0; row < ScreenRows; ++row) {
      out += "\033[" + std::to_string(row + 1) + ";1H";
      int pen = -1;
      for (int col = 0; col < ScreenColumns; ++col) {
        const uint8_t* cell = image + (row * ScreenColumns + col) * 2;
        if (cell[1] != pen) {
          appendSgr(out, cell[1], textAttr_);
          pen = cell[1];
        }
        appendUtf8(out, Cp437ToUnicode[cell[0]]);
      }
    }
    int x = WhereX(), y = WhereY();
    out += "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
    // A cursor parked after a character in the last column: writing that
    // character again leaves the terminal waiting to wrap, as we were.
    if (PendingWrap() && x == ScreenColumns) {
      const uint8_t* cell = image + ((y - 1) * ScreenColumns + x - 1) * 2;
      appendSgr(out, cell[1], textAttr_);
      appendUtf8(out, Cp437ToUnicode[cell[0]]);
    }
    out += "\033[0m";
    vterm_input_write(vt_, out.data(), out.size());
    // The seed is in the image already.
    vterm_screen_flush_damage(screen_);
    damageTop_ = damageLeft_ = ScreenRows + ScreenColumns;
    damageBottom_ = damageRight_ = 0;
  }

  // Text that scrolls off the screen before anyone can see it need not be
  // drawn. While everything the program wrote so far is plain text (no
  // escape sequences, so the whole screen scrolls and the colours are the
  // default ones), a block with more than 25 lines after a point where the
  // cursor is certainly at the start of the bottom row leaves the screen
  // exactly as those last lines alone would: the lines between can be left
  // out. The cut points follow a CR LF, where the column is 0 whatever came
  // before, and the first one follows at least 25 line feeds, after which
  // the cursor is on the bottom row.
  bool skipScrolledText(const char* bytes, size_t length) {
    constexpr int Rows = ScreenRows;
    auto crlfAt = [&](size_t i) { return bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r'; };
    size_t first = 0;
    int feeds = 0;
    for (; first < length; ++first) {
      if (bytes[first] == '\n' && ++feeds >= Rows && crlfAt(first)) break;
    }
    if (first >= length) return false;
    size_t last = length;
    feeds = 0;
    for (size_t i = length; i-- > first + 1;) {
      if (bytes[i] == '\n') {
        if (feeds >= Rows && crlfAt(i)) {
          last = i;
          break;
        }
        ++feeds;
      }
    }
    if (last == length) return false;
    vterm_input_write(vt_, bytes, first + 1);
    vterm_input_write(vt_, bytes + last + 1, length - last - 1);
    return true;
  }

  void copyCell(int row, int col) {
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return;
    uint8_t* out = ScreenBuffer() + (row * ScreenColumns + col) * 2;
    uint32_t ch = cell.chars[0];
    uint8_t byte;
    if (ch == 0 || ch == 0xFFFFFFFFu) {
      byte = ' ';  // empty, or the right half of a wide character
    } else if (ch >= 0x20 && ch < 0x7F) {
      byte = static_cast<uint8_t>(ch);
    } else {
      int mapped = UnicodeToCp437(ch);
      byte = mapped < 0 ? '?' : static_cast<uint8_t>(mapped);
    }
    int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? (textAttr_ & 0x0F) : pcColor(cell.fg, 16);
    int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? ((textAttr_ >> 4) & 0x07) : pcColor(cell.bg, 8);
    if (cell.attrs.reverse) std::swap(fg, bg);
    if (cell.attrs.bold) fg |= 8;
    uint8_t attr = static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (cell.attrs.blink ? 0x80 : 0));
    out[0] = byte;
    out[1] = attr;
  }

  void extendedKey(uint8_t code) {
    struct Named {
      uint8_t code;
      VTermKey key;
      VTermModifier mod;
    };
    static constexpr Named named[] = {
        {keys::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
        {keys::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
        {keys::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
        {keys::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
        {keys::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
        {keys::End, VTERM_KEY_END, VTERM_MOD_NONE},
        {keys::PgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
        {keys::PgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
        {keys::Ins, VTERM_KEY_INS, VTERM_MOD_NONE},
        {keys::Del, VTERM_KEY_DEL, VTERM_MOD_NONE},
        {keys::CtrlLeft, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
        {keys::CtrlRight, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
        {keys::CtrlEnd, VTERM_KEY_END, VTERM_MOD_CTRL},
        {keys::CtrlHome, VTERM_KEY_HOME, VTERM_MOD_CTRL},
        {keys::CtrlPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
        {keys::CtrlPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
        {141, VTERM_KEY_UP, VTERM_MOD_CTRL},
        {145, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
        {146, VTERM_KEY_INS, VTERM_MOD_CTRL},
        {147, VTERM_KEY_DEL, VTERM_MOD_CTRL},
        {151, VTERM_KEY_HOME, VTERM_MOD_ALT},
        {152, VTERM_KEY_UP, VTERM_MOD_ALT},
        {153, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},
        {155, VTERM_KEY_LEFT, VTERM_MOD_ALT},
        {157, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
        {159, VTERM_KEY_END, VTERM_MOD_ALT},
        {160, VTERM_KEY_DOWN, VTERM_MOD_ALT},
        {161, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
        {162, VTERM_KEY_INS, VTERM_MOD_ALT},
        {163, VTERM_KEY_DEL, VTERM_MOD_ALT},
        {keys::ShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
        {14, VTERM_KEY_BACKSPACE, VTERM_MOD_ALT},
        {28, VTERM_KEY_ENTER, VTERM_MOD_ALT},
        {1, VTERM_KEY_ESCAPE, VTERM_MOD_ALT},
    };
    for (const Named& n : named) {
      if (n.code == code) {
        vterm_keyboard_key(vt_, n.key, n.mod);
        return;
      }
    }
    auto function = [&](int number, VTermModifier mod) {
      vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION(number)), mod);
    };
    if (code >= keys::F1 && code <= keys::F10) return function(code - keys::F1 + 1, VTERM_MOD_NONE);
    if (code >= keys::ShiftF1 && code < keys::ShiftF1 + 10)
      return function(code - keys::ShiftF1 + 1, VTERM_MOD_SHIFT);
    if (code >= keys::CtrlF1 && code < keys::CtrlF1 + 10)
      return function(code - keys::CtrlF1 + 1, VTERM_MOD_CTRL);
    if (code >= keys::AltF1 && code < keys::AltF1 + 10)
      return function(code - keys::AltF1 + 1, VTERM_MOD_ALT);
    if (code == keys::F11 || code == keys::F12) return function(code - keys::F11 + 11, VTERM_MOD_NONE);
    if (code >= 135 && code <= 140) {  // Shift, Ctrl, Alt + F11/F12
      static constexpr VTermModifier mods[3] = {VTERM_MOD_SHIFT, VTERM_MOD_CTRL, VTERM_MOD_ALT};
      return function(11 + (code - 135) % 2, mods[(code - 135) / 2]);
    }
    for (int i = 0; i < 26; ++i) {
      if (keys::AltLetterCodes[i] == code) {
        vterm_keyboard_unichar(vt_, 'a' + i, VTERM_MOD_ALT);
        return;
      }
    }
    if (code >= keys::AltDigit1 && code <= keys::AltDigit1 + 9) {
      int i = code - keys::AltDigit1;
      vterm_keyboard_unichar(vt_, i == 9 ? '0' : '1' + i, VTERM_MOD_ALT);
      return;
    }
    if (code == 130) return vterm_keyboard_unichar(vt_, '-', VTERM_MOD_ALT);
    if (code == 131) return vterm_keyboard_unichar(vt_, '=', VTERM_MOD_ALT);
    if (code == 3) return vterm_keyboard_unichar(vt_, 0, VTERM_MOD_NONE);  // Ctrl+@
  }

  // Keys and answers to the program's queries, queued for the terminal.
  // Called from inside libvterm: nothing may be thrown through it, so the
  // queue's room is reserved beforehand and what does not fit is dropped.
  static void onOutput(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<Emulator*>(user);
    std::string& queue = *self->input_;
    if (queue.size() + length <= queue.capacity()) queue.append(bytes, length);
  }

  static int onDamage(VTermRect rect, void* user) {
    auto* self = static_cast<Emulator*>(user);
    self->damageTop_ = std::min(self->damageTop_, std::max(rect.start_row, 0));
    self->damageBottom_ = std::max(self->damageBottom_, std::min(rect.end_row, ScreenRows));
    self->damageLeft_ = std::min(self->damageLeft_, std::max(rect.start_col, 0));
    self->damageRight_ = std::max(self->damageRight_, std::min(rect.end_col, ScreenColumns));
    return 1;
  }

  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible_ = value->boolean;
    return 1;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  std::string* input_;
  uint8_t textAttr_ = 0x07;
  bool plain_ = true;
  bool cursorVisible_ = true;
  int damageTop_ = ScreenRows + ScreenColumns, damageBottom_ = 0;
  int damageLeft_ = ScreenRows + ScreenColumns, damageRight_ = 0;
};

// --- running ------------------------------------------------------------------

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

int runChildInTerminal(Launch& launch) {
  ChildPlan plan;
  buildPlan(launch, plan);

  std::string input;
  input.reserve(MaxQueuedInput);
  std::string buffer(ReadChunk, '\0');
  Emulator emulator(&input);
  if (!emulator.open()) return ErrNotEnoughMemory;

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
    emulator.copyToImage();
    SetCursor(emulator.cursorVisible() ? visibleShape : CursorShape::Hidden);
    Present();
    dirty = false;
    lastPresent = nowMs();
  };

  for (;;) {
    if (!childDone && backend) {
      while (backend->keysForProgram() && backend->waitKey(0)) emulator.key(backend->takeKey());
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
        emulator.write(buffer.data(), filled);
        dirty = true;
        lastOutput = nowMs();
      }
    }
    if (dirty && (ready == 0 || nowMs() - lastPresent >= PresentIntervalMs)) present();
  }
  if (!childDone) reap(pid);

  emulator.copyToImage();
  SetCursor(shape);
  // The terminal's wrap-pending state is not visible: a cursor left in the
  // last column is taken to be waiting to wrap, so the next character does
  // not overwrite the program's last one.
  if (WhereX() == ScreenColumns) SetPendingWrap(true);
  Present();
  return 0;
}

}  // namespace

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> args = splitWords(tail);
  for (std::string& arg : args)
    if (isDriveCPath(arg)) arg = DosToHost(arg);
  return args;
}

int RunProcess(std::string_view programPath, std::string_view commandTail) {
  // The child's status must reach us: nobody else may reap it meanwhile.
  struct sigaction dfl{}, oldChld{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGCHLD, &dfl, &oldChld);

  // Everything that allocates happens before the child is started.
  int rc;
  try {
    Launch launch;
    rc = prepareLaunch(programPath, commandTail, launch);
    if (rc == 0) rc = runChildInTerminal(launch);
  } catch (const std::bad_alloc&) {
    rc = ErrNotEnoughMemory;
  }

  sigaction(SIGCHLD, &oldChld, nullptr);
  if (Backend* backend = CurrentBackend()) backend->programEnded();
  return rc;
}

}  // namespace platform
