// The five program entries: "pro.cnf" read and written, and the SET
// PROGRAM NAMES dialog.
#include "shell/program_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using shell::programEntries;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

// The fifteen values as the file holds them: names, paths, command lines.
std::vector<std::string> inFileOrder() {
  std::vector<std::string> v;
  // One pass for each field, so the values are grouped by field and not by entry: counting from 0,
  // entry n's name lands at n, its path at 5 + n and its command line at 10 + n. The second
  // entry's path, for example, is value 6.
  for (const auto& e : programEntries) v.push_back(e.menuName.str());
  for (const auto& e : programEntries) v.push_back(e.programPath.str());
  for (const auto& e : programEntries) v.push_back(e.commandLine.str());
  return v;
}


std::vector<std::string> fifteen(std::initializer_list<std::string> first) {
  std::vector<std::string> v(first);
  // Pads the list with empty strings, the value expected for lines that a short file doesn't have.
  // A list longer than fifteen would be cut here without a word.
  v.resize(15);
  return v;
}

// Each test queues its keys first and runs the dialog afterwards, because the dialog reads the
// whole script within one call. The file is named without a directory, so the tests depend on the
// temporary directory being the current one.
class ProgramEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    // The entries are a global that outlives a test; without this, values typed in one test would
    // show up in the next.
    programEntries = {};
  }
  // False when the dialog asks for more keys than were queued, so a true result means the scripted
  // keys themselves ended it.
  bool runDialog() { return testing_support::RunUntilScriptEnds(shell::editProgramNames); }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(ProgramEntriesTest, MissingFileGivesEmptyEntriesAndNoFileUntilF3) {
  // A value from before the load has to disappear: a missing file empties the entries and doesn't
  // leave them as they were.
  programEntries[2].menuName = "left over";
  shell::loadSettings();
  EXPECT_EQ(inFileOrder(), fifteen({}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  keys_->key(keys::Esc);
  ASSERT_TRUE(runDialog());
  EXPECT_FALSE(dir.exists("pro.cnf"));
  // The same dialog left with F3 does create the file, with fifteen empty lines, although no value
  // was typed.
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(dir.read("pro.cnf"), testing_support::CrlfLines(fifteen({})));
}

TEST_F(ProgramEntriesTest, ReadingTheFile) {
  std::vector<std::string> all;
  for (int i = 1; i <= 15; ++i) all.push_back("v" + std::to_string(i));
  // Lines of 1002 bytes are added until the size reaches 1,048,576, which takes 1047 of them.
  // Reading stops mattering after the fifteenth, and each of those is cut to 255 characters.
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) megabyte += std::string(1000, 'm') + "\r\n";
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;  // empty: only checked to be defined
  };
  const Case cases[] = {
      {"five lines: five menu names, the rest empty",
       testing_support::CrlfLines({"Dir", "Make", "Edit", "Top", "Mail"}),
       fifteen({"Dir", "Make", "Edit", "Top", "Mail"})},
      {"fifteen lines grouped by field", testing_support::CrlfLines(all), all},
      {"lines after the fifteenth are ignored", testing_support::CrlfLines(all) + "sixteen\r\n", all},
      {"an empty file", "", fifteen({})},
      {"a short file without its last line end", "one\r\ntw", fifteen({"one", "tw"})},
      {"a long line is cut to 255", std::string(300, 'x') + "\nnext\n",
       fifteen({std::string(255, 'x'), "next"})},
      {"one megabyte", megabyte, std::vector<std::string>(15, std::string(255, 'm'))},
      {"random bytes", noise, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fifth command line is the last of the fifteen values, so a short file reaches it only by
    // clearing what it has no line for. Setting it again for each case keeps one case from hiding
    // a failure in the next.
    programEntries[4].commandLine = "stale";
    dir.write("pro.cnf", c.bytes);
    shell::readProgramEntries();
    // A real expectation holds fifteen strings, even if all are empty, so an empty list can stand
    // for the random bytes. For those just the length limit below is checked.
    if (!c.expected.empty()) {
      EXPECT_EQ(inFileOrder(), c.expected);
    }
    for (const std::string& value : inFileOrder()) EXPECT_LE(value.size(), 255u);
  }
  // loadSettings reads it at start; the Exec menu reads the entries.
  dir.write("pro.cnf", testing_support::CrlfLines({"Dir", "", "", "", "", "/bin/ls", "", "", "", "", "-l"}));
  shell::loadSettings();
  EXPECT_EQ(programEntries[0].menuName, "Dir");
  EXPECT_EQ(programEntries[0].programPath, "/bin/ls");
  EXPECT_EQ(programEntries[0].commandLine, "-l");
}

TEST_F(ProgramEntriesTest, F3WithoutChangesWritesFifteenLinesInFieldOrder) {
  for (int n = 0; n < 5; ++n) {
    programEntries[static_cast<std::size_t>(n)].menuName = "name" + std::to_string(n + 1);
    programEntries[static_cast<std::size_t>(n)].commandLine = "cmd" + std::to_string(n + 1);
  }
  // The lone path sits second in its group, so the empty lines around it must be written too;
  // dropping them would move it and the command lines to other entries.
  programEntries[1].programPath = "path2";
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(dir.read("pro.cnf"),
            "name1\r\nname2\r\nname3\r\nname4\r\nname5\r\n"
            "\r\npath2\r\n\r\n\r\n\r\n"
            "cmd1\r\ncmd2\r\ncmd3\r\ncmd4\r\ncmd5\r\n");
}

TEST_F(ProgramEntriesTest, EscLeavesTheFileWhileMemoryHoldsTheTypedName) {
  const std::string old = testing_support::CrlfLines({"one", "two", "three"});
  dir.write("pro.cnf", old);
  shell::readProgramEntries();
  // Entry 3's menu name is field 7.
  for (int i = 0; i < 6; ++i) keys_->press(keys::Down);
  // Typing starts at the beginning of the field and inserts, hence "new three". The dialog edits
  // the entries directly, so Esc skips the save but doesn't undo the text.
  keys_->type("new ").key(keys::Esc);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(dir.read("pro.cnf"), old);
  EXPECT_EQ(programEntries[2].menuName, "new three");
}

TEST_F(ProgramEntriesTest, FieldsWrapAndMoveByEntry) {
  // Up on field 1 goes to entry 5's command line, Down there back to field
  // 1; Right on entry 5's menu name goes to its program path; Left on it
  // back; Enter moves on to the next field.
  keys_->press(keys::Up).type("u").press(keys::Down).type("d");
  // Home goes to field 1 and End to field 15; two steps left reach field 13, the fifth entry's
  // menu name.
  keys_->press(keys::Home).press(keys::End).press(keys::Left).press(keys::Left).type("n");
  // Coming back to a field puts the cursor at its start again, so "N" lands before the "n" typed
  // earlier and gives "Nn".
  keys_->press(keys::Right).type("p").press(keys::Left).type("N");
  keys_->key(keys::Enter).key(keys::Enter).key(keys::Enter).type("w").press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_EQ(programEntries[4].commandLine, "u");
  EXPECT_EQ(programEntries[0].menuName, "wd");  // Enter thrice from 13 wraps to 1
  EXPECT_EQ(programEntries[4].menuName, "Nn");
  EXPECT_EQ(programEntries[4].programPath, "p");
}

TEST_F(ProgramEntriesTest, F7RefusesLineBreaksInALineFile) {
  // Character codes typed with F7: LF, CR and 0x1A would break the line or
  // end the file where they stand, so they give nothing; others go in.
  for (const char* code : {"10", "13", "26", "65", "130"}) {
    // F7 takes a decimal code ended by Enter. Of the five codes, 65 gives "A" and 130 gives the
    // byte 0x82.
    keys_->press(keys::F7).type(code).key(keys::Enter);
  }
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());
  EXPECT_EQ(programEntries[0].menuName, "A\x82");
  EXPECT_EQ(dir.read("pro.cnf").substr(0, 4), "A\x82\r\n");
  shell::readProgramEntries();
  EXPECT_EQ(programEntries[0].menuName, "A\x82");
  // Had a line break got into the first name, its remainder would have been read back as the
  // second one.
  EXPECT_EQ(programEntries[1].menuName, "");
}

TEST_F(ProgramEntriesTest, FailedSaveIsReportedAndKeepsTheValues) {
  // A directory under the file's name makes the save fail for root as well, which removing write
  // permission would not.
  std::filesystem::create_directory(dir.file("pro.cnf"));
  keys_->type("mine").press(keys::F3).type("x");  // the key that closes the error box
  ASSERT_TRUE(runDialog());
  // No keys left over and a name without an "x" show that the error box took the last key and that
  // the dialog then ended.
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_TRUE(keys_->wasShown("Cannot save pro.cnf"));
  EXPECT_TRUE(keys_->wasShown("Is a directory"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("pro.cnf")));
  EXPECT_EQ(programEntries[0].menuName, "mine");
}

TEST_F(ProgramEntriesTest, DialogScreen) {
  using toolkit::colors;
  // Set before the dialog draws, with values that keep label, highlight and data cells apart:
  // 0x30, 0x3F and 0x1E, background in the high half.
  colors.menuForeground = 0;
  colors.menuBackground = 3;
  colors.menuHighlight = 15;
  colors.dataForeground = 14;
  colors.dataBackground = 1;
  programEntries[0].menuName = "Dir";
  programEntries[4].commandLine = std::string(40, 'c');  // longer than its field
  keys_->press(keys::F3);
  ASSERT_TRUE(runDialog());

  EXPECT_EQ(platform::CellChar(12, 3), toolkit::BorderChar(toolkit::topLeft));
  // Borders in columns 12 and 69 leave 56 cells inside, 13 to 68. Rows 5 to 19 hold the fields,
  // with a blank row above and below them.
  EXPECT_EQ(platform::CellChar(69, 21), toolkit::BorderChar(toolkit::bottomRight));
  EXPECT_EQ(platform::CellChar(12, 12), toolkit::BorderChar(toolkit::vertical));
  EXPECT_EQ(AttrAt(12, 3), Attr(colors.menuBorder, colors.menuBackground));
  EXPECT_EQ(AttrAt(70, 4), Attr(colors.shadowForeground, colors.shadowBackground));
  const uint8_t highlight = Attr(colors.menuHighlight, colors.menuBackground);
  const uint8_t plain = Attr(colors.menuForeground, colors.menuBackground);
  const uint8_t data = Attr(colors.dataForeground, colors.dataBackground);
  EXPECT_EQ(RowText(3, 32, 48), "SET PROGRAM NAMES");
  EXPECT_EQ(AttrAt(32, 3), highlight);
  EXPECT_EQ(RowText(21, 22, 58), "> F3 - Save Changes    ESC - Abort < ");
  EXPECT_EQ(AttrAt(22, 21), highlight);
  EXPECT_EQ(RowText(4, 13, 68), std::string(56, ' '));
  EXPECT_EQ(RowText(20, 13, 68), std::string(56, ' '));
  for (int f = 1; f <= 15; ++f) {
    SCOPED_TRACE(f);
    const int row = 4 + f;
    // Three rows for each entry: field 8, for example, is on row 12 and has n = 7 / 3 + 1 = 3 and
    // remainder 1, the third entry's program path.
    const int n = (f - 1) / 3 + 1;
    switch ((f - 1) % 3) {
      case 0:
        EXPECT_EQ(RowText(row, 13, 36), "  #" + std::to_string(n) + " Menu name        - ");
        EXPECT_EQ(AttrAt(15, row), highlight);
        break;
      case 1:
        EXPECT_EQ(RowText(row, 13, 36), "       Program path   - ");
        EXPECT_EQ(AttrAt(20, row), plain);
        break;
      default:
        EXPECT_EQ(RowText(row, 13, 36), "       Command line   - ");
        EXPECT_EQ(AttrAt(20, row), plain);
        break;
    }
    // The field: 32 cells from column 37 on the data background (its
    // blanks are black on it).
    EXPECT_EQ(AttrAt(37, row) >> 4, colors.dataBackground);
    EXPECT_EQ(AttrAt(68, row) >> 4, colors.dataBackground);
  }
  EXPECT_EQ(RowText(5, 37, 39), "Dir");
  EXPECT_EQ(AttrAt(37, 5), data);
  // A text longer than the field scrolls within it: its start, and an
  // arrow on the field's last cell saying there is more.
  EXPECT_EQ(RowText(19, 37, 68), std::string(31, 'c') + "\x10");
  // The 40 characters must not run over the border in column 69 or onto the desktop beyond it.
  EXPECT_EQ(RowText(19, 69, 76).find('c'), std::string::npos);
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Underline);
}

}  // namespace
