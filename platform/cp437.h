// Code page 437, the character set of every text inside Tarveno, and its
// mapping to Unicode at the edges (terminal output, typed characters,
// a started program's screen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The glyph each byte shows: 0x01-0x1F and 0x7F are the PC's pictures
// (smiley, card suits, arrows, house); 0x00 shows as a blank.
extern const char32_t Cp437ToUnicode[256];

// The byte for a Unicode character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

// The byte that shows a character of a started program's output in one
// cell: its own byte where code page 437 has it, else the plain form of
// the common typographic characters compilers and tools print (curly
// quotes to ' and ", the dashes and the minus sign to -, the ellipsis to
// one ".", the other bullets to the bullet 0x07, the other blanks to a
// blank; the non-breaking space is 437's own 0xFF), else '?'. The screen
// the program starts on is given to it as these same characters, so
// every cell of code page 437 comes back as it went in.
uint8_t Cp437CellFor(char32_t ch);

// Tarveno's one upper-case rule, for hot letters, wildcards, drive letters
// and extensions alike: only a-z have an upper case. Every other byte (the
// accented letters of code page 437, the bytes of a UTF-8 host name) stays
// as it is, whatever the host's locale.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }
// Equal under that rule: a-z match either case, every other byte only itself.
constexpr bool SameIgnoringCase(char a, char b) { return AsciiUpper(a) == AsciiUpper(b); }
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameIgnoringCase(a[i], b[i])) return false;
  return true;
}

}  // namespace platform
