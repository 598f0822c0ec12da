// The last run's output kept whole: its screen, its lines, the search and
// the save, after a real program ran through RunProgram.
#include "toolkit/views/output_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "child_watchdog.h"
#include "platform/files/os_services.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::Trimmed;

class OutputViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    InitToolkit();
    StartScreen();
    lastRun = {};
  }

  // The test program: 300 numbered lines, "FAIL" on lines 60, 150 and 240
  // (in colour on 150), run on the tool screen as a tool is.
  void runTestProgram(int rows = 25, int columns = 80) {
    keys_->setTerminalSize(rows, columns);
    dir.write("t.sh",
              "#!/bin/sh\ni=1\nwhile [ $i -le 300 ]; do\n"
              "  case $i in 60|240) echo \"test $i FAIL\";; 150) printf 'test %d \\033[31mfail\\033[m\\n' $i;;\n"
              "  *) echo \"test $i ok\";; esac\n  i=$((i+1))\ndone\n");
    chmod(dir.file("t.sh").c_str(), 0755);
    platform::BeginToolScreen();
    ASSERT_EQ(RunProgram(platform::HostToDos(dir.file("t.sh")), "").code, 0);
    platform::EndToolScreen();
    platform::ClrScr();
  }

  // The view on the keys given, then Esc; the screens it showed.
  void view(const std::function<void()>& script) {
    script();
    keys_->key(keys::Esc);
    keys_->shots.clear();
    ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { OutputView(); }));
  }
  const testing_support::Shot& shot(int fromEnd = 1) const { return keys_->shots[keys_->shots.size() - fromEnd]; }
  static std::string row(const testing_support::Shot& s, int r) { return Trimmed(s.row(r)); }

  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
  testing_support::ChildWatchdog watchdog;
};

TEST_F(OutputViewTest, ShowsTheLastScreenThenEveryLineFromTheFirst) {
  runTestProgram();
  ASSERT_EQ(lastRun.capture.lines.size(), 300u);
  // The last screen as the program left it: its last 24 lines, then the
  // row the cursor stayed on.
  view([&] { keys_->press(keys::Home).press(keys::End); });
  ASSERT_EQ(keys_->shots.size(), 3u);
  const auto& last = keys_->shots[0];
  EXPECT_EQ(row(last, 1), "test 277 ok");
  EXPECT_EQ(row(last, 24), "test 300 ok");
  EXPECT_EQ(row(last, 25), "");
  // Home: line 1 at the top, the status row at the bottom.
  const auto& home = keys_->shots[1];
  EXPECT_EQ(row(home, 1), "test 1 ok");
  EXPECT_EQ(row(home, 24), "test 24 ok");
  EXPECT_TRUE(home.row(25).starts_with(" lines 1-24 of 300 ")) << home.row(25);
  EXPECT_EQ(home.attr(1, 25), Attr(colors.menuForeground, colors.menuBackground));
  // End: the last screen again.
  EXPECT_EQ(keys_->shots[2].text, last.text);
  // What was under the view is back.
  EXPECT_EQ(Trimmed(testing_support::RowText(1)), "");
}

TEST_F(OutputViewTest, ScrollsByLineAndPageAndTheWheel) {
  runTestProgram();
  view([&] {
    keys_->press(keys::Home).press(keys::Down).press(keys::PgDn).press(keys::PgUp).press(keys::Up);
    keys_->wheel(false, 5, 5);
  });
  ASSERT_EQ(keys_->shots.size(), 7u);
  EXPECT_EQ(row(keys_->shots[2], 1), "test 2 ok");
  EXPECT_EQ(row(keys_->shots[3], 1), "test 26 ok");
  EXPECT_EQ(row(keys_->shots[4], 1), "test 2 ok");
  EXPECT_EQ(row(keys_->shots[5], 1), "test 1 ok");
  EXPECT_EQ(row(keys_->shots[6], 1), "test 4 ok");
  // From the last screen, Up and PgUp go on from the last page (lines
  // 277-300).
  view([&] { keys_->press(keys::Up); });
  EXPECT_EQ(row(keys_->shots[1], 1), "test 276 ok");
  view([&] { keys_->press(keys::PgUp); });
  EXPECT_EQ(row(keys_->shots[1], 1), "test 253 ok");
}

TEST_F(OutputViewTest, FindsHighlightsAndWalksTheHitsBothWays) {
  runTestProgram();
  // "/" and "fail": the first line holding it in any case; then n, n, n
  // (round to the first again), N.
  view([&] { keys_->type("/fail").key(keys::Enter).type("nnnN"); });
  auto hitRow = [&](const testing_support::Shot& s, const std::string& text) {
    for (int r = 1; r < s.rows; ++r)
      if (s.row(r).starts_with(text)) return r;
    return 0;
  };
  std::vector<std::string> walk = {"test 60 FAIL", "test 150 fail", "test 240 FAIL", "test 60 FAIL",
                                   "test 240 FAIL"};
  std::size_t found = 0;
  for (const auto& s : keys_->shots) {
    if (found >= walk.size()) break;
    int r = hitRow(s, walk[found]);
    if (r == 0 || s.row(s.rows).find(" lines ") != 0) continue;
    // The text in the select-bar colours, the rest of the line not.
    const std::size_t at = walk[found].find_first_of("Ff", 5);
    EXPECT_EQ(s.attr(static_cast<int>(at) + 1, r), Attr(colors.selectBarForeground, colors.selectBarBackground));
    EXPECT_EQ(s.attr(static_cast<int>(at) + 4, r), Attr(colors.selectBarForeground, colors.selectBarBackground));
    EXPECT_NE(s.attr(1, r), Attr(colors.selectBarForeground, colors.selectBarBackground));
    ++found;
  }
  EXPECT_EQ(found, walk.size());
}

// The search key again offers the last text: Enter on it goes to the next
// hit, as n does.
TEST_F(OutputViewTest, TheSearchKeyAgainFindsTheNextHit) {
  runTestProgram();
  view([&] { keys_->type("/fail").key(keys::Enter).type("/").key(keys::Enter); });
  const auto& last = shot();
  int hit = 0;
  for (int r = 1; r < last.rows; ++r)
    if (last.row(r).starts_with("test 150 fail")) hit = r;
  ASSERT_GT(hit, 0) << last.row(1);
  EXPECT_EQ(last.attr(10, hit), Attr(colors.selectBarForeground, colors.selectBarBackground));
}

TEST_F(OutputViewTest, AMissIsSaidAndTheViewStays) {
  runTestProgram();
  view([&] { keys_->press(keys::Home).type("/nowhere").key(keys::Enter).key(' '); });
  int box = keys_->find("not found");
  ASSERT_GE(box, 0);
  EXPECT_TRUE(keys_->shots[static_cast<std::size_t>(box)].has("\"nowhere\""));
  EXPECT_EQ(row(shot(), 1), "test 1 ok");
}

TEST_F(OutputViewTest, SavesEveryLineAsTheProgramWroteThem) {
  runTestProgram();
  platform::ChangeDir(platform::HostToDos(dir.path()));
  // The default name, then again: asked before it is replaced.
  view([&] { keys_->type("s").key(keys::Enter); });
  std::string expected;
  for (int i = 1; i <= 300; ++i)
    expected += "test " + std::to_string(i) + (i == 60 || i == 240 ? " FAIL" : i == 150 ? " fail" : " ok") + "\n";
  EXPECT_EQ(dir.read("output.txt"), expected);
  dir.write("output.txt", "old");
  view([&] { keys_->type("s").key(keys::Enter).type("n").key(keys::Esc); });
  EXPECT_TRUE(keys_->wasShown("File already exists"));
  EXPECT_EQ(dir.read("output.txt"), "old");
  // A file that cannot be written is said.
  view([&] { keys_->type("s"); for (int i = 0; i < 10; ++i) keys_->press(keys::Del);
             keys_->type("nodir/x.txt").key(keys::Enter).key(' '); });
  EXPECT_TRUE(keys_->wasShown("Cannot save"));
  EXPECT_FALSE(dir.exists("nodir"));
}

TEST_F(OutputViewTest, TheBoundDropsTheOldestLinesAndSaysHowMany) {
  dir.write("many.sh", "#!/bin/sh\nseq 1 12345\n");
  chmod(dir.file("many.sh").c_str(), 0755);
  platform::BeginToolScreen();
  ASSERT_EQ(RunProgram(platform::HostToDos(dir.file("many.sh")), "").code, 0);
  platform::EndToolScreen();
  view([&] { keys_->press(keys::Home); });
  EXPECT_EQ(row(shot(), 1), "2346");
  EXPECT_TRUE(shot().row(25).starts_with(" lines 2346-2369 of 12345, the first 2345 dropped ")) << shot().row(25);
  // The text bound: long lines drop the oldest too.
  platform::RunCapture capture;
  const std::string line(4000, 'x');
  for (int i = 0; i < 3000; ++i) capture.addLine(line);
  EXPECT_LE(capture.textBytes, platform::RunCapture::TextBytes);
  EXPECT_EQ(capture.lines.size() + capture.droppedLines, 3000u);
  EXPECT_EQ(capture.lines.size(), platform::RunCapture::TextBytes / 4000);
}

TEST_F(OutputViewTest, AtTheTerminalsSize) {
  runTestProgram(43, 132);
  keys_->setTerminalSize(43, 132);
  const std::string before = testing_support::Snapshot();
  view([&] { keys_->press(keys::Home); });
  ASSERT_EQ(shot().columns, 132);
  EXPECT_EQ(row(keys_->shots[0], 42), "test 300 ok");
  EXPECT_EQ(row(shot(), 42), "test 42 ok");
  EXPECT_TRUE(shot().row(43).starts_with(" lines 1-42 of 300 "));
  EXPECT_EQ(testing_support::Snapshot(), before);  // the screen under it again
}

// A resize lays the view out again at once, without a key: grown, the new
// rows show lines and the status row is the last; shrunk, the same.
TEST_F(OutputViewTest, FollowsAResizeAtOnce) {
  runTestProgram();
  view([&] { keys_->press(keys::Home).resize(43, 132); });
  ASSERT_EQ(shot().columns, 132);
  EXPECT_EQ(row(shot(), 42), "test 42 ok");
  EXPECT_TRUE(shot().row(43).starts_with(" lines 1-42 of 300 ")) << shot().row(43);
  view([&] { keys_->press(keys::End).press(keys::Up).resize(25, 80); });
  ASSERT_EQ(shot().rows, 25);
  EXPECT_TRUE(shot().row(25).starts_with(" lines 258-281 of 300 ")) << shot().row(25);  // the top line kept
}

TEST_F(OutputViewTest, CharactersShowAsTheProgramsScreenShowedThem) {
  lastRun.capture.addLine("error: \xE2\x80\x98y\xE2\x80\x99 in caf\xC3\xA9 \xFF!");
  lastRun.rows = 25;
  lastRun.columns = 80;
  lastRun.screen.assign(80 * 25 * 2, 0);
  lastRun.kept = true;
  view([&] { keys_->press(keys::Home); });
  EXPECT_EQ(row(shot(), 1), "error: 'y' in caf\x82 ?!");
}

// What is typed (code page 437) is found in the lines (UTF-8), whatever
// its letters, and highlighted cell for cell.
TEST_F(OutputViewTest, FindsTextBeyondAscii) {
  lastRun.capture.addLine("plain line");
  lastRun.capture.addLine("\xE2\x80\x98y\xE2\x80\x99 in caf\xC3\xA9 here");
  lastRun.rows = 25;
  lastRun.columns = 80;
  lastRun.screen.assign(80 * 25 * 2, 0);
  lastRun.kept = true;
  view([&] { keys_->type("/caf\x82").key(keys::Enter); });
  EXPECT_LT(keys_->find("not found"), 0);
  const auto& last = shot();
  ASSERT_EQ(row(last, 2), "'y' in caf\x82 here");
  const uint8_t bar = Attr(colors.selectBarForeground, colors.selectBarBackground);
  EXPECT_EQ(last.attr(8, 2), bar);
  EXPECT_EQ(last.attr(11, 2), bar);
  EXPECT_NE(last.attr(12, 2), bar);
  EXPECT_NE(last.attr(7, 2), bar);
  EXPECT_EQ(FindLine(lastRun.capture, "\xE2\x80\x99 in", 0, true), 1);
}

TEST_F(OutputViewTest, NothingBeforeAProgramRan) {
  keys_->shots.clear();
  ASSERT_TRUE(testing_support::RunUntilScriptEnds([] { OutputView(); }));
  EXPECT_TRUE(keys_->shots.empty());
}

}  // namespace
