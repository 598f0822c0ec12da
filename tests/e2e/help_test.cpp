#include <gtest/gtest.h>

#include <string>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

class HelpEndToEnd : public testing_support::EndToEndTest,
                     public ::testing::WithParamInterface<const char*> {};

// F1 in SET FILE NAMES after half a name, a link followed and Backspace
// back, Esc: the screen is as before and the typing goes on in the field.
TEST_P(HelpEndToEnd, HalfTypedNameSurvivesHelpAndItsLinks) {
  auto o = options();
  o.term = GetParam();
  PtySession s(o);
  ASSERT_TRUE(testing_support::WaitForDesktop(s));
  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("ESC - Abort"); })) << s.screenText();
  s.type("hal");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5, "- hal"); })) << s.screenText();
  ASSERT_TRUE(s.waitQuiet());
  const std::string before = s.screenText();
  const int column = s.cursorColumn(), row = s.cursorRow();

  s.press(PtyKey::F1);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, " MAIN file name ") && s.shows("Esc Close"); }))
      << s.screenText();
  if (std::string(GetParam()) == "xterm-256color") {
    // The default help colours: dark grey on light grey.
    EXPECT_EQ(s.cell(20, 6).bg, 7);
    EXPECT_EQ(s.cell(7, 6).fg, 8);
  }
  s.press(PtyKey::Enter);  // the topic's one link: the dialog's own topic
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, " SET FILE NAMES "); })) << s.screenText();
  s.press(PtyKey::Backspace);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, " MAIN file name "); })) << s.screenText();
  s.press(PtyKey::Esc);
  // Every cell as before and the cursor back in the field.
  ASSERT_TRUE(s.waitFor([&] {
    return s.screenText() == before && s.cursorColumn() == column && s.cursorRow() == row;
  })) << s.screenText() << "cursor " << s.cursorColumn() << "," << s.cursorRow();

  s.type("f.c");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5, "- half.c"); })) << s.screenText();
  s.press(PtyKey::F3);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  EXPECT_EQ(dir.read("tea.cnf").substr(0, 8), "half.c\r\n");
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Terminals, HelpEndToEnd, ::testing::Values("xterm-256color", "xterm-mono"),
                         [](const auto& info) {
                           return std::string(info.param) == "xterm-mono" ? "Mono" : "Colour";
                         });

}  // namespace
