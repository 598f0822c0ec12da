#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

class FileNamesEndToEnd : public testing_support::EndToEndTest {};

TEST_F(FileNamesEndToEnd, MainFileTypedInTheDialogIsSavedByF3) {
  // No tool on PATH: the defaults, but for the interpreter /bin/sh.
  std::filesystem::create_directory(dir.file("empty"));
  testing_support::PtyOptions o = options();
  o.env = {{"PATH", dir.file("empty")}, {"SHELL", ""}, {"VISUAL", ""}, {"EDITOR", ""}};
  PtySession s(o);
  ASSERT_TRUE(testing_support::WaitForDesktop(s));

  s.type("f");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  // The dialog, with the defaults of a directory without tea.cnf, and the
  // line that says they are not saved.
  ASSERT_TRUE(s.waitFor([&] {
    return s.shows("SET FILE NAMES") && s.shows("ESC - Abort") &&
           s.rowHas(18, "c:\\dos\\debug.com");
  })) << s.screenText();
  EXPECT_TRUE(s.rowHas(14, "c:\\dos\\edlin.com")) << s.screenText();
  EXPECT_TRUE(s.rowHas(13, "C:\\bin\\sh")) << s.screenText();
  EXPECT_TRUE(s.rowHas(20, "Proposed for this project: F3 saves")) << s.screenText();

  s.type("main.c");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(5, "main.c"); }))
      << s.screenText();
  EXPECT_EQ(s.cell(36, 5).ch, U'm');
  s.press(PtyKey::F3);
  // Back on the desktop once the dialog has saved.
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();

  std::string saved = dir.read("tea.cnf");
  EXPECT_EQ(saved.substr(0, 8), "main.c\r\n");
  EXPECT_EQ(saved,
            "main.c\r\n\r\n\r\n\r\n\r\n\r\n\r\nc:\\dos\\edlin.com\r\nc:\\dos\\link.exe\r\n"
            "C:\\bin\\sh\r\n\r\n.txt\r\nc:\\dos\\debug.com\r\n");

  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

}  // namespace
