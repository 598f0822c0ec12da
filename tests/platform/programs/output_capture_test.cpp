// What a run's capture keeps of a real program's output through the
// pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/files/os_services.h"
#include "platform/programs/output_capture.h"
#include "platform/programs/process.h"
#include "platform/terminal/screen.h"
#include "support/child_watchdog.h"
#include "support/failing_allocations.h"
#include "support/temp_dir.h"

namespace {

class OutputCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadless();
    platform::SetVideoMode(platform::ColorMode);
    platform::ClrScr();
  }

  // Runs a shell script; the lines it left in the capture.
  std::vector<std::string> run(const std::string& body) {
    dir.write("out.sh", "#!/bin/sh\n" + body);
    chmod(dir.file("out.sh").c_str(), 0755);
    EXPECT_EQ(platform::RunProcess(platform::HostToDos(dir.file("out.sh")), "", nullptr, &capture).code, 0);
    return {capture.lines.begin(), capture.lines.end()};
  }

  testing_support::TempDir dir;
  testing_support::ChildWatchdog watchdog{std::chrono::seconds(30)};
  platform::RunCapture capture;
};

std::vector<std::string> numbers(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

TEST_F(OutputCaptureTest, KeepsEveryLineAlsoThoseThatScrolledOffAndLeftOutOfTheScreen) {
  // seq writes in large blocks: most of them never reach the screen.
  EXPECT_EQ(run("seq 1 3000\n"), numbers(1, 3000));
  EXPECT_EQ(capture.droppedLines, 0u);
  EXPECT_EQ(capture.runDirectory, platform::GetCurrentDir());
  // One line at a time through the screen, in colour; the screen still
  // shows the end of the last run, which is not this program's.
  std::vector<std::string> expected = numbers(1, 60);
  EXPECT_EQ(run("i=1; while [ $i -le 60 ]; do printf '\\033[1;31m%d\\033[m\\n' $i; i=$((i+1)); done\n"), expected);
}

TEST_F(OutputCaptureTest, WrappedLinesAreJoinedAndFullLinesAreNot) {
  const std::string x80(80, 'x'), y200(200, 'y'), z79(79, 'z');
  // Long lines written alone, among many (so that they scroll off), with
  // colour escapes in the middle of one, a line that ends on the margin,
  // and UTF-8 letters.
  std::string body = "printf '%s\\n' " + x80 + " " + y200 + "\n" +
                     "printf '\\033[1m" + z79 + "\\033[0mAB\\n'\n" +
                     "seq 1 40\n"
                     "printf 'caf\\303\\251 %s\\n' " + y200 + "\n" +
                     "printf 'last line without an end'\n";
  std::vector<std::string> expected = {x80, y200, z79 + "AB"};
  for (const std::string& n : numbers(1, 40)) expected.push_back(n);
  expected.push_back("caf\xC3\xA9 " + y200);
  expected.push_back("last line without an end");
  EXPECT_EQ(run(body), expected);
}

TEST_F(OutputCaptureTest, LinesAreWhatTheScreenShows) {
  const std::string a100(100, 'a'), b30(30, 'b');
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      // A CR goes back to the start of the row and overwrites, also on the
      // second row of a long line; a tab goes to the next stop.
      {"printf '10%%\r50%%\r100%%\n'; printf '" + a100 + "\rxy\n'; printf 'a\tb\n'\n",
       {"100%", std::string(80, 'a') + "xy" + std::string(18, 'a'), "a       b"}},
      // Plain text that turns into colour in the middle of a line, and of
      // a line wider than the screen.
      {"printf 'plain start '; printf '\033[1mbold\033[m end\n'\n", {"plain start bold end"}},
      {"printf '" + a100 + "'; printf '\033[1m" + b30 + "\033[m\nnext\n'\n", {a100 + b30, "next"}},
  };
  for (const Case& c : cases) {
    platform::ClrScr();
    EXPECT_EQ(run(c.body), c.lines) << c.body;
  }
}

// The capture reads the escape sequences as the screen does: a string
// sequence longer than a row and sequences cut short by CAN or by a new
// ESC neither move the text nor wrap a row.
TEST_F(OutputCaptureTest, SequencesEndWhereTheScreenEndsThem) {
  const std::string s100(100, 's');
  const char* starts[] = {"\\033]0;", "\\033P"};
  for (const char* start : starts) {
    platform::ClrScr();
    EXPECT_EQ(run(std::string("printf '\033[1m") + start + s100 + "\033\\\\short\nnext\n'\n"),
              (std::vector<std::string>{"short", "next"}))
        << start;
  }
  // A full row after a sequence cut short: the row is full, not wrapped.
  const std::string x80(80, 'x');
  for (const char* cut : {"\033[2\030", "\033[2\033[m"}) {
    platform::ClrScr();
    EXPECT_EQ(run(std::string("printf '\033[1m") + cut + x80 + "\nnext\n'\n"),
              (std::vector<std::string>{x80, "next"}))
        << cut;
  }
}

// The cells of characters other than ASCII are the screen's: a wide
// character takes two, a combining accent none.
TEST_F(OutputCaptureTest, WideCharactersAndAccentsTakeTheirCells) {
  std::string cjk, accents, cjk39;
  for (int i = 0; i < 50; ++i) cjk += "\xE6\xBC\xA2";  // 50 CJK characters: 100 cells
  for (int i = 0; i < 60; ++i) accents += "e\xCC\x81";   // 60 letters with an accent: 60 cells
  for (int i = 0; i < 39; ++i) cjk39 += "\xE6\xBC\xA2";  // 78 cells, then a wide one that wraps
  const std::string wrapWide = "a" + cjk39 + "\xE6\xBC\xA2";
  for (const std::string& line : {cjk, accents, wrapWide, "\xE6\xBC\xA2" + std::string(79, 'w')}) {
    platform::ClrScr();
    EXPECT_EQ(run("printf '\033[1m%s\033[m\n%s\n' '" + line + "' next\n"),
              (std::vector<std::string>{line, "next"}));
  }
}

TEST_F(OutputCaptureTest, AtTheTerminalsOwnSize) {
  // On a tool screen of 132 columns a line wraps at 132, and one of 100
  // fits; both are lines of their own, also once escapes come.
  platform::HeadlessBackend& backend = platform::UseHeadless();
  backend.setTerminalSize(43, 132);
  platform::BeginToolScreen();
  const std::string a100(100, 'a'), b300(300, 'b');
  std::vector<std::string> expected = {a100, b300};
  for (const std::string& n : numbers(1, 50)) expected.push_back(n);
  expected.push_back(b300);
  EXPECT_EQ(run("printf '%s\\n' " + a100 + " " + b300 + "; seq 1 50; printf '\\033[1m" + b300 + "\\033[m\\n'\n"),
            expected);
  platform::EndToolScreen();
}

TEST_F(OutputCaptureTest, KeepsTheLastTenThousandLinesAndCountsTheRest) {
  std::vector<std::string> lines = run("seq 1 12500\n");
  ASSERT_EQ(lines.size(), platform::RunCapture::LineLimit);
  EXPECT_EQ(lines.front(), "2501");
  EXPECT_EQ(lines.back(), "12500");
  EXPECT_EQ(capture.droppedLines, 2500u);
}

// A line is kept whole however long it is, as plain text and through the
// emulator (after a cursor movement), in characters of one byte or more.
TEST_F(OutputCaptureTest, LongLinesAreKeptWhole) {
  std::string e3000;
  for (int i = 0; i < 3000; ++i) e3000 += "\xc3\xa9";
  const std::string x5000(5000, 'x');
  const std::string lines = "printf '%5000s\\n' '' | tr ' ' x; i=0; while [ $i -lt 3000 ]; do printf '\\303\\251'; i=$((i+1)); done; echo\n";
  for (const std::string& before : {std::string(), std::string("printf '\\033[H\\033[2Jstart\\n'\n")}) {
    SCOPED_TRACE(before);
    const std::vector<std::string> got = run(before + lines);
    ASSERT_EQ(got.size(), before.empty() ? 2u : 3u);
    // Compared whole, but not printed: they are long.
    EXPECT_TRUE(got[got.size() - 2] == x5000) << got[got.size() - 2].size() << " bytes";
    EXPECT_TRUE(got.back() == e3000) << got.back().size() << " bytes";
  }
}

// Only a line that alone would pass what is kept is cut: between two
// characters, and it says so.
TEST(RunCaptureTest, ALineLongerThanWhatIsKeptIsCutBetweenCharactersAndSaysSo) {
  platform::RunCapture capture;
  capture.addLine("first");
  std::string huge = "a";
  while (huge.size() < platform::RunCapture::LineBytes + 10) huge += "\xe2\x82\xac";
  capture.addLine(huge);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.droppedLines, 1u);
  const std::string& kept = capture.lines.back();
  EXPECT_TRUE(kept.ends_with(platform::RunCapture::CutMark));
  EXPECT_LE(kept.size(), platform::RunCapture::TextBytes);
  const std::string text = kept.substr(0, kept.size() - platform::RunCapture::CutMark.size());
  EXPECT_EQ(text.size() % 3, 1u);  // "a" and whole characters
  EXPECT_EQ(text, huge.substr(0, text.size()));
  EXPECT_EQ(capture.textBytes, kept.size());
}

TEST_F(OutputCaptureTest, AProgramThatDidNotStartLeavesNothing) {
  capture.lines = {"old"};
  capture.droppedLines = 3;
  EXPECT_NE(platform::RunProcess("C:\\no\\such\\program", "", nullptr, &capture).code, 0);
  EXPECT_TRUE(capture.lines.empty());
  EXPECT_EQ(capture.droppedLines, 0u);
}

// A screen of rows the test sets, for the capture on its own.
struct FakeTerminal : platform::OutputCapture::Terminal {
  std::vector<std::string> rows = std::vector<std::string>(25);
  int row = 0;
  void receive(const char*, std::size_t) override {}
  int cursorRow() const override { return row; }
  int cursorColumn() const override { return 0; }
  std::string rowText(int r) const override { return rows[static_cast<std::size_t>(r)]; }
  std::string cellText(int, int) const override { return " "; }
  int cellWidth(int, int) const override { return 1; }
};

// Out of memory at each step that keeps text: the line it was keeping is
// lost, nothing is thrown into the run, and the lines kept before stay.
TEST(OutputCaptureMemoryTest, AStepThatCannotAllocateDropsItsLine) {
  const std::string long200(200, 'x'), line200 = long200 + "\n";
  using Capture = platform::OutputCapture;
  struct Case {
    const char* step;
    std::function<void(Capture&, FakeTerminal&)> before, failing;
    std::vector<std::string> after;  // what the capture then holds
  } cases[] = {
      {"plain text", [](Capture&, FakeTerminal&) {},
       [&](Capture& c, FakeTerminal&) { c.plainText(line200.data(), line200.size()); }, {"kept"}},
      // The rest of a line lost in its middle is not kept as a line.
      {"plain text, then the line's rest",
       [](Capture&, FakeTerminal&) {},
       [&](Capture& c, FakeTerminal&) {
         c.plainText(long200.data(), long200.size());
         testing_support::StopFailingAllocations();
         c.plainText(" rest\nnext\n", 11);
       },
       {"kept", "next"}},
      {"leaving plain text", [&](Capture& c, FakeTerminal&) { c.plainText(long200.data(), 200); },
       [](Capture& c, FakeTerminal&) { c.leavePlainText(); }, {"kept"}},
      {"finishing plain text", [&](Capture& c, FakeTerminal&) { c.plainText(long200.data(), 200); },
       [](Capture& c, FakeTerminal&) { c.finish(); }, {"kept"}},
      {"finishing the rows",
       [&](Capture& c, FakeTerminal& t) {
         t.row = 1;
         c.leavePlainText();
         t.rows[1] = long200.substr(0, 80);
       },
       [](Capture& c, FakeTerminal&) { c.finish(); }, {"kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    platform::RunCapture run;
    FakeTerminal terminal;
    Capture capture(run, terminal, 25, 80);
    capture.plainText("kept\n", 5);
    c.before(capture, terminal);
    bool threw = false;
    std::size_t refused = 0;
    {
      testing_support::FailingAllocations failing;
      try {
        c.failing(capture, terminal);
      } catch (...) {
        threw = true;
      }
      refused = failing.refused();
    }
    EXPECT_FALSE(threw);
    EXPECT_GT(refused, 0u);  // the step did ask for memory
    EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.end()), c.after);
  }
}

}  // namespace

namespace {

// Colour changes and erases in the line keep the output plain text, whose
// lines are taken from the bytes: they are what the emulator's rows give
// for the same output once the output stopped being plain (a cursor
// shown, as the first thing written, ends it).
TEST_F(OutputCaptureTest, ColoursAndErasesInTheLineAreTakenAsTheScreenShowsThem) {
  const std::string a90(90, 'a'), b80(80, 'b');
  std::string e90, e80, e8;  // letters with an accent, of two bytes each
  for (int i = 0; i < 90; ++i) e90 += "\xC3\xA9";
  for (int i = 0; i < 80; ++i) e80 += "\xC3\xA9";
  for (int i = 0; i < 8; ++i) e8 += "\xC3\xA9";
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      // gcc's colours, each with an erase to the end of the line.
      {"printf '\\033[01m\\033[Khello.c:6:\\033[m\\033[K \\033[01;35m\\033[Kwarning: \\033[m\\033[Kx [\\033[01;35m\\033[K-Wall\\033[m\\033[K]\\n'\n",
       {"hello.c:6: warning: x [-Wall]"}},
      // A progress line redrawn in place, then erased to its start.
      {"printf '10%%\\r\\033[K50%%\\r\\033[2Kdone\\n'; printf 'abcdef\\r\\033[1K\\n'\n", {"done", " bcdef"}},
      // Erasing the rest of the second row of a long line.
      {"printf '" + a90 + "\\r\\033[31mxy\\033[0K\\033[m\\n'\n", {std::string(80, 'a') + "xy"}},
      // gcc in a UTF-8 locale: its quotation marks, and letters with
      // accents, one cell each; overwritten, tabbed over and erased after.
      {"printf '\\033[01;31m\\033[Kerror: \\033[m\\033[K\\342\\200\\230\\033[01m\\033[Ky\\033[m\\033[K\\342\\200\\231 x\\n'\n",
       {"error: \xE2\x80\x98y\xE2\x80\x99 x"}},
      {"printf 'caf\\303\\251 cr\\303\\250me\\rX\\tY\\033[K\\n'\n", {"Xaf\xC3\xA9 cr\xC3\xA8Y"}},
      {"printf '" + e90 + "\\rxy\\n'\n", {e80 + "xy" + e8}},
      // An erase with a wrap pending is left to the emulator.
      {"printf '" + b80 + "\\033[K\\nnext\\n'\n", {std::string(79, 'b'), "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    platform::ClrScr();
    EXPECT_EQ(run(c.body), c.lines);
    platform::ClrScr();
    EXPECT_EQ(run("printf '\\033[?25h'\n" + c.body), c.lines);
  }
}

}  // namespace
