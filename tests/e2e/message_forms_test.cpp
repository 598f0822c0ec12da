// The user's own message forms in a real terminal: a tool only the user's
// forms file knows, its message in the messages box and the editor opened
// at its place; and a broken form told at start with its file and line,
// once, and again only when the file has changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::DesktopShown;
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;
using testing_support::WaitForDesktop;

class MessageFormsEndToEnd : public testing_support::EndToEndTest {
 protected:
  // The user's forms file under a configuration directory of its own.
  void writeUserForms(const std::string& text) {
    std::filesystem::create_directories(config.file("tarveno"));
    config.write("tarveno/forms", text);
  }
  PtyOptions withConfig() const {
    PtyOptions o = options();
    o.env.push_back({"XDG_CONFIG_HOME", config.path()});
    return o;
  }
  testing_support::TempDir config;
};

constexpr const char* Pause = "Press any key to return to Tarveno";

TEST_F(MessageFormsEndToEnd, AToolOnlyTheUsersFormsKnowOpensTheEditorAtItsPlace) {
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("bin"));
  dir.write("src/x.c", "int x;\n");
  dir.write("bin/checker", "#!/bin/sh\necho 'checking src'\necho 'checker: unused value in src/x.c at line 12, col 4'\n");
  chmod(dir.file("bin/checker").c_str(), 0755);
  // The editor is called nano, so it is given the line and the column.
  dir.write("bin/nano", "#!/bin/sh\nprintf '[%s]' \"$@\" >> " + dir.file("editor.out") + "\necho >> " +
                            dir.file("editor.out") + "\n");
  chmod(dir.file("bin/nano").c_str(), 0755);
  dir.write("tea.cnf", "x.c\r\n\r\n\r\n\r\n\r\n\r\nx\r\n" + testing_support::DosPathOf(dir.file("bin/nano")) + "\r\n" +
                           testing_support::DosPathOf(dir.file("bin/checker")) +
                           "\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n");
  writeUserForms("# the in-house checker\n"
                 "warning checker: %m in %f at line %l, col %c\tchecker: unused value in src/a.c at line 1, col 2\n");
  const std::string root = std::filesystem::canonical(dir.path()).string();

  PtySession s(withConfig());
  ASSERT_TRUE(WaitForDesktop(s));
  s.type("l");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Execute Linker"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("src/x.c:12: unused value") && !s.shows(Pause); }, 5000))
      << s.screenText();
  EXPECT_TRUE(s.shows("1 warning")) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return dir.exists("editor.out") && dir.read("editor.out") == "[+12,4][" + root + "/src/x.c]\n"; },
                        10000))
      << (dir.exists("editor.out") ? dir.read("editor.out") : "") << s.screenText();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("1 warning"); })) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

TEST_F(MessageFormsEndToEnd, ABrokenFormIsToldWithItsFileAndLineOncePerChange) {
  // A configuration directory deep enough that its name cannot fit a box.
  std::string deep = "tarveno-settings-of-a-user-with-a-long-name";
  for (int i = 0; i < 3; ++i) deep += "/and-a-directory-with-a-long-name-" + std::to_string(i);
  std::filesystem::create_directories(config.file(deep + "/tarveno"));
  config.write(deep + "/tarveno/forms", "error %f:%l: %m\nerror %f:%q\n");
  PtyOptions o = options();
  o.env.push_back({"XDG_CONFIG_HOME", config.file(deep)});

  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Form not taken, line 2 of "); })) << s.screenText();
  // The name's end is kept on the box's line, inside the 80 columns.
  bool named = false;
  for (int row = 1; row <= 25; ++row)
    named = named || (s.rowHas(row, "Form not taken, line 2 of ...") && s.rowHas(row, "\\tarveno\\forms"));
  EXPECT_TRUE(named) << s.screenText();
  EXPECT_TRUE(s.shows("%q is no field")) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("Form not taken"); })) << s.screenText();

  // Set Directory, left with Esc: the same file, nothing told again.
  auto setDirectory = [&] {
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "File Names..."); })) << s.screenText();
    for (int i = 0; i < 3; ++i) s.press(PtyKey::Down);
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("Working Directory"); })) << s.screenText();
    s.press(PtyKey::Esc);
  };
  setDirectory();
  s.waitQuiet(300, 3000);
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("Working Directory"); })) << s.screenText();
  EXPECT_FALSE(s.shows("Form not taken")) << s.screenText();

  // The file changed: its new mistake is told.
  config.write(deep + "/tarveno/forms", "# the same form, a new mistake\nerror %f:%l: %m\nerrors %f:%l\n");
  setDirectory();
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Form not taken, line 3 of "); })) << s.screenText();
  EXPECT_TRUE(s.shows("The kind must be error, warning or note")) << s.screenText();
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows("Form not taken"); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

}  // namespace
