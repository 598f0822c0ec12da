// A project without settings files: what the host and the directory
// propose, shown in the dialogs with the line that says so, saved by F3
// exactly as shown; a settings file that is there wins and is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/terminal/keyboard.h"
#include "scoped_env.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "shell/switch_table.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using shell::programEntries;
using shell::projectSettings;
using testing_support::Shot;


class ProposedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    std::filesystem::create_directory(dir.file("tools"));
    env.toolsOnlyIn(dir.file("tools"));
    for (const char* name : {"vi", "cc", "make", "gdb"}) {
      dir.write("tools/" + std::string(name), "#!/bin/sh\n");
      chmod(dir.file("tools/" + std::string(name)).c_str(), 0755);
    }
    // A small C project of one's own: no settings files.
    std::filesystem::create_directory(dir.file("proj"));
    dir.write("proj/Makefile", "hello: hello.c\n");
    dir.write("proj/hello.c", "#include <stdio.h>\n#include \"hello.h\"\nint main(void) { return 0; }\n");
    dir.write("proj/hello.h", "\n");
    ASSERT_EQ(platform::ChangeDir(dos("proj")), 0);
  }
  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }
  bool run(void (*dialog)()) { return testing_support::RunUntilScriptEnds(dialog); }
  // The row of the first screen shown that holds the text, 0 when none.
  int rowShown(std::string_view text) const {
    int at = keys_->find(text);
    if (at < 0) return 0;
    const Shot& shot = keys_->shots[static_cast<std::size_t>(at)];
    for (int r = 1; r <= shot.rows; ++r)
      if (shot.row(r).find(text) != std::string::npos) return r;
    return 0;
  }

  testing_support::TempDir dir;
  testing_support::ScopedEnv env;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(ProposedSettingsTest, ShownInTheDialogsAndSavedByF3ExactlyAsShown) {
  shell::loadSettings();
  const std::vector<std::string> shown = {
      "hello.c", "hello.h", "", "", "", "", "hello", dos("tools/vi"), dos("tools/make"),
      "C:\\bin\\sh", dos("tools/cc"), ".c", dos("tools/gdb")};
  EXPECT_EQ(shell::switchString, "-Wall -g -o hello ");
  EXPECT_FALSE(dir.exists("proj/tea.cnf"));

  // SET FILE NAMES: the values, and the line inside the box, on a row of
  // its own below the fields.
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::editFileNames));
  const Shot& first = keys_->shots.front();
  EXPECT_EQ(first.row(5, 36, 42), "hello.c");
  // (A path longer than its field of 32 shows its start and an arrow.)
  const std::string editorShown = shown[7].size() > 32 ? shown[7].substr(0, 31) + "\x10" : shown[7];
  EXPECT_EQ(first.row(14, 36, 35 + static_cast<int>(editorShown.size())), editorShown);
  EXPECT_EQ(rowShown(shell::ProposedLine), 20);
  const int column = static_cast<int>(first.row(20).find(shell::ProposedLine)) + 1;
  EXPECT_GT(column, 12);
  EXPECT_LT(column + 35, 69);
  EXPECT_EQ(first.attr(column, 20),
            testing_support::Attr(toolkit::colors.menuHighlight, toolkit::colors.menuBackground));
  EXPECT_EQ(dir.read("proj/tea.cnf"), testing_support::CrlfLines(shown));
  EXPECT_FALSE(shell::projectSettingsProposed);
  // Saved, the dialog shows no such line.
  keys_->shots.clear();
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editFileNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);

  // SET PROGRAM NAMES: the entry make clean, and the line; Esc keeps it a
  // proposal, F3 saves it.
  keys_->shots.clear();
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editProgramNames));
  EXPECT_GT(rowShown(shell::ProposedLine), 0);
  EXPECT_TRUE(keys_->wasShown("Make clean"));
  EXPECT_FALSE(dir.exists("proj/pro.cnf"));
  EXPECT_TRUE(shell::programEntriesProposed);
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::editProgramNames));
  std::vector<std::string> entries(15);
  entries[0] = "Make clean";
  entries[5] = dos("tools/make");
  entries[10] = "clean";
  EXPECT_EQ(dir.read("proj/pro.cnf"), testing_support::CrlfLines(entries));

  // The switch table: the compiler's usual switches, saved by F3.
  keys_->shots.clear();
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::setSwitches));
  EXPECT_TRUE(keys_->wasShown("Warnings about questionable code"));
  EXPECT_TRUE(keys_->wasShown("Name the program hello"));
  ASSERT_TRUE(dir.exists("proj/Switch.Dat"));
  shell::readSwitchTable();
  EXPECT_EQ(shell::switchTable.switchText[0], "-Wall ");
  EXPECT_TRUE(shell::switchTable.enabled[0]);
  EXPECT_FALSE(shell::switchTable.enabled[2]);  // -O2 is offered, not ticked
}

TEST_F(ProposedSettingsTest, AFileThatIsThereWinsAndIsNotRewritten) {
  const std::string teaCnf = "mine.c\r\n";  // one line: the tools are empty
  dir.write("proj/tea.cnf", teaCnf);
  shell::loadSettings();
  EXPECT_EQ(projectSettings.mainFile, "mine.c");
  EXPECT_EQ(projectSettings.editorPath, "");
  EXPECT_EQ(projectSettings.linkerPath, "");
  EXPECT_FALSE(shell::projectSettingsProposed);
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editFileNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);
  // pro.cnf is missing: its entries are proposed all the same.
  EXPECT_EQ(programEntries[0].menuName, "Make clean");
  EXPECT_TRUE(shell::programEntriesProposed);
  shell::loadSettings();
  EXPECT_EQ(dir.read("proj/tea.cnf"), teaCnf);
  EXPECT_FALSE(dir.exists("proj/pro.cnf"));
  EXPECT_FALSE(dir.exists("proj/Switch.Dat"));
}

TEST_F(ProposedSettingsTest, NothingOnPathGivesTodaysDefaultsAndNoEntries) {
  env.set("PATH", dir.file("proj"));  // holds no programs
  shell::loadSettings();
  EXPECT_EQ(projectSettings.mainFile, "hello.c");  // the directory's files still speak
  EXPECT_EQ(projectSettings.editorPath, "c:\\dos\\edlin.com");
  EXPECT_EQ(projectSettings.linkerPath, "c:\\dos\\link.exe");
  EXPECT_EQ(projectSettings.compilerPath, "");
  EXPECT_EQ(projectSettings.debuggerPath, "c:\\dos\\debug.com");
  EXPECT_EQ(programEntries[0].menuName, "");
  EXPECT_FALSE(shell::programEntriesProposed);
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editProgramNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);
}

}  // namespace
