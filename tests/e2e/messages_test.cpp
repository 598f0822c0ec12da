// The messages of a real build in a real terminal: the host's make and cc
// on a project with errors in two files, one of them in a sub-directory
// built by a sub-make; the editor is a script that records what it was
// given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::DesktopShown;
using testing_support::PtyKey;
using testing_support::PtySession;
using testing_support::WaitForDesktop;

class MessagesEndToEnd : public testing_support::EndToEndTest {};

constexpr const char* Pause = "Press any key to return to Tarveno";

TEST_F(MessagesEndToEnd, ABuildsErrorsOpenTheEditorAtTheirLines) {
  for (const char* tool : {"/usr/bin/cc", "/usr/bin/make"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  std::filesystem::create_directories(dir.file("sub"));
  std::filesystem::create_directories(dir.file("bin"));
  dir.write("hello.c", "int main(void) {\n  int unused;\n  return y;\n}\n");
  dir.write("sub/b.c", "int g(void) { return 1 }\n");
  dir.write("Makefile", "all:\n\t-cc -Wall -c hello.c\n\t$(MAKE) -C sub\n");
  dir.write("sub/Makefile", "all:\n\tcc -Wall -c b.c\n");
  // The editor is called vi, so it is given the line.
  dir.write("bin/vi", "#!/bin/sh\nprintf '[%s]' \"$@\" >> " + dir.file("editor.out") + "\necho >> " +
                          dir.file("editor.out") + "\n");
  chmod(dir.file("bin/vi").c_str(), 0755);
  const std::string tea = "hello.c\r\n\r\n\r\n\r\n\r\n\r\nhello\r\n" + testing_support::DosPathOf(dir.file("bin/vi")) +
                          "\r\nC:\\usr\\bin\\make\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n";
  dir.write("tea.cnf", tea);
  const std::string root = std::filesystem::canonical(dir.path()).string();

  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  auto build = [&] {
    s.type("l");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Execute Linker"); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
    s.type(" ");
  };

  build();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("sub/Makefile:2:") && !s.shows(Pause); }, 5000)) << s.screenText();
  EXPECT_TRUE(s.shows("4 errors, 1 warning, 1 note")) << s.screenText();
  for (const char* row : {"hello.c:3: error:", "hello.c:3: note:", "hello.c:2: warning: unused variable",
                          "sub/b.c:1: error: expected", "sub/Makefile:2: all: Error 1", "Makefile:3: all: Error 2"})
    EXPECT_TRUE(s.shows(row)) << row << "\n" << s.screenText();

  // Enter on each of the compiler's errors and warnings: the editor, then
  // the box again on the same entry.
  auto open = [&](int downs, const std::string& recorded) {
    for (int i = 0; i < downs; ++i) s.press(PtyKey::Down);
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("editor.out") && dir.read("editor.out") == recorded; }, 10000))
        << (dir.exists("editor.out") ? dir.read("editor.out") : "") << s.screenText();
    ASSERT_TRUE(s.waitFor([&] { return s.shows("4 errors, 1 warning, 1 note"); })) << s.screenText();
  };
  std::string recorded = "[+3][" + root + "/hello.c]\n";
  open(0, recorded);
  recorded += "[+2][" + root + "/hello.c]\n";
  open(2, recorded);
  recorded += "[+1][" + root + "/sub/b.c]\n";
  open(1, recorded);

  // Esc closes the box; F8 at the bar opens it again, the bar on sub/b.c.
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("sub/b.c:1:"); })) << s.screenText();
  s.press(PtyKey::F8);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("sub/b.c:1: error:"); })) << s.screenText();
  const int barRow = 3 + 4;  // the box's fourth row
  EXPECT_TRUE(s.rowHas(barRow, "sub/b.c:1: error:")) << s.screenText();
  EXPECT_NE(s.cell(10, barRow).bg, s.cell(10, barRow - 1).bg) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("sub/b.c:1:"); })) << s.screenText();

  // A clean build shows no box, and F8 then does nothing.
  dir.write("hello.c", "int main(void) { return 0; }\n");
  dir.write("sub/b.c", "int g(void) { return 1; }\n");
  build();
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows(Pause); })) << s.screenText();
  s.press(PtyKey::F8);
  s.waitQuiet(300, 2000);
  EXPECT_TRUE(DesktopShown(s)) << s.screenText();
  EXPECT_FALSE(s.shows("Makefile:")) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

}  // namespace
