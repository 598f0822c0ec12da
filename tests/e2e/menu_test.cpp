// The menu bar and its pop-ups driven through a real terminal.
#include <gtest/gtest.h>

#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool rowHas(const PtySession& s, int row, const std::string& text) {
  return s.rowText(row).find(text) != std::string::npos;
}

TEST(MenuEndToEnd, FilePopupArrowsEscAndQuit) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 1, "Quit") && rowHas(s, 25, "Tarveno"); }))
      << s.screenText();
  // At start "File" is highlighted: select bar colours (light cyan on black).
  EXPECT_EQ(s.cell(3, 1).fg, 11);
  EXPECT_EQ(s.cell(3, 1).bg, 0);

  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "File Names...") && rowHas(s, 10, "Print Files..."); }))
      << s.screenText();
  EXPECT_EQ(s.cell(3, 3).bg, 0);  // entry 1 highlighted
  s.press(PtyKey::Down);
  ASSERT_TRUE(s.waitFor([&] { return s.cell(3, 4).bg == 0 && s.cell(3, 3).bg == 7; }))
      << s.screenText();
  s.press(PtyKey::Down);
  s.press(PtyKey::Down);  // over the separator to Set Directory...
  ASSERT_TRUE(s.waitFor([&] { return s.cell(3, 7).bg == 0; })) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !rowHas(s, 3, "File Names..."); })) << s.screenText();
  EXPECT_EQ(s.cell(3, 3).cp437, 0xB1);

  // Esc on the bar opens the Quit menu; "Quit program" ends the program.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Quit program"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_TRUE(s.termiosRestored())
      << testing_support::TermiosDifference(s.termiosBefore(), s.termiosNow());
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
}

TEST(MenuEndToEnd, RightAndLeftOpenNeighboursAndHotKeys) {
  testing_support::TempDir dir;
  PtyOptions options;
  options.directory = dir.path();
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 25, "Tarveno"); })) << s.screenText();
  // Left from File opens Quit at once; Cancel closes it and repaints.
  s.type("F");
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "File Names..."); })) << s.screenText();
  s.press(PtyKey::Left);
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Quit program"); })) << s.screenText();
  EXPECT_FALSE(rowHas(s, 3, "File Names..."));
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return !rowHas(s, 3, "Quit program"); })) << s.screenText();
  // "q" on the bar opens Quit, "q" there quits.
  s.type("q");
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
}

}  // namespace
