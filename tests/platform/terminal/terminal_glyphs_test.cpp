/*
 * Checks the three lookups that turn PC colours and code page 437 characters into what a terminal
 * can show: a 256-colour palette index, a line-drawing letter or plain ASCII.
 */
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

// Brown, 6, gives 130 = 16 + 36*3 + 6*1 + 0, the cube colour 175, 95, 0; light grey, 7, gives 248,
// the grey 8 + 10*16 = 168.
TEST(TerminalGlyphs, PcColoursTakeTheNearestEntriesOfThe256ColourPalette) {
  // Cube levels 0, 95, 135, 175, 215, 255; greys 8 + 10k from 232.
  const int expected[16] = {16,  19,  34,  37,  124, 127, 130, 248,
                            240, 63,  83,  87,  203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(XtermIndexForPcColour(pc), expected[pc]) << pc;
}

TEST(TerminalGlyphs, FramesShadingAndBlocksUseTheLineDrawingSet) {
  struct Case {
    uint8_t ch;
    // Single, double and mixed frames share a letter, as 0xDA, 0xC9 and 0xD5 do; 0 means the
    // lookup offers none.
    char acs;
  } cases[] = {
      {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'},
      {0xD9, 'j'}, {0xBC, 'j'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xC3, 't'},
      {0xCC, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xC1, 'v'}, {0xCA, 'v'}, {0xC2, 'w'}, {0xCB, 'w'},
      {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'},
      {0xDF, '0'}, {'A', 0},    {0x82, 0},   {0xE0, 0},   {0xFB, 0},   {0x10, 0},
  };
  for (auto c : cases) EXPECT_EQ(AcsForCp437(c.ch), c.acs) << int(c.ch);
}

TEST(TerminalGlyphs, EveryByteHasAPrintableAsciiForm) {
  // The counter is an int because a uint8_t would wrap after 255 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    char a = AsciiForCp437(static_cast<uint8_t>(b));
    EXPECT_TRUE(a >= 0x20 && a <= 0x7E) << b;
    if (b >= 0x20 && b <= 0x7E) {
      EXPECT_EQ(a, b);
    }
  }
  struct Case {
    uint8_t ch;
    char ascii;
  } cases[] = {{0x80, 'C'}, {0x82, 'e'}, {0x84, 'a'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'},
               {0xFB, 'v'}, {0xC4, '-'}, {0xCD, '-'}, {0xBA, '|'}, {0xC9, '+'}, {0x10, '>'},
               {0x1B, '<'}, {0x00, ' '}, {0xFF, ' '}};
  for (auto c : cases) EXPECT_EQ(AsciiForCp437(c.ch), c.ascii) << int(c.ch);
}

}  // namespace
