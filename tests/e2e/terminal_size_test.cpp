// A started program gets the whole terminal at its real size, follows its
// resizes, and leaves nothing behind: the desktop fills the terminal again,
// or, with --screen 80x25, keeps to its corner with blanks around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::DesktopShown;
using testing_support::PtyKey;
using testing_support::PtySession;
using testing_support::WaitForDesktop;

class TerminalSizeEndToEnd : public testing_support::EndToEndTest {
 protected:
  void SetUp() override {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TARVENO_SOURCE_DIR) + "/examples/hello"))
      std::filesystem::copy(entry.path(), dir.path());
  }
};

std::string sizeText(int columns, int rows) { return std::to_string(rows) + " " + std::to_string(columns); }

bool rowIs(const PtySession& s, int row, const std::string& text) {
  std::string shown = s.rowText(row);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown == text;
}

int rowShowing(const PtySession& s, int rows, const std::string& text) {
  for (int r = 1; r <= rows; ++r)
    if (rowIs(s, r, text)) return r;
  return 0;
}

// Nothing of a program left on the desktop: the shading on every row
// between the bar and the status line, across the whole width.
std::string leftOutside(const PtySession& s, int columns, int rows) {
  for (int r = 2; r < rows; ++r)
    for (int c = 1; c <= columns; ++c)
      if (s.cell(c, r).cp437 != 0xB1)
        return "cell " + std::to_string(c) + "," + std::to_string(r) + " is not the desktop's";
  return "";
}

// Nothing outside the 80x25 area of a fixed screen: blank cells in the
// terminal's colours.
std::string leftOutsideCorner(const PtySession& s, int columns, int rows) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      if (r <= 25 && c <= 80) continue;
      auto cell = s.cell(c, r);
      if (cell.ch != U' ' || cell.bg != -1)
        return "cell " + std::to_string(c) + "," + std::to_string(r) + " is not blank";
    }
  return "";
}

TEST_F(TerminalSizeEndToEnd, TheDosShellHasTheWholeTerminalAndItsResizes) {
  if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "/bin/sh is not installed";
  struct Size {
    int columns, rows;
  } sizes[] = {{132, 43}, {200, 60}};
  for (const Size& size : sizes) {
    const int columns = size.columns, rows = size.rows;
    SCOPED_TRACE(sizeText(columns, rows));
    auto o = options();
    o.columns = columns;
    o.rows = rows;
    o.env = {{"HOME", dir.path()}, {"PS1", "P> "}};
    PtySession s(o);
    ASSERT_TRUE(WaitForDesktop(s));
    EXPECT_EQ(leftOutside(s, columns, rows), "");

    s.type("\\");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Shell to DOS"); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(2, "P> "); }, 15000)) << s.screenText();

    // The shell's terminal is ours; a long line stays on one row.
    s.type("stty size; printf '%0120d\\n' 7\r");
    const std::string line = std::string(119, '0') + "7";
    ASSERT_TRUE(s.waitFor([&] {
      return rowIs(s, 3, sizeText(columns, rows)) && rowIs(s, 4, line) && s.rowHas(5, "P> ");
    })) << s.screenText();

    // A resize reaches the shell's programs.
    s.resize(columns + 10, rows + 5);
    s.type("stty size\r");
    ASSERT_TRUE(s.waitFor([&] { return rowShowing(s, rows + 5, sizeText(columns + 10, rows + 5)) > 0; }))
        << s.screenText();

    // A curses program fills the terminal and draws again when it changes.
    s.type(std::string(TARVENO_SIZE_PROBE) + "\r");
    auto probeShows = [&](int c, int r) {
      return s.rowHas(1, "PROBE " + std::to_string(c) + "x" + std::to_string(r)) &&
             s.cell(c, r).ch == U'#';
    };
    ASSERT_TRUE(s.waitFor([&] { return probeShows(columns + 10, rows + 5); })) << s.screenText();
    s.resize(columns, rows);
    ASSERT_TRUE(s.waitFor([&] { return probeShows(columns, rows); })) << s.screenText();
    s.type("q");
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5, "P> ") && !s.shows("PROBE"); })) << s.screenText();

    // A program that fills the bottom row of the whole terminal.
    s.type("clear; printf '\\033[" + std::to_string(rows) + ";1H%0" + std::to_string(columns) +
           "d' 5; read x; exit\r");
    const std::string bottom = std::string(size_t(columns) - 1, '0') + "5";
    ASSERT_TRUE(s.waitFor([&] { return rowIs(s, rows, bottom); })) << s.screenText();
    s.type("\r");

    // The desktop whole, and nothing of the program's around it.
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && leftOutside(s, columns, rows).empty(); }))
        << leftOutside(s, columns, rows) << "\n" << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
    testing_support::ExpectTerminalGivenBack(s);
  }
}

}  // namespace

// At 132x43, under xterm's description (runs erased and repeated) and
// tmux's (neither): the desktop fills the terminal, a dialog is centred by
// (26, 9), and what is typed into it stays in it across a resize.
TEST_F(TerminalSizeEndToEnd, ADialogIsCentredAndKeepsItsTextAcrossAResize) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    auto o = options();
    o.columns = 132;
    o.rows = 43;
    o.term = term;
    PtySession s(o);
    ASSERT_TRUE(WaitForDesktop(s));
    EXPECT_EQ(leftOutside(s, 132, 43), "");
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names..."); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3 + 9, "SET FILE NAMES"); })) << s.screenText();
    s.type("half");
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5 + 9, "- half"); })) << s.screenText();
    s.waitQuiet(100);  // the whole frame, the cursor's move last
    const int column = s.cursorColumn();
    EXPECT_EQ(s.cursorRow(), 5 + 9);
    s.resize(80, 25);
    // The frame puts the cursor last: wait for it before reading it.
    s.waitFor([&] { return s.rowHas(5, "- half") && s.rowHas(25, "Tarveno") && s.cursorColumn() == column - 26; });
    ASSERT_TRUE(s.rowHas(5, "- half") && s.rowHas(25, "Tarveno")) << s.screenText();
    EXPECT_EQ(s.cursorColumn(), column - 26);
    EXPECT_EQ(s.cursorRow(), 5);
    s.resize(132, 43);
    s.waitFor([&] { return s.rowHas(5 + 9, "- half") && s.rowHas(43, "Tarveno") && s.cursorColumn() == column; });
    ASSERT_TRUE(s.rowHas(5 + 9, "- half") && s.rowHas(43, "Tarveno")) << s.screenText();
    EXPECT_EQ(s.cursorColumn(), column);
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && leftOutside(s, 132, 43).empty(); }))
        << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
    testing_support::ExpectTerminalGivenBack(s);
  }
}

// The desktop fills the terminal and lays itself out again at once when
// it changes size; --screen 80x25 keeps today's corner in any terminal.
TEST_F(TerminalSizeEndToEnd, TheDesktopFillsTheTerminalOrKeepsTheCornerWhenFixed) {
  auto o = options();
  o.columns = 132;
  o.rows = 43;
  {
    PtySession s(o);
    ASSERT_TRUE(WaitForDesktop(s));
    EXPECT_TRUE(s.rowHas(1, "Quit"));
    EXPECT_EQ(leftOutside(s, 132, 43), "");
    EXPECT_EQ(s.cell(132, 1).bg, s.cell(20, 1).bg) << "the bar spans the width";
    s.resize(200, 60);
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && leftOutside(s, 200, 60).empty(); }))
        << s.screenText();
    // A pop-up open across a resize hangs under its item again.
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names..."); })) << s.screenText();
    s.resize(132, 43);
    ASSERT_TRUE(s.waitFor([&] {
      return s.rowHas(3, "File Names...") && s.rowHas(43, "Tarveno") && s.cell(132, 42).cp437 == 0xB1;
    })) << s.screenText();
    s.resize(200, 60);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names...") && s.rowHas(60, "Tarveno"); }))
        << s.screenText();
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return leftOutside(s, 200, 60).empty(); })) << s.screenText();
    s.resize(80, 25);
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && s.rowHas(25, "Tarveno"); })) << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
  o.args = {"--screen", "80x25"};
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));
  EXPECT_TRUE(s.rowHas(25, "Tarveno"));
  EXPECT_EQ(leftOutsideCorner(s, 132, 43), "");
  s.resize(200, 60);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(25, "Tarveno") && leftOutsideCorner(s, 200, 60).empty(); }))
      << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}
