// The one UTF-8 decoder: whole characters, starts cut short, and what is
// no character, each as long as the rest of the program relies on.
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp437.h"

namespace {
using platform::DecodeUtf8;
using platform::Utf8Status;

TEST(Utf8, DecodesWholeCharactersAndSaysWhatIsNone) {
  struct Case {
    std::string bytes;
    Utf8Status status;
    std::size_t length;
    char32_t ch;
  } cases[] = {
      {"A", Utf8Status::Valid, 1, U'A'},
      {"\xc3\xa9!", Utf8Status::Valid, 2, U'\u00e9'},
      {"\xe2\x82\xac", Utf8Status::Valid, 3, U'\u20ac'},
      {"\xf0\x9f\x98\x80", Utf8Status::Valid, 4, U'\U0001F600'},
      {"\xe2\x82", Utf8Status::Incomplete, 2, 0},
      {"\xf0", Utf8Status::Incomplete, 1, 0},
      // The byte that breaks a sequence is not part of it.
      {"\xe2\x82" "A", Utf8Status::Invalid, 2, 0},
      {"\x80", Utf8Status::Invalid, 1, 0},
      {"\xff", Utf8Status::Invalid, 1, 0},
      {"\xc0\xaf", Utf8Status::Invalid, 1, 0},        // overlong
      {"\xe0\x80\xaf", Utf8Status::Invalid, 1, 0},    // overlong
      {"\xed\xa0\x80", Utf8Status::Invalid, 1, 0},    // surrogate
      {"\xf4\x90\x80\x80", Utf8Status::Invalid, 1, 0},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const platform::Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.length, c.length);
    if (c.status == Utf8Status::Valid) {
      EXPECT_EQ(got.ch, c.ch);
    }
  }
  EXPECT_EQ(platform::Utf8CompleteLength("ab\xe2\x82"), 2u);
  EXPECT_EQ(platform::Utf8CompleteLength("ab\xe2\x82\xac"), 5u);
  EXPECT_EQ(platform::Utf8CompleteLength("ab\xff"), 3u);
  EXPECT_TRUE(platform::IsValidUtf8("caf\xc3\xa9"));
  EXPECT_FALSE(platform::IsValidUtf8("caf\xc3"));
}

// Code page 437 and UTF-8 meet in one place: what is typed as 437 becomes
// the host's UTF-8, and the host's text the cells that show it.
TEST(Utf8, Cp437TextAndHostTextMeetInOnePlace) {
  EXPECT_EQ(platform::Cp437ToUtf8("caf\x82 \x9c"), "caf\xc3\xa9 \xc2\xa3");
  EXPECT_EQ(platform::Utf8ToCp437Cells("caf\xc3\xa9 \xe2\x80\x99\xff\xe6\xbc\xa2"), "caf\x82 '??");
}

}  // namespace
