// The tool screen: the image at the terminal's size while a started
// program and its return pause have the screen, then 80x25 again.
#include <gtest/gtest.h>

#include <string>

#include "platform/programs/child_screen.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "support/screen_text.h"

namespace {

using testing_support::RowText;
using testing_support::Trimmed;

class ToolScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = &platform::UseHeadless();
    platform::SetVideoMode(platform::ColorMode);
  }
  void TearDown() override { platform::EndToolScreen(); }

  platform::HeadlessBackend* backend = nullptr;
};

TEST_F(ToolScreenTest, TeletypeWrapsAndScrollsAtTheTerminalsSize) {
  backend->setTerminalSize(43, 132);
  platform::SetTextAttr(0x1E);
  platform::BeginToolScreen();
  ASSERT_TRUE(platform::ToolScreenActive());
  EXPECT_EQ(platform::ScreenWidth(), 132);
  EXPECT_EQ(platform::ScreenHeight(), 43);
  EXPECT_EQ(platform::CellAttr(132, 43), 0x1E);  // cleared whole in the text colours
  EXPECT_EQ(platform::WhereX(), 1);

  platform::WriteText(std::string(120, 'a') + "\r\n");
  EXPECT_EQ(Trimmed(RowText(1)), std::string(120, 'a'));
  platform::WriteText(std::string(132, 'b'));  // fills the row and waits to wrap
  EXPECT_EQ(platform::WhereX(), 132);
  EXPECT_TRUE(platform::PendingWrap());
  platform::WriteText("c");
  EXPECT_EQ(platform::CellChar(1, 3), 'c');

  platform::GotoXY(1, 40);
  platform::WriteLine("");
  platform::WriteLine("Press any key to return to Tarveno");
  EXPECT_EQ(Trimmed(RowText(41)), "Press any key to return to Tarveno");
  platform::GotoXY(1, 43);
  platform::WriteLine("last");  // a line feed on row 43 scrolls
  EXPECT_EQ(Trimmed(RowText(42)), "last");
  EXPECT_EQ(Trimmed(RowText(1)), std::string(132, 'b'));
  EXPECT_EQ(platform::WhereY(), 43);
}

TEST_F(ToolScreenTest, AResizeKeepsWhatFitsAndTheEndGivesOurScreenTheTerminal) {
  backend->setTerminalSize(43, 132);
  platform::SetTextAttr(0x07);
  platform::BeginToolScreen();
  platform::PutCell(1, 1, 'A', 0x1F);
  platform::PutCell(100, 30, 'B', 0x1F);
  platform::PutCell(132, 43, 'C', 0x1F);
  platform::GotoXY(120, 40);

  backend->setTerminalSize(50, 150);
  platform::TerminalResized();
  EXPECT_EQ(platform::ScreenWidth(), 150);
  EXPECT_EQ(platform::CellChar(100, 30), 'B');
  EXPECT_EQ(platform::CellChar(132, 43), 'C');
  EXPECT_EQ(platform::CellChar(150, 50), ' ');
  EXPECT_EQ(platform::WhereX(), 120);

  backend->setTerminalSize(30, 110);  // smaller: the cursor stays on it
  platform::TerminalResized();
  EXPECT_EQ(platform::CellChar(100, 30), 'B');
  EXPECT_EQ(platform::WhereX(), 110);
  EXPECT_EQ(platform::WhereY(), 30);

  // Our own screen is the terminal too, the tool screen's cells kept.
  platform::EndToolScreen();
  EXPECT_FALSE(platform::ToolScreenActive());
  EXPECT_EQ(platform::ScreenWidth(), 110);
  EXPECT_EQ(platform::ScreenHeight(), 30);
  EXPECT_EQ(platform::CellChar(1, 1), 'A');
  EXPECT_EQ(platform::CellAttr(1, 1), 0x1F);
  EXPECT_EQ(platform::CellChar(100, 30), 'B');
  // It follows resizes, never below 80x25 (the terminal shows a notice).
  backend->setTerminalSize(60, 200);
  platform::TerminalResized();
  EXPECT_EQ(platform::ScreenWidth(), 200);
  EXPECT_TRUE(platform::TakeResizeNotice());
  EXPECT_FALSE(platform::TakeResizeNotice());
  backend->setTerminalSize(20, 70);
  platform::TerminalResized();
  EXPECT_EQ(platform::ScreenWidth(), 80);
  EXPECT_EQ(platform::ScreenHeight(), 25);
  EXPECT_EQ(platform::WhereX(), 80);
  EXPECT_EQ(platform::WhereY(), 25);
  // A fixed screen keeps to 80x25 in any terminal; a program still has
  // the whole of it.
  platform::FixScreenSize(true);
  backend->setTerminalSize(43, 132);
  platform::TerminalResized();
  EXPECT_EQ(platform::ScreenWidth(), 80);
  platform::BeginToolScreen();
  EXPECT_EQ(platform::ScreenWidth(), 132);
  platform::EndToolScreen();
  EXPECT_EQ(platform::ScreenWidth(), 80);
  EXPECT_EQ(platform::ScreenHeight(), 25);
  platform::FixScreenSize(false);
}

// A terminal of one column gives its programs eight: libvterm cannot hold
// a wide character in one. Larger than the bounds, the programs get the
// bounds.
TEST_F(ToolScreenTest, TheSizeStaysWithinTheBounds) {
  backend->setTerminalSize(5, 1);
  platform::BeginToolScreen();
  EXPECT_EQ(platform::ScreenWidth(), platform::MinToolColumns);
  std::string input;
  input.reserve(64);
  platform::ChildScreen screen(&input);
  ASSERT_TRUE(screen.open());
  const std::string wide = "a\xe4\xb8\xad\xe4\xb8\xad" "b";
  screen.write(wide.data(), wide.size());
  screen.copyToImage();
  EXPECT_EQ(platform::CellChar(1, 1), 'a');

  backend->setTerminalSize(5000, 9000);
  platform::TerminalResized();
  EXPECT_EQ(platform::ScreenWidth(), platform::MaxToolColumns);
  EXPECT_EQ(platform::ScreenHeight(), platform::MaxToolRows);
}

}  // namespace
