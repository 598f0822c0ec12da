// The colour configuration screen through a real terminal: a colour changed,
// saved, and found again at the next start.
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool rowHas(const PtySession& s, int row, const std::string& text) {
  return s.rowText(row).find(text) != std::string::npos;
}

bool desktopIn(const PtySession& s, int background) {
  if (!rowHas(s, 25, "Tarveno") || !rowHas(s, 1, "File")) return false;
  for (int row = 2; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column)
      if (s.cell(column, row).cp437 != 0xB1 || s.cell(column, row).bg != background) return false;
  return true;
}

void quit(PtySession& s) {
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
}

TEST(ColorSetupEndToEnd, ANewBackgroundSavedIsTheDesktopsAtTheNextStart) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  {
    PtySession s(options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor([&] { return desktopIn(s, 1); })) << s.screenText();

    // Misc, then "Change Colors...." (the second entry).
    s.type("m");
    ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 4, "Change Colors...."); })) << s.screenText();
    s.press(PtyKey::Down);
    s.press(PtyKey::Enter);
    // Waits cover the last rows of each frame, so a frame that arrives in
    // pieces is checked whole.
    ASSERT_TRUE(s.waitFor([&] {
      return rowHas(s, 1, "Foregrd") && s.cell(62, 1).bg == 0 &&
             rowHas(s, 23, "> Press any key ..<") && s.cell(20, 25).bg == 0;
    })) << s.screenText();
    // The bar opens on the shell bar's position: "Default", in the select bar colours.
    EXPECT_EQ(s.cell(62, 1).ch, U'D');
    EXPECT_EQ(s.cell(62, 1).fg, 10);
    EXPECT_EQ(s.cell(62, 1).bg, 0);
    EXPECT_EQ(s.cell(1, 2).ch, U'\u2592');
    EXPECT_EQ(s.cell(1, 2).fg, 14);
    EXPECT_EQ(s.cell(1, 2).bg, 1);
    EXPECT_EQ(s.cell(9, 10).bg, 1);  // main box

    // Backgrd, "A- Main background", one step right: blue becomes green.
    s.type("b");
    ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "A- Main background"); })) << s.screenText();
    s.type("a");
    ASSERT_TRUE(s.waitFor([&] {
      return rowHas(s, 4, "Use  \u2192  and  \u2190 to change") &&
             rowHas(s, 6, "Press ENTER when done");
    })) << s.screenText();
    EXPECT_TRUE(rowHas(s, 5, "A- Main background"));
    s.press(PtyKey::Right);
    ASSERT_TRUE(s.waitFor([&] { return s.cell(9, 10).bg == 2; })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.cell(30, 4).ch == U'\u2592'; })) << s.screenText();
    EXPECT_EQ(s.cell(30, 4).bg, 1);  // the shading from before the change

    // Save, then Quit / Exit.
    s.type("s");
    ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Save colors to disk"); })) << s.screenText();
    s.type("s");
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("colors.dat"); })) << s.screenText();
    s.type("q");
    ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Exit"); })) << s.screenText();
    s.type("e");
    // The shell's bar continues from the colour bar's last item: "\DOS".
    ASSERT_TRUE(s.waitFor([&] { return desktopIn(s, 2) && s.cell(58, 1).bg == 0; }))
        << s.screenText();
    quit(s);
  }
  std::string file = dir.read("colors.dat");
  EXPECT_EQ(file.substr(0, 36), "0\r\n7\r\n4\r\n0\r\n11\r\n0\r\n7\r\n10\r\n0\r\n15\r\n2\r\n");

  PtySession again(options);
  ASSERT_TRUE(again.started()) << again.error();
  ASSERT_TRUE(again.waitFor([&] { return desktopIn(again, 2); })) << again.screenText();
  quit(again);
}

}  // namespace
