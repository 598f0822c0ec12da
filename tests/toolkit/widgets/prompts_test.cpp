#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "scoped_env.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    InitToolkit();
    StartScreen();
  }
  template <typename Prompt>
  PString<255> run(Prompt prompt, std::string_view title = "Title") {
    try {
      return prompt(title);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the prompt read more keys than the script held";
      return "<unfinished>";
    }
  }
  testing_support::TempDir dir;
  testing_support::RecordingBackend* keys_ = nullptr;
};

// A host name kept in its UTF-8 bytes (a letter code page 437 lacks) reads
// in the box as in the pick list (put in by FitName), and the box is as
// wide as what it shows.
TEST_F(PromptsTest, ErrorBoxShowsHostNamesAsTheirLetters) {
  ErrorBox(0, 0, "Cannot delete " + FitName("z\xC5\x82oty.c", 60), FitName("caf\x82.c", 60));
  // "Cannot delete z?oty.c" is 21 characters: a box 25 wide at columns 27-51.
  EXPECT_EQ(platform::CellChar(27, 9), BorderChar(topLeft));
  EXPECT_EQ(platform::CellChar(51, 9), BorderChar(topRight));
  EXPECT_EQ(RowText(11, 29, 49), "Cannot delete z?oty.c");
  EXPECT_EQ(RowText(12, 36, 41), "caf\x82.c");
}

TEST_F(PromptsTest, ErrorBoxGeometryAndColours) {
  platform::SetCursor(platform::CursorShape::Underline);
  std::string before = testing_support::Snapshot();
  ErrorBox(0, 0, "File already exists", "OverWrite ( Y/N )");
  const uint8_t frame = Attr(colors.errorBorder, colors.errorBackground);
  EXPECT_EQ(platform::CellChar(28, 9), BorderChar(topLeft));
  EXPECT_EQ(platform::CellChar(50, 14), BorderChar(bottomRight));
  EXPECT_EQ(AttrAt(28, 9), frame);
  EXPECT_EQ(AttrAt(40, 10), frame);
  EXPECT_EQ(platform::CellChar(27, 9), ' ');  // left of the box: untouched
  EXPECT_EQ(AttrAt(27, 9), static_cast<uint8_t>(before[((9 - 1) * 80 + 26) * 2 + 1]));
  EXPECT_EQ(AttrAt(51, 10), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(RowText(9, 37, 41), "ERROR");
  EXPECT_EQ(AttrAt(37, 9), Attr(colors.errorHighlight, colors.errorBackground));
  EXPECT_EQ(RowText(11, 30, 48), "File already exists");
  EXPECT_EQ(RowText(12, 31, 47), "OverWrite ( Y/N )");
  EXPECT_EQ(AttrAt(30, 11), Attr(colors.errorForeground, colors.errorBackground));
  EXPECT_EQ(RowText(14, 30, 48), "> Press any key ..<");
  EXPECT_EQ(AttrAt(30, 14), Attr(colors.errorHighlight, colors.errorBackground));
  EXPECT_EQ(windowOrigin.textLeft, 29);
  EXPECT_EQ(windowOrigin.top, 9);
  EXPECT_EQ(platform::Cursor(), platform::CursorShape::Hidden);
  // The main set is back; slot 3 holds the screen from before the box.
  EXPECT_EQ(colors.mainBackground, 1);
  RestoreScreen(3);
  EXPECT_EQ(testing_support::Snapshot(), before);
}

TEST_F(PromptsTest, AnErrorBoxWithALongPathStaysOnTheScreen) {
  const std::string path = "C:\\" + std::string(190, 'p') + "\\file.c";
  struct Case {
    int column, row;
    int left, right;  // the box's columns
  } cases[] = {{0, 0, 1, 78}, {45, 18, 45, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    StartScreen();
    const std::string before = testing_support::Snapshot();
    ErrorBox(c.column, c.row, "Cannot open", path);
    const int top = c.row == 0 ? 9 : c.row;
    EXPECT_EQ(platform::CellChar(c.left, top), BorderChar(topLeft));
    EXPECT_EQ(platform::CellChar(c.right, top + 5), BorderChar(bottomRight));
    EXPECT_TRUE(testing_support::UnchangedOutside(before, c.left, top, c.right + 2, top + 6));
    const int room = c.right - c.left - 3;
    EXPECT_EQ(RowText(top + 3, c.left + 2, c.right - 2), "..." + path.substr(path.size() - static_cast<std::size_t>(room) + 3));
  }
}

TEST_F(PromptsTest, ShortLinesLetTheKeyPromptCoverTheCorners) {
  ErrorBox(0, 0, "Short", "Line");  // width 9, columns 35-43
  EXPECT_EQ(RowText(14, 30, 48), "> Press any key ..<");
  EXPECT_EQ(platform::CellChar(35, 9), BorderChar(topLeft));
}

TEST_F(PromptsTest, AFailedSaveNamesTheFileAndTheReasonThenPutsTheScreenBack) {
  using Save = platform::SaveResult;
  struct Case {
    const char* name;
    std::string file;
    Save result;
    const char* line1;
    const char* line2;
    bool written;
  } cases[] = {
      {"short name", "Switch.Dat", {Save::Failed, EACCES}, "Cannot save Switch.Dat", "Permission denied", false},
      {"no reason known", "tea.cnf", {Save::Failed, 0}, "Cannot save tea.cnf", "The file could not be written",
       false},
      // The new file is there: the user is told that it may not stay.
      {"in place, not for good", "tea.cnf", {Save::NotDurable, EIO}, "Saved tea.cnf",
       "A crash may still undo the save: Input/output error", true},
      {"long path: its end is kept", std::string(150, 'd') + "\\tail-of-the-name.dat", {Save::Failed, ENOSPC},
       "Cannot save ...", "No space left on device", false},
  };
  for (const auto& c : cases) {
    DrawBox(1, 1, 80, 25, 0xB1, 14, 1, false, false);
    std::string before = testing_support::Snapshot();
    keys_->shots.clear();
    keys_->key('x');
    EXPECT_EQ(ReportSave(c.file, c.result), c.written) << c.name;
    EXPECT_TRUE(keys_->wasShown(c.line1)) << c.name;
    EXPECT_TRUE(keys_->wasShown(c.line2)) << c.name;
    EXPECT_EQ(keys_->keysLeft(), 0u) << c.name;
    EXPECT_EQ(testing_support::Snapshot(), before) << c.name;
  }
  // The long name's box and shadow stay on the screen: columns 1-78 and the
  // shadow on 79-80, the name's end kept.
  std::string row11 = keys_->shots.back().row(11);
  EXPECT_EQ(row11.substr(0, 17), "\xB3 Cannot save ...");
  EXPECT_EQ(row11.substr(56), "tail-of-the-name.dat \xB3\xB1\xB1");
  // A save that went well says nothing.
  keys_->shots.clear();
  EXPECT_TRUE(ReportSave("tea.cnf", Save{}));
  EXPECT_TRUE(keys_->shots.empty());
}

TEST_F(PromptsTest, PromptBoxLayoutAndTitleCut) {
  std::string title(60, 'T');
  for (int i = 50; i < 60; ++i) title[i] = 'c';
  keys_->key(keys::Esc);
  PString<255> result = run(PromptBox, title);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(escapePressed);
  // Box at columns 3-77, rows 15-18; the title centred on its top frame.
  EXPECT_EQ(platform::CellChar(3, 15), BorderChar(topLeft));
  EXPECT_EQ(platform::CellChar(77, 18), BorderChar(bottomRight));
  // 50 characters of a longer title are shown: "..." and its end.
  std::string heading = ">  ..." + std::string(37, 'T') + std::string(10, 'c') + "  <";
  EXPECT_EQ(RowText(15, 12, 67), heading);
  EXPECT_EQ(AttrAt(12, 15), Attr(colors.mainForeground, colors.mainBackground));
  // The field: 73 cells from column 4 on row 17.
  EXPECT_EQ(AttrAt(4, 17), Attr(0, colors.dataBackground));
  EXPECT_EQ(AttrAt(76, 17), Attr(0, colors.dataBackground));
}

TEST_F(PromptsTest, PromptBoxReturnsTheTextAfterEnterTabOrF3) {
  struct Case {
    const char* name;
    bool extended;
    uint8_t key;
  };
  const Case cases[] = {{"Enter", false, keys::Enter}, {"Tab", false, keys::Tab},
                        {"F3", true, keys::F3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Up points the focus at field 0: the field is entered again at its start.
    keys_->type("ab").press(keys::Up).type("X");
    if (c.extended) keys_->press(c.key); else keys_->key(c.key);
    EXPECT_EQ(run(PromptBox), "Xab");
    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(keys_->keysLeft(), 0u);
  }
}

TEST_F(PromptsTest, PromptExistingFileInsistsOnAFile) {
  dir.write("here.txt", "x");
  keys_->key(keys::Enter).type(" ");            // empty name: refused
  keys_->type("here.txt").key(keys::Enter);     // the field was still empty
  EXPECT_EQ(run(PromptExistingFile), "here.txt");
  EXPECT_TRUE(keys_->wasShown("File not found"));
  EXPECT_TRUE(keys_->wasShown("OR invalid file name"));
  // Centred box, rows 10-13, field on row 12.
  EXPECT_EQ(platform::CellChar(3, 10), BorderChar(topLeft));
  EXPECT_EQ(RowText(12, 4, 11), "here.txt");

  keys_->type("nothere").key(keys::Enter).type("n").key(keys::Esc);
  EXPECT_EQ(run(PromptExistingFile), "");
  EXPECT_TRUE(escapePressed);
}

// Asked again after its error box, the prompt has the old name selected:
// the new one replaces it rather than going in front of it.
TEST_F(PromptsTest, APromptShownAgainReplacesItsOldText) {
  dir.write("here.txt", "x");
  keys_->type("nothere").key(keys::Enter).type(" ");
  keys_->type("here.txt").key(keys::Enter);
  EXPECT_EQ(run(PromptExistingFile), "here.txt");
  // A text offered to take or to change: Enter takes it, typing replaces
  // it, a cursor key edits it.
  keys_->key(keys::Enter);
  EXPECT_EQ(PromptBoxAs("Find", "old"), "old");
  keys_->type("new").key(keys::Enter);
  EXPECT_EQ(PromptBoxAs("Find", "old"), "new");
  keys_->press(keys::CtrlRight).type("X").key(keys::Enter);
  EXPECT_EQ(PromptBoxAs("Find", "old"), "oXld");
}

// A program is a file that is there or a bare name found in PATH, as a
// program entry's path is.
TEST_F(PromptsTest, PromptExistingProgramFindsBareNamesInPath) {
  std::filesystem::create_directory(dir.file("bin"));
  dir.write("bin/node", "#!/bin/sh\n");
  chmod(dir.file("bin/node").c_str(), 0755);
  dir.write("local.sh", "#!/bin/sh\n");
  testing_support::ScopedEnv env({{"PATH", dir.file("bin")}});
  keys_->type("node").key(keys::Enter);
  EXPECT_EQ(run(PromptExistingProgram), "node");
  keys_->type("local.sh").key(keys::Enter);
  EXPECT_EQ(run(PromptExistingProgram), "local.sh");
  // Not in PATH, or a name with a directory that is not there: refused.
  keys_->shots.clear();
  keys_->type("nosuch").key(keys::Enter).type(" ").type("sub\\node").key(keys::Enter).type(" ").key(keys::Esc);
  EXPECT_EQ(run(PromptExistingProgram), "");
  EXPECT_TRUE(keys_->wasShown("File not found"));
  EXPECT_EQ(keys_->keysLeft(), 0u);
  // The file prompt still insists on a file.
  keys_->type("node").key(keys::Enter).type(" ").key(keys::Esc);
  EXPECT_EQ(run(PromptExistingFile), "");
}

TEST_F(PromptsTest, PromptNewFileConfirmsOverwriting) {
  dir.write("old.txt", "x");
  struct Case {
    const char* name;
    const char* answers;  // each answer follows one Enter
    const char* result;
    bool escape;
  };
  const Case cases[] = {
      {"Y takes the name", "Y", "old.txt", false},
      {"y takes the name", "y", "old.txt", false},
      {"N returns to the field with the name in it", "NY", "old.txt", false},
      {"any other key too, then Esc", "q", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_->shots.clear();
    keys_->type("old.txt");
    for (const char* a = c.answers; *a; ++a) keys_->key(keys::Enter).key(static_cast<uint8_t>(*a));
    if (c.escape) keys_->key(keys::Esc);
    EXPECT_EQ(run(PromptNewFile), c.result);
    EXPECT_EQ(escapePressed, c.escape);
    EXPECT_TRUE(keys_->wasShown("File already exists"));
    EXPECT_TRUE(keys_->wasShown("OverWrite ( Y/N )"));
    EXPECT_EQ(keys_->keysLeft(), 0u);
    EXPECT_TRUE(dir.exists("old.txt"));
  }
  // A new name, and an empty one, are taken without a question.
  keys_->shots.clear();
  keys_->type("new.txt").key(keys::Enter);
  EXPECT_EQ(run(PromptNewFile), "new.txt");
  keys_->key(keys::Enter);
  EXPECT_EQ(run(PromptNewFile), "");
  EXPECT_FALSE(escapePressed);
  EXPECT_FALSE(keys_->wasShown("File already exists"));
}

TEST_F(PromptsTest, AutoAdvanceModeEndsAPromptAtOnce) {
  autoAdvance = true;
  keys_->type("a");
  EXPECT_EQ(run(PromptBox), "");
  EXPECT_FALSE(escapePressed);
  EXPECT_EQ(keys_->keysLeft(), 0u);
  autoAdvance = false;
}

TEST_F(PromptsTest, CurrentDirectoryEndsInOneBackslash) {
  std::string here = CurrentDirectory().str();
  EXPECT_EQ(here, platform::GetCurrentDir() + "\\");
  EXPECT_EQ(here.substr(0, 3), "C:\\");
  EXPECT_NE(here.substr(here.size() - 2), "\\\\");

  ASSERT_EQ(platform::ChangeDir("C:\\"), 0);
  EXPECT_EQ(CurrentDirectory(), "C:\\");
  ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir.path())), 0);
}

}  // namespace
