#include <gtest/gtest.h>

#include <functional>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "screen_text.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
using platform::keys::Down;
using platform::keys::Esc;
using platform::keys::Left;
using platform::keys::Right;
using platform::keys::Up;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;
using testing_support::Snapshot;

const char* ShellItems[9] = {"File", "Exec", "/Edit", "Comp", "Link", "Debug", "Misc", "\\DOS", "Quit"};
const char* FileEntries[8] = {"File Names...", "Program Names....", "Switch Settings...", "@",
                              "Set Directory...", "@", "Delete Files...", "Print Files..."};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = &platform::UseHeadless();
    InitToolkit();
    StartScreen();
    menuBarCurrent = 0;
    menuAutoOpen = false;
  }
  void fillBar() {
    for (int i = 0; i < 9; ++i) menuBarItems[i] = ShellItems[i];
  }
  void fillFile() {
    for (int i = 0; i < 8; ++i) popupItems[i + 1] = FileEntries[i];
  }
  bool highlighted(int column, int row) {
    return AttrAt(column, row) == Attr(colors.selectBarForeground, colors.selectBarBackground) ||
           AttrAt(column, row) == Attr(colors.selectBarHighlight, colors.selectBarBackground);
  }
  platform::HeadlessBackend* keys = nullptr;
};

TEST_F(MenuTest, BarLayoutHotLettersAndHighlightWidths) {
  fillBar();
  keys->key(13);
  MenuBar(1, 1);
  EXPECT_EQ(menuBarCount, 9);
  EXPECT_EQ(menuBarCellWidth, 8);
  EXPECT_EQ(RowText(1), " File    Exec    /Edit   Comp    Link    Debug   Misc    \\DOS    Quit           ");
  const int hotColumns[9] = {2, 10, 18, 26, 34, 42, 50, 58, 66};
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(AttrAt(hotColumns[i], 1), Attr(colors.menuHighlight, colors.menuBackground)) << i;
  // "File" is highlighted over columns 1-6, its hot letter in the bar's highlight colour.
  for (int c = 1; c <= 6; ++c) EXPECT_TRUE(highlighted(c, 1)) << c;
  EXPECT_FALSE(highlighted(7, 1));
  EXPECT_EQ(AttrAt(2, 1), Attr(colors.selectBarHighlight, colors.selectBarBackground));
  EXPECT_EQ(menuBarChoice, 0);
  EXPECT_EQ(lastChoiceText, "File");
  // Items 1-12 are emptied on return, item 0 keeps its text.
  EXPECT_EQ(menuBarItems[0], "File");
  for (int i = 1; i < 13; ++i) EXPECT_TRUE(menuBarItems[i].empty());

  // "/Edit" highlights columns 17-23 once chosen.
  fillBar();
  keys->type("/");
  MenuBar(1, 1);
  for (int c = 17; c <= 23; ++c) EXPECT_TRUE(highlighted(c, 1)) << c;
  EXPECT_FALSE(highlighted(24, 1));
  EXPECT_FALSE(highlighted(3, 1));
}

TEST_F(MenuTest, BarHotLettersAndWrap) {
  struct Case {
    std::string keys;
    int start;
    int choice;
  } cases[] = {
      {"e", 0, 1}, {"E", 0, 1}, {"/", 0, 2}, {"\\", 0, 7}, {"q", 3, 8},
      {"zf", 4, 0},  // a letter no item has does nothing
  };
  for (const auto& c : cases) {
    fillBar();
    menuBarCurrent = static_cast<int16_t>(c.start);
    keys->type(c.keys);
    MenuBar(1, 1);
    EXPECT_EQ(menuBarChoice, c.choice) << c.keys;
    EXPECT_EQ(menuBarCurrent, c.choice) << c.keys;
  }
  // Left on item 0 goes to the last item, Right on the last to item 0.
  fillBar();
  menuBarCurrent = 0;
  keys->press(Left).key(13);
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 8);
  fillBar();
  keys->press(Right).key(13);
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 0);
  // Two items with the same letter: the later one wins.
  menuBarItems[0] = "Alpha";
  menuBarItems[1] = "Beta";
  menuBarItems[2] = "apple";
  keys->type("A");
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 2);
  EXPECT_EQ(menuBarCellWidth, 26);
}

TEST_F(MenuTest, BarEscapeAndAutoOpen) {
  fillBar();
  menuBarCurrent = 5;
  keys->key(Esc);
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, -1);
  EXPECT_TRUE(escapePressed);
  EXPECT_EQ(lastChoiceText, "Escape");
  EXPECT_EQ(menuBarCurrent, 5);
  // The next call highlights the same item again.
  fillBar();
  keys->key(13);
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 5);
  EXPECT_FALSE(escapePressed);

  // With menuAutoOpen the bar returns at once without reading a key.
  fillBar();
  menuBarCurrent = 3;
  menuAutoOpen = true;
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 3);
  EXPECT_EQ(keys->keysLeft(), 0u);
}

TEST_F(MenuTest, FilePopupGeometryAndSeparators) {
  // With an empty script the menu stops while it waits for its first key,
  // leaving its box on the screen to be inspected.
  fillFile();
  EXPECT_THROW(PopupMenu(1, 2, 2, ""), platform::ScriptExhausted);
  // Frame on rows 2 and 11, columns 1 and 22; shadow below on row 12.
  EXPECT_EQ(platform::CellChar(1, 2), BorderStyles[topLeft][0]);
  EXPECT_EQ(platform::CellChar(22, 2), BorderStyles[topRight][0]);
  EXPECT_EQ(platform::CellChar(1, 11), BorderStyles[bottomLeft][0]);
  EXPECT_EQ(platform::CellChar(22, 11), BorderStyles[bottomRight][0]);
  EXPECT_EQ(AttrAt(3, 12), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(AttrAt(24, 12), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(RowText(3, 2, 21), " File Names...      ");
  for (int row : {6, 8}) {
    EXPECT_EQ(RowText(row, 2, 21), " " + std::string(18, '\xC4') + " ") << row;
    EXPECT_EQ(AttrAt(3, row), Attr(colors.menuBorder, colors.menuBackground));
  }
  EXPECT_EQ(RowText(10, 3, 16), "Print Files...");
  EXPECT_EQ(AttrAt(3, 10), Attr(colors.menuHighlight, colors.menuBackground));
  // Entry 1 highlighted across the inside width (columns 2-21).
  EXPECT_EQ(AttrAt(2, 3), Attr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(21, 3), Attr(colors.selectBarForeground, colors.selectBarBackground));
  EXPECT_EQ(AttrAt(3, 3), Attr(colors.selectBarHighlight, colors.selectBarBackground));
}

// The column of the top right corner of the box whose top left corner is
// at column, row; 0 when there is none on that row.
int boxRight(int column, int row) {
  for (int c = column + 1; c <= 80; ++c)
    if (platform::CellChar(c, row) == BorderStyles[topRight][0]) return c;
  return 0;
}

TEST_F(MenuTest, ALongEntryIsCutSoTheBoxStaysOnTheScreen) {
  struct Case {
    int column;
    std::size_t length;
    int left;  // where the box starts
  } cases[] = {
      {17, 45, 17}, {17, 78, 17}, {41, 78, 41}, {62, 200, 62}, {0, 78, 2}, {0, 200, 2}, {1, 76, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << " " << c.length);
    StartScreen();
    const std::string before = Snapshot();
    std::string name(c.length - 4, 'x');
    name[0] = 'N';
    name += "END!";
    popupItems[1] = name;
    popupItems[2] = "Cancel";
    EXPECT_THROW(PopupMenu(c.column, 2, 2, ""), platform::ScriptExhausted);
    const int right = boxRight(c.left, 2);
    ASSERT_GT(right, 0);
    EXPECT_EQ(platform::CellChar(c.left, 2), BorderStyles[topLeft][0]);
    EXPECT_EQ(platform::CellChar(c.left, 5), BorderStyles[bottomLeft][0]);
    EXPECT_LE(right + 2, 80);  // the shadow's last column
    EXPECT_TRUE(testing_support::UnchangedOutside(before, c.left, 2, right + 2, 6));
    const std::string row = RowText(3, c.left + 2, right - 2);
    const std::string expected =
        static_cast<int>(c.length) + 4 == right - c.left + 1 ? name : "..." + name.substr(name.size() - row.size() + 3);
    EXPECT_EQ(row, expected);
    EXPECT_EQ(RowText(4, c.left + 2, c.left + 7), "Cancel");
    ResetPopupTables();
  }
  // The cut entry keeps its hot letter.
  popupItems[1] = std::string(200, 'z');
  popupItems[2] = "Cancel";
  keys->type("z");
  PopupMenu(41, 2, 2, "");
  EXPECT_EQ(popupChoice, 1);
}

TEST_F(MenuTest, AFileEntryKeepsItsLabelAndTheTitleIsCut) {
  const std::string before = Snapshot();
  popupItems[1] = "Main File      - C:\\" + std::string(100, 'd') + "\\prog.c";
  popupItems[2] = "Choose....";
  EXPECT_THROW(PopupMenu(50, 2, 2, std::string(40, 't') + "TITLE"), platform::ScriptExhausted);
  // Columns 50 to 78, the shadow to 80: 25 columns of text.
  EXPECT_EQ(platform::CellChar(78, 2), BorderStyles[topRight][0]);
  EXPECT_EQ(RowText(3, 52, 76), "Main File      - ...rog.c");
  EXPECT_EQ(RowText(2, 51, 77), "...tttttttttttttttttttTITLE");
  EXPECT_TRUE(testing_support::UnchangedOutside(before, 50, 2, 80, 6));
}

TEST_F(MenuTest, ATallMenuShowsTheEntriesThatFit) {
  for (int k = 1; k <= 23; ++k) popupItems[k] = "Entry " + std::to_string(k);
  const std::string before = Snapshot();
  EXPECT_THROW(PopupMenu(10, 2, 2, ""), platform::ScriptExhausted);
  // Rows 2 to 24 (21 entries), the shadow on row 25.
  EXPECT_EQ(platform::CellChar(10, 24), BorderStyles[bottomLeft][0]);
  EXPECT_EQ(RowText(23, 12, 19), "Entry 21");
  EXPECT_TRUE(testing_support::UnchangedOutside(before, 10, 2, 80, 25));
  ResetPopupTables();
  for (int k = 1; k <= 23; ++k) popupItems[k] = "Entry " + std::to_string(k);
  keys->press(Up).key(13);  // from the first entry up to the last one shown
  PopupMenu(10, 2, 2, "");
  EXPECT_EQ(popupChoice, 21);
}

TEST_F(MenuTest, PopupChoicesAndMoves) {
  struct Case {
    const char* name;
    std::function<void(platform::HeadlessBackend&)> script;
    int choice;
  } cases[] = {
      {"s is the later of two S entries", [](auto& k) { k.type("s"); }, 5},
      {"p is the later of two P entries", [](auto& k) { k.type("p"); }, 8},
      {"d chooses at once", [](auto& k) { k.type("d"); }, 7},
      {"F in capitals", [](auto& k) { k.type("F"); }, 1},
      {"Down skips the separator", [](auto& k) { k.press(Down).press(Down).press(Down).key(13); }, 5},
      {"Up from entry 1 wraps to the last", [](auto& k) { k.press(Up).key(13); }, 8},
      {"Down from the last wraps to 1", [](auto& k) { k.press(Up).press(Down).key(13); }, 1},
      {"Up over both separators", [](auto& k) { k.press(Up).press(Up).press(Up).press(Up).key(13); }, 3},
      {"a letter only a separator has", [](auto& k) { k.type("@x").key(Esc); }, 0},
      {"Esc", [](auto& k) { k.key(Esc); }, 0},
  };
  for (auto& c : cases) {
    fillFile();
    c.script(*keys);
    PopupMenu(1, 2, 2, "");
    EXPECT_EQ(popupChoice, c.choice) << c.name;
    for (int i = 1; i <= 24; ++i) {
      EXPECT_TRUE(popupItems[i].empty()) << c.name;
      EXPECT_FALSE(popupDisabled[i]) << c.name;
    }
    EXPECT_EQ(keys->keysLeft(), 0u) << c.name;
    EXPECT_EQ(lastChoiceText, c.choice ? std::string(FileEntries[c.choice - 1]) : "") << c.name;
    EXPECT_FALSE(escapePressed) << c.name;
  }
}

TEST_F(MenuTest, PopupRestoresTheScreenExactly) {
  DrawBox(1, 1, 80, 25, 0xB1, 14, 1, false, false);
  WriteAt("underneath", 5, 5, 15, 4);
  std::string before = Snapshot();
  for (auto script : {+[](platform::HeadlessBackend& k) { k.key(Esc); },
                      +[](platform::HeadlessBackend& k) { k.press(Down).key(13); },
                      +[](platform::HeadlessBackend& k) { k.press(Right); }}) {
    fillFile();
    menuNeighbourSwitch = true;
    menuBarCount = 9;
    script(*keys);
    PopupMenu(1, 2, 2, "");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(MenuTest, PopupNeighbourSwitch) {
  fillBar();
  keys->key(13);
  MenuBar(1, 1);  // sets menuBarCount
  menuNeighbourSwitch = true;
  menuBarCurrent = 8;
  fillFile();
  keys->press(Right);
  PopupMenu(1, 2, 2, "");
  EXPECT_EQ(popupChoice, 0);
  EXPECT_TRUE(menuAutoOpen);
  EXPECT_EQ(menuBarCurrent, 0);

  menuBarCurrent = 0;
  fillFile();
  keys->press(Left);
  PopupMenu(1, 2, 2, "");
  EXPECT_TRUE(menuAutoOpen);
  EXPECT_EQ(menuBarCurrent, 8);

  // Without the switch Left and Right do nothing.
  menuNeighbourSwitch = false;
  menuBarCurrent = 4;
  fillFile();
  keys->press(Left).press(Right).key(Esc);
  PopupMenu(1, 2, 2, "");
  EXPECT_FALSE(menuAutoOpen);
  EXPECT_EQ(menuBarCurrent, 4);
}

}  // namespace

namespace {

platform::Key mouseAt(platform::MouseAction action, int column, int row, int button = 1) {
  platform::Key k;
  k.mouse = action;
  k.column = static_cast<uint16_t>(column);
  k.row = static_cast<uint16_t>(row);
  k.button = static_cast<uint8_t>(button);
  k.clicks = action == platform::MouseAction::Press ? 1 : 0;
  return k;
}

TEST_F(MenuTest, BarClickChoosesTheItemUnderIt) {
  // Items own 8 columns each from column 1; "Quit" also the rest of the row.
  struct Case {
    int column, row, item;
  } cases[] = {{1, 1, 0}, {8, 1, 0}, {9, 1, 1}, {27, 1, 3}, {65, 1, 8}, {80, 1, 8}};
  for (auto c : cases) {
    fillBar();
    keys->click(c.column, c.row);
    MenuBar(1, 1);
    EXPECT_EQ(menuBarChoice, c.item) << c.column;
    EXPECT_FALSE(escapePressed);
    EXPECT_EQ(lastChoiceText, std::string(ShellItems[c.item])) << c.column;
    // The release of the click is left behind and means nothing.
    EXPECT_EQ(keys->keysLeft(), 1u);
    keys->key(13);
    fillBar();
    MenuBar(1, 1);
  }
  // Off the bar's row, another button, the wheel: nothing; the keys still work.
  fillBar();
  keys->click(27, 2)
      .mouse(mouseAt(platform::MouseAction::Press, 27, 1, 3))
      .wheel(true, 27, 1)
      .type("l");
  MenuBar(1, 1);
  EXPECT_EQ(menuBarChoice, 4);
  EXPECT_EQ(keys->keysLeft(), 0u);
}

TEST_F(MenuTest, PopupClicksChooseIgnoreOrClose) {
  // The File menu: box columns 1-22, rows 2-11; entries on rows 3-10.
  struct Case {
    const char* name;
    int column, row;
    int choice;  // -1: the click does nothing, Esc follows
  } cases[] = {
      {"first entry", 5, 3, 1},
      {"last entry, right edge of the text", 21, 10, 8},
      {"fifth entry", 2, 7, 5},
      {"a separator", 5, 6, -1},
      {"the frame", 1, 5, -1},
      {"the title row", 5, 2, -1},
      {"the bottom frame", 22, 11, -1},
      {"right of the box", 23, 5, 0},
      {"below the box, on its shadow", 5, 12, 0},
      {"on the bar above", 5, 1, 0},
  };
  for (auto& c : cases) {
    fillFile();
    keys->click(c.column, c.row);
    if (c.choice < 0) keys->key(Esc);
    PopupMenu(1, 2, 2, "");
    EXPECT_EQ(popupChoice, c.choice < 0 ? 0 : c.choice) << c.name;
    EXPECT_FALSE(escapePressed) << c.name;
    // A closing click leaves its release unread, like a key after Esc.
    keys = &platform::UseHeadless();
  }
  // A disabled entry cannot be clicked; the wheel and a right button do nothing.
  fillFile();
  popupDisabled[2] = true;
  keys->click(5, 4)
      .wheel(false, 5, 4)
      .mouse(mouseAt(platform::MouseAction::Press, 5, 5, 3))
      .key(13);
  PopupMenu(1, 2, 2, "");
  EXPECT_EQ(popupChoice, 1);
}

}  // namespace
