// End-to-end sessions: the real program in a pseudo-terminal, its output
// read by libvterm, keys sent as a terminal sends them. For a test of the
// program itself, end_to_end.h adds a fixture and the common steps
// (the desktop shown, quitting, the terminal given back).
//
// How to use it:
//
//   testing_support::TempDir dir;                    // or any directory
//   testing_support::PtyOptions options;
//   options.directory = dir.path();                  // default: current
//   testing_support::PtySession s(options);          // starts the built tarveno
//   ASSERT_TRUE(s.started()) << s.error();
//   ASSERT_TRUE(s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) << s.screenText();
//   EXPECT_TRUE(s.shows("File Names..."));            // on any row
//   EXPECT_EQ(s.cell(1, 2).cp437, 0xB1);             // columns and rows from 1
//   EXPECT_EQ(s.cell(1, 2).bg, 1);                   // PC colour 0-15, -1 = default
//   s.press(testing_support::PtyKey::F3);            // or s.type("x"), s.alt('f')
//   ASSERT_TRUE(s.waitExit());                       // bounded, default 5 s
//   EXPECT_EQ(s.exitCode(), 0);
//   EXPECT_TRUE(s.termiosRestored());
//
// Every wait is bounded: waitFor, waitQuiet and waitExit take a timeout in
// milliseconds and return false when it runs out. A session that is still
// running when it is destroyed is killed (SIGKILL) and reaped.
//
// Keys: press() and alt() let libvterm encode the key the way xterm does in
// the mode the program asked for (application cursor keys and so on).
// After an Esc the next input is held back for 60 ms, so that the program
// sees a lone Esc and not Alt+key.
//
// The pseudo-terminal starts in a shell's usual cooked mode (with IUTF8);
// termiosBefore() is that state and termiosNow() the state now, also after
// the program has ended. The environment is the test's own with TERM set
// (xterm-256color unless options.term says otherwise), LANG and LC_ALL set
// to C.UTF-8 and LINES/COLUMNS removed; options.env adds or replaces
// variables (an empty value removes one).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct PtyOptions {
  std::string program;                 // empty: the built tarveno
  std::vector<std::string> args;       // after argv[0]
  std::string directory;               // working directory; empty: current
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::vector<std::pair<std::string, std::string>> env;  // value "" removes
  std::vector<int> ignoredSignals;     // SIG_IGN in the program, as nohup sets SIGHUP
  long long fileSizeLimit = -1;        // RLIMIT_FSIZE in bytes; -1 leaves it
  // The terminal's answer to XTVERSION ("XTerm(390)"); empty: none, as
  // libvterm gives none.
  std::string terminalVersion;
};

enum class PtyKey {
  Enter, Tab, Backspace, Esc,
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Modifier bits for press().
inline constexpr int PtyShift = 1, PtyAlt = 2, PtyCtrl = 4;

struct PtyCell {
  char32_t ch = U' ';   // the glyph shown (blank for an empty cell)
  int cp437 = 0x20;     // its code page 437 byte, -1 when it has none
  int fg = -1;          // PC colour 0-15, -1 for the terminal's default
  int bg = -1;
  int fgIndex = -1;     // the palette index 0-255 the program chose, -1 for
  int bgIndex = -1;     // the default colour or a direct RGB colour
  bool bold = false, blink = false, underline = false, reverse = false;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // --- waiting -------------------------------------------------------------
  // Reads output until condition() holds (true) or the time is up (false).
  // Ends early, with the condition's last value, when the program has ended
  // and sent everything.
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
  // Reads output until none came for quietMs; false when output still
  // flowed after timeoutMs.
  bool waitQuiet(int quietMs = 100, int timeoutMs = 3000);

  // --- the screen (columns and rows from 1) --------------------------------
  PtyCell cell(int column, int row) const;
  std::string rowText(int row) const;   // UTF-8, every column
  std::string screenText() const;       // all rows, for failure messages
  bool shows(std::string_view text) const;              // on some row
  bool rowHas(int row, std::string_view text) const;    // on that row
  int cursorColumn() const;
  int cursorRow() const;
  // The terminal's size now (as the last resize set it).
  int columns() const;
  int rows() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // The program has asked the terminal to report the mouse.
  bool mouseReporting() const { return mouseReporting_; }
  // Every byte received so far, once keepOutput(true) was called.
  void keepOutput(bool keep) { keepOutput_ = keep; }
  const std::string& received() const { return received_; }
  std::size_t bytesReceived() const { return bytesReceived_; }
  // Milliseconds from the start of the program to the last output read
  // (as it arrived, before the screen was looked at); -1 before any.
  double lastOutputMs() const { return lastOutputMs_; }
  // Milliseconds from the start of the program to now.
  double elapsedMs() const;

  // --- input ---------------------------------------------------------------
  void send(std::string_view bytes);     // raw bytes to the program
  // Bytes the terminal shows as if some other program had written them.
  void showOnScreen(std::string_view bytes);
  void type(std::string_view utf8Text);  // typed characters
  void press(PtyKey key, int modifiers = 0);
  void alt(char letter);                 // Alt+letter: Esc and the letter
  // A paste, bracketed as a terminal brackets it: only when the program
  // asked for bracketed paste.
  void paste(std::string_view utf8Text);
  void resize(int columns, int rows);    // TIOCSWINSZ and SIGWINCH
  void signal(int sig);
  // Closes the terminal's master side: the program's terminal hangs up.
  void hangUp();

  // --- the end ---------------------------------------------------------------
  bool waitExit(int timeoutMs = 5000);
  // Waits until the program is stopped (SIGTSTP, SIGSTOP); false when it
  // ended or the time ran out.
  bool waitStopped(int timeoutMs = 5000);
  bool exited() const { return exited_; }
  int exitCode() const;    // -1 unless it exited normally
  int exitSignal() const;  // 0 unless a signal ended it
  int waitStatus() const { return status_; }
  const struct rusage& usage() const { return usage_; }  // of the ended child
  struct termios termiosBefore() const { return before_; }
  struct termios termiosNow() const;
  bool termiosRestored() const;

  struct Impl;  // libvterm glue, in the .cpp

 private:
  bool pump(int timeoutMs);
  void reap(bool block);
  void drainAfterExit();
  void holdAfterEsc();
  void flushVtermOutput();

  PtyOptions options_;
  std::string error_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Impl> impl_;
  struct termios before_ {};
  std::chrono::steady_clock::time_point startTime_;
  std::chrono::steady_clock::time_point escSent_{};
  bool escPending_ = false;
  std::size_t bytesReceived_ = 0;
  double lastOutputMs_ = -1;
  bool exited_ = false;
  int status_ = 0;
  struct rusage usage_ {};
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool mouseReporting_ = false;
  bool keepOutput_ = false;
  std::string received_;
  std::string pendingWrite_;

  friend struct Impl;
};

// Fields of two termios that differ, for failure messages ("" when equal).
std::string TermiosDifference(const struct termios& a, const struct termios& b);

}  // namespace testing_support
