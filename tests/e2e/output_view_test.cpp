// The user screen in a real terminal: a run through Link, then F5 at the
// desktop shows the screen it left and every line it wrote, at 80x25 and
// at 132x43, for seq, a script in colour and vi.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "end_to_end.h"
#include "platform/files/os_services.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtySession;

constexpr const char* Pause = "Press any key to return to Tarveno";

class OutputViewEndToEnd : public testing_support::EndToEndTest {
 protected:
  // Link runs run.sh with the body given; vi is the editor.
  void project(const std::string& body) {
    dir.write("run.sh", "#!/bin/sh\n" + body);
    chmod(dir.file("run.sh").c_str(), 0755);
    dir.write("tea.cnf", "\r\n\r\n\r\n\r\n\r\n\r\n\r\nC:\\usr\\bin\\vi\r\n" +
                             platform::HostToDos(dir.file("run.sh")) +
                             "\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n");
  }
  PtySession session(int columns, int rows) {
    auto o = options();
    o.columns = columns;
    o.rows = rows;
    return PtySession(o);
  }
  // Link, the program's keys (if any) once `ready` shows, the pause, a
  // key: the desktop again.
  ::testing::AssertionResult link(PtySession& s, const std::string& ready = "", const std::string& keys = "") {
    if (!s.waitFor([&] { return atDesktop(s); })) return ::testing::AssertionFailure() << s.screenText();
    s.type("l");
    if (!s.waitFor([&] { return s.shows("Execute Linker"); })) return ::testing::AssertionFailure() << s.screenText();
    s.press(PtyKey::Enter);
    if (!ready.empty()) {
      if (!s.waitFor([&] { return s.shows(ready); }, 15000)) return ::testing::AssertionFailure() << s.screenText();
      s.waitQuiet(200, 3000);
      s.type(keys);
    }
    if (!s.waitFor([&] { return s.shows(Pause); }, 15000)) return ::testing::AssertionFailure() << s.screenText();
    s.type(" ");
    if (!s.waitFor([&] { return atDesktop(s) && !s.shows(Pause); }))
      return ::testing::AssertionFailure() << s.screenText();
    return ::testing::AssertionSuccess();
  }
  // The desktop's status line, on the last row at any size.
  static bool atDesktop(const PtySession& s) { return s.shows("Press the first letter of a menu"); }
  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(OutputViewEndToEnd, SeqItsLastScreenAndEveryLine) {
  project("seq 1 500\n");
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    PtySession s = session(columns, rows);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(link(s));
    s.press(PtyKey::F5);
    ASSERT_TRUE(s.waitFor([&] { return trimmed(s.rowText(rows - 1)) == "500"; })) << s.screenText();
    EXPECT_EQ(trimmed(s.rowText(1)), std::to_string(500 - rows + 2));
    EXPECT_FALSE(s.shows(Pause));
    s.press(PtyKey::Home);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(rows, " lines 1-" + std::to_string(rows - 1) + " of 500"); }))
        << s.screenText();
    EXPECT_EQ(trimmed(s.rowText(1)), "1");
    s.press(PtyKey::End);
    ASSERT_TRUE(s.waitFor([&] { return trimmed(s.rowText(rows - 1)) == "500"; })) << s.screenText();
    // Saved, every line is as seq writes it.
    std::filesystem::remove(dir.file("output.txt"));
    s.type("s");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("output.txt"); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("output.txt") && !s.shows("Save the output as"); }))
        << s.screenText();
    ASSERT_EQ(std::system(("seq 1 500 | cmp -s - " + dir.file("output.txt")).c_str()), 0) << dir.read("output.txt");
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return atDesktop(s); })) << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

TEST_F(OutputViewEndToEnd, AScriptInColourFoundAndSaved) {
  project("i=1\nwhile [ $i -le 300 ]; do\n"
          "  if [ $i = 150 ]; then printf 'test %d \\033[1;31mFAIL\\033[m\\n' $i; else printf 'test %d \\033[32mok\\033[m\\n' $i; fi\n"
          "  i=$((i+1))\ndone\n");
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    std::filesystem::remove(dir.file("output.txt"));
    PtySession s = session(columns, rows);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(link(s));
    s.press(PtyKey::F5);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(rows - 1, "test 300 ok"); })) << s.screenText();
    EXPECT_EQ(s.cell(10, rows - 1).fg, 2);  // the program's green, as it left it
    s.type("/fail");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Find text") && s.shows("fail"); })) << s.screenText();
    s.press(PtyKey::Enter);
    int row = 0;
    ASSERT_TRUE(s.waitFor([&] {
      for (int r = 1; r < rows; ++r)
        if (s.rowText(r).starts_with("test 150 FAIL")) row = r;
      return row > 0 && s.rowHas(rows, " lines ");
    })) << s.screenText();
    // FAIL in the select-bar colours (light cyan on black by default),
    // the rest of its line in the tool's text colours.
    EXPECT_EQ(s.cell(10, row).fg, 11) << s.screenText();
    EXPECT_EQ(s.cell(13, row).fg, 11);
    EXPECT_EQ(s.cell(1, row).fg, 7);
    // Saved: every line as the program wrote it, without its colours.
    s.type("s");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("output.txt"); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return dir.exists("output.txt") && !s.shows("Save the output as"); })) << s.screenText();
    std::string expected;
    for (int i = 1; i <= 300; ++i) expected += "test " + std::to_string(i) + (i == 150 ? " FAIL\n" : " ok\n");
    EXPECT_EQ(dir.read("output.txt"), expected);
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return atDesktop(s); })) << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

TEST_F(OutputViewEndToEnd, TheScreenViLeft) {
  if (!std::filesystem::exists("/usr/bin/vi")) GTEST_SKIP() << "vi is not installed";
  dir.write("x.txt", "text in vi\n");
  project("echo before vi\nvi -u NONE -i NONE x.txt\necho after vi\n");
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    PtySession s = session(columns, rows);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(link(s, "text in vi", ":q\r"));
    s.press(PtyKey::F5);
    // vi gave back the screen it found when it left its own.
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(1, "before vi") && s.rowHas(2, "after vi"); })) << s.screenText();
    EXPECT_FALSE(s.shows("text in vi"));
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return atDesktop(s); })) << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

// The messages list and the view read one capture: F8 and F5 in either
// order, each as often as wanted.
TEST_F(OutputViewEndToEnd, MessagesAndTheViewInEitherOrder) {
  dir.write("x.c", "int x;\n");
  project("echo building\necho 'x.c:1:5: error: boom'\necho done\n");
  PtySession s(options());
  ASSERT_TRUE(testing_support::WaitForDesktop(s));
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 15000)) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("1 error"); })) << s.screenText();
  s.press(PtyKey::Esc);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); })) << s.screenText();
    s.press(PtyKey::F5);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(2, "x.c:1:5: error: boom") && s.rowHas(3, "done"); }))
        << s.screenText();
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); })) << s.screenText();
    s.press(PtyKey::F8);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("x.c:1: error: boom"); })) << s.screenText();
    s.press(PtyKey::Esc);
  }
  ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

// Every run is kept, the DOS shell's too.
TEST_F(OutputViewEndToEnd, TheDosShellsRun) {
  project("true\n");
  auto o = options();
  o.env = {{"PS1", "PROMPT> "}};
  PtySession s(o);
  ASSERT_TRUE(testing_support::WaitForDesktop(s));
  s.type("\\");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Shell to DOS"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("PROMPT>"); }, 15000)) << s.screenText();
  s.type("echo hello from the shell\r");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "hello from the shell"); })) << s.screenText();
  s.type("exit\r");
  ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); }, 15000)) << s.screenText();
  s.press(PtyKey::F5);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "hello from the shell"); })) << s.screenText();
  s.press(PtyKey::Home);
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(25, " lines 1-"); })) << s.screenText();
  EXPECT_TRUE(s.rowHas(1, "PROMPT> echo hello from the shell")) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return testing_support::DesktopShown(s); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

// F5 as each terminal's own entry says it sends it (the Linux console's
// differs from xterm's) reaches the desktop as the user-screen key.
TEST_F(OutputViewEndToEnd, TheKeyUnderEveryTerminal) {
  project("echo the last run\n");
  const std::pair<const char*, const char*> terms[] = {{"xterm-256color", "\033[15~"},
                                                       {"tmux-256color", "\033[15~"},
                                                       {"screen-256color", "\033[15~"},
                                                       {"linux", "\033[[E"}};
  for (auto [term, f5] : terms) {
    SCOPED_TRACE(term);
    auto o = options();
    o.term = term;
    PtySession s(o);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(link(s));
    s.send(f5);
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(1, "the last run"); })) << s.screenText();
    s.press(PtyKey::Esc);
    ASSERT_TRUE(s.waitFor([&] { return atDesktop(s); })) << s.screenText();
    ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  }
}

}  // namespace
