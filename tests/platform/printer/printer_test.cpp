// The printer channel: a device written raw, a spooler started per job with
// the lines on its input, failures that come back as short texts, and the
// status byte of each kind of printer.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/printer/printer.h"
#include "temp_dir.h"

namespace {
using namespace platform;

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = getenv("PATH");
    savedPath_ = path ? path : "";
    // No real printer or spooler of the host takes part: an empty PATH
    // directory and a device that does not exist, unless a test says so.
    ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0755), 0);
    setenv("PATH", dir_.file("bin").c_str(), 1);
    printerDevice = dir_.file("no-such-device");
  }
  void TearDown() override {
    EndPrintJob(nullptr);
    setenv("PATH", savedPath_.c_str(), 1);
    printerDevice = "/dev/lp0";
    printerSpoolers = {"lp", "lpr"};
    printerStatusOverride = -1;
    printerWaitMs = 10000;
  }
  // A spooler script in the PATH directory.
  void spooler(const std::string& name, const std::string& body) {
    std::string path = dir_.file("bin/" + name);
    dir_.write("bin/" + name, "#!/bin/sh\n" + body + "\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  // A spooler that records its arguments and input and appends to a log,
  // one line per run.
  void recordingSpooler(const std::string& name) {
    spooler(name, "echo \"${0##*/} $#\" >> '" + dir_.file("runs") + "'\n/bin/cat >> '" +
                      dir_.file("printed") + "'\necho 'request id is x' ");
  }
  static bool print(std::initializer_list<std::string_view> lines, std::string* error) {
    if (!BeginPrintJob(error)) return false;
    for (std::string_view line : lines)
      if (!PrintLine(line, error)) return false;
    return EndPrintJob(error);
  }
  testing_support::TempDir dir_;
  std::string savedPath_;
};

TEST_F(PrinterTest, DeviceGetsTheBytesRawWithCrLfAndJobsFollowEachOther) {
  dir_.write("lp0", "");
  printerDevice = dir_.file("lp0");
  recordingSpooler("lp");  // the device comes first
  std::string error;
  const std::string raw("caf\x82 \xB3\x00\x1A\tend", 11);
  ASSERT_TRUE(print({"first line", "", raw}, &error)) << error;
  ASSERT_TRUE(print({"second job"}, &error)) << error;
  EXPECT_EQ(dir_.read("lp0"), "first line\r\n\r\n" + raw + "\r\nsecond job\r\n");
  EXPECT_FALSE(dir_.exists("runs"));
  // A device without a printer port's status register takes data: on.
  EXPECT_EQ(PrinterStatus(0), 0x90);
  EXPECT_EQ(PrinterStatus(1), 0x40);  // there is no LPT2
}

TEST_F(PrinterTest, DeviceThatTakesNothingIsNotReady) {
  // A pipe nobody reads: it fills and then takes nothing more.
  ASSERT_EQ(mkfifo(dir_.file("lp0").c_str(), 0644), 0);
  int reader = open(dir_.file("lp0").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  printerDevice = dir_.file("lp0");
  printerWaitMs = 100;
  std::string error;
  ASSERT_TRUE(BeginPrintJob(&error)) << error;
  bool failed = false;
  for (int i = 0; i < 10000 && !failed; ++i) failed = !PrintLine(std::string(1000, 'x'), &error);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, "Printer not ready");
  EXPECT_TRUE(EndPrintJob(&error));  // the failed line ended the job
  close(reader);
}

TEST_F(PrinterTest, SpoolerGetsOneRunPerJobWithTheLinesOnItsInput) {
  recordingSpooler("lp");
  recordingSpooler("lpr");
  EXPECT_EQ(PrinterStatus(0), 0x90);
  std::string error;
  ASSERT_TRUE(print({"alpha", std::string("\xDB\x00z", 3)}, &error)) << error;
  ASSERT_TRUE(print({"beta"}, &error)) << error;
  EXPECT_EQ(dir_.read("printed"), std::string("alpha\r\n\xDB\x00z\r\nbeta\r\n", 18));
  // lp first, started by name with no arguments, once per job; what it
  // writes to its output does not reach the terminal (it goes nowhere).
  EXPECT_EQ(dir_.read("runs"), "lp 0\nlp 0\n");
}

TEST_F(PrinterTest, LprWhenThereIsNoLp) {
  recordingSpooler("lpr");
  std::string error;
  ASSERT_TRUE(print({"gamma"}, &error)) << error;
  EXPECT_EQ(dir_.read("runs"), "lpr 0\n");
  EXPECT_EQ(dir_.read("printed"), "gamma\r\n");
}

TEST_F(PrinterTest, SpoolerFailuresComeBackAsShortTexts) {
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"/bin/cat > /dev/null; echo 'lp: Error - no default destination' >&2; exit 1",
       "lp: Error - no default destination"},
      {"/bin/cat > /dev/null; exit 3", "lp ended with code 3"},
      {"/bin/cat > /dev/null; kill -9 $$", "lp was stopped by signal 9"},
      {"/bin/cat > /dev/null; printf '%0100d\\n' 0 >&2; exit 1", nullptr},
  };
  for (const Case& c : cases) {
    spooler("lp", c.body);
    std::string error;
    EXPECT_FALSE(print({"line"}, &error)) << c.body;
    if (c.expected)
      EXPECT_EQ(error, c.expected);
    else
      EXPECT_EQ(error, std::string(60, '0'));  // a long message is cut for the box
  }
}

TEST_F(PrinterTest, SpoolerThatStopsReadingFailsTheLineNotTheProgram) {
  spooler("lp", "echo 'lp: scheduler not responding' >&2; exit 1");
  std::string error;
  ASSERT_TRUE(BeginPrintJob(&error)) << error;
  bool failed = false;
  for (int i = 0; i < 10000 && !failed; ++i) failed = !PrintLine(std::string(1000, 'x'), &error);
  ASSERT_TRUE(failed);  // and no SIGPIPE ended the test
  EXPECT_EQ(error, "lp: scheduler not responding");
  EXPECT_TRUE(EndPrintJob(&error));
}

// True once the process has ended: no process has the pid, or only its
// zombie is left for init to reap (how soon it does is not ours to test).
// A generous bound, since the end is what is checked, not its speed.
bool processEnded(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::string stat;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
      char buffer[512] = {};
      stat.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
      std::fclose(f);
    }
    // "pid (name) state ...": the state follows the name's closing bracket.
    std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A spooler that hangs, before reading or after it, is ended with the
// process it started after printerWaitMs, the job fails as "Printer not
// ready", and the next job runs.
TEST_F(PrinterTest, SpoolerThatDoesNotFinishIsEndedWithItsGroup) {
  struct Case {
    const char* name;
    const char* reads;   // what it does with its input first
    int lines;           // how many 1000-byte lines the job has
  } cases[] = {
      {"reads nothing: the lines find no room", "", 1000},
      {"reads everything, then does not end", "/bin/cat > /dev/null\n", 3},
  };
  printerWaitMs = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.file("pids"));
    spooler("lp", "/bin/sleep 1000 &\necho $$ $! > '" + dir_.file("pids.new") + "'\n/bin/mv '" +
                      dir_.file("pids.new") + "' '" + dir_.file("pids") + "'\n" + c.reads + "wait");
    std::string error;
    ASSERT_TRUE(BeginPrintJob(&error)) << error;
    // Both processes are there before the wait for them begins.
    for (int i = 0; i < 1000 && !dir_.exists("pids"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool ok = true;
    for (int i = 0; i < c.lines && ok; ++i) ok = PrintLine(std::string(1000, 'x'), &error);
    if (ok) ok = EndPrintJob(&error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Printer not ready");
    ASSERT_TRUE(dir_.exists("pids"));
    pid_t shell = 0, sleeper = 0;
    ASSERT_EQ(std::sscanf(dir_.read("pids").c_str(), "%d %d", &shell, &sleeper), 2);
    EXPECT_TRUE(processEnded(shell));
    EXPECT_TRUE(processEnded(sleeper)) << "the spooler's own child was left behind";
  }
  recordingSpooler("lp");
  std::string error;
  EXPECT_TRUE(print({"after"}, &error)) << error;
  EXPECT_EQ(dir_.read("printed"), "after\r\n");
}

TEST_F(PrinterTest, NoPrinter) {
  // A spooler name that is no executable file counts for nothing.
  dir_.write("bin/lp", "not a program");
  EXPECT_EQ(PrinterStatus(0), 0x40);
  std::string error;
  EXPECT_FALSE(BeginPrintJob(&error));
  EXPECT_EQ(error, "No printer found");
  EXPECT_FALSE(PrintLine("x", &error));
  EXPECT_TRUE(EndPrintJob(&error));
}

TEST_F(PrinterTest, PortRegisterInThePcForm) {
  EXPECT_EQ(PcPrinterStatus(0xDF), 0x90);  // idle and selected: on
  EXPECT_EQ(PcPrinterStatus(0x98), 0xD0);  // acknowledging: off
  EXPECT_EQ(PcPrinterStatus(0x50), 0x18);  // busy, selected, error line low
}

TEST_F(PrinterTest, StatusOverrideForTests) {
  printerStatusOverride = 0xD0;
  EXPECT_EQ(PrinterStatus(0), 0xD0);
  printerStatusOverride = 0x90;
  EXPECT_EQ(PrinterStatus(0), 0x90);
}

}  // namespace
