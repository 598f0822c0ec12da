/*
 * Checks when a locale's name and character set call for ASCII output: UTF-8 and the unset, empty,
 * C and POSIX locales do not, the other sets listed do.
 */
#include "platform/terminal/terminal_locale.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

TEST(TerminalLocale, OnlyALocaleWithAnotherCharacterSetAsksForAscii) {
  struct Case {
    const char* name;
    // Null leaves the name to decide: de_DE gives true with ISO-8859-1 here, but false with null.
    const char* codeset;
    bool ascii;
  } cases[] = {
      {nullptr, "ANSI_X3.4-1968", false},          // unset
      {"", "ANSI_X3.4-1968", false},
      {"C", "ANSI_X3.4-1968", false},
      {"POSIX", "ANSI_X3.4-1968", false},
      {"en_US.UTF-8", "UTF-8", false},
      {"de_DE.ISO-8859-1", "ISO-8859-1", true},
      {"de_DE", "ISO-8859-1", true},               // installed: its set counts
      {"ru_RU.KOI8-R", "KOI8-R", true},
      {"de_DE.ISO-8859-15@euro", nullptr, true},   // not installed: the name tells
      {"de_DE.utf8", nullptr, false},
      {"en_GB.UTF-8@x", nullptr, false},
      {"de_DE", nullptr, false},                   // not installed, no set named
  };
  for (auto c : cases)
    EXPECT_EQ(LocaleWantsAscii(c.name, c.codeset), c.ascii) << (c.name ? c.name : "unset");
}

}  // namespace
