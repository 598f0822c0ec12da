#include <gtest/gtest.h>

#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;
using testing_support::Snapshot;

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadless();
    InitToolkit();
    StartScreen();
  }
};

TEST_F(DrawingTest, BoxCentringRules) {
  struct Case {
    int x, y, w, h;
    int left, top;
  } cases[] = {
      {0, 0, 75, 4, 3, 10},   // 75 wide starts at column 3, 4 high at row 10
      {0, 0, 75, 6, 3, 9},
      {0, 0, 40, 5, 21, 10},
      {0, 0, 58, 20, 12, 2},
      {7, 3, 10, 5, 7, 3},
  };
  for (const auto& c : cases) {
    DrawBox(c.x, c.y, c.w, c.h, ' ', 15, 1, true, false);
    EXPECT_EQ(windowOrigin.textLeft, c.left + 1) << c.w << "x" << c.h;
    EXPECT_EQ(windowOrigin.top, c.top) << c.w << "x" << c.h;
    EXPECT_EQ(windowOrigin.textWidth, c.w - 2);
    EXPECT_EQ(platform::CellChar(c.left, c.top), BorderStyles[topLeft][0]);
  }
}

TEST(CutFromLeft, KeepsTheEndAfterThreeDots) {
  struct Case {
    const char* text;
    std::size_t columns;
    const char* fitted;
  } cases[] = {
      {"C:\\src\\main.c", 13, "C:\\src\\main.c"},
      {"C:\\src\\main.c", 12, "...rc\\main.c"},
      {"C:\\src\\main.c", 4, "...c"},
      {"C:\\src\\main.c", 3, "n.c"},  // fewer than four columns: only the end
      {"", 5, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutFromLeft(c.text, c.columns), c.fitted) << c.text << c.columns;
}

// A name is shown once and cut between its characters: a UTF-8 host name
// of 2-byte letters takes a cell a letter, and no cut splits one.
TEST(FitName, ShowsTheNameOnceAndCutsBetweenCharacters) {
  const std::string lodz = "\xC5\x82\xC3\xB3" "dz";  // l-stroke (no 437), o-acute, d, z
  struct Case {
    std::string name;
    std::size_t cells;
    KeepOfName keep;
    std::string fitted;
  } cases[] = {
      {"C:\\src\\main.c", 12, KeepOfName::End, "...rc\\main.c"},
      {"C:\\" + lodz + "\\" + lodz + ".c", 14, KeepOfName::End, "C:\\?\xA2" "dz\\?\xA2" "dz.c"},  // fits
      {"C:\\" + lodz + "\\" + lodz + ".c", 8, KeepOfName::End, "...\xA2" "dz.c"},
      {"caf\x82.c", 6, KeepOfName::End, "caf\x82.c"},  // code page 437 already
      {lodz + lodz + ".c", 5, KeepOfName::Start, "?\xA2" "dz~"},
      {lodz + lodz + "\\", 5, KeepOfName::Start, "?\xA2" "d~\\"},  // a directory keeps its mark
      {"short.c", 10, KeepOfName::Start, "short.c"},
      {"abc", 0, KeepOfName::Start, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitName(c.name, c.cells, c.keep), c.fitted) << c.name << " " << c.cells;
}

TEST(BoxOnScreen, CountsTheShadowAndFollowsTheCentring) {
  EXPECT_TRUE(BoxOnScreen(1, 1, 80, 25, false));
  EXPECT_FALSE(BoxOnScreen(1, 1, 80, 25, true));
  EXPECT_TRUE(BoxOnScreen(1, 1, 78, 24, true));
  EXPECT_FALSE(BoxOnScreen(2, 1, 78, 24, true));
  EXPECT_FALSE(BoxOnScreen(1, 2, 78, 24, true));
  EXPECT_TRUE(BoxOnScreen(0, 0, 77, 23, true));   // centred at column 2, row 1
  EXPECT_FALSE(BoxOnScreen(0, 0, 78, 3, true));   // centred at column 2: shadow at 81
  EXPECT_FALSE(BoxOnScreen(0, 0, 10, 24, true));  // centred at row 0
}

TEST_F(DrawingTest, FrameUsesTheBorderTypeAndFillAttribute) {
  for (int type = 0; type < 8; ++type) {
    colors.borderType = static_cast<int16_t>(type);
    DrawBox(10, 5, 6, 4, '.', 14, 1, true, false);
    EXPECT_EQ(platform::CellChar(10, 5), BorderStyles[topLeft][type]);
    EXPECT_EQ(platform::CellChar(15, 8), BorderStyles[bottomRight][type]);
    EXPECT_EQ(platform::CellChar(12, 5), BorderStyles[horizontal][type]);
    EXPECT_EQ(platform::CellChar(10, 6), BorderStyles[vertical][type]);
    EXPECT_EQ(platform::CellChar(11, 6), '.');
    EXPECT_EQ(AttrAt(10, 5), Attr(14, 1));
  }
  // Values no table column has fall back to single lines instead of
  // reading outside the table.
  for (int bad : {-1, 8, 300}) {
    colors.borderType = static_cast<int16_t>(bad);
    DrawBox(10, 5, 6, 4, ' ', 14, 1, true, false);
    EXPECT_EQ(platform::CellChar(10, 5), BorderStyles[topLeft][0]);
  }
}

TEST_F(DrawingTest, ShadowCells) {
  DrawBox(1, 1, 80, 25, 'x', 7, 0, false, false);
  DrawBox(62, 2, 16, 4, ' ', 0, 7, true, true);  // columns 62-77, rows 2-5
  uint8_t shade = Attr(colors.shadowForeground, colors.shadowBackground);
  for (int c = 64; c <= 79; ++c) EXPECT_EQ(AttrAt(c, 6), shade) << c;
  EXPECT_NE(AttrAt(63, 6), shade);
  EXPECT_NE(AttrAt(80, 6), shade);
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(AttrAt(78, r), shade) << r;
    EXPECT_EQ(AttrAt(79, r), shade) << r;
  }
  EXPECT_NE(AttrAt(78, 2), shade);
  // The characters under the shadow stay visible.
  EXPECT_EQ(platform::CellChar(70, 6), 'x');
}

TEST_F(DrawingTest, WriteInWindowAlignments) {
  DrawBox(11, 5, 40, 6, ' ', 15, 1, true, false);  // textLeft 12, textWidth 38
  struct Case {
    int alignment;
    std::string text;
    int column;  // 0: nothing written
  } cases[] = {
      {AlignLeft, "left", 12},
      {AlignCentre, "eleven char", 12 + 13},
      {AlignRight, "right", 12 + 38 - 5},
      {105, "five", 17},
      {3, "nothing", 0},
      {99, "nothing", 0},
      {181, "nothing", 0},
  };
  int row = 6;
  for (const auto& c : cases) {
    std::string before = RowText(5 + (row - 5));
    WriteInWindow(row - 5, c.alignment, 14, 1, c.text);
    if (c.column) {
      EXPECT_EQ(RowText(row, c.column, c.column + static_cast<int>(c.text.size()) - 1), c.text) << c.alignment;
      EXPECT_EQ(AttrAt(c.column, row), Attr(14, 1));
    } else {
      EXPECT_EQ(RowText(row), before) << c.alignment;
    }
    if (row < 9) ++row;
  }
  // A text wider than the box is centred to its left.
  DrawBox(30, 12, 10, 3, ' ', 15, 1, true, false);  // textLeft 31, textWidth 8
  WriteInWindow(1, AlignCentre, 15, 1, "0123456789ab");
  EXPECT_EQ(RowText(13, 29, 40), "0123456789ab");
}

TEST_F(DrawingTest, CellPrimitives) {
  WriteAt("abc", 1, 1, 15, 4);
  FillCells(1, 1, 2, 'z', 7);
  EXPECT_EQ(RowText(1, 1, 3), "zzc");
  EXPECT_EQ(AttrAt(1, 1), 0x70);  // black on light grey whatever was there
  PaintCells(2, 1, 2, 14, 1);
  EXPECT_EQ(RowText(1, 1, 3), "zzc");
  EXPECT_EQ(AttrAt(3, 1), Attr(14, 1));
  std::string before = Snapshot();
  FillCells(1, 1, 0, 'q', 2);
  PaintCells(1, 1, 0, 2, 2);
  EXPECT_EQ(Snapshot(), before);
  ClearField(5, 25, 10, 3);
  EXPECT_EQ(platform::WhereX(), 5);
  EXPECT_EQ(platform::WhereY(), 25);
  EXPECT_EQ(AttrAt(14, 25), 0x30);
  // Text past the last column is cut there; it never runs onto the next row.
  WriteAt("ABCD", 79, 3, 7, 0);
  EXPECT_EQ(RowText(3, 79, 80), "AB");
  EXPECT_EQ(RowText(4, 1, 2), "  ");
  WriteAt("XYZ", 80, 25, 7, 0);
  EXPECT_EQ(platform::CellChar(80, 25), 'X');
}

TEST_F(DrawingTest, SaveAndRestoreIncludingShadows) {
  for (int r = 1; r <= 25; ++r) WriteAt(std::string(80, static_cast<char>('A' + r)), 1, r, r % 16, r % 8);
  std::string before = Snapshot();
  OpenWindow(0, 0, 30, 8, true, true, 1, 0xB1);
  OpenMenuWindow(5, 3, 20, 6, true, true, 2);
  EXPECT_NE(Snapshot(), before);
  RestoreScreen(2);
  RestoreScreen(1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DrawingTest, MenuWindowDrawsInTheMenuSetAndKeepsTheMainSet) {
  ColorScheme saved = colors;
  OpenMenuWindow(10, 10, 10, 4, true, true, 2);
  EXPECT_EQ(AttrAt(10, 10), Attr(colors.menuBorder, colors.menuBackground));
  EXPECT_EQ(platform::CellChar(12, 11), ' ');
  EXPECT_EQ(colors.mainForeground, saved.mainForeground);
  EXPECT_EQ(colors.mainBorder, saved.mainBorder);
  OpenWindow(10, 10, 10, 4, true, false, 1, ' ');
  EXPECT_EQ(AttrAt(10, 10), Attr(colors.mainBorder, colors.mainBackground));
}

// The shape asked for is the one the backend shows at the next present;
// a number out of range is the underline. (What a terminal is then sent
// for each shape: TerminalOnPty.CursorShapesReachTheTerminal.)
TEST_F(DrawingTest, CursorShapes) {
  using Shape = platform::CursorShape;
  auto& backend = testing_support::UseRecording();
  struct Case {
    int asked;
    Shape shown;
  } cases[] = {
      {0, Shape::Hidden}, {2, Shape::Block}, {1, Shape::Underline}, {3, Shape::HalfBlock},
      {0, Shape::Hidden}, {7, Shape::Underline}, {2, Shape::Block}, {-1, Shape::Underline},
  };
  for (const Case& c : cases) {
    SetCursorShape(c.asked);
    platform::Present();
    ASSERT_FALSE(backend.shots.empty());
    EXPECT_EQ(backend.shots.back().cursorShape, c.shown) << c.asked;
  }
}

// A saved screen is the whole screen at its size: on a wide tool screen
// text runs to the 132nd column (and no further), and what was under a box
// comes back everywhere; a tool screen smaller than 80x25 cuts boxes off.
TEST_F(DrawingTest, OnAToolScreenSavedScreensAreTheWholeScreen) {
  auto& backend = platform::UseHeadless();
  backend.setTerminalSize(43, 132);
  platform::BeginToolScreen();
  platform::PutCell(90, 5, 'X', 0x07);
  SaveScreen(3);
  WriteAt(std::string(140, 'w'), 1, 2, 15, 1);
  DrawBox(0, 0, 40, 6, ' ', 15, 4, true, true);
  EXPECT_EQ(RowText(2), std::string(132, 'w'));
  EXPECT_EQ(testing_support::Trimmed(RowText(3)), "");
  EXPECT_EQ(platform::CellChar(21, 9), BorderChar(topLeft));
  EXPECT_EQ(platform::CellChar(90, 5), 'X');
  RestoreScreen(3);
  EXPECT_EQ(testing_support::Trimmed(RowText(2)), "");
  EXPECT_EQ(platform::CellChar(21, 9), ' ');
  EXPECT_EQ(platform::CellChar(90, 5), 'X');

  backend.setTerminalSize(10, 30);
  platform::TerminalResized();
  SaveScreen(3);
  DrawBox(0, 0, 40, 6, ' ', 15, 4, true, true);
  WriteAt("far away", 70, 24, 15, 1);
  RestoreScreen(3);
  EXPECT_EQ(platform::ScreenWidth(), 30);
  EXPECT_EQ(testing_support::Trimmed(RowText(9)), "");
  platform::EndToolScreen();
}

}  // namespace
