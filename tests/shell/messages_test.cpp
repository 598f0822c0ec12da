// The messages of a run and the editor opened at their lines, with a real
// recording editor: a script that writes its directory and arguments.
#include "shell/messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    projectSettings.editorPath = editor("vim");
    shell::lastMessages.clear();
    shell::drawDesktop();
  }

  // bin/<name>: appends its arguments, one a line in brackets, and a line
  // "--" to bin/editor.out.
  std::string editor(const std::string& name) const {
    dir.write("bin/" + name, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo --; } >> " +
                                 dir.file("bin/editor.out") + "\n");
    chmod(dir.file("bin/" + name).c_str(), 0755);
    return platform::HostToDos(dir.file("bin/" + name));
  }
  std::string recorded() const { return dir.exists("bin/editor.out") ? dir.read("bin/editor.out") : ""; }

  void takeLines(std::initializer_list<std::string> lines) {
    platform::RunCapture capture;
    for (const std::string& line : lines) capture.addLine(line);
    capture.runDirectory = platform::GetCurrentDir();
    shell::takeMessages(capture);
  }

  testing_support::TempDir dir;
  testing_support::ChildWatchdog watchdog{std::chrono::seconds(20)};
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
  std::filesystem::remove(dir.file("hello.c"));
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
  EXPECT_FALSE(testing_support::RunUntilScriptEnds(shell::mainMenuLoop));
  EXPECT_FALSE(keys->wasShown("error"));
  takeLines({"hello.c:4:16: error: 'y' undeclared"});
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
