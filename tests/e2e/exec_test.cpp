// Running the example project's program through Exec and working at the
// command interpreter through DOS, in a real terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/os_services.h"
#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool onScreen(const PtySession& s, const std::string& text) {
  return s.screenText().find(text) != std::string::npos;
}

// Two shaded cells far apart stand for the whole desktop, so a frame that has drawn just one of
// them, or only the status line, is not taken for it.
bool desktopShown(const PtySession& s) {
  return s.rowText(25).find("Tarveno") != std::string::npos && s.cell(80, 24).cp437 == 0xB1 &&
         s.cell(10, 5).cp437 == 0xB1;
}

// The first match from the top, counted from 1; 0 means the text is nowhere, which no expected row
// equals.
int rowOf(const PtySession& s, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (s.rowText(r).find(text) != std::string::npos) return r;
  return 0;
}

constexpr const char* Pause = "Press any key to return to Tarveno";
constexpr const char* Greeting = "Hello from the Tarveno example project";

TEST(ExecEndToEnd, RunTheBuiltExampleThenShellToDosAndChangeDirectory) {
  // Link really compiles, so a host without these tools skips the test instead of failing it.
  for (const char* tool : {"/usr/bin/cc", "/usr/bin/make", "/bin/sh"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  testing_support::TempDir dir;
  // The build works on a copy, so its output lands in the temporary directory and not in the
  // source tree.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TARVENO_SOURCE_DIR) + "/examples/hello"))
    std::filesystem::copy(entry.path(), dir.path());
  std::filesystem::create_directory(dir.file("sub"));

  PtyOptions options;
  options.directory = dir.path();
  // A fixed prompt gives the waits below a text to look for, whatever the tester's own shell
  // settings are.
  options.env = {{"HOME", dir.path()}, {"PS1", "PROMPT> "}};
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); })) << s.screenText();

  // Link runs make, which builds the example's program.
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  // A real compile runs before the pause appears, hence the much longer limit.
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, Pause); }, 30000)) << s.screenText();
  // The pause tells only that the run has ended; the file shows that it built something, and Exec
  // needs it next.
  ASSERT_TRUE(dir.exists("hello")) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s) && !onScreen(s, Pause); })) << s.screenText();

  // Exec, Main File: the program has no extension and runs; its output
  // stays above the pause.
  s.type("e");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Main File - hello"); })) << s.screenText();
  s.type("m");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, Pause); }, 15000)) << s.screenText();
  // Row 1 shows that nothing of the earlier make output is left above the program's own.
  EXPECT_EQ(rowOf(s, Greeting), 1) << s.screenText();
  EXPECT_EQ(rowOf(s, Pause), 3) << s.screenText();
  EXPECT_EQ(s.cell(1, 1).fg, 7);  // light grey on black: the data colours swapped
  EXPECT_EQ(s.cell(1, 1).bg, 0);
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s) && !onScreen(s, Pause); })) << s.screenText();
  const std::string home = platform::HostToDos(dir.path());
  EXPECT_NE(s.rowText(25).find(home.substr(0, 31)), std::string::npos) << s.rowText(25);

  // Shell to DOS: cd into a sub-directory and exit; the status line shows it.
  s.type("\\");
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Shell to DOS"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "PROMPT>"); }, 15000)) << s.screenText();
  EXPECT_EQ(rowOf(s, "Type EXIT to return to Tarveno"), 1) << s.screenText();
  s.type("cd sub\r");
  // The second prompt, on row 3, means that cd has finished; only then is "exit" typed.
  ASSERT_TRUE(s.waitFor([&] {
    return rowOf(s, "PROMPT> cd sub") == 2 && s.rowText(3).find("PROMPT>") != std::string::npos;
  }, 15000)) << s.screenText();
  s.type("exit\r");
  ASSERT_TRUE(s.waitFor([&] { return desktopShown(s); }, 15000)) << s.screenText();
  EXPECT_FALSE(onScreen(s, Pause));
  // A child process cannot change its parent's directory, so the new path on the status line shows
  // that the program took over where the shell ended.
  const std::string sub = platform::HostToDos(dir.file("sub"));
  EXPECT_NE(s.rowText(25).find(sub.substr(0, 31)), std::string::npos) << s.rowText(25);

  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return onScreen(s, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
  // Compared only after the exit, when the program has had its chance to put the terminal settings
  // back.
  EXPECT_TRUE(s.termiosRestored())
      << testing_support::TermiosDifference(s.termiosBefore(), s.termiosNow());
}

}  // namespace
