// What the terminal backend draws for a cell when the terminal cannot show
// the PC's own glyphs or colours as they are: the 256-colour palette entry
// nearest to each PC colour, and for terminals without UTF-8 the line-drawing
// set (ACS) for frames and shading and plain ASCII for everything else.
// Which of the two a terminal gets is terminal_locale's choice.
#pragma once

#include <cstdint>

namespace platform {

// The PC's 16 colours (CGA/VGA) as 0xRRGGBB, in PC order.
inline constexpr uint32_t PcColourRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The entry of the xterm 256-colour palette (16-255: the 6x6x6 cube and the
// grey ramp, which do not depend on the terminal's theme) nearest to a PC
// colour 0-15.
int XtermIndexForPcColour(int pc);

// The ACS character (terminfo acsc letter: 'q' horizontal line, 'x' vertical,
// 'l' 'k' 'm' 'j' corners, 't' 'u' 'v' 'w' 'n' tees and cross, 'a' shading,
// '0' solid block) for a code page 437 frame, shading or block character;
// 0 for every other byte.
char AcsForCp437(uint8_t ch);

// The ASCII character nearest to a code page 437 byte (é is e, ½ is 2,
// the PC pictures become ASCII marks); ASCII bytes stay themselves.
char AsciiForCp437(uint8_t ch);

}  // namespace platform
