// The tools of the example project started from the menus in a real
// terminal: the host's compiler through Comp and vi through Edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;
using testing_support::DesktopShown;
using testing_support::ExpectTerminalGivenBack;
using testing_support::QuitThroughTheMenu;
using testing_support::WaitForDesktop;

class ToolsEndToEnd : public testing_support::EndToEndTest {};

constexpr const char* Pause = "Press any key to return to Tarveno";

TEST_F(ToolsEndToEnd, CompileAndEditTheExampleProject) {
  for (const char* tool : {"/usr/bin/cc", "/usr/bin/vi"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TARVENO_SOURCE_DIR) + "/examples/hello"))
    std::filesystem::copy(entry.path(), dir.path());
  dir.write("broken.c", "int main(void) { return nothing; }\n");

  PtyOptions o = options();
  o.env = {{"HOME", dir.path()}};  // vi keeps its files here, not in the user's home
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));

  // Comp on the main file: the compiler runs quietly and builds the
  // program (the example's ticked switches name it hello), the pause
  // follows on the cleared tool screen.
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Main File      - hello.c"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
  EXPECT_EQ(s.rowText(1).find_first_not_of(' '), std::string::npos) << s.screenText();
  EXPECT_NE(s.rowText(2).find(Pause), std::string::npos) << s.screenText();
  EXPECT_EQ(s.cell(1, 2).fg, 7);  // light grey on black: the data colours swapped
  EXPECT_EQ(s.cell(1, 2).bg, 0);
  EXPECT_TRUE(dir.exists("hello"));
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows(Pause); })) << s.screenText();

  // Comp on a chosen file with an error: the compiler's messages stay on
  // the screen above the pause.
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose...."); })) << s.screenText();
  s.type("c");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Enter name of file to compile"); }))
      << s.screenText();
  s.type("broken.c");
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
  EXPECT_TRUE(s.shows("broken.c:")) << s.screenText();
  EXPECT_TRUE(s.shows("error")) << s.screenText();
  s.press(PtyKey::F2);  // a function key is one key press too (F1 opens help)
  // Then they are a list over the desktop, which Esc closes.
  ASSERT_TRUE(s.waitFor([&] { return s.shows("broken.c:1: error:") && !s.shows(Pause); }))
      << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("broken.c:1:"); })) << s.screenText();

  // Edit on the main file: vi shows hello.c; ":q" goes back to the
  // desktop without a pause.
  s.type("/");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose......."); })) << s.screenText();
  s.press(PtyKey::Enter);
  // A frame can arrive in pieces: wait for its first and a later row.
  ASSERT_TRUE(s.waitFor([&] {
    return s.shows("A small example project for Tarveno") && s.shows("#include \"hello.h\"");
  }, 15000)) << s.screenText();
  s.waitQuiet(200, 2000);
  s.type(":q");
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s); }, 15000)) << s.screenText();
  EXPECT_FALSE(s.shows(Pause));
  EXPECT_FALSE(s.shows("A small example project"));

  // Quit: exit code 0 and the terminal as it was.
  ASSERT_TRUE(QuitThroughTheMenu(s));
  ExpectTerminalGivenBack(s);
  EXPECT_EQ(dir.read("hello.c").substr(0, 2), "/*");  // vi left the file alone
}

}  // namespace
