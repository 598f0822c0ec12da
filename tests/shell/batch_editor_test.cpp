// The batch file editor: the Create / Edit pop-up, the fifteen fields, the
// options pop-up with its line moves, and how the file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/batch_editor.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/screen/screen_state.h"
#include "unprivileged_child.h"
#include "toolkit/widgets/widgets.h"

namespace {
using shell::batchLines;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;
using toolkit::colors;

class BatchEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
  }
  bool run(const std::function<void()>& command = shell::batchMenu) { return testing_support::RunUntilScriptEnds(command); }
  // Misc -> Batch File Editor -> Create, the name typed and Enter.
  void create(const std::string& name) { keys_->type("c").type(name).key(keys::Enter); }
  // The options pop-up and one of its entries.
  void option(char letter) { keys_->press(keys::F3).key(static_cast<uint8_t>(letter)); }
  // The editor opened on lines given directly.
  bool editLines(const std::vector<std::string>& lines, const std::string& name = "t.bat") {
    for (auto& line : batchLines) line.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) batchLines[i + 1] = lines[i];
    shell::batchFileName = name;
    return run(shell::editBatchFile);
  }
  std::vector<std::string> buffer() const {
    std::vector<std::string> v;
    for (int n = 1; n <= shell::BatchLineCount; ++n) v.push_back(batchLines[static_cast<std::size_t>(n)].str());
    return v;
  }
  static std::vector<std::string> fifteen(std::initializer_list<std::string> first) {
    std::vector<std::string> v(first);
    v.resize(15);
    return v;
  }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(BatchEditorTest, CreateTypeAndSaveWritesTheNonEmptyLinesWithCrLf) {
  // Lines 1, 3 and 5: the empty lines between do not survive.
  create("job");
  keys_->type("echo one").key(keys::Enter).key(keys::Enter).type("echo three");
  keys_->press(keys::Down).press(keys::Down).type("echo five");
  option('s');
  ASSERT_TRUE(run());
  EXPECT_EQ(dir.read("job"), "echo one\r\necho three\r\necho five\r\n");  // no extension added
  EXPECT_EQ(keys_->keysLeft(), 0u);

  // Read back through Edit, the texts are lines 1 to 3.
  std::filesystem::rename(dir.file("job"), dir.file("JOB.BAT"));
  keys_->type("e").key(keys::Enter);  // the only BAT file
  option('a');
  ASSERT_TRUE(run());
  EXPECT_EQ(buffer(), fifteen({"echo one", "echo three", "echo five"}));
  EXPECT_EQ(shell::batchFileName, toolkit::pickDirectory.str() + "JOB.BAT");
  // The list's box went before the editor opened: its right frame at
  // column 76 would show beside the editor's.
  EXPECT_EQ(platform::CellChar(76, 3), ' ');
}

TEST_F(BatchEditorTest, CreateClearsThePromptBeforeTheEditorOpens) {
  // The name prompt spans columns 3 to 77 on rows 10 to 13, wider than the
  // editor: its frame and the typed name would show beside the editor.
  create("job.bat");
  option('a');
  ASSERT_TRUE(run());
  for (int row = 10; row <= 13; ++row) {
    EXPECT_EQ(RowText(row, 3, 10), std::string(8, ' ')) << "row " << row;
    EXPECT_EQ(RowText(row, 73, 77), std::string(5, ' ')) << "row " << row;
  }
}

TEST_F(BatchEditorTest, F7RefusesLineBreaksInABatchLine) {
  // LF and CR would split the line in two when the file is next read, and
  // 0x1A at the start of a line would end the file there: they give
  // nothing. Other codes go in.
  for (const char* code : {"26", "10", "13", "65", "130"}) {
    keys_->press(keys::F7).type(code).key(keys::Enter);
  }
  keys_->press(keys::Down).type("two");
  option('s');
  ASSERT_TRUE(editLines({}));
  EXPECT_EQ(batchLines[1], "A\x82");
  EXPECT_EQ(dir.read("t.bat"), "A\x82\r\ntwo\r\n");
}

TEST_F(BatchEditorTest, AllLinesEmptyGiveAnEmptyFileAndCreateEmptiesAtOnce) {
  dir.write("old.bat", "echo old\r\n");
  // The overwrite question, Y, then Abort: the old contents are gone.
  keys_->type("c").type("old.bat").key(keys::Enter).type("y");
  option('a');
  ASSERT_TRUE(run());
  EXPECT_TRUE(keys_->wasShown("OverWrite ( Y/N )"));
  EXPECT_EQ(dir.read("old.bat"), "");

  create("empty.bat");
  option('s');
  ASSERT_TRUE(run());
  EXPECT_TRUE(dir.exists("empty.bat"));
  EXPECT_EQ(dir.read("empty.bat"), "");
}

TEST_F(BatchEditorTest, EscAnywhereBeforeTheEditorOpensNothing) {
  std::string before = testing_support::Snapshot();
  keys_->key(keys::Esc);
  ASSERT_TRUE(run());
  EXPECT_EQ(testing_support::Snapshot(), before);
  keys_->type("c").key(keys::Esc);
  ASSERT_TRUE(run());
  keys_->type("c").key(keys::Enter);  // an empty name
  ASSERT_TRUE(run());
  keys_->type("e");  // no BAT file: the pick list finds nothing
  ASSERT_TRUE(run());
  keys_->type("e").key(keys::Esc);
  dir.write("x.bat", "");
  ASSERT_TRUE(run());
  EXPECT_FALSE(keys_->wasShown("Line 1"));
  EXPECT_EQ(keys_->keysLeft(), 0u);
}

TEST_F(BatchEditorTest, InsertAndDeleteMoveTheLines) {
  std::vector<std::string> full;
  for (int n = 1; n <= 15; ++n) full.push_back("L" + std::to_string(n));
  struct Case {
    const char* name;
    int line;
    char option;
    std::vector<std::string> expected;
  } cases[] = {
      {"insert on line 1", 1, 'i',
       {"", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14"}},
      {"insert on line 7", 7, 'i',
       {"L1", "L2", "L3", "L4", "L5", "L6", "", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14"}},
      {"insert on line 15 empties it", 15, 'i',
       {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14", ""}},
      {"delete on line 1", 1, 'd',
       {"L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14", "L15", ""}},
      {"delete on line 7", 7, 'd',
       {"L1", "L2", "L3", "L4", "L5", "L6", "L8", "L9", "L10", "L11", "L12", "L13", "L14", "L15", ""}},
      {"delete on line 15 empties it", 15, 'd',
       {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->shots.clear();
    for (int n = 1; n < c.line; ++n) keys_->press(keys::Down);
    option(c.option);
    // Editing goes on on the same line: "X" lands there.
    keys_->type("X");
    option('a');
    ASSERT_TRUE(editLines(full));
    std::vector<std::string> expected = c.expected;
    expected[static_cast<std::size_t>(c.line - 1)].insert(0, "X");
    EXPECT_EQ(buffer(), expected);
    // The fields were drawn again with the moved lines.
    EXPECT_EQ(RowText(5 + c.line, 23, 23 + static_cast<int>(expected[static_cast<std::size_t>(c.line - 1)].size()) - 1),
              expected[static_cast<std::size_t>(c.line - 1)]);
    EXPECT_FALSE(dir.exists("t.bat"));  // nothing reaches the file before Save
  }
}

TEST_F(BatchEditorTest, EscInTheOptionsResumesOnTheSameLine) {
  keys_->press(keys::Up);  // from line 1 to line 15
  // Back from the options the cursor is on the same line, at its start.
  keys_->type("last").key(keys::Esc).key(keys::Esc).type("!");
  keys_->press(keys::Down).type("first");  // from line 15 to line 1
  option('s');
  ASSERT_TRUE(editLines({}));
  EXPECT_EQ(buffer(), fifteen({"first", "", "", "", "", "", "", "", "", "", "", "", "", "",
                               "!last"}));
  EXPECT_EQ(dir.read("t.bat"), "first\r\n!last\r\n");
}

TEST_F(BatchEditorTest, FailedSaveKeepsTheLinesAndTheOldFile) {
  dir.write("t.bat", "echo old\r\n");
  keys_->type("echo this is too long");
  option('s');
  keys_->key(' ');  // the error box
  keys_->key('a');  // back in the options: Abort

  bool ended = false;
  {
    testing_support::FileSizeLimit limit(16);
    ASSERT_TRUE(limit.active());
    ended = editLines({});
  }

  ASSERT_TRUE(ended);
  EXPECT_TRUE(keys_->wasShown("Cannot save t.bat"));
  EXPECT_TRUE(keys_->wasShown("File too large"));
  EXPECT_EQ(dir.read("t.bat"), "echo old\r\n");
  EXPECT_EQ(buffer()[0], "echo this is too long");
  // The options came back over the editor, lines and all.
  int last = static_cast<int>(keys_->shots.size()) - 1;
  EXPECT_TRUE(keys_->shots[static_cast<std::size_t>(last)].has("Abort Changes"));
  EXPECT_EQ(keys_->shots[static_cast<std::size_t>(last)].row(6, 23, 43), "echo this is too long");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left
}

// A batch file the user made read-only is not replaced, though the
// directory would let a rename through: the save is refused and said.
TEST_F(BatchEditorTest, SaveRefusesAReadOnlyFile) {
  dir.openToOthers();
  dir.write("t.bat", "echo old\r\n");
  ASSERT_EQ(chown(dir.file("t.bat").c_str(), testing_support::NobodyId, testing_support::NobodyId), 0);
  ASSERT_EQ(chmod(dir.file("t.bat").c_str(), 0444), 0);
  keys_->type("echo new ");
  option('s');
  keys_->key(' ');  // the error box
  keys_->key('a');  // back in the options: Abort
  EXPECT_TRUE(testing_support::RunUnprivileged([&] {
    ASSERT_TRUE(editLines({"echo old"}));
    EXPECT_TRUE(keys_->wasShown("Cannot save t.bat"));
    EXPECT_TRUE(keys_->wasShown("Permission denied"));
    EXPECT_EQ(buffer()[0], "echo new echo old");
  }));
  EXPECT_EQ(dir.read("t.bat"), "echo old\r\n");
  struct stat st;
  ASSERT_EQ(stat(dir.file("t.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_uid, testing_support::NobodyId);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(BatchEditorTest, F7RefusesLineBreaksSoEveryLineStaysALine) {
  // LF, CR and 0x1A in a line would split it or end the file there: F7
  // gives nothing for them, other codes go in.
  for (const char* code : {"10", "13", "26", "65"}) keys_->press(keys::F7).type(code).key(keys::Enter);
  keys_->key(keys::Enter).type("echo two");
  option('s');
  ASSERT_TRUE(editLines({"echo one"}));
  EXPECT_EQ(buffer(), fifteen({"Aecho one", "echo two"}));
  EXPECT_EQ(dir.read("t.bat"), "Aecho one\r\necho two\r\n");
}

TEST_F(BatchEditorTest, ReadingCutsAndWarnsOfWhatSavingDrops) {
  std::string eighteen;
  for (int n = 1; n <= 18; ++n) eighteen += "echo " + std::to_string(n) + "\r\n";
  std::string fifteenLines;
  for (int n = 1; n <= 15; ++n) fifteenLines += "rem\n";
  struct Case {
    const char* name;
    std::string file;
    const char* warning;  // nullptr: none
    std::string line1, line15;
  } cases[] = {
      {"18 lines", eighteen, "This file has more than 15 lines", "echo 1", "echo 15"},
      {"a line of 41", std::string(41, 'x') + "\r\n", "This file has lines over 40 characters",
       std::string(40, 'x'), ""},
      {"both", std::string(50, 'y') + "\r\n" + eighteen, "more than 15 lines and long lines",
       std::string(40, 'y'), "echo 14"},
      {"a line of exactly 40", std::string(40, 'z') + "\r\nend", nullptr, std::string(40, 'z'), ""},
      {"15 lines, then empty ones and 0x1A", fifteenLines + "\r\n\n\x1A" "junk", nullptr, "rem",
       "rem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a screen without the last case's editor
    dir.write("T.BAT", c.file);
    keys_->type("e").key(keys::Enter);
    if (c.warning) keys_->press(keys::PgDn);
    option('a');
    ASSERT_TRUE(run());
    EXPECT_EQ(keys_->keysLeft(), 0u);
    if (c.warning) {
      EXPECT_TRUE(keys_->wasShown(c.warning));
      EXPECT_TRUE(keys_->wasShown("Saving keeps only 15 lines of 40 characters"));
      // The box comes before the editor opens.
      int at = keys_->find(c.warning);
      ASSERT_GE(at, 0);
      EXPECT_FALSE(keys_->shots[static_cast<std::size_t>(at)].has(" Line 1  : "));
    } else {
      EXPECT_FALSE(keys_->wasShown("ERROR"));
    }
    EXPECT_EQ(batchLines[1], c.line1);
    EXPECT_EQ(batchLines[15], c.line15);
    EXPECT_EQ(dir.read("T.BAT"), c.file);  // Abort leaves the file alone
  }
}

TEST_F(BatchEditorTest, EditorScreen) {
  ASSERT_FALSE(editLines({"echo hi"}, "C:\\WORK\\RUN.BAT"));  // stops in line 1
  EXPECT_EQ(platform::CellChar(11, 3), toolkit::BorderStyles[toolkit::topLeft][0]);
  EXPECT_EQ(platform::CellChar(70, 23), toolkit::BorderStyles[toolkit::bottomRight][0]);
  EXPECT_EQ(AttrAt(72, 10), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(RowText(3, 25, 55), "  File Name : C:\\WORK\\RUN.BAT  ");
  EXPECT_EQ(AttrAt(26, 3), Attr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(RowText(6, 12, 22), " Line 1  : ");
  EXPECT_EQ(RowText(14, 12, 22), " Line 9  : ");
  EXPECT_EQ(RowText(15, 12, 22), " Line 10 : ");
  EXPECT_EQ(RowText(20, 12, 22), " Line 15 : ");
  EXPECT_EQ(AttrAt(13, 20), Attr(colors.menuHighlight, colors.menuBackground));
  EXPECT_EQ(RowText(23, 25, 56), "<  F3 or ESC for options menu  >");
  EXPECT_EQ(RowText(6, 23, 29), "echo hi");
  for (int row : {6, 20}) {
    EXPECT_EQ(AttrAt(23, row), Attr(colors.dataForeground, colors.dataBackground));
    EXPECT_EQ(AttrAt(62, row), Attr(colors.dataForeground, colors.dataBackground));
    EXPECT_EQ(AttrAt(63, row), Attr(colors.menuForeground, colors.menuBackground));
  }
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);

  // A long name loses its start; the title stays inside the top border.
  const std::string longName = "C:\\" + std::string(60, 'd') + "\\the-end.bat";
  SetUp();
  ASSERT_FALSE(editLines({}, longName));
  EXPECT_EQ(RowText(3, 12, 69), "  File Name : ..." + longName.substr(longName.size() - 39) + "  ");
  EXPECT_EQ(platform::CellChar(11, 3), toolkit::BorderStyles[toolkit::topLeft][0]);
  EXPECT_EQ(platform::CellChar(70, 3), toolkit::BorderStyles[toolkit::topRight][0]);

  // The batch menu and the options pop-up.
  SetUp();
  ASSERT_FALSE(run());
  EXPECT_EQ(RowText(3, 51, 67), "Create Batch File");
  EXPECT_EQ(RowText(4, 51, 65), "Edit Batch File");
  SetUp();
  keys_->press(keys::F3);
  ASSERT_FALSE(editLines({}));
  EXPECT_TRUE(testing_support::OnScreen(" Save File     "));
  EXPECT_TRUE(testing_support::OnScreen(" Abort Changes "));
  EXPECT_TRUE(testing_support::OnScreen(" Insert line   "));
  EXPECT_TRUE(testing_support::OnScreen(" Delete line   "));
}

}  // namespace
