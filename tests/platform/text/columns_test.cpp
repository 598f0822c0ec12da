#include "platform/text/columns.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using platform::ColumnUnit;
using platform::ConvertColumn;

// "‘‘😀<TAB>XYZ": X is byte 12, character 5, UTF-16 unit 6; with the tab
// to the next stop of 8 it is cell 9, character 9, UTF-16 unit 9.
const std::string Line = "\xE2\x80\x98\xE2\x80\x98\xF0\x9F\x98\x80\tXYZ";

TEST(Columns, TheSameCharacterInEachUnit) {
  struct Case {
    ColumnUnit unit;
    int x;  // X's column in the unit
  } cases[] = {
      {ColumnUnit::Bytes, 12},          {ColumnUnit::Characters, 5}, {ColumnUnit::CharactersTab8, 9},
      {ColumnUnit::Utf16, 6},           {ColumnUnit::Utf16Tab8, 9},  {ColumnUnit::Display, 9},
  };
  for (const Case& from : cases)
    for (const Case& to : cases) {
      EXPECT_EQ(ConvertColumn(Line, from.x, from.unit, to.unit), to.x)
          << static_cast<int>(from.unit) << " to " << static_cast<int>(to.unit);
      // One past the line's end, and further.
      EXPECT_EQ(ConvertColumn(Line, from.x + 3, from.unit, to.unit), to.x + 3);
      EXPECT_EQ(ConvertColumn(Line, from.x + 10, from.unit, to.unit), to.x + 10);
    }
}

TEST(Columns, AColumnInsideACharacterIsThatCharacters) {
  // Bytes 4-6 are the second quote, cells 3-4 the emoji, cells 5-8 the tab.
  EXPECT_EQ(ConvertColumn(Line, 5, ColumnUnit::Bytes, ColumnUnit::Characters), 2);
  EXPECT_EQ(ConvertColumn(Line, 4, ColumnUnit::Display, ColumnUnit::Bytes), 7);
  EXPECT_EQ(ConvertColumn(Line, 7, ColumnUnit::Display, ColumnUnit::Characters), 4);
  EXPECT_EQ(ConvertColumn(Line, 4, ColumnUnit::Utf16, ColumnUnit::Bytes), 7);
}

TEST(Columns, UnknownUnitsBadBytesAndMarks) {
  EXPECT_EQ(ConvertColumn(Line, 12, ColumnUnit::AsPrinted, ColumnUnit::Characters), 12);
  EXPECT_EQ(ConvertColumn(Line, 12, ColumnUnit::Bytes, ColumnUnit::AsPrinted), 12);
  EXPECT_EQ(ConvertColumn(Line, 0, ColumnUnit::Display, ColumnUnit::Bytes), 0);
  EXPECT_EQ(ConvertColumn("", 3, ColumnUnit::Display, ColumnUnit::Bytes), 3);
  // A lone continuation byte, a cut sequence, an overlong form and a
  // surrogate: one character and one cell a byte.
  for (const std::string bad : {"\x80", "\xE2\x80", "\xC0\xAF", "\xED\xA0\x80"}) {
    const int n = static_cast<int>(bad.size());
    EXPECT_EQ(ConvertColumn(bad + "x", n + 1, ColumnUnit::Bytes, ColumnUnit::Characters), n + 1);
    EXPECT_EQ(ConvertColumn(bad + "x", n + 1, ColumnUnit::Display, ColumnUnit::Bytes), n + 1);
  }
  // e and a combining acute take one cell; a CJK letter two.
  EXPECT_EQ(ConvertColumn("e\xCC\x81x", 2, ColumnUnit::Display, ColumnUnit::Bytes), 4);
  // A column on the mark is the letter's, in a unit where it has no width.
  EXPECT_EQ(ConvertColumn("e\xCC\x81x", 2, ColumnUnit::Bytes, ColumnUnit::Display), 1);
  EXPECT_EQ(ConvertColumn("\xE4\xB8\xADx", 3, ColumnUnit::Display, ColumnUnit::Characters), 2);
  // A mark that begins the line is its first column both ways, so a byte
  // column there comes back where it was.
  EXPECT_EQ(ConvertColumn("\xCC\x81x", 1, ColumnUnit::Bytes, ColumnUnit::Display), 1);
  EXPECT_EQ(ConvertColumn("\xCC\x81x", 1, ColumnUnit::Display, ColumnUnit::Bytes), 1);
  EXPECT_EQ(platform::CharacterCells(U'a'), 1);
  EXPECT_EQ(platform::CharacterCells(0x1F600), 2);
  EXPECT_EQ(platform::CharacterCells(0x0301), 0);
}

}  // namespace
