// The program as a user starts it: the desktop and status line on a real
// terminal, monochrome terminals, the colours file, a window too small,
// ending signals and a missing terminal, and the terminal given back.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_watchdog.h"
#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;
using testing_support::DesktopShown;
using testing_support::ExpectTerminalGivenBack;
using testing_support::QuitThroughTheMenu;
using testing_support::WaitForDesktop;

class DesktopEndToEnd : public testing_support::EndToEndTest {};

TEST_F(DesktopEndToEnd, DesktopAndStatusLineThenACleanExit) {
  // Deep enough that the directory runs past column 80.
  std::string deep = dir.path() + "/a-directory-with-a-rather-long-name";
  std::filesystem::create_directory(deep);
  PtyOptions o = options();
  o.directory = deep;
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));

  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      auto c = s.cell(col, row);
      ASSERT_TRUE(c.ch == U'\u2592' && c.fg == 14 && c.bg == 1)
          << "cell " << col << "," << row << ": U+" << std::hex << static_cast<int>(c.ch)
          << std::dec << " fg " << c.fg << " bg " << c.bg;
    }
  }

  std::string status = s.rowText(25);
  EXPECT_EQ(status.substr(0, 9), " Tarveno ");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.cell(col, 25).bg, 7) << "column " << col;
  for (int col = 2; col <= 8; ++col) EXPECT_EQ(s.cell(col, 25).fg, 4) << "column " << col;
  // The notice: black on light grey, between column 11 and column 49.
  EXPECT_NE(s.cell(11, 25).ch, U' ');
  for (int col = 11; col <= 49; ++col) {
    if (s.cell(col, 25).ch != U' ') {
      EXPECT_EQ(s.cell(col, 25).fg, 0) << "column " << col;
    }
  }
  // The directory from column 50: "..." and its end up to column 80.
  std::string expected = testing_support::DosPathOf(deep);
  ASSERT_GT(expected.size(), 31u);
  EXPECT_EQ(status.substr(49), "..." + expected.substr(expected.size() - 28));
  for (int col = 50; col <= 80; ++col) EXPECT_EQ(s.cell(col, 25).fg, 4) << "column " << col;

  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

TEST_F(DesktopEndToEnd, MonochromeTerminalIsTheMonochromeAdapter) {
  PtyOptions o = options();
  o.term = "xterm-mono";
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));
  // No colour anywhere; intensity is bold, black on light grey is reverse.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_TRUE(s.cell(col, row).fg == -1 && s.cell(col, row).bg == -1)
          << "colour at " << col << "," << row;
  EXPECT_TRUE(s.cell(1, 2).bold);        // desktop: white on black
  EXPECT_FALSE(s.cell(1, 2).reverse);
  EXPECT_TRUE(s.cell(3, 25).bold);       // "Tarveno": white on black
  EXPECT_TRUE(s.cell(3, 1).reverse);     // highlighted "File": black on light grey
  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

TEST_F(DesktopEndToEnd, ColoursFileChangesTheDesktop) {
  const int defaults[26] = {0, 7, 4, 0, 11, 0, 7, 10, 0, 15, 1, 14, 14,
                            8, 0, 0, 7, 4, 0, 0, 8, 8, 7, 0, 0, 0};
  std::string file;
  for (int i = 0; i < 26; ++i) file += std::to_string(i == 10 ? 4 : defaults[i]) + "\r\n";
  dir.write("colors.dat", file);
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  EXPECT_EQ(s.cell(1, 2).bg, 4);   // mainBackground from the file
  EXPECT_EQ(s.cell(1, 2).fg, 14);  // mainBorder as before
  EXPECT_EQ(s.cell(40, 24).bg, 4);
  ASSERT_TRUE(QuitThroughTheMenu(s));
}

TEST_F(DesktopEndToEnd, NonUtf8LocaleStillSendsUtf8) {
  PtyOptions o = options();
  o.env = {{"LANG", "C"}, {"LC_ALL", "C"}};
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));
  EXPECT_EQ(s.cell(1, 2).ch, U'\u2592');
  ASSERT_TRUE(QuitThroughTheMenu(s));
}

TEST_F(DesktopEndToEnd, SmallWindowShowsANoticeUntilResized) {
  PtyOptions o = options();
  o.columns = 60;
  o.rows = 20;
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(1, "at least 80 columns"); })) << s.screenText();
  EXPECT_FALSE(s.rowHas(20, "Tarveno"));
  s.type("x");  // ignored meanwhile
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s); })) << s.screenText();
  EXPECT_EQ(s.cell(1, 2).bg, 1);
  EXPECT_TRUE(s.rowHas(1, "File"));
  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

TEST_F(DesktopEndToEnd, EndingSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtySession s(options());
    ASSERT_TRUE(WaitForDesktop(s));
    s.signal(sig);
    ASSERT_TRUE(s.waitExit()) << "signal " << sig;
    EXPECT_EQ(s.exitSignal(), sig);
    ExpectTerminalGivenBack(s);
  }
}

TEST_F(DesktopEndToEnd, UnknownTerminalTypeIsOneLineAndExitOne) {
  PtyOptions o = options();
  o.term = "no-such-terminal";
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 1);
  EXPECT_TRUE(s.rowHas(1, "tarveno: ")) << s.screenText();
  EXPECT_TRUE(s.rowHas(1, "no-such-terminal")) << s.screenText();
  EXPECT_EQ(s.rowText(2).find_first_not_of(' '), std::string::npos) << s.screenText();
  ExpectTerminalGivenBack(s);
}

// Without a controlling terminal (its own session, files for stdin, stdout
// and stderr) the program says why on one line and exits with 1.
TEST_F(DesktopEndToEnd, NoControllingTerminalIsOneLineOnStderr) {
  std::string out = dir.file("out.txt"), err = dir.file("err.txt");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(99);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    execl(TARVENO_BINARY, TARVENO_BINARY, static_cast<char*>(nullptr));
    _exit(98);
  }
  int status = 0;
  {
    testing_support::ChildWatchdog watchdog(std::chrono::seconds(5));
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(watchdog.fired()) << "did not end without a terminal";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string message = dir.read("err.txt");
  EXPECT_EQ(message.rfind("tarveno: ", 0), 0u) << message;
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  EXPECT_EQ(dir.read("out.txt"), "");
}

}  // namespace
