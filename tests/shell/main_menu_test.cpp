#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files/os_services.h"

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/settings.h"
#include "shell/main_menu.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using platform::keys::Down;
using platform::keys::Esc;
using platform::keys::Left;
using platform::keys::Right;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;
using testing_support::Snapshot;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = &platform::UseHeadless();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    shell::drawDesktop();
  }
  // Runs the loop until it ends or the script runs out; true when it ended.
  bool run() { return testing_support::RunUntilScriptEnds(shell::mainMenuLoop); }
  testing_support::TempDir dir;
  platform::HeadlessBackend* keys = nullptr;
};

TEST_F(MainMenuTest, StartsOnFileAndQuitsThroughTheQuitMenu) {
  keys->key(Esc).type("q");
  EXPECT_TRUE(run());
  EXPECT_TRUE(shell::quitRequested);
  // The desktop was painted once more after the choice.
  EXPECT_EQ(platform::CellChar(40, 5), 0xB1);
  EXPECT_EQ(platform::CellChar(62, 3), 0xB1);
  EXPECT_EQ(keys->keysLeft(), 0u);
}

// The status line shows the directory's names as their code page 437
// letters, '?' for a letter 437 lacks.
TEST_F(MainMenuTest, StatusLineShowsTheDirectoryInItsLetters) {
  const std::string here = platform::GetCurrentDir();
  ASSERT_EQ(::mkdir("\xC3\xA9", 0755), 0);                // e acute
  ASSERT_EQ(::mkdir("\xC3\xA9/\xC5\x82", 0755), 0);       // l with stroke
  ASSERT_EQ(platform::ChangeDir("\x82\\\xC5\x82"), 0);  // as typed, and as kept
  shell::drawDesktop();
  std::string shown = toolkit::CutFromLeft(here + "\\\x82\\?", 31);
  EXPECT_EQ(RowText(25, 50, 49 + static_cast<int>(shown.size())), shown);
}

// A 200-character directory: "..." and its end in columns 50 to 80, so
// that two sub-directories of one deep directory read apart; nothing else
// of the screen changes.
TEST_F(MainMenuTest, StatusLineShowsTheEndOfADeepDirectory) {
  const std::string before = Snapshot();
  const std::string deep = std::string(100, 'p') + "/" + std::string(100, 'q');
  ASSERT_EQ(::mkdir(dir.file(deep.substr(0, 100)).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file(deep).c_str(), 0755), 0);
  for (const char* sub : {"/one", "/two"}) {
    ASSERT_EQ(::mkdir(dir.file(deep + sub).c_str(), 0755), 0);
    ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir.file(deep + sub))), 0);
    const std::string shown = platform::GetCurrentDir();
    ASSERT_GE(shown.size(), 200u);
    shell::drawDesktop();
    EXPECT_EQ(RowText(25, 50, 80), "..." + shown.substr(shown.size() - 28)) << sub;
    EXPECT_TRUE(testing_support::UnchangedOutside(before, 50, 25, 80, 25)) << sub;
  }
}

TEST_F(MainMenuTest, BarHighlightsFileAtStart) {
  EXPECT_FALSE(run());  // stops in the bar's first key read
  EXPECT_EQ(RowText(1, 2, 5), "File");
  EXPECT_EQ(AttrAt(3, 1), Attr(toolkit::colors.selectBarForeground, toolkit::colors.selectBarBackground));
}

TEST_F(MainMenuTest, CancelAndEscInTheQuitMenuKeepRunning) {
  // Esc on the bar opens Quit; Cancel; Esc again; Esc inside the Quit menu;
  // the program is still running, at the bar, with the desktop repainted.
  keys->key(Esc).type("c").key(Esc).key(Esc);
  EXPECT_FALSE(run());
  EXPECT_FALSE(shell::quitRequested);
  EXPECT_EQ(platform::CellChar(70, 3), 0xB1);
  // Quit program chosen with Enter from the highlighted first entry.
  keys->key(Esc).key(13);
  EXPECT_TRUE(run());
}

TEST_F(MainMenuTest, QuitPopupSitsAtColumn62) {
  keys->key(Esc);
  EXPECT_FALSE(run());  // stops inside the Quit pop-up
  EXPECT_EQ(platform::CellChar(62, 2), toolkit::BorderStyles[toolkit::topLeft][0]);
  EXPECT_EQ(RowText(3, 64, 75), "Quit program");
  EXPECT_EQ(RowText(4, 64, 69), "Cancel");
}

TEST_F(MainMenuTest, EscInFilePopupLeavesTheScreenAsItWas) {
  EXPECT_FALSE(run());
  std::string atBar = Snapshot();
  SetUp();
  keys->type("f").key(Esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(Snapshot(), atBar);
  SetUp();
  keys->type("F").press(Down).press(Down).key(Esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(Snapshot(), atBar);
}

// A hot key highlights its item and opens its pop-up beneath it: the
// script ends with the pop-up drawn and waiting for a key.
TEST_F(MainMenuTest, HotKeysOpenTheirMenus) {
  struct Case {
    char key;
    int item;
    std::string firstEntry;
  } cases[] = {
      {'/', 2, "Main File      - "}, {'\\', 7, "Shell to DOS"}, {'e', 1, "Main File - "}, {'M', 6, "System Info..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    keys->key(static_cast<uint8_t>(c.key));
    EXPECT_FALSE(run());
    EXPECT_EQ(toolkit::menuBarCurrent, c.item);
    const int column = c.item * toolkit::menuBarCellWidth + 1;
    EXPECT_EQ(platform::CellChar(column, 2), toolkit::BorderStyles[toolkit::topLeft][0]);
    EXPECT_EQ(RowText(3, column + 2, column + 1 + static_cast<int>(c.firstEntry.size())), c.firstEntry);
  }
}

TEST_F(MainMenuTest, LeftAndRightInAPopupOpenTheNeighbour) {
  // Left from File opens Quit without another key: "q" there quits.
  keys->type("f").press(Left).type("q");
  EXPECT_TRUE(run());
  EXPECT_EQ(toolkit::menuBarCurrent, 8);

  SetUp();
  toolkit::menuBarCurrent = 0;
  keys->type("f").press(Right);
  EXPECT_FALSE(run());
  EXPECT_EQ(toolkit::menuBarCurrent, 1);
  EXPECT_FALSE(toolkit::menuAutoOpen);
}

TEST_F(MainMenuTest, FileEntriesRunAndRepaint) {
  // Set Directory ("s"), Print Files ("p") and Delete Files ("d") left
  // with Esc: the desktop is repainted after them; a box drawn over the
  // desktop is gone.
  for (char hot : {'s', 'p', 'd'}) {
    toolkit::DrawBox(10, 5, 20, 5, ' ', 15, 4, true, false);
    keys->type("f").key(static_cast<uint8_t>(hot)).key(Esc);
    EXPECT_FALSE(run());
    EXPECT_EQ(platform::CellChar(10, 5), 0xB1) << hot;
  }
}

}  // namespace
