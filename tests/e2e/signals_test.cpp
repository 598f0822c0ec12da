// The program when the host gets in its way: a hang-up while SIGHUP is
// ignored, a file-size limit during a save, a started tool that ignores
// hang-ups when Tarveno is ended, suspend and continue from outside, and a
// terminal that cannot place the cursor.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/os_services.h"
#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool onScreen(const PtySession& s, const std::string& text) {
  return s.screenText().find(text) != std::string::npos;
}

bool desktopShown(const PtySession& s) {
  return s.rowText(25).find("Tarveno") != std::string::npos && s.cell(80, 24).cp437 == 0xB1 &&
         s.cell(40, 2).cp437 == 0xB1 && s.rowText(1).find("File") != std::string::npos;
}

void expectTerminalGivenBack(const PtySession& s) {
  EXPECT_TRUE(s.termiosRestored())
      << testing_support::TermiosDifference(s.termiosBefore(), s.termiosNow());
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
}

long cpuMs(const struct rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000L;
}

// True once no process has the pid (a zombie still has it).
bool processGone(pid_t pid, int timeoutMs = 3000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// tea.cnf with the linker set to a tool of the directory.
void useLinker(testing_support::TempDir& dir, const std::string& tool) {
  std::string lines[13] = {"", "", "", "", "", "", "", "", platform::HostToDos(dir.file(tool)),
                           "", "", ".txt", ""};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  dir.write("tea.cnf", text);
}

// Starts the linker from the Link menu and waits until the tool says it runs.
void startLinker(PtySession& s) {
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "tool running"); })) << s.screenText();
}

// A tool that ignores what `trap` names, records its pid and waits.
void writeStubbornTool(testing_support::TempDir& dir, const std::string& ignored) {
  dir.write("tool.sh", "#!/bin/sh\ntrap '' " + ignored + "\necho $$ > " + dir.file("tool.pid") +
                           "\necho tool running\nexec sleep 1000\n");
  chmod(dir.file("tool.sh").c_str(), 0755);
}

pid_t toolPid(testing_support::TempDir& dir) { return std::stoi(dir.read("tool.pid")); }

// A tool a failed test left running is not left behind.
struct KillAtEnd {
  pid_t pid;
  ~KillAtEnd() {
    if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGKILL);
  }
};

TEST(SignalsEndToEnd, HangUpWithHangUpSignalIgnoredEndsTheProgram) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  options.ignoredSignals = {SIGHUP};  // as under nohup
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  s.hangUp();
  ASSERT_TRUE(s.waitExit(5000)) << "still running after the hang-up";
  // It ended rather than spinning on the dead terminal.
  EXPECT_LT(cpuMs(s.usage()), 2000);
}

TEST(SignalsEndToEnd, HangUpWhileAToolRunsEndsBoth) {
  testing_support::TempDir dir;
  writeStubbornTool(dir, "HUP");
  useLinker(dir, "tool.sh");
  PtyOptions options;
  options.directory = dir.path();
  options.ignoredSignals = {SIGHUP};
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_NO_FATAL_FAILURE(startLinker(s));
  pid_t tool = toolPid(dir);
  KillAtEnd guard{tool};
  s.hangUp();
  ASSERT_TRUE(s.waitExit(5000)) << "still running after the hang-up";
  EXPECT_LT(cpuMs(s.usage()), 2000);
  EXPECT_TRUE(processGone(tool)) << "the tool " << tool << " is still there";
}

TEST(SignalsEndToEnd, EndingSignalEndsAToolThatIgnoresHangUps) {
  // A tool that ignores SIGHUP gets SIGTERM; one that ignores both, SIGKILL.
  for (const char* ignored : {"HUP", "HUP TERM"}) {
    SCOPED_TRACE(ignored);
    testing_support::TempDir dir;
    writeStubbornTool(dir, ignored);
    useLinker(dir, "tool.sh");
    PtyOptions options;
    options.directory = dir.path();
    PtySession s(options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_NO_FATAL_FAILURE(startLinker(s));
    pid_t tool = toolPid(dir);
    KillAtEnd guard{tool};
    s.signal(SIGTERM);
    ASSERT_TRUE(s.waitExit(5000));
    EXPECT_EQ(s.exitSignal(), SIGTERM);
    expectTerminalGivenBack(s);
    EXPECT_TRUE(processGone(tool)) << "the tool " << tool << " is still there";
  }
}

TEST(SignalsEndToEnd, SaveBeyondTheFileSizeLimitFailsAsAWrite) {
  testing_support::TempDir dir;
  const std::string before = "old.c\r\n\r\n\r\n\r\n\r\n\r\n\r\ned\r\nln\r\nsh\r\n\r\n.txt\r\ndb\r\n";
  dir.write("tea.cnf", before);
  PtyOptions options;
  options.directory = dir.path();
  options.fileSizeLimit = 0;
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "SET FILE NAMES"); })) << s.screenText();
  s.type("new.c");
  s.press(PtyKey::F3);
  s.waitQuiet(200);
  // Still running, and the previous file is whole.
  EXPECT_FALSE(s.waitExit(300)) << "ended by signal " << s.exitSignal();
  EXPECT_EQ(dir.read("tea.cnf"), before);
  s.signal(SIGTERM);
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitSignal(), SIGTERM);
  expectTerminalGivenBack(s);
}

TEST(SignalsEndToEnd, SuspendGivesTheTerminalBackAndContinueRepaints) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();
  // Open a pop-up so that the repaint has more than the desktop to show.
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "File Names..."); })) << s.screenText();

  s.signal(SIGTSTP);
  ASSERT_TRUE(s.waitStopped()) << "not stopped";
  ASSERT_TRUE(s.waitFor([&] { return !s.altScreen(); }, 2000));
  expectTerminalGivenBack(s);

  s.signal(SIGCONT);
  ASSERT_TRUE(s.waitFor([&] { return s.altScreen() && desktopShown(s) && onScreen(s, "File Names..."); }))
      << s.screenText();
  EXPECT_EQ(s.cell(40, 12).cp437, 0xB1) << s.screenText();
  EXPECT_EQ(s.cell(40, 12).bg, 1);
  // Keys work as before.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !onScreen(s, "File Names..."); })) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
  expectTerminalGivenBack(s);
}

TEST(SignalsEndToEnd, TerminalWithoutCursorAddressingIsRefused) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  options.term = "dumb";
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 1);
  EXPECT_NE(s.rowText(1).find("tarveno: "), std::string::npos) << s.screenText();
  EXPECT_NE(s.rowText(1).find("dumb"), std::string::npos) << s.screenText();
  EXPECT_NE(s.rowText(1).find("cup"), std::string::npos) << s.screenText();
  EXPECT_EQ(s.rowText(2).find_first_not_of(' '), std::string::npos) << s.screenText();
  EXPECT_TRUE(s.termiosRestored())
      << testing_support::TermiosDifference(s.termiosBefore(), s.termiosNow());
}

}  // namespace
