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
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "toolkit/messages_box.h"
#include "toolkit/screen_state.h"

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

TEST_F(MessagesTest, EditorsThatTakeALineGetItInFrontOfTheFile) {
  toolkit::Diagnostic d;
  d.file = "C:\\p\\my file.c";
  d.line = 7;
  struct Case {
    const char* editor;
    std::string command;
  } cases[] = {
      {"vi", "+7 \"C:\\p\\my file.c\""},
      {"C:\\usr\\bin\\nvim", "+7 \"C:\\p\\my file.c\""},
      {"/usr/bin/emacs", "+7 \"C:\\p\\my file.c\""},
      {"kak", "+7 \"C:\\p\\my file.c\""},
      {"code", "\"C:\\p\\my file.c\""},
      {"vim.basic", "\"C:\\p\\my file.c\""},
      {"myvi", "\"C:\\p\\my file.c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::editorCommand(c.editor, d), c.command) << c.editor;
  d.line = 0;
  EXPECT_EQ(shell::editorCommand("vi", d), "\"C:\\p\\my file.c\"");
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
  EXPECT_EQ(recorded(), "[+4]\n[" + dir.file("hello.c") + "]\n--\n[+1]\n[" + dir.file("sub dir/b.c") + "]\n--\n");
  // After the second editor the box was back with the bar on its entry.
  int last = static_cast<int>(keys->shots.size()) - 1;
  EXPECT_TRUE(keys->shots[static_cast<std::size_t>(last)].has("2 errors, 1 warning"));
  EXPECT_EQ(toolkit::messagesIndex, 2);
  EXPECT_TRUE(testing_support::DesktopShown());
  EXPECT_FALSE(testing_support::OnScreen("2 errors, 1 warning"));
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
