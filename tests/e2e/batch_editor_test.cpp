// The batch file editor in a real terminal: Misc -> Batch File Editor ->
// Create, two lines typed, F3, Save File.
#include <gtest/gtest.h>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

class BatchEditorEndToEnd : public testing_support::EndToEndTest {};

TEST_F(BatchEditorEndToEnd, CreatedFileHoldsTheTwoTypedLines) {
  PtySession s(options());
  ASSERT_TRUE(testing_support::WaitForDesktop(s));

  s.type("m");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Batch File Editor"); })) << s.screenText();
  s.type("b");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "Create Batch File"); })) << s.screenText();
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Enter new file name"); })) << s.screenText();
  s.type("build it.bat");
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] {
    return s.rowHas(3, "File Name : build it.bat") && s.rowHas(23, "F3 or ESC for options menu");
  })) << s.screenText();
  EXPECT_TRUE(dir.exists("build it.bat"));  // created empty at once

  s.type("cc -o prog main.c");
  s.press(PtyKey::Down);
  s.type("./prog");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(7, "./prog"); })) << s.screenText();
  EXPECT_EQ(s.cell(23, 6).ch, U'c');
  s.press(PtyKey::F3);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Abort Changes"); })) << s.screenText();
  s.type("s");
  // Saved, then the desktop painted over the editor.
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("File Name :") && s.cell(40, 12).cp437 == 0xB1; }))
      << s.screenText();
  EXPECT_EQ(dir.read("build it.bat"), "cc -o prog main.c\r\n./prog\r\n");

  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

}  // namespace
