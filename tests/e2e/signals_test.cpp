// The program when the host gets in its way: a hang-up while SIGHUP is
// ignored, a file-size limit during a save, a started tool that ignores
// hang-ups and a print spooler that does not finish when Tarveno is ended,
// suspend and continue from outside, and a terminal that cannot place the
// cursor.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "end_to_end.h"
#include "platform/files/os_services.h"

namespace {
using testing_support::EndToEndTest;
using testing_support::ExpectTerminalGivenBack;
using testing_support::PtyKey;
using testing_support::PtySession;
using testing_support::WaitForDesktop;

class SignalsEndToEnd : public EndToEndTest {};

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
  ASSERT_TRUE(WaitForDesktop(s));
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("tool running"); })) << s.screenText();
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

TEST_F(SignalsEndToEnd, HangUpWithHangUpSignalIgnoredEndsTheProgram) {
  auto options = this->options();
  options.ignoredSignals = {SIGHUP};  // as under nohup
  PtySession s(options);
  ASSERT_TRUE(WaitForDesktop(s));
  s.hangUp();
  ASSERT_TRUE(s.waitExit(5000)) << "still running after the hang-up";
  // It ended rather than spinning on the dead terminal.
  EXPECT_LT(cpuMs(s.usage()), 2000);
}

TEST_F(SignalsEndToEnd, HangUpWhileAToolRunsEndsBoth) {
  writeStubbornTool(dir, "HUP");
  useLinker(dir, "tool.sh");
  auto options = this->options();
  options.ignoredSignals = {SIGHUP};
  PtySession s(options);
  ASSERT_NO_FATAL_FAILURE(startLinker(s));
  pid_t tool = toolPid(dir);
  KillAtEnd guard{tool};
  s.hangUp();
  ASSERT_TRUE(s.waitExit(5000)) << "still running after the hang-up";
  EXPECT_LT(cpuMs(s.usage()), 2000);
  EXPECT_TRUE(processGone(tool)) << "the tool " << tool << " is still there";
}

TEST_F(SignalsEndToEnd, EndingSignalEndsAToolThatIgnoresHangUps) {
  // A tool that ignores SIGHUP gets SIGTERM; one that ignores both, SIGKILL.
  for (const char* ignored : {"HUP", "HUP TERM"}) {
    SCOPED_TRACE(ignored);
    writeStubbornTool(dir, ignored);
    useLinker(dir, "tool.sh");
    PtySession s(options());
    ASSERT_NO_FATAL_FAILURE(startLinker(s));
    pid_t tool = toolPid(dir);
    KillAtEnd guard{tool};
    s.signal(SIGTERM);
    ASSERT_TRUE(s.waitExit(5000));
    EXPECT_EQ(s.exitSignal(), SIGTERM);
    ExpectTerminalGivenBack(s);
    EXPECT_TRUE(processGone(tool)) << "the tool " << tool << " is still there";
  }
}

// Print Files with a spooler that does not finish: an end of Tarveno meanwhile
// ends the spooler too.
TEST_F(SignalsEndToEnd, EndingSignalEndsAPrintSpoolerThatDoesNotFinish) {
  int device = open("/dev/lp0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (device >= 0) {
    close(device);
    GTEST_SKIP() << "/dev/lp0 would print instead of the spooler";
  }
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::remove(dir.file("spool.pid"));
    dir.write("bin/lp", "#!/bin/sh\necho $$ > " + dir.file("spool.new") + "\n/bin/mv " +
                            dir.file("spool.new") + " " + dir.file("spool.pid") +
                            "\nexec /bin/sleep 1000\n");
    chmod(dir.file("bin/lp").c_str(), 0755);
    dir.write("in.txt", "a line to print\r\n");
    std::string text = "in.txt\r\n";
    for (int i = 1; i < 13; ++i) text += i == 11 ? ".txt\r\n" : "\r\n";
    dir.write("tea.cnf", text);
    auto options = this->options();
    const char* path = getenv("PATH");
    options.env = {{"PATH", dir.file("bin") + ":" + (path ? path : "/bin:/usr/bin")}};
    PtySession s(options);
    ASSERT_TRUE(WaitForDesktop(s));
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Print Files..."); })) << s.screenText();
    s.press(PtyKey::Up);  // from the first entry round to the last, Print Files
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("in.txt"); })) << s.screenText();
    s.type("m");
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("spool.pid"); })) << s.screenText();
    pid_t spooler = std::stoi(dir.read("spool.pid"));
    KillAtEnd guard{spooler};
    s.signal(sig);
    ASSERT_TRUE(s.waitExit(5000));
    EXPECT_EQ(s.exitSignal(), sig);
    ExpectTerminalGivenBack(s);
    EXPECT_TRUE(processGone(spooler)) << "the spooler " << spooler << " is still there";
  }
}

TEST_F(SignalsEndToEnd, SaveBeyondTheFileSizeLimitFailsAsAWrite) {
  const std::string before = "old.c\r\n\r\n\r\n\r\n\r\n\r\n\r\ned\r\nln\r\nsh\r\n\r\n.txt\r\ndb\r\n";
  dir.write("tea.cnf", before);
  auto options = this->options();
  options.fileSizeLimit = 0;
  PtySession s(options);
  ASSERT_TRUE(WaitForDesktop(s));
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("SET FILE NAMES"); })) << s.screenText();
  s.type("new.c");
  s.press(PtyKey::F3);
  s.waitQuiet(200);
  // Still running, and the previous file is whole.
  EXPECT_FALSE(s.waitExit(300)) << "ended by signal " << s.exitSignal();
  EXPECT_EQ(dir.read("tea.cnf"), before);
  s.signal(SIGTERM);
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitSignal(), SIGTERM);
  ExpectTerminalGivenBack(s);
}

TEST_F(SignalsEndToEnd, SuspendGivesTheTerminalBackAndContinueRepaints) {
  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  // Open a pop-up so that the repaint has more than the desktop to show.
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();

  s.signal(SIGTSTP);
  ASSERT_TRUE(s.waitStopped()) << "not stopped";
  // Everything was written before the stop, but the session may not have
  // read all of it yet: the modes go off after the alternate screen.
  ASSERT_TRUE(s.waitFor([&] { return !s.altScreen() && !s.mouseReporting() && s.cursorVisible(); }, 2000));
  ExpectTerminalGivenBack(s);

  s.signal(SIGCONT);
  // The desktop beside the pop-up, and the pop-up itself.
  ASSERT_TRUE(s.waitFor([&] {
    return s.altScreen() && s.rowHas(25, "Tarveno") && s.cell(80, 24).cp437 == 0xB1 &&
           s.rowHas(1, "File") && s.shows("File Names...");
  })) << s.screenText();
  EXPECT_EQ(s.cell(40, 12).cp437, 0xB1) << s.screenText();
  EXPECT_EQ(s.cell(40, 12).bg, 1);
  EXPECT_TRUE(s.mouseReporting());
  // Keys work as before.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("File Names..."); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
}

TEST_F(SignalsEndToEnd, TerminalWithoutCursorAddressingIsRefused) {
  auto options = this->options();
  options.term = "dumb";
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 1);
  EXPECT_TRUE(s.rowHas(1, "tarveno: ") && s.rowHas(1, "dumb") && s.rowHas(1, "cup"))
      << s.screenText();
  EXPECT_EQ(s.rowText(2).find_first_not_of(' '), std::string::npos) << s.screenText();
  EXPECT_TRUE(s.termiosRestored())
      << testing_support::TermiosDifference(s.termiosBefore(), s.termiosNow());
}

}  // namespace
