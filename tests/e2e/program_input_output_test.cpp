// What goes into a started program and what comes out of it, in a real
// terminal: large pastes into a program that reads slowly arrive whole, a
// paste whose end is lost does not leave the keys as text, long lines are
// saved as they were written, non-ASCII text is found, and output that
// trips the terminal emulator leaves Tarveno running.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "end_to_end.h"
#include "platform/files/os_services.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

constexpr const char* Pause = "Press any key to return to Tarveno";

class ProgramInputOutputEndToEnd : public testing_support::EndToEndTest {
 protected:
  // Link runs run.sh with the body given.
  void project(const std::string& body) {
    dir.write("run.sh", "#!/bin/sh\n" + body);
    chmod(dir.file("run.sh").c_str(), 0755);
    dir.write("tea.cnf", "\r\n\r\n\r\n\r\n\r\n\r\n\r\nC:\\usr\\bin\\vi\r\n" +
                             platform::HostToDos(dir.file("run.sh")) +
                             "\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n");
  }
  PtySession session(int columns = 80, int rows = 25) {
    auto o = options();
    o.columns = columns;
    o.rows = rows;
    return PtySession(o);
  }
  static bool atDesktop(const PtySession& s) { return s.shows("Press the first letter of a menu"); }
  // Link: the program starts.
  static ::testing::AssertionResult startLink(PtySession& s) {
    if (!s.waitFor([&] { return atDesktop(s); })) return ::testing::AssertionFailure() << s.screenText();
    s.type("l");
    if (!s.waitFor([&] { return s.shows("Execute Linker"); })) return ::testing::AssertionFailure() << s.screenText();
    s.press(PtyKey::Enter);
    return ::testing::AssertionSuccess();
  }
  // The pause after the run, a key: the desktop whole again.
  static ::testing::AssertionResult backAtDesktop(PtySession& s, int timeoutMs = 15000) {
    if (!s.waitFor([&] { return s.shows(Pause); }, timeoutMs)) return ::testing::AssertionFailure() << s.screenText();
    s.type(" ");
    if (!s.waitFor([&] { return testing_support::DesktopShown(s) && !s.shows(Pause); }))
      return ::testing::AssertionFailure() << s.screenText();
    return ::testing::AssertionSuccess();
  }
  // Tarveno's peak memory so far (VmHWM), in KB.
  static long peakMemoryKb(const PtySession& s) {
    std::ifstream status("/proc/" + std::to_string(s.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
  }
};

// A paste far larger than what Tarveno queues for a program reaches it
// whole and in order, though the program takes nothing for a while and
// then reads in small steps: Tarveno stops reading the terminal meanwhile.
TEST_F(ProgramInputOutputEndToEnd, LargePastesReachASlowReaderWhole) {
  for (std::size_t size : {std::size_t(2000000), std::size_t(20000000)}) {
    SCOPED_TRACE(size);
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i)
      text += (i % 97 == 96) ? '\r' : static_cast<char>('!' + (i * 7919 + i / 13) % 94);
    std::filesystem::remove(dir.file("got.bin"));
    project("stty raw -echo\nprintf 'READY\\r\\n'\nsleep 2\n"
            "i=0; while [ $i -lt 4 ]; do head -c 4096; sleep 0.2; i=$((i+1)); done > got.bin\n"
            "head -c " + std::to_string(size - 4 * 4096) + " >> got.bin\nstty sane\n");
    PtySession s = session();
    ASSERT_TRUE(startLink(s));
    ASSERT_TRUE(s.waitFor([&] { return s.shows("READY"); }, 15000)) << s.screenText();
    s.paste(text);
    ASSERT_TRUE(backAtDesktop(s, 180000));
    const std::string got = dir.read("got.bin");
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "the bytes differ";
    EXPECT_EQ(std::hash<std::string>{}(got), std::hash<std::string>{}(text));
    RecordProperty("peak_memory_kb_" + std::to_string(size), std::to_string(peakMemoryKb(s)));
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

// A paste whose end never comes is over after a quiet second: Left then
// moves the cursor in SET FILE NAMES (to the field on the left, as the
// form's Left does) and what was pasted stays; without the quiet end,
// Left's bytes were pasted text, or an Esc that aborted the form.
TEST_F(ProgramInputOutputEndToEnd, AnUnendedPasteEndsAndTheKeysAreKeysAgain) {
  PtySession s = session();
  ASSERT_TRUE(testing_support::WaitForDesktop(s));
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("SET FILE NAMES"); })) << s.screenText();
  s.send("\033[200~main.c");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5, "main.c") && s.cursorColumn() == 42; })) << s.screenText();
  s.press(PtyKey::Left);
  ASSERT_TRUE(s.waitFor([&] { return s.cursorRow() != 5; }, 2000)) << s.screenText();
  EXPECT_TRUE(s.shows("SET FILE NAMES"));
  EXPECT_TRUE(s.rowHas(5, "MAIN file name      - main.c ")) << s.screenText();
  EXPECT_FALSE(s.shows("[D")) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

// Lines longer than any screen row, of one-byte and two-byte characters,
// are saved by the output view exactly as written; and what is typed
// beyond ASCII is found.
TEST_F(ProgramInputOutputEndToEnd, LongLinesAreSavedAsWrittenAndCafeIsFound) {
  std::string e3000;
  for (int i = 0; i < 3000; ++i) e3000 += "\xc3\xa9";
  const std::string written = std::string(5000, 'x') + "\n" + e3000 + "\ncaf\xc3\xa9 au lait\nend\n";
  dir.write("lines.txt", written);
  project("cat lines.txt\n");
  PtySession s = session();
  ASSERT_TRUE(startLink(s));
  ASSERT_TRUE(backAtDesktop(s));
  s.press(PtyKey::F5);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("end"); })) << s.screenText();
  s.type("s");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("output.txt"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return dir.exists("output.txt") && !s.shows("Save the output as"); }))
      << s.screenText();
  const std::string saved = dir.read("output.txt");
  EXPECT_EQ(saved.size(), written.size());
  EXPECT_TRUE(saved == written) << "the saved file differs";

  s.type("/");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Find text"); })) << s.screenText();
  s.type("caf\u00e9");
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("Find text"); })) << s.screenText();
  s.waitQuiet(200, 2000);
  EXPECT_FALSE(s.shows("not found")) << s.screenText();
  int row = 0;
  for (int r = 1; r < 25; ++r)
    if (s.rowText(r).starts_with("caf\u00e9 au lait")) row = r;
  ASSERT_GT(row, 0) << s.screenText();
  // The hit in the select-bar colours, the rest of the line not.
  EXPECT_TRUE(s.cell(1, row).fg != s.cell(6, row).fg || s.cell(1, row).bg != s.cell(6, row).bg)
      << s.cell(1, row).fg << "/" << s.cell(1, row).bg << " " << s.cell(6, row).fg << "/" << s.cell(6, row).bg;
  EXPECT_TRUE(s.cell(4, row).fg == s.cell(1, row).fg && s.cell(4, row).bg == s.cell(1, row).bg);
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return atDesktop(s); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

// A program in origin mode with margins, while the terminal goes down to
// one row and back, and output that crashed libvterm at 139x25: Tarveno
// keeps running, and the desktop comes back whole.
TEST_F(ProgramInputOutputEndToEnd, OutputThatTripsTheEmulatorLeavesTarvenoRunning) {
  // Margins, origin mode and a saved cursor; the cursor restored before
  // each line.
  project("printf '\\033[5;20r\\033[?6h\\033%s' 7\n"
          "i=0; while [ $i -lt 80 ]; do printf '\\033%sline %d\\n' 8 $i; sleep 0.05; i=$((i+1)); done\n");
  {
    PtySession s = session();
    ASSERT_TRUE(startLink(s));
    ASSERT_TRUE(s.waitFor([&] { return s.shows("line "); }, 15000)) << s.screenText();
    for (int rows : {1, 12, 1, 25}) {
      s.resize(80, rows);
      s.waitQuiet(150, 1000);
    }
    ASSERT_TRUE(backAtDesktop(s));
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
  dir.write("crash.bin", std::string("\x20\x3b\x33\x32\x6d\x1e\x4d\x5b\x4b\x65\x72\x72\x3a\x1b\x5b\x6d\x1b\x5b\x01\x00\x00\x63\x30\xc2\xc2\xc2\xc2\xe2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\x0d\x0a\x6f\x0d\x0a\x9e\x00\x1b\xff\xff\xff\xff\x5b\x21\x3f\x1b\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xff\xff\xff\x5b\x4b\x5b\x31\x78\x00\x00\x00\x31\x3b\x33\x31\x6d\x1b\x5b\x4b\x65\x72\x72\x3a\x20\x79\xe2\x80\x99\x25\x0d\x1b\x5b\x32\x4b\x1b\xc2\xc2\x5b\x21\x3f\x1b\xc2\x31\xc2\x09\x09\x09\x09\x02", 116));
  project("cat crash.bin\n");
  {
    PtySession s = session(139, 25);
    ASSERT_TRUE(startLink(s));
    ASSERT_TRUE(backAtDesktop(s));
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

}  // namespace
