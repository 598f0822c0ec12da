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

// The messages' own keys in a real terminal: F9 and F7 walk the list from
// the desktop in both directions and stop at its ends, the box shows the
// whole of a long message, and F5 builds again: after one fix the shorter
// list, after the last one the box that says the run was clean. The editor
// is called nano, so it is given the line and the column.
TEST_F(MessagesEndToEnd, NextAndPreviousWalkTheListAndF5BuildsAgain) {
  for (const char* tool : {"/usr/bin/cc", "/usr/bin/make"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  std::filesystem::create_directories(dir.file("bin"));
  const std::string name(60, 'y');
  dir.write("hello.c", "int f(void) { return 1 }\nint g(void) { return " + name + "; }\n");
  dir.write("Makefile", "all:\n\tcc -c hello.c\n");
  dir.write("bin/nano", "#!/bin/sh\nprintf '[%s]' \"$@\" >> " + dir.file("editor.out") + "\necho >> " +
                            dir.file("editor.out") + "\n");
  chmod(dir.file("bin/nano").c_str(), 0755);
  dir.write("tea.cnf", "hello.c\r\n\r\n\r\n\r\n\r\n\r\nhello\r\n" + testing_support::DosPathOf(dir.file("bin/nano")) +
                           "\r\nC:\\usr\\bin\\make\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n");
  const std::string root = std::filesystem::canonical(dir.path()).string();
  const std::string hello = "[" + root + "/hello.c]\n";

  PtySession s(options());
  ASSERT_TRUE(WaitForDesktop(s));
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("3 errors, 1 note") && !s.shows(Pause); }, 5000)) << s.screenText();
  EXPECT_TRUE(s.shows("F7 Previous  F9 Next  F5 Build again")) << s.screenText();
  // The second entry's row is cut; under the list its whole text.
  s.press(PtyKey::Down);
  // (The name is too long for a row of its own: it runs on to the next.)
  ASSERT_TRUE(s.waitFor([&] { return s.shows("undeclared (first use in this function)"); })) << s.screenText();
  EXPECT_TRUE(s.shows("hello.c:2:22: error: '" + name.substr(0, 50))) << s.screenText();
  EXPECT_TRUE(s.shows(name.substr(50) + "' undeclared (first use in this function)")) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("3 errors"); })) << s.screenText();

  std::string recorded;
  auto walk = [&](PtyKey key, const std::string& args) {
    s.press(key);
    recorded += args;
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("editor.out") && dir.read("editor.out") == recorded; }, 10000))
        << (dir.exists("editor.out") ? dir.read("editor.out") : "") << s.screenText();
    // The editor has ended and the desktop is drawn again before the next key.
    s.waitQuiet(100, 3000);
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s); })) << s.screenText();
  };
  auto atEnd = [&](PtyKey key, const char* said) {
    s.press(key);
    ASSERT_TRUE(s.waitFor([&] { return s.shows(said); })) << s.screenText();
    s.type(" ");
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows(said); })) << s.screenText();
    EXPECT_EQ(dir.read("editor.out"), recorded);  // no editor: nothing wraps round
  };
  walk(PtyKey::F9, "[+1,23]" + hello);
  walk(PtyKey::F9, "[+2,22]" + hello);
  walk(PtyKey::F9, "[+2,22]" + hello);  // the note
  walk(PtyKey::F9, "[+2][" + root + "/Makefile]\n");
  atEnd(PtyKey::F9, "No more messages");
  walk(PtyKey::F7, "[+2,22]" + hello);
  walk(PtyKey::F7, "[+2,22]" + hello);
  walk(PtyKey::F7, "[+1,23]" + hello);
  atEnd(PtyKey::F7, "No earlier messages");

  // One fix, F5 in the box: the same build again, its pause, the shorter list.
  auto buildAgain = [&] {
    s.press(PtyKey::F8);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("F5 Build again"); })) << s.screenText();
    s.press(PtyKey::F5);
    ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
    s.type(" ");
  };
  dir.write("hello.c", "int f(void) { return 1; }\nint g(void) { return " + name + "; }\n");
  buildAgain();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("2 errors, 1 note") && !s.shows(Pause) && !s.shows("hello.c:1:"); },
                        5000))
      << s.screenText();
  EXPECT_TRUE(s.shows("hello.c:2: error:")) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s); })) << s.screenText();
  // The last fix: the run was clean, the list is empty.
  dir.write("hello.c", "int f(void) { return 1; }\nint g(void) { return 2; }\n");
  buildAgain();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("The run was clean"); }, 5000)) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("The run was clean"); })) << s.screenText();
  s.press(PtyKey::F9);
  s.waitQuiet(300, 2000);
  EXPECT_TRUE(DesktopShown(s)) << s.screenText();
  EXPECT_FALSE(s.shows("No more messages")) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

}  // namespace
