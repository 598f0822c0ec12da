// Code page 437, the character set of every text inside Tarveno, and its
// mapping to Unicode at the edges (terminal output, typed characters,
// a started program's screen).
#pragma once

#include <cstdint>

namespace platform {

// The glyph each byte shows: 0x01-0x1F and 0x7F are the PC's pictures
// (smiley, card suits, arrows, house); 0x00 shows as a blank.
extern const char32_t Cp437ToUnicode[256];

// The byte for a Unicode character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

}  // namespace platform
