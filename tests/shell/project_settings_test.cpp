#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "scoped_env.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/settings.h"
#include "shell/project_settings.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_state.h"
#include "unprivileged_child.h"
#include "toolkit/widgets/widgets.h"

namespace {
using shell::projectSettings;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

// The values in the line order of "tea.cnf".
std::vector<std::string> inFileOrder() {
  const shell::ProjectSettings& s = projectSettings;
  std::vector<std::string> v = {s.mainFile.str()};
  for (const auto& include : s.includeFiles) v.push_back(include.str());
  for (const auto* f : {&s.executeFile, &s.editorPath, &s.linkerPath, &s.commandPath,
                        &s.compilerPath, &s.defaultExtension, &s.debuggerPath})
    v.push_back(f->str());
  return v;
}


class ProjectSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    projectSettings = shell::ProjectSettings{};
  }
  // Runs the dialog; false when it read more keys than the script held.
  bool runDialog() { return testing_support::RunUntilScriptEnds(shell::editFileNames); }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(ProjectSettingsTest, DefaultsWithoutAFileAndNothingWritten) {
  // Nothing on PATH: every tool keeps its default but the interpreter,
  // which is /bin/sh wherever PATH points.
  std::filesystem::create_directory(dir.file("empty"));
  testing_support::ScopedEnv env;
  env.toolsOnlyIn(dir.file("empty"));
  projectSettings.mainFile = "left over";
  shell::loadSettings();
  EXPECT_EQ(inFileOrder(), (std::vector<std::string>{
                               "", "", "", "", "", "", "", "c:\\dos\\edlin.com",
                               "c:\\dos\\link.exe", "C:\\bin\\sh", "", ".txt",
                               "c:\\dos\\debug.com"}));
  EXPECT_TRUE(shell::projectSettingsProposed);
  EXPECT_FALSE(dir.exists("tea.cnf"));
  std::filesystem::remove(dir.file("empty"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ProjectSettingsTest, ReadingTheFile) {
  const std::string cut(255, 'x');
  const std::string huge(10000, 'h');
  std::vector<std::string> thirteen;
  for (int i = 1; i <= 13; ++i) thirteen.push_back("v" + std::to_string(i));
  auto lines = [](std::initializer_list<std::string> first) {
    std::vector<std::string> v(first);
    v.resize(13);
    return v;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  };
  std::string hugeFile;
  for (int i = 0; i < 20; ++i) hugeFile += huge + "\r\n";
  const Case cases[] = {
      {"one line: the rest empty, tool paths too", "main.c\r\n", lines({"main.c"})},
      {"one line without its line end", "main.c", lines({"main.c"})},
      {"thirteen lines in file order", testing_support::CrlfLines(thirteen), thirteen},
      {"bare LF line ends", "a\nb\n\nd\n", lines({"a", "b", "", "d"})},
      {"a 300-character line gives 255, the next field the next line",
       std::string(300, 'x') + "\r\nnext\r\n", lines({cut, "next"})},
      {"lines after the thirteenth are ignored", testing_support::CrlfLines(thirteen) + "extra\r\n", thirteen},
      {"an empty file: every value empty", "", lines({})},
      {"NUL bytes are kept as data", std::string("a\0b\r\n\0\r\n", 8),
       lines({std::string("a\0b", 3), std::string(1, '\0')})},
      {"10,000-character lines", hugeFile,
       std::vector<std::string>(13, std::string(255, 'h'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("tea.cnf", c.bytes);
    shell::readProjectSettings();
    EXPECT_EQ(inFileOrder(), c.expected);
  }
  // loadSettings is where the file is read at start.
  dir.write("tea.cnf", "hello.c\r\n");
  shell::loadSettings();
  EXPECT_EQ(projectSettings.mainFile, "hello.c");
  EXPECT_EQ(projectSettings.editorPath, "");
}

TEST_F(ProjectSettingsTest, F3WritesThirteenLinesInFileOrder) {
  shell::readProjectSettings();  // the defaults, some of them empty
  projectSettings.includeFiles[4] = "inc5.h";
  projectSettings.executeFile = "prog.exe";
  std::vector<std::string> expected = inFileOrder();
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(dir.read("tea.cnf"), testing_support::CrlfLines(expected));
  EXPECT_EQ(dir.read("tea.cnf"),
            "\r\n\r\n\r\n\r\n\r\ninc5.h\r\nprog.exe\r\nc:\\dos\\edlin.com\r\nc:\\dos\\link.exe\r\n"
            "c:\\dos\\Command.com\r\n\r\n.txt\r\nc:\\dos\\debug.com\r\n");
  // Read back, the values are the same.
  shell::readProjectSettings();
  EXPECT_EQ(inFileOrder(), expected);
}

TEST_F(ProjectSettingsTest, EscKeepsTypedValuesInMemoryOnly) {
  const std::string old = testing_support::CrlfLines({"old.c", "", "", "", "", "", "", "vi", "", "", "", "", ""});
  dir.write("tea.cnf", old);
  shell::readProjectSettings();
  keys_->type("new").key(keys::Esc);
  ASSERT_TRUE(runDialog());
  EXPECT_TRUE(toolkit::escapePressed);
  EXPECT_EQ(dir.read("tea.cnf"), old);
  EXPECT_EQ(projectSettings.mainFile, "newold.c");
}

TEST_F(ProjectSettingsTest, F7RefusesLineBreaksInALineFile) {
  // An LF or CR typed by code would split the main file's line and move
  // every later value of "tea.cnf" down by one; 0x1A would end the file.
  for (const char* code : {"10", "13", "26", "65"}) {
    keys_->press(keys::F7).type(code).key(keys::Enter);
  }
  keys_->press(keys::F3);
  projectSettings.defaultExtension = ".txt";
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(projectSettings.mainFile, "A");
  shell::readProjectSettings();
  EXPECT_EQ(projectSettings.mainFile, "A");
  EXPECT_EQ(projectSettings.defaultExtension, ".txt");
}

TEST_F(ProjectSettingsTest, FieldsWrapBetweenFirstAndLast) {
  // Up on 1 goes to 13, Down on 13 to 1; Left and Right the same; Tab
  // jumps five fields, Enter on 13 wraps to 1, End and Home go to the ends.
  keys_->press(keys::Up).type("U").press(keys::Down).type("D");
  keys_->press(keys::Left).type("L").press(keys::Right).type("R");
  keys_->key(keys::Tab).type("T");                 // field 6: 4 INCLUDE
  keys_->press(keys::End).type("E").key(keys::Enter).type("N");
  keys_->press(keys::PgDn).press(keys::Home).type("H").press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_EQ(projectSettings.debuggerPath, "ELU");
  EXPECT_EQ(projectSettings.mainFile, "HNRD");
  EXPECT_EQ(projectSettings.includeFiles[3], "T");
  EXPECT_EQ(dir.read("tea.cnf").substr(0, 6), "HNRD\r\n");
}

// Each way a save can fail is said: the box names the file and the host's
// reason, takes one key, and the old file and the typed values stay.
TEST_F(ProjectSettingsTest, FailedSaveIsReportedAndKeepsMemoryAndTheOldFile) {
  const std::string old = testing_support::CrlfLines({"old.c"});
  // Types into the MAIN field, saves, closes the error box with one key;
  // then the box, the values and the directory are checked.
  auto saveFails = [&](const std::string& where, const char* reason) {
    SCOPED_TRACE(reason);
    keys_->shots.clear();
    keys_->type("new").press(keys::F3).type("x");
    EXPECT_TRUE(runDialog());  // false: the box was not there to take the key
    EXPECT_EQ(keys_->keysLeft(), 0u);
    EXPECT_TRUE(keys_->wasShown("Cannot save tea.cnf"));
    EXPECT_TRUE(keys_->wasShown(reason));
    EXPECT_EQ(projectSettings.mainFile, "newold.c");
    EXPECT_EQ(projectSettings.editorPath, std::string(100, 'e'));
    // Nothing but the old file is there: no temporary file is left.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"tea.cnf"});
  };
  auto start = [&] {
    dir.write("tea.cnf", old);
    shell::readProjectSettings();
    projectSettings.editorPath = std::string(100, 'e');
  };

  // A full disk: a file-size limit holds for every user, root included.
  start();
  {
    testing_support::FileSizeLimit limit(32);
    ASSERT_TRUE(limit.active());
    saveFails(dir.path(), "File too large");
  }
  EXPECT_EQ(dir.read("tea.cnf"), old);

  // A directory this user may not write to.
  start();
  dir.openToOthers();
  chmod(dir.file("tea.cnf").c_str(), 0644);
  chmod(dir.path().c_str(), 0555);
  EXPECT_TRUE(testing_support::RunUnprivileged([&] {
    saveFails(dir.path(), "Permission denied");
  }));
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(dir.read("tea.cnf"), old);

  // A directory in the file's place is neither read nor replaced.
  std::filesystem::remove(dir.file("tea.cnf"));
  std::filesystem::create_directory(dir.file("tea.cnf"));
  shell::readProjectSettings();
  EXPECT_EQ(projectSettings.mainFile, "");
  projectSettings.mainFile = "old.c";
  projectSettings.editorPath = std::string(100, 'e');
  saveFails(dir.path(), "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("tea.cnf")));
  std::filesystem::remove(dir.file("tea.cnf"));

  // The working directory was deleted while the program ran.
  const std::string gone = dir.file("gone");
  std::filesystem::create_directory(gone);
  ASSERT_EQ(platform::ChangeDir(platform::HostToDos(gone)), 0);
  std::filesystem::remove(gone);
  projectSettings.mainFile = "old.c";
  keys_->shots.clear();
  keys_->type("new").press(keys::F3).type("x");
  EXPECT_TRUE(runDialog());
  EXPECT_TRUE(keys_->wasShown("Cannot save tea.cnf"));
  EXPECT_TRUE(keys_->wasShown("No such file or directory"));
  EXPECT_EQ(projectSettings.mainFile, "newold.c");
  ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir.path())), 0);

  // A save that works shows no box.
  keys_->shots.clear();
  keys_->press(keys::F3);
  EXPECT_TRUE(runDialog());
  EXPECT_FALSE(keys_->wasShown("ERROR"));
  EXPECT_EQ(dir.read("tea.cnf").substr(0, 10), "newold.c\r\n");
}

TEST_F(ProjectSettingsTest, F7RefusesLineBreaksAndTheFileLinesStay) {
  // LF, CR and 0x1A would start a new line or end the file inside a value:
  // F7 gives nothing for them; other codes go in.
  dir.write("tea.cnf", testing_support::CrlfLines({"main.c", "a.h", "", "", "", "", "run"}));
  shell::readProjectSettings();
  for (const char* code : {"10", "13", "26", "65"}) keys_->press(keys::F7).type(code).key(keys::Enter);
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(projectSettings.mainFile, "Amain.c");
  shell::readProjectSettings();
  EXPECT_EQ(inFileOrder(), (std::vector<std::string>{"Amain.c", "a.h", "", "", "", "", "run",
                                                      "", "", "", "", "", ""}));
}

TEST_F(ProjectSettingsTest, DialogScreen) {
  using toolkit::colors;
  projectSettings.mainFile = "hello.c";
  projectSettings.debuggerPath = std::string(40, 'd');  // longer than its field
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());

  const uint8_t box = Attr(colors.menuBorder, colors.menuBackground);
  EXPECT_EQ(platform::CellChar(12, 3), toolkit::BorderChar(toolkit::topLeft));
  EXPECT_EQ(platform::CellChar(69, 22), toolkit::BorderChar(toolkit::bottomRight));
  EXPECT_EQ(platform::CellChar(12, 12), toolkit::BorderChar(toolkit::vertical));
  EXPECT_EQ(AttrAt(12, 3), box);
  EXPECT_EQ(AttrAt(70, 4), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(RowText(3, 34, 47), "SET FILE NAMES");
  EXPECT_EQ(AttrAt(34, 3), Attr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(RowText(22, 22, 58), "> F3 - Save Changes    ESC - Abort < ");
  EXPECT_EQ(AttrAt(22, 22), Attr(colors.menuHighlight, colors.menuBackground));

  struct Label {
    int row;
    const char* text;
    bool highlighted;
  };
  const Label labels[] = {
      {5, " MAIN file name      - ", false}, {6, " EXECUTE file name   - ", true},
      {7, " 1 INCLUDE file name - ", true},  {8, " 2 INCLUDE file name - ", true},
      {9, " 3 INCLUDE file name - ", true},  {10, " 4 INCLUDE file name - ", true},
      {11, " 5 INCLUDE file name - ", true}, {13, " Command.com Path    - ", false},
      {14, " Text Editor Path    - ", false}, {15, " Linker Path         - ", false},
      {16, " Compiler Path       - ", false}, {17, " Default Extension   - ", false},
      {18, " Debugger Path       - ", false},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(RowText(l.row, 13, 35), l.text);
    int fg = l.highlighted ? colors.menuHighlight : colors.menuForeground;
    EXPECT_EQ(AttrAt(14, l.row), Attr(fg, colors.menuBackground));
    // The field: 32 cells from column 36 in the data colours (the long
    // debugger path stays within it).
    if (l.row != 18) {
      EXPECT_EQ(AttrAt(67, l.row), Attr(0, colors.dataBackground));
    }
    EXPECT_EQ(AttrAt(68, l.row), box);
  }
  EXPECT_EQ(RowText(12, 13, 68), std::string(56, ' '));
  EXPECT_EQ(RowText(5, 36, 42), "hello.c");
  EXPECT_EQ(AttrAt(36, 5), Attr(colors.dataForeground, colors.dataBackground));
  EXPECT_EQ(RowText(18, 36, 67), std::string(31, 'd') + "\x10");
  EXPECT_EQ(AttrAt(67, 18), Attr(colors.dataForeground, colors.dataBackground));
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
}

}  // namespace
