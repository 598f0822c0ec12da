// The File menu's utilities: Print Files into a printer that is a file of
// the test, Delete Files with its confirmation, Set Directory reloading the
// settings, and the four-entry sub-menu they share.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/printer/printer.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/file_utilities.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using shell::projectSettings;
namespace keys = platform::keys;
using testing_support::RowText;

class FileUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No spooler of the host is found: PATH holds only a directory of the
    // test, until TearDown puts the user's back.
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    std::filesystem::create_directory(dir.file("bin"));
    setenv("PATH", dir.file("bin").c_str(), 1);
    start();
  }
  // A fresh screen, toolkit and settings, and an empty printer file; also
  // called inside a test to start a second scenario.
  void start() {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    dir.write("lp0", "");
    platform::printerDevice = dir.file("lp0");
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    platform::printerDevice = "/dev/lp0";
    platform::printerWaitMs = 10000;
  }
  // Runs a command; false when it read more keys than the script held.
  static bool run(const std::function<void()>& command) { return testing_support::RunUntilScriptEnds(command); }
  // Prints the main file through the sub-menu's first entry; a box that
  // comes up is answered with PgDn, a key of two codes.
  bool printMainFile(const std::string& name, bool answerBox = false) {
    projectSettings.mainFile = name;
    keys_->type("m");
    if (answerBox) keys_->press(keys::PgDn);
    return run(shell::printFiles);
  }
  void spooler(const std::string& body) {
    dir.write("bin/lp", "#!/bin/sh\n" + body + "\n");
    chmod(dir.file("bin/lp").c_str(), 0755);
  }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
  std::string savedPath_;
};

TEST_F(FileUtilitiesTest, PrintSendsEveryLineWithCrLf) {
  const std::string long300(300, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string printed;
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"LF lines", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"a last line without line end", "one\r\nlast", "one\r\nlast\r\n"},
      {"a 300-character line: its first 255", long300 + "\r\nnext\r\n",
       std::string(255, 'x') + "\r\nnext\r\n"},
      {"0x1A after the last line end is not sent", "one\r\ntwo\r\n\x1A", "one\r\ntwo\r\n"},
      {"0x1A where a line begins ends the file", "one\r\n\x1Arest\r\n", "one\r\n"},
      {"0x1A inside a line is data", "a\x1A" "b\r\n", "a\x1A" "b\r\n"},
      {"empty lines are printed", "\r\n\r\nend", "\r\n\r\nend\r\n"},
      {"an empty file prints nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("in file.txt", c.file);
    dir.write("lp0", "");
    ASSERT_TRUE(printMainFile("in file.txt"));
    EXPECT_EQ(dir.read("lp0"), c.printed);
    EXPECT_FALSE(keys_->wasShown("ERROR"));
  }
}

TEST_F(FileUtilitiesTest, PrintFromThePromptAndThePickList) {
  dir.write("a.txt", "from the list\r\n");
  dir.write("b.doc", "not listed\r\n");
  // "Choose....": the name as typed; "List": the .txt files only.
  keys_->type("c").type("a.txt").key(keys::Enter);
  ASSERT_TRUE(run(shell::printFiles));
  keys_->type("l").key(keys::Enter);  // the List of .txt files holds a.txt only
  ASSERT_TRUE(run(shell::printFiles));
  EXPECT_EQ(dir.read("lp0"), "from the list\r\nfrom the list\r\n");
}

TEST_F(FileUtilitiesTest, PrintingIsOnTheStatusLineWhileTheSpoolerTakesItsTime) {
  platform::printerDevice = dir.file("none");
  spooler("/bin/sleep 0.2; /bin/cat > " + dir.file("spooled"));
  dir.write("in.txt", "line\r\n");
  shell::drawDesktop();
  keys_->shots.clear();
  ASSERT_TRUE(printMainFile("in.txt"));
  EXPECT_EQ(dir.read("spooled"), "line\r\n");
  const int at = keys_->find("Printing...");
  ASSERT_GE(at, 0);
  EXPECT_EQ(keys_->shots[static_cast<std::size_t>(at)].row(25, 11, 21), "Printing...");
  // Cleared after: the usual notice is back, whole.
  EXPECT_EQ(RowText(25).substr(10, 39), std::string(shell::StatusNotice) + "       ");
  // A failed job clears it before its box.
  spooler("/bin/cat >/dev/null; exit 1");
  keys_->shots.clear();
  ASSERT_TRUE(printMainFile("in.txt", true));
  const int box = keys_->find("The file was not printed");
  ASSERT_GE(box, 0);
  EXPECT_FALSE(keys_->shots[static_cast<std::size_t>(box)].has("Printing..."));
}

TEST_F(FileUtilitiesTest, PrintingThatCannotHappenIsSaid) {
  dir.write("in.txt", "line\r\n");
  mkfifo(dir.file("pipe").c_str(), 0644);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string file;
    const char* line1;
    const char* line2;
  } cases[] = {
      {"no printer and no spooler", [&] { platform::printerDevice = dir.file("none"); },
       "in.txt", "No printer found", "Nothing was printed"},
      {"a spooler that fails",
       [&] {
         platform::printerDevice = dir.file("none");
         spooler("/bin/cat >/dev/null; echo 'lp: printer is on fire' >&2; exit 1");
       },
       "in.txt", "printer is on fire", "The file was not printed"},
      {"a spooler that does not finish",
       [&] {
         platform::printerDevice = dir.file("none");
         platform::printerWaitMs = 100;
         spooler("exec /bin/sleep 1000");
       },
       "in.txt", "Printer not ready", "The file was not printed"},
      {"a file that cannot be read", [] {}, "pipe", "Cannot read pipe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    keys_->shots.clear();
    ASSERT_TRUE(printMainFile(c.file, true));  // the box takes the whole key press
    EXPECT_EQ(keys_->keysLeft(), 0u);
    EXPECT_TRUE(keys_->wasShown("ERROR"));
    EXPECT_TRUE(keys_->wasShown(c.line1));
    EXPECT_TRUE(keys_->wasShown(c.line2));
    EXPECT_TRUE(testing_support::OnScreen(c.line1));  // left for the desktop repaint
  }
  EXPECT_EQ(dir.read("lp0"), "");
}

TEST_F(FileUtilitiesTest, PrintOfAMissingFileSaysFileNotFound) {
  for (const char* name : {"gone.txt", ""}) {
    SCOPED_TRACE(name);
    keys_->shots.clear();
    ASSERT_TRUE(printMainFile(name, true));
    EXPECT_EQ(keys_->keysLeft(), 0u);  // both codes of PgDn were read
    EXPECT_TRUE(testing_support::OnScreen("    File not found    "));
  }
  EXPECT_EQ(dir.read("lp0"), "");
}

TEST_F(FileUtilitiesTest, EscInTheSubMenuDoesNothing) {
  dir.write("keep.txt", "x\r\n");
  projectSettings.mainFile = "keep.txt";
  std::string before = testing_support::Snapshot();
  for (auto command : {shell::printFiles, shell::deleteFiles}) {
    keys_->key(keys::Esc);
    ASSERT_TRUE(run(command));
    EXPECT_TRUE(toolkit::escapePressed);
    EXPECT_EQ(testing_support::Snapshot(), before);
  }
  EXPECT_TRUE(dir.exists("keep.txt"));
  EXPECT_EQ(dir.read("lp0"), "");
}

TEST_F(FileUtilitiesTest, SubMenuIsCentredWithLeftAndRightDisabled) {
  projectSettings.mainFile = "";
  projectSettings.defaultExtension = ".txt";
  keys_->press(keys::Right).press(keys::Left);
  EXPECT_FALSE(run(shell::deleteFiles));  // still open after Left and Right
  // 21 columns by 6 rows: columns 30-50, rows 9-14.
  EXPECT_EQ(platform::CellChar(30, 9), toolkit::BorderStyles[toolkit::topLeft][0]);
  EXPECT_EQ(platform::CellChar(50, 14), toolkit::BorderStyles[toolkit::bottomRight][0]);
  EXPECT_EQ(RowText(9, 35, 45), "DELETE FILE");
  EXPECT_EQ(RowText(10, 32, 48), "Main File      - ");
  EXPECT_EQ(RowText(11, 32, 41), "Choose....");
  EXPECT_EQ(RowText(12, 32, 43), "List  (.txt)");
  EXPECT_EQ(RowText(13, 32, 40), "Pick.....");

  // A main file too long for the screen loses its start; the box and its
  // shadow stay inside the 80 columns.
  start();
  projectSettings.mainFile = std::string(150, 'd').append("/the-end.c");
  projectSettings.defaultExtension = "." + std::string(100, 'e');
  EXPECT_FALSE(run(shell::printFiles));
  EXPECT_EQ(platform::CellChar(2, 9), toolkit::BorderStyles[toolkit::topLeft][0]);
  EXPECT_EQ(platform::CellChar(78, 9), toolkit::BorderStyles[toolkit::topRight][0]);
  EXPECT_EQ(RowText(10, 4, 23), "Main File      - ...");
  EXPECT_EQ(RowText(10, 66, 77), "d/the-end.c ");
  EXPECT_EQ(RowText(12, 4, 14), "List  (...e");
  EXPECT_EQ(RowText(12, 75, 77), "e) ");
  EXPECT_EQ(platform::CellChar(1, 10), ' ');  // nothing wrapped onto column 1
}

TEST_F(FileUtilitiesTest, DeleteOnlyAfterY) {
  dir.write("doomed file.txt", "x");
  projectSettings.mainFile = "doomed file.txt";
  for (uint8_t answer : {uint8_t('n'), uint8_t(keys::Esc), uint8_t(' ')}) {
    keys_->type("m").key(answer);
    ASSERT_TRUE(run(shell::deleteFiles));
    EXPECT_TRUE(dir.exists("doomed file.txt")) << answer;
  }
  EXPECT_TRUE(keys_->wasShown("Delete this file ( Y/N )"));
  keys_->type("m").type("Y");
  ASSERT_TRUE(run(shell::deleteFiles));
  EXPECT_FALSE(dir.exists("doomed file.txt"));

  // A main file that does not exist, or none at all.
  for (const char* name : {"doomed file.txt", ""}) {
    projectSettings.mainFile = name;
    keys_->shots.clear();
    keys_->type("m").key(' ');
    ASSERT_TRUE(run(shell::deleteFiles));
    EXPECT_TRUE(keys_->wasShown("File does not exist")) << name;
  }
}

TEST_F(FileUtilitiesTest, DeleteThroughThePickList) {
  dir.write("-odd \"name\".txt", "x");
  dir.write("other.c", "x");
  // List: .txt files only; the chosen file is its directory and name.
  keys_->type("l").key(keys::Enter).type("y");
  ASSERT_TRUE(run(shell::deleteFiles));
  EXPECT_FALSE(dir.exists("-odd \"name\".txt"));
  EXPECT_TRUE(dir.exists("other.c"));
  // A list with nothing in it ends quietly.
  keys_->shots.clear();
  keys_->type("l");
  ASSERT_TRUE(run(shell::deleteFiles));
  EXPECT_TRUE(toolkit::escapePressed);
  EXPECT_FALSE(keys_->wasShown("ERROR"));
}

TEST_F(FileUtilitiesTest, SetDirectoryReloadsTheSettingsOfTheNewDirectory) {
  std::filesystem::create_directory(dir.file("other"));
  dir.write("other/tea.cnf", "other.c\r\n\r\n\r\n\r\n\r\n\r\n\r\nvi\r\n\r\n\r\n\r\n.c\r\n\r\n");
  const std::string home = platform::GetCurrentDir();
  projectSettings.mainFile = "typed but not saved";
  shell::switchString = "-O2";
  for (int i = 0; i < 80; ++i) keys_->press(keys::Del);
  keys_->type(home + "\\other").key(keys::Enter);
  ASSERT_TRUE(run(shell::setDirectory));
  EXPECT_EQ(platform::GetCurrentDir(), home + "\\other");
  EXPECT_EQ(projectSettings.mainFile, "other.c");
  EXPECT_EQ(projectSettings.defaultExtension, ".c");
  EXPECT_EQ(shell::switchString, "");
  // The SET FILE NAMES dialog and the next sub-menu show the new values.
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editFileNames));
  EXPECT_EQ(RowText(5, 36, 42), "other.c");
  EXPECT_FALSE(run(shell::printFiles));
  EXPECT_TRUE(testing_support::OnScreen("Main File      - other.c"));
  EXPECT_TRUE(testing_support::OnScreen("List  (.c)"));

  // Esc leaves the directory but still reloads: the typed value is gone,
  // and a directory without settings files gives the defaults.
  start();
  platform::ChangeDir(home);
  projectSettings.mainFile = "typed again";
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::setDirectory));
  EXPECT_EQ(platform::GetCurrentDir(), home);
  EXPECT_EQ(projectSettings.mainFile, "");
  EXPECT_EQ(projectSettings.defaultExtension, ".txt");
}

}  // namespace
