// The placing rule and the layers: what was under a box comes back cell for
// cell at any size, also after the terminal changed size while the boxes
// were open, each box moved with its stage.
#include "toolkit/screen/screen_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/terminal/headless.h"
#include "screen_text.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
using testing_support::RowText;
using testing_support::Snapshot;

// A background that depends on the size: what a resize paints again.
void paintPattern() {
  for (int r = 1; r <= platform::ScreenHeight(); ++r)
    for (int c = 1; c <= platform::ScreenWidth(); ++c)
      platform::PutCell(c, r, static_cast<uint8_t>('a' + (r * 5 + c) % 26), static_cast<uint8_t>(r % 7 + 1));
}

class ScreenLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = &platform::UseHeadless();
    keys->setTerminalSize(43, 132);
    InitToolkit();
    StartScreen();
    backgroundPainter = paintPattern;
    paintPattern();
  }
  void TearDown() override {
    backgroundPainter = nullptr;
    keys->setTerminalSize(25, 80);
    platform::TerminalResized();
  }
  void resize(int rows, int columns) {
    keys->setTerminalSize(rows, columns);
    platform::TerminalResized();
    EXPECT_TRUE(platform::TakeResizeNotice());
  }
  platform::HeadlessBackend* keys = nullptr;
};

TEST_F(ScreenLayoutTest, StagesPlaceBoxesByTheOffsetOfTheirKind) {
  EXPECT_EQ(StageOffset(Stage::centre()).columns, 26);
  EXPECT_EQ(StageOffset(Stage::centre()).rows, 9);
  EXPECT_EQ(StageOffset(Stage::screen()).columns, 0);
  // Item 6 of 9: its cell starts 6 * (14 - 8) columns further right.
  EXPECT_EQ(StageOffset(Stage::barItem(6, 9)).columns, 36);
  Stage last = Stage::barItem(8, 9);
  last.right = 79;  // a box reaching column 79 of the 80
  EXPECT_EQ(StageOffset(last).columns, 48);
  last.right = 110;  // one that would pass the edge: held back at it
  EXPECT_EQ(StageOffset(last).columns, 132 - 110);
  resize(26, 81);
  EXPECT_EQ(StageOffset(Stage::centre()).columns, 0);
  EXPECT_EQ(StageOffset(Stage::barItem(6, 9)).columns, 6);
  resize(25, 80);
  EXPECT_EQ(StageOffset(Stage::centre()).columns, 0);
  EXPECT_EQ(StageOffset(Stage::barItem(8, 9)).columns, 0);
}

// Three boxes over each other at 132x43 (a centred dialog, a pop-up of a bar
// item, an error box), the terminal resized twice while they are open:
// each stays whole at its new place, and taking them off gives back the
// background at the size now, cell for cell.
TEST_F(ScreenLayoutTest, SavedScreensComeBackExactlyAcrossResizes) {
  const std::string background = Snapshot();
  OpenWindow(0, 3, 58, 20, true, true, 1, ' ');
  WriteInWindow(2, AlignLeft, 15, 1, "a dialog");
  std::optional<StageScope> bar;
  bar.emplace(Stage::barItem(6, 9));
  OpenMenuWindow(49, 2, 24, 6, true, true, 2);
  WriteInWindow(1, AlignLeft, 0, 7, " System Info...");
  bar.reset();
  ErrorBox(0, 0, "File not found", "OR invalid file name");
  EXPECT_EQ(LayerCount(), 3);
  EXPECT_NE(Snapshot(), background);
  auto dialogAt = [](int column, int row) { return RowText(row, column, column + 7) == "a dialog"; };
  EXPECT_TRUE(dialogAt(12 + 26 + 1, 5 + 9));
  EXPECT_NE(RowText(3, 85, 110).find("System Info..."), std::string::npos);

  resize(60, 200);
  EXPECT_TRUE(dialogAt(12 + 60 + 1, 5 + 17));
  EXPECT_NE(RowText(3, 6 * 22 + 1, 6 * 22 + 30).find("System Info..."), std::string::npos);
  EXPECT_NE(RowText(9 + 17).find("ERROR"), std::string::npos);
  resize(26, 81);
  EXPECT_TRUE(dialogAt(13, 5));
  EXPECT_NE(RowText(9).find("ERROR"), std::string::npos);
  // The pop-up of the last-but-two item has grown one column per cell.
  EXPECT_NE(RowText(3, 55, 80).find("System Info..."), std::string::npos);

  RestoreScreen(3);
  RestoreScreen(2);
  EXPECT_TRUE(dialogAt(13, 5));
  RestoreScreen(1);
  EXPECT_EQ(LayerCount(), 0);
  const std::string now = Snapshot();
  paintPattern();
  EXPECT_EQ(now, Snapshot()) << "the background at 81x26, every cell";
  EXPECT_EQ(platform::ScreenWidth(), 81);
}

// A layer's slot named twice: the second box is taken off first; taking off
// the first takes every box above it too.
TEST_F(ScreenLayoutTest, RestoringASlotTakesOffTheBoxesAboveIt) {
  const std::string background = Snapshot();
  OpenWindow(10, 5, 20, 5, true, true, 1, ' ');
  OpenWindow(0, 0, 30, 8, true, true, 2, ' ');
  OpenWindow(40, 10, 20, 5, true, true, 1, ' ');
  RestoreScreen(1);
  EXPECT_EQ(LayerCount(), 2);
  RestoreScreen(1);
  EXPECT_EQ(LayerCount(), 0);
  EXPECT_EQ(Snapshot(), background);
}

}  // namespace
