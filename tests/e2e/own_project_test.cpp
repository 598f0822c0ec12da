// Tarveno started in a project of one's own with no settings files: the
// host's real cc, make and gdb on a fresh C project, an editor that records
// what it was given (a real one would wait for a person), and the bundled
// example's program entries, all in a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end.h"

namespace {
using testing_support::DesktopShown;
using testing_support::DosPathOf;
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;
using testing_support::WaitForDesktop;

constexpr const char* Pause = "Press any key to return to Tarveno";
constexpr const char* Proposed = "Proposed for this project: F3 saves";

class OwnProjectEndToEnd : public testing_support::EndToEndTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("proj"));
    dir.write("proj/Makefile",
              "hello: hello.c hello.h\n\tcc -Wall -g -o hello hello.c\nclean:\n\trm -f hello\n");
    dir.write("proj/hello.c",
              "#include <stdio.h>\n#include \"hello.h\"\nint main(void) { puts(GREETING); return 0; }\n");
    dir.write("proj/hello.h", "#define GREETING \"hello\"\n");
  }
  // A stand-in that appends its directory and arguments to NAME.out.
  void recorder(const std::string& path) const {
    const std::string out = dir.file(path + ".out");
    dir.write(path, "#!/bin/sh\n{ pwd; printf '[%s]' \"$@\"; echo; } >> '" + out + "'\n");
    chmod(dir.file(path).c_str(), 0755);
  }
  std::string recorded(const std::string& path) const {
    return dir.exists(path + ".out") ? dir.read(path + ".out") : "(not run)";
  }
  // The program in proj with the host's tools, the test's bin first.
  PtyOptions inProject(std::vector<std::pair<std::string, std::string>> vars) const {
    PtyOptions o = options();
    o.directory = dir.file("proj");
    o.env = {{"PATH", dir.file("bin") + ":/usr/bin:/bin"}, {"HOME", dir.path()},
             {"VISUAL", ""}, {"EDITOR", ""}, {"SHELL", ""}, {"DEBUGINFOD_URLS", ""}};
    for (auto& v : vars) o.env.push_back(std::move(v));
    return o;
  }
  static void openFileNames(PtySession& s) {
    s.type("f");
    ASSERT_TRUE(s.waitFor([&] { return s.shows("File Names..."); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows("SET FILE NAMES") && s.shows("ESC - Abort"); }))
        << s.screenText();
  }
  // A stand-in that returns at once has run: wait for its record and for
  // the desktop drawn after it.
  void ranThenDesktop(PtySession& s, const std::string& path) const {
    ASSERT_TRUE(s.waitFor([&] { return dir.exists(path + ".out"); }, 15000)) << s.screenText();
    s.waitQuiet(200, 3000);
    toDesktop(s);
  }
  static void toDesktop(PtySession& s) {
    ASSERT_TRUE(s.waitFor([&] { return DesktopShown(s) && !s.shows(Pause); }, 15000)) << s.screenText();
  }
};

TEST_F(OwnProjectEndToEnd, TheHostsToolsWorkOnAFreshCProjectWithNoSetUp) {
  for (const char* tool : {"/usr/bin/cc", "/usr/bin/make", "/usr/bin/gdb"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  // $EDITOR with arguments and a $SHELL that is fish are passed over: the
  // editor is the first of editor, vi, vim, nano, the interpreter /bin/sh.
  recorder("bin/editor");
  recorder("bin/vim");
  recorder("bin/fish");
  PtySession s(inProject({{"EDITOR", "vim -u NONE"}, {"SHELL", dir.file("bin/fish")}}));
  ASSERT_TRUE(WaitForDesktop(s));

  // A path longer than its field of 32 shows its start, an arrow at the
  // field's end saying there is more.
  std::string editor = DosPathOf(dir.file("bin/editor"));
  if (editor.size() > 32) editor = editor.substr(0, 31) + "\u25BA";
  const std::vector<std::pair<int, std::string>> shown = {
      {5, "hello.c"},           {6, "hello"},           {7, "hello.h"},
      {13, "C:\\bin\\sh"},      {14, editor},           {15, "C:\\usr\\bin\\make"},
      {16, "C:\\usr\\bin\\cc"}, {17, ".c"},             {18, "C:\\usr\\bin\\gdb"},
      {20, Proposed}};
  openFileNames(s);
  for (const auto& [row, text] : shown) EXPECT_TRUE(s.rowHas(row, text)) << text << "\n" << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();

  // The first entry of a bar item's menu, up to the pause after the tool.
  auto firstEntry = [&](const char* item, const char* entry) {
    s.type(item);
    ASSERT_TRUE(s.waitFor([&] { return s.shows(entry); })) << s.screenText();
    s.press(PtyKey::Enter);
    ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 30000)) << s.screenText();
  };
  // Comp on the main file: cc with the proposed switches names the
  // program hello. Link: make builds it.
  for (const auto& [item, entry] : {std::pair{"c", "Main File      - hello.c"}, {"l", "Execute Linker"}}) {
    SCOPED_TRACE(entry);
    std::filesystem::remove(dir.file("proj/hello"));
    firstEntry(item, entry);
    EXPECT_TRUE(dir.exists("proj/hello")) << s.screenText();
    s.type(" ");
    toDesktop(s);
  }

  // Comp on the main file with an error in it: the error in the messages
  // list.
  dir.write("proj/hello.c", "#include \"hello.h\"\nint main(void) { return nothing; }\n");
  firstEntry("c", "Main File      - hello.c");
  s.type(" ");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("hello.c:2: error:") && !s.shows(Pause); }))
      << s.screenText();
  s.press(PtyKey::Esc);
  toDesktop(s);

  // Edit on the main file: the editor runs in the project with the file.
  s.type("/");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose......."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ranThenDesktop(s, "bin/editor");
  const std::string project = std::filesystem::canonical(dir.file("proj")).string();
  EXPECT_EQ(recorded("bin/editor"), project + "\n[hello.c]\n");

  // "vim" typed as a bare name for the editor is found on PATH.
  openFileNames(s);
  for (int i = 0; i < 8; ++i) s.press(PtyKey::Down);
  for (int i = 0; i < 40; ++i) s.press(PtyKey::Del);
  s.type("vim");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(14, "vim "); })) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  s.type("/");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Choose......."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ranThenDesktop(s, "bin/vim");
  EXPECT_EQ(recorded("bin/vim"), project + "\n[hello.c]\n");
  EXPECT_EQ(recorded("bin/fish"), "(not run)");

  // Debug on the executable: gdb, on the program Link built.
  s.type("d");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Main File      - hello"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("(gdb)"); }, 30000)) << s.screenText();
  EXPECT_TRUE(s.shows("hello")) << s.screenText();
  s.type("quit\r");
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 15000)) << s.screenText();
  s.type(" ");
  toDesktop(s);

  // F3 writes exactly the values shown, "vim" as typed.
  EXPECT_FALSE(dir.exists("proj/tea.cnf"));
  openFileNames(s);
  s.press(PtyKey::F3);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  EXPECT_EQ(dir.read("proj/tea.cnf"),
            "hello.c\r\nhello.h\r\n\r\n\r\n\r\n\r\nhello\r\nvim\r\nC:\\usr\\bin\\make\r\nC:\\bin\\sh\r\n"
            "C:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n");
  openFileNames(s);
  EXPECT_FALSE(s.shows(Proposed)) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

// The bundled example's entries act on the example's directory; Shell to
// DOS into another project brings its settings, and F3 there leaves the
// example's tea.cnf as it was.
TEST_F(OwnProjectEndToEnd, TheExamplesEntriesAndShellToDosIntoAnotherProject) {
  for (const char* tool : {"/usr/bin/make", "/bin/ls", "/bin/sh"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  std::filesystem::create_directories(dir.file("example"));
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TARVENO_SOURCE_DIR) + "/examples/hello"))
    std::filesystem::copy(entry.path(), dir.file("example"));
  dir.write("example/hello", "built\n");
  dir.write("example/only-here.txt", "\n");
  const std::string teaCnf = dir.read("example/tea.cnf");
  PtyOptions o = inProject({{"PS1", "PROMPT> "}});
  o.directory = dir.file("example");
  PtySession s(o);
  ASSERT_TRUE(WaitForDesktop(s));

  // 5 "List the directory": ls -l of the example, not of /bin.
  s.type("e");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("5  List the directory"); })) << s.screenText();
  s.type("5");
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 15000)) << s.screenText();
  EXPECT_TRUE(s.shows("only-here.txt")) << s.screenText();
  s.type(" ");
  toDesktop(s);
  // 4 "Make clean": the example's make clean removes its program.
  s.type("e");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("4  Make clean"); })) << s.screenText();
  s.type("4");
  ASSERT_TRUE(s.waitFor([&] { return s.shows(Pause); }, 15000)) << s.screenText();
  EXPECT_TRUE(s.shows("rm -f hello")) << s.screenText();
  EXPECT_FALSE(s.shows("No rule to make target")) << s.screenText();
  EXPECT_FALSE(dir.exists("example/hello"));
  s.type(" ");
  toDesktop(s);

  // Shell to DOS, cd into the other project, exit.
  s.type("\\");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("Shell to DOS"); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.shows("PROMPT>"); }, 15000)) << s.screenText();
  s.type("cd ../proj\r");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "PROMPT>"); }, 15000)) << s.screenText();
  s.type("exit\r");
  toDesktop(s);
  openFileNames(s);
  EXPECT_TRUE(s.rowHas(5, "hello.c")) << s.screenText();
  EXPECT_TRUE(s.rowHas(7, "hello.h")) << s.screenText();
  EXPECT_TRUE(s.rowHas(20, Proposed)) << s.screenText();
  s.press(PtyKey::F3);
  ASSERT_TRUE(s.waitFor([&] { return !s.shows("SET FILE NAMES"); })) << s.screenText();
  EXPECT_EQ(dir.read("example/tea.cnf"), teaCnf);
  ASSERT_TRUE(dir.exists("proj/tea.cnf"));
  EXPECT_EQ(dir.read("proj/tea.cnf").substr(0, 18), "hello.c\r\nhello.h\r\n");
  // Its program entry is its own make clean.
  s.type("e");
  ASSERT_TRUE(s.waitFor([&] { return s.shows("4  Make clean"); })) << s.screenText();
  EXPECT_FALSE(s.shows("List the directory")) << s.screenText();
  s.press(PtyKey::Esc);
  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
}

}  // namespace
