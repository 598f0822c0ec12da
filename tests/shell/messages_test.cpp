// The messages of a run and the editor opened at their lines, with a real
// recording editor: a script that writes its directory and arguments.
#include "shell/messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_watchdog.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "scoped_env.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "toolkit/messages/messages_box.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using shell::projectSettings;

// Drives the message list from end to end: compiler output goes in through takeMessages, scripted
// keys walk the list in showMessages or at the menu bar, and a shell script set as the editor
// writes down what it was started with. Keys are queued before the loop runs. Afterwards the tests
// compare the script's record, the recorded screens and the toolkit's state. The list lives in the
// global shell::lastMessages, so SetUp empties it for each test.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("sub dir"));
    dir.write("hello.c", "\n");
    dir.write("sub dir/b.c", "\n");
    // Must come after loadSettings, which without a "tea.cnf" puts the default editor path back.
    projectSettings.editorPath = editor("vim");
    shell::lastMessages.clear();
    shell::drawDesktop();
  }

  // bin/<name>: appends its arguments, one a line in brackets, and a line
  // "--" to bin/editor.out.
  std::string editor(const std::string& name) const {
    // The quoted "$@" keeps a path with a space on one line, and ">>" lets several starts add up
    // in one file.
    dir.write("bin/" + name, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo --; } >> " +
                                 dir.file("bin/editor.out") + "\n");
    chmod(dir.file("bin/" + name).c_str(), 0755);
    return platform::HostToDos(dir.file("bin/" + name));
  }
  // The editor script creates the file, so an empty result means that no editor was started.
  std::string recorded() const { return dir.exists("bin/editor.out") ? dir.read("bin/editor.out") : ""; }

  void takeLines(std::initializer_list<std::string> lines) {
    platform::RunCapture capture;
    for (const std::string& line : lines) capture.addLine(line);
    capture.runDirectory = platform::GetCurrentDir();
    shell::takeMessages(capture);
  }

  testing_support::TempDir dir;
  testing_support::ChildWatchdog watchdog{std::chrono::seconds(20)};
  // This hides the namespace alias of the same name, yet keys::Enter still compiles: a lookup
  // before "::" ignores variables.
  testing_support::RecordingBackend* keys = nullptr;
};

TEST_F(MessagesTest, EachEditorGetsThePlaceInItsOwnForm) {
  // An entry at line 8, column 18; at line 8 alone; without a line.
  struct Case {
    const char* editor;
    const char* lineAndColumn;
    const char* lineAlone;
  } cases[] = {
      {"vim", "\"+call cursor(8,18)\"", "+8"},
      {"C:\\usr\\bin\\nvim", "\"+call cursor(8,18)\"", "+8"},
      {"vi", "+8", "+8"},
      {"nano", "+8,18", "+8"},
      {"ne", "+8,18", "+8"},
      {"/usr/bin/emacs", "+8:18", "+8"},
      {"kak", "+8:18", "+8"},
      {"micro", "+8:18", "+8"},
      {"joe", "+8", "+8"},
      {"jed", "+8", "+8"},
      {"mcedit", "+8", "+8"},
      {"code", "", ""},
      {"vim.basic", "\"+call cursor(8,18)\"", "+8"},
      {"/usr/bin/vim.gtk3", "\"+call cursor(8,18)\"", "+8"},
      {"vim.tiny", "+8 \"+normal! 017l\"", "+8"},
      {"myvi", "", ""},
  };
  // Names judged by themselves: none of them is on this PATH.
  testing_support::ScopedEnv env({{"PATH", dir.file("sub dir")}});
  const std::string file = "\"C:\\p\\my file.c\"";
  auto with = [&](const char* place) { return *place ? std::string(place) + " " + file : file; };
  toolkit::Diagnostic d;
  d.file = "C:\\p\\my file.c";
  for (const Case& c : cases) {
    d.line = 8;
    d.column = 18;
    EXPECT_EQ(shell::editorCommand(c.editor, d), with(c.lineAndColumn)) << c.editor;
    d.column = 0;
    EXPECT_EQ(shell::editorCommand(c.editor, d), with(c.lineAlone)) << c.editor;
    d.line = 0;
    EXPECT_EQ(shell::editorCommand(c.editor, d), file) << c.editor;
  }
  // The vim form reaches the editor as one argument.
  d.line = 8;
  d.column = 18;
  EXPECT_EQ(platform::SplitCommandTail(shell::editorCommand("vim", d)),
            (std::vector<std::string>{"+call cursor(8,18)", "/p/my file.c"}));
}

// Debian's editor and vi are links through /etc/alternatives to a vim
// build: the program the links end at takes the place.
TEST_F(MessagesTest, AnEditorReachedThroughLinksIsJudgedByWhereTheyEnd) {
  editor("vim.basic");
  editor("vim.tiny");
  std::filesystem::create_directories(dir.file("bin/alternatives"));
  std::filesystem::create_symlink("../vim.basic", dir.file("bin/alternatives/editor"));
  std::filesystem::create_symlink("alternatives/editor", dir.file("bin/editor"));
  std::filesystem::create_symlink("vim.tiny", dir.file("bin/vi"));
  testing_support::ScopedEnv env({{"PATH", dir.file("bin")}});
  takeLines({"hello.c:4:16: error: 'y' undeclared"});
  const std::string file = "[" + dir.file("hello.c") + "]\n--\n";
  struct Case {
    std::string editorPath, received;
  } cases[] = {
      {platform::HostToDos(dir.file("bin/editor")), "[+call cursor(4,16)]\n" + file},
      {"editor", "[+call cursor(4,16)]\n" + file},  // found on PATH as it is run
      {"vi", "[+4]\n[+normal! 015l]\n" + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editorPath);
    std::filesystem::remove(dir.file("bin/editor.out"));
    projectSettings.editorPath = c.editorPath;
    keys->key(keys::Enter).programEnds();
    keys->key(keys::Esc);
    ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
    EXPECT_EQ(recorded(), c.received);
  }
}

// gcc counts cells, clang bytes; each editor is given the column in its
// own unit, counted on the line the file holds.
TEST_F(MessagesTest, TheColumnReachesEachEditorInItsOwnUnit) {
  // y: cell and character 32, byte 36; q (after a tab): cell 17, byte and
  // character 10.
  dir.write("u.c", "const char *s = \"\xE2\x80\x98" "a\xE2\x80\x99\"; int x = y;\n\tint z = q;\n");
  takeLines({"u.c:1:32: error: \xE2\x80\x98y\xE2\x80\x99 undeclared here (not in a function)",
             "u.c:2:17: error: \xE2\x80\x98q\xE2\x80\x99 undeclared here (not in a function)",
             "u.c:9:32: error: a line the file does not have"});
  const std::vector<toolkit::Diagnostic> gcc = shell::lastMessages;
  takeLines({"u.c:1:36: error: use of undeclared identifier 'y'", "1 error generated."});
  const toolkit::Diagnostic clang = shell::lastMessages.at(0);
  ASSERT_EQ(gcc.size(), 3u);
  testing_support::ScopedEnv env({{"PATH", dir.file("sub dir")}});
  const std::string file = " " + platform::FileNameWord(gcc[0].file);
  struct Case {
    const char* editor;
    std::string y, q, pastTheEnd;
  } cases[] = {
      {"vim", "\"+call cursor(1,36)\"", "\"+call cursor(2,10)\"", "\"+call cursor(9,32)\""},
      {"vim.tiny", "+1 \"+normal! 031l\"", "+2 \"+normal! 09l\"", "+9 \"+normal! 031l\""},
      {"nano", "+1,32", "+2,17", "+9,32"},
      {"emacs", "+1:32", "+2:17", "+9:32"},
      {"kak", "+1:36", "+2:10", "+9:32"},
      {"micro", "+1:32", "+2:10", "+9:32"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::editorCommand(c.editor, gcc[0]), c.y + file) << c.editor;
    EXPECT_EQ(shell::editorCommand(c.editor, gcc[1]), c.q + file) << c.editor;
    EXPECT_EQ(shell::editorCommand(c.editor, gcc[2]), c.pastTheEnd + file) << c.editor;
    EXPECT_EQ(shell::editorCommand(c.editor, clang), c.y + file) << c.editor;
  }
  // A file that cannot be read passes the column on as printed.
  chmod(dir.file("u.c").c_str(), 0);
  if (access(dir.file("u.c").c_str(), R_OK) != 0) {
    EXPECT_EQ(shell::editorCommand("vim", gcc[0]), "\"+call cursor(1,32)\"" + file);
  }
}

// Real tools on fixture projects, the editor reached through Debian's
// link named editor (to vim): the first failure's place, its column in
// vim's bytes.
TEST_F(MessagesTest, RealFailuresReachTheEditorLinkAtTheirPlace) {
  struct Run {
    const char* probe;
    std::vector<std::pair<const char*, std::string>> files;
    const char* program;
    const char* commandLine;
    const char* file;       // the first entry's
    std::string received;   // the place words the editor gets
  };
  const std::string quoted = "\"\xE2\x80\x98" "a\xE2\x80\x99\"";
  const std::vector<Run> runs = {
      {"gcc --version", {{"u.c", "const char *s = " + quoted + "; int x = y;\n"}}, "gcc", "-c u.c -o u.o", "u.c",
       "[+call cursor(1,36)]"},
      {"/usr/bin/python3 -m pytest --version",
       {{"pkg/__init__.py", ""}, {"pkg/signer.py", "def sign(x):\n    return x[\"key\"]\n"},
        {"tests/test_s.py", "import pkg.signer\n\ndef test_sign():\n    pkg.signer.sign({})\n"}},
       "/usr/bin/python3", "-m pytest -p no:cacheprovider tests", "tests/test_s.py", "[+4]"},
      {"/usr/bin/python3 -m pytest --version",
       {{"pkg/__init__.py", ""}, {"pkg/bad.py", "def f():\n    x = (1,\n"}, {"tests/test_b.py", "import pkg.bad\n"}},
       "/usr/bin/python3", "-m pytest -p no:cacheprovider tests/test_b.py", "pkg/bad.py", "[+2]"},
      {"cargo --version",
       {{"Cargo.toml", "[package]\nname = \"k\"\nversion = \"0.1.0\"\nedition = \"2021\"\n"},
        {"src/lib.rs", "pub fn f() -> i32 { 1 }\n"},
        {"tests/t.rs", "#[test]\nfn t() {\n    let _s = " + quoted + "; assert_eq!(k::f(), 2);\n}\n"}},
       "cargo", "test -q --offline", "tests/t.rs", "[+call cursor(3,25)]"},  // rustc: character 21
  };
  editor("vim.basic");
  std::filesystem::create_symlink("vim.basic", dir.file("bin/editor"));
  const std::string path = dir.file("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  testing_support::ScopedEnv env({{"PATH", path}, {"LC_ALL", "C.UTF-8"}, {"RUST_BACKTRACE", "0"}});
  projectSettings.editorPath = "editor";
  for (const Run& run : runs) {
    if (std::system((std::string(run.probe) + " >/dev/null 2>&1").c_str()) != 0) continue;
    SCOPED_TRACE(run.commandLine);
    testing_support::TempDir project;
    for (const auto& [name, text] : run.files) {
      std::filesystem::create_directories(std::filesystem::path(project.file(name)).parent_path());
      project.write(name, text);
    }
    std::filesystem::remove(dir.file("bin/editor.out"));
    const std::string home = platform::GetCurrentDir();
    ASSERT_EQ(platform::ChangeDir(platform::HostToDos(project.path())), 0);
    keys->programEnds();
    shell::runForMessages(run.program, run.commandLine, shell::ToolScreen::DataSwapped, true);
    ASSERT_EQ(platform::ChangeDir(home), 0);
    ASSERT_FALSE(shell::lastMessages.empty());
    EXPECT_EQ(shell::lastMessages[0].name, run.file);
    EXPECT_EQ(shell::lastMessages[0].kind, toolkit::DiagnosticKind::Error);
    keys->key(keys::Enter).programEnds();
    keys->key(keys::Esc);
    ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
    EXPECT_EQ(recorded(), run.received + "\n[" + project.file(run.file) + "]\n--\n");
  }
}

TEST_F(MessagesTest, EnterOpensEachEntryAndTheBoxComesBackOnIt) {
  takeLines({"hello.c:4:16: error: 'y' undeclared", "make[1]: Entering directory '" + dir.file("sub dir") + "'",
             "b.c:1:23: warning: expected ';'", "ld: cannot find -lfoo"});
  ASSERT_EQ(shell::lastMessages.size(), 3u);
  keys->key(keys::Enter).programEnds();
  keys->press(keys::Down).key(keys::Enter).programEnds();
  keys->press(keys::Down).key(keys::Enter);  // names no file: nothing happens
  keys->key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
  EXPECT_EQ(recorded(), "[+call cursor(4,16)]\n[" + dir.file("hello.c") + "]\n--\n[+call cursor(1,23)]\n[" + dir.file("sub dir/b.c") + "]\n--\n");
  // After the second editor the box was back with the bar on its entry.
  int last = static_cast<int>(keys->shots.size()) - 1;
  EXPECT_TRUE(keys->shots[static_cast<std::size_t>(last)].has("2 errors, 1 warning"));
  EXPECT_EQ(toolkit::messagesIndex, 2);
  EXPECT_TRUE(testing_support::DesktopShown());
  EXPECT_FALSE(testing_support::OnScreen("2 errors, 1 warning"));
}

// F9 in the box opens the entry under the bar when none was opened yet,
// the one after the last opened from then on.
TEST_F(MessagesTest, F9InTheBoxOpensTheEntryUnderTheBarFirst) {
  takeLines({"hello.c:4:16: error: 'y' undeclared", "hello.c:5:1: warning: unused variable 'z'"});
  ASSERT_EQ(shell::lastMessages.size(), 2u);
  keys->press(keys::F9).programEnds();
  keys->press(keys::F9).programEnds();
  keys->key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
  EXPECT_EQ(recorded(), "[+call cursor(4,16)]\n[" + dir.file("hello.c") + "]\n--\n[+call cursor(5,1)]\n[" +
                            dir.file("hello.c") + "]\n--\n");
}

// The name in the box is shown once: l-stroke (no 437) keeps the name's
// UTF-8 bytes; shown, box-drawing and e-acute are two 437 bytes that would
// read as one UTF-8 letter if shown again.
TEST_F(MessagesTest, AGoneFilesNameIsShownAsItsLetters) {
  const std::string name = "\xC5\x82\xE2\x95\x94\xC3\xA9.c";
  dir.write(name, "\n");
  takeLines({name + ":4:16: error: 'y' undeclared"});
  std::filesystem::remove(dir.file(name));
  keys->key(keys::Enter).type(" ").key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
  EXPECT_TRUE(keys->wasShown("File does not exist"));
  EXPECT_TRUE(keys->wasShown("\\?\xC9\x82.c"));
}

TEST_F(MessagesTest, AFileGoneMeanwhileIsSaidAndTheBoxStays) {
  takeLines({"hello.c:4:16: error: 'y' undeclared"});
  // Removed only after takeMessages, so the entry is already in the list when its file goes.
  std::filesystem::remove(dir.file("hello.c"));
  // The space closes the error box; Esc then has to close the list that is still open.
  keys->key(keys::Enter).type(" ").key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
  EXPECT_TRUE(keys->wasShown("File does not exist"));
  EXPECT_EQ(recorded(), "");
}

TEST_F(MessagesTest, F5WhereTheRunsDirectoryIsGoneSaysSoAndRunsNothing) {
  std::filesystem::create_directories(dir.file("gone"));
  dir.write("gone/a.c", "\n");
  dir.write("bin/tool", "#!/bin/sh\necho run >> " + dir.file("bin/tool.out") + "\necho 'a.c:1: error: e'\n");
  chmod(dir.file("bin/tool").c_str(), 0755);
  const std::string home = platform::GetCurrentDir();
  ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir.file("gone"))), 0);
  keys->programEnds();
  shell::runForMessages(platform::HostToDos(dir.file("bin/tool")), "", shell::ToolScreen::DataSwapped, true);
  ASSERT_EQ(platform::ChangeDir(home), 0);
  ASSERT_EQ(shell::lastMessages.size(), 1u);
  std::filesystem::remove_all(dir.file("gone"));
  keys->press(keys::F5).type(" ").key(keys::Esc);
  ASSERT_TRUE(testing_support::RunUntilScriptEnds(shell::showMessages));
  EXPECT_TRUE(keys->wasShown("Cannot build again in"));
  EXPECT_EQ(dir.read("bin/tool.out"), "run\n");  // not run again anywhere
  EXPECT_EQ(shell::lastMessages.size(), 1u);
  EXPECT_EQ(platform::GetCurrentDir(), home);
}

TEST_F(MessagesTest, F8AtTheBarOpensTheLastListAndNothingWithoutOne) {
  // No list: F8 does nothing, the bar reads the next key.
  keys->press(keys::F8);
  // False is the expected result here: the bar is still waiting for a key when the script runs
  // out.
  EXPECT_FALSE(testing_support::RunUntilScriptEnds(shell::mainMenuLoop));
  EXPECT_FALSE(keys->wasShown("error"));
  takeLines({"hello.c:4:16: error: 'y' undeclared"});
  // Without this, wasShown could also match a screen from the first run.
  keys->shots.clear();
  keys->press(keys::F8).key(keys::Esc);
  EXPECT_FALSE(testing_support::RunUntilScriptEnds(shell::mainMenuLoop));
  EXPECT_TRUE(keys->wasShown("hello.c:4: error: 'y' undeclared"));
  EXPECT_TRUE(testing_support::DesktopShown());
  // A run without entries empties the list.
  takeLines({"all done"});
  EXPECT_TRUE(shell::lastMessages.empty());
}

}  // namespace

namespace {

// Resized while help is over it, the box is laid out again for the new
// size once help closes.
TEST_F(MessagesTest, TheBoxUnderHelpFollowsAResize) {
  keys->setTerminalSize(25, 120);
  platform::TerminalResized();
  shell::drawDesktop();
  takeLines({"hello.c:4:16: error: 'y' undeclared", "hello.c:5:1: warning: w"});
  keys->press(keys::F8).press(keys::F1).resize(25, 90).key(keys::Esc);
  EXPECT_FALSE(testing_support::RunUntilScriptEnds(shell::mainMenuLoop));
  keys->present();
  const testing_support::Shot& shot = keys->shots.back();
  ASSERT_EQ(shot.columns, 90);
  EXPECT_EQ(shot.row(3, 88, 88), std::string(1, static_cast<char>(toolkit::BorderChar(toolkit::topRight)))) << shot.text;
  EXPECT_EQ(shot.row(3, 89, 90), "\xB1\xB1");
}

}  // namespace

namespace {

// F5 in the box builds again; a clean run says so in a box over the
// desktop and its bar, not over what the build wrote.
TEST_F(MessagesTest, ACleanRunIsSaidOverTheDesktop) {
  dir.write("bin/tool", "#!/bin/sh\nif [ -e " + dir.file("bin/clean") + " ]; then echo all fine; exit 0; fi\n"
                        "echo 'hello.c:1: error: e'\n");
  chmod(dir.file("bin/tool").c_str(), 0755);
  keys->programEnds();
  shell::runForMessages(platform::HostToDos(dir.file("bin/tool")), "", shell::ToolScreen::DataSwapped, true);
  ASSERT_EQ(shell::lastMessages.size(), 1u);
  dir.write("bin/clean", "");
  keys->press(keys::F5).programEnds().type(" ").key(keys::Esc);
  testing_support::RunUntilScriptEnds(shell::showMessages);
  const int at = keys->find("The run was clean");
  ASSERT_GE(at, 0);
  const testing_support::Shot& shot = keys->shots[static_cast<std::size_t>(at)];
  EXPECT_TRUE(shot.row(1).starts_with(" File ")) << shot.text;
  EXPECT_EQ(shot.row(2), std::string(80, '\xB1')) << shot.text;
  EXPECT_EQ(shot.text.find("all fine"), std::string::npos) << shot.text;
  EXPECT_TRUE(testing_support::Trimmed(shot.row(25, 2, 8)) == "Tarveno") << shot.text;
}

}  // namespace
