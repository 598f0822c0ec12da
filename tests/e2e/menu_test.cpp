// The menu bar and its pop-ups driven through a real terminal.
#include <gtest/gtest.h>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;
using testing_support::ExpectTerminalGivenBack;

class MenuEndToEnd : public testing_support::EndToEndTest {};

TEST_F(MenuEndToEnd, FilePopupArrowsEscAndQuit) {
  PtySession s(options());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(1, "Quit") && s.rowHas(25, "Tarveno"); }))
      << s.screenText();
  // At start "File" is highlighted: select bar colours (light cyan on black).
  EXPECT_EQ(s.cell(3, 1).fg, 11);
  EXPECT_EQ(s.cell(3, 1).bg, 0);

  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names...") && s.rowHas(10, "Print Files..."); }))
      << s.screenText();
  EXPECT_EQ(s.cell(3, 3).bg, 0);  // entry 1 highlighted
  s.press(PtyKey::Down);
  ASSERT_TRUE(s.waitFor([&] { return s.cell(3, 4).bg == 0 && s.cell(3, 3).bg == 7; }))
      << s.screenText();
  s.press(PtyKey::Down);
  s.press(PtyKey::Down);  // over the separator to Set Directory...
  ASSERT_TRUE(s.waitFor([&] { return s.cell(3, 7).bg == 0; })) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.rowHas(3, "File Names..."); })) << s.screenText();
  EXPECT_EQ(s.cell(3, 3).cp437, 0xB1);

  // Esc on the bar opens the Quit menu; "Quit program" ends the program.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "Quit program"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
  ExpectTerminalGivenBack(s);
}

TEST_F(MenuEndToEnd, RightAndLeftOpenNeighboursAndHotKeys) {
  PtySession s(options());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) << s.screenText();
  // Left from File opens Quit at once; Cancel closes it and repaints.
  s.type("F");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names..."); })) << s.screenText();
  s.press(PtyKey::Left);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "Quit program"); })) << s.screenText();
  EXPECT_FALSE(s.rowHas(3, "File Names..."));
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return !s.rowHas(3, "Quit program"); })) << s.screenText();
  // "q" on the bar opens Quit, "q" there quits.
  s.type("q");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
}

}  // namespace
