// The guards that keep libvterm 0.1.4's faults away from a started
// program's screen, seen through that screen: the column-mode switch it
// ignores is acted on, sequences it hangs or crashes on are harmless, a
// character split between writes stays one, and no read goes past the
// bytes it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/programs/child_screen.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "support/screen_text.h"

namespace {

using testing_support::RowText;
using testing_support::Trimmed;

// A child screen of 80x25 on a fresh headless screen, given the program's
// output in pieces, each from a buffer of exactly its size (so that the
// sanitizers see any read past it), then copied into the image.
struct FreshChildScreen {
  std::string input;
  platform::ChildScreen screen{&input};
  FreshChildScreen() {
    platform::UseHeadless();
    platform::SetVideoMode(platform::ColorMode);
    input.reserve(1024);
  }
  bool show(const std::vector<std::string>& writes) {
    if (!screen.open()) return false;
    for (const std::string& w : writes) {
      std::vector<char> exact(w.begin(), w.end());
      screen.write(exact.data(), exact.size());
    }
    screen.copyToImage();
    return true;
  }
};

// DECCOLM clears the screen, resets the scrolling region and homes the
// cursor, at the size there is; nothing else that looks like it does. And
// sequences on which libvterm would hang do not hang us.
TEST(ChildScreenTest, ColumnModeClearsAndHomesWhereverTheSequenceIs) {
  struct Case {
    std::vector<std::string> writes;
    int row;
    std::string text;
  } cases[] = {
      {{"abc\033[?3hX"}, 1, "X"},
      {{"abc\033[?3lX"}, 1, "X"},
      {{"abc\033[?", "3hX"}, 1, "X"},
      {{"abc\033", "[?1;3", "lX"}, 1, "X"},
      {{"abc\033[?13hX"}, 1, "abcX"},
      {{"abc\033[3hX"}, 1, "abcX"},  // not the private mode
      {{"abc\033]0;[?3h\007X"}, 1, "abcX"},
      {{"abc\033]0;t\033\\\033[?3hX"}, 1, "X"},
      // The scrolling region is the whole screen again: a line feed on the
      // last row scrolls.
      {{"\033[5;10r\033[8;1Habc\033[?3h\033[25;1HY\n"}, 24, "Y"},
      // Sequences libvterm 0.1.4 hangs or crashes on: a REP (left out),
      // more than 16 arguments, controls inside a string and its end split
      // between writes.
      {{"\033[3bX"}, 1, "X"},
      {{"\xcc\x81\033[5bX"}, 1, "X"},
      {{"\033([b"}, 1, ""},
      {{"\033[" + std::string(60, ':') + "PX"}, 1, "X"},
      {{"\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1mX"}, 1, "X"},
      {{std::string("\033]0;a\002b\033\0", 9), "\\X"}, 1, "X"},
      {{std::string("\033P\033\033\0", 5), "\\X"}, 1, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes[0]);
    FreshChildScreen fresh;
    ASSERT_TRUE(fresh.show(c.writes));
    EXPECT_EQ(Trimmed(RowText(c.row)), c.text);
    EXPECT_EQ(fresh.screen.rows(), 25);
    EXPECT_EQ(fresh.screen.columns(), 80);
  }
}

// The terminal hands over output in pieces of any size: a character split
// between two of them is still one character.
TEST(ChildScreenTest, ACharacterSplitBetweenWritesIsOneCharacter) {
  struct Case {
    std::vector<std::string> writes;
    std::string row1;
  } cases[] = {
      {{"caf\xc3", "\xa9!"}, "caf\x82!"},
      {{"a\xe2", "\x80", "\x99" "b"}, "a'b"},
      // Cut where libvterm is handed the end of a long piece.
      {{std::string(30, '-') + "\xe2\x80\x98q\xe2\x80\x99" + std::string(14, '-')},
       std::string(30, '-') + "'q'" + std::string(14, '-')},
      {{"\033[1mx\xc3", "\033[0my"}, "x?y"},  // a character cut off for good
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row1);
    FreshChildScreen fresh;
    ASSERT_TRUE(fresh.show(c.writes));
    EXPECT_EQ(Trimmed(RowText(1)), c.row1);
  }
}

// libvterm reads past the end of its input after a string sequence closed
// by ESC, a control and a backslash; the output is given from buffers of
// exactly its size here, so that the sanitizers see any such read.
TEST(ChildScreenTest, OutputIsReadWithinItsBytes) {
  FreshChildScreen fresh;
  ASSERT_TRUE(fresh.show({std::string("ab\033]l\033\0\\", 8), std::string("\033Px\033\0\\", 6),
                          std::string(40, 'y') + std::string("\033]2;t\033\0\\", 8)}));
  EXPECT_EQ(Trimmed(RowText(1)), "ab" + std::string(40, 'y'));
}

// Text libvterm would mis-measure reaches it as whole characters: a byte
// that starts none, or a character cut short by a control, shows as '?';
// a C1 control written as a character is nothing. String sequences are
// left out whole, wherever they are split.
TEST(ChildScreenTest, OnlyWholeCharactersAndNoStringsReachTheTerminal) {
  struct Case {
    std::vector<std::string> writes;
    std::string row1;
  } cases[] = {
      {{"a\xff" "b\xc2\x85" "c\xc2\x9b" "d"}, "a?bcd"},
      {{"a\xe2\x82\n\rb"}, "a?"},
      {{"a\xed\xa0\x80" "b"}, "a???b"},  // a surrogate: three bytes that start nothing
      {{"a\033]0;title", "\033[1mb"}, "ab"},
      {{"a\033(]x\007b"}, "ab"},  // a string after an intermediate, as libvterm reads it
      {{"a\033]0;x\033", "\\b"}, "ab"},
      {{"a\033_:\xfd\x18" "b"}, "ab"},  // a string cancelled, a byte of no character in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row1);
    FreshChildScreen fresh;
    ASSERT_TRUE(fresh.show(c.writes));
    EXPECT_EQ(Trimmed(RowText(1)), c.row1);
  }
}

// A resize leaves the scrolling margins the whole screen, as xterm does,
// and the cursor on the screen, whatever the program set, also when it
// restores one saved lower down: libvterm keeps a top margin below a
// screen made shorter and writes outside its rows.
TEST(ChildScreenTest, AResizeThroughOneRowKeepsMarginsAndCursorOnTheScreen) {
  auto& backend = platform::UseHeadless();
  backend.setTerminalSize(25, 80);
  platform::BeginToolScreen();
  {
    std::string input;
    input.reserve(1024);
    platform::ChildScreen screen(&input);
    ASSERT_TRUE(screen.open());
    // A cursor saved on row 24, restored on a screen of one row.
    const std::string setUp = "\033[2J\033[10;20r\033[?6h\033[5;1Hmid\033[24;1Hlow\0337\033[1;1H";
    screen.write(setUp.data(), setUp.size());
    for (int rows : {1, 25}) {
      backend.setTerminalSize(rows, 80);
      platform::TerminalResized();
      screen.followImageSize();
      screen.copyToImage();
      EXPECT_EQ(screen.rows(), rows);
      EXPECT_GE(platform::WhereY(), 1);
      EXPECT_LE(platform::WhereY(), rows);
      screen.write("\0338AB", 4);
    }
    const std::string after = "\033[7;1HC\033[25;1H\nD";
    screen.write(after.data(), after.size());
    screen.copyToImage();
    // Row 7 is row 7 of the screen, and the line feed on the last row
    // scrolled the whole screen up.
    EXPECT_EQ(Trimmed(RowText(6)), "C");
    EXPECT_EQ(Trimmed(RowText(25)), "D");
  }
  platform::EndToolScreen();
}

}  // namespace
