// platform/text: the character set and the strings every layer uses.
// Its interface: cp437.h (code page 437 and Unicode, the one place where
// the two meet), utf8.h (reading and writing UTF-8), pstring.h (PString<N>).
// May include: nothing else of the platform.
//
// Code page 437, the character set of every text inside Tarveno, and its
// mapping to Unicode at the edges (terminal output, typed characters,
// a started program's screen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/utf8.h"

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

// A text of code page 437 (what the user typed) as UTF-8: each byte the
// character it shows, so that it can be found in text from the host.
// Control bytes stay as they are.
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 text from the host (a program's output) as the cells that show
// it, one byte each: Cp437CellFor of each character, '?' for a byte that
// is no UTF-8.
std::string Utf8ToCp437Cells(std::string_view text);

// --- host names --------------------------------------------------------
//
// Host names are UTF-8 (or, from old archives and other systems, any
// bytes); texts inside Tarveno are code page 437. Between them stand three
// rules, each applied to one name (one part of a path):
//
// HostNameToText, what the host's name becomes inside Tarveno:
//   - a name of ASCII bytes only stays as it is;
//   - valid UTF-8 whose every character exists in the upper half of code
//     page 437 (accented letters, Greek, symbols) becomes those 437 bytes:
//     "caf\xC3\xA9.c" (café.c) is "caf\x82.c";
//   - valid UTF-8 with a character code page 437 lacks keeps its UTF-8
//     bytes, so that the text still names the file; it is shown through
//     ShownText;
//   - bytes that are not valid UTF-8 stay as they are.
//
// TextToHostName, the host name a text names:
//   - a text of ASCII bytes only stays as it is;
//   - a text that holds a UTF-8 encoded character (a valid sequence of two
//     bytes or more) stays as it is: it is host bytes already (the kept
//     bytes of a name above, a host name that is UTF-8 only in part, or a
//     name stored by an older Tarveno);
//   - any other text has each byte from 0x80 up turned into the UTF-8 of
//     its 437 character: "caf\x82.c" is "caf\xC3\xA9.c".
//   (The path conversion adds one step for names that are not UTF-8: when
//   the converted name does not exist but the text's own bytes do, those.)
//   A 437 text that happens to hold such a sequence (a box-drawing or Greek
//   character followed by an accented letter, as in "\xC8\x82") is taken
//   as host bytes; names like that are not expected.
//
// ShownText, what a text shows on the screen, name by name (the parts
// between "\" and "/", so a whole path can be given): a valid UTF-8 name
// with non-ASCII bytes shows each character as its 437 byte, '?' where 437
// has none ("\xC5\x82odz" is "?odz"); any other name shows as it is.
std::string HostNameToText(std::string_view hostName);
std::string TextToHostName(std::string_view text);
std::string ShownText(std::string_view text);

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
