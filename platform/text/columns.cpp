#include "platform/text/columns.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace platform {
namespace {

struct Range {
  char32_t first, last;
};

// East Asian wide and full-width ranges and the emoji blocks.
constexpr Range Wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Combining marks and the zero-width characters.
constexpr Range Zero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <std::size_t N>
bool within(const Range (&ranges)[N], char32_t ch) {
  const Range* r = std::upper_bound(std::begin(ranges), std::end(ranges), ch,
                                    [](char32_t c, const Range& range) { return c < range.first; });
  return r != std::begin(ranges) && ch <= (r - 1)->last;
}

// The character at line[at]: its value and its length in bytes (a byte
// that begins no whole UTF-8 character is one character of its own).
char32_t decode(std::string_view line, std::size_t at, std::size_t& length) {
  const Utf8Char c = DecodeUtf8(line.substr(at));
  if (c.status == Utf8Status::Valid) {
    length = c.length;
    return c.ch;
  }
  length = 1;
  return static_cast<unsigned char>(line[at]);
}

// The columns a character takes in a unit, starting at column `at` (0
// based, for the tab stops).
int width(ColumnUnit unit, char32_t ch, std::size_t bytes, int at) {
  const bool tab8 = unit == ColumnUnit::CharactersTab8 || unit == ColumnUnit::Utf16Tab8 || unit == ColumnUnit::Display;
  if (ch == '\t' && tab8) return 8 - at % 8;
  switch (unit) {
    case ColumnUnit::Bytes: return static_cast<int>(bytes);
    case ColumnUnit::Utf16:
    case ColumnUnit::Utf16Tab8: return ch >= 0x10000 && bytes == 4 ? 2 : 1;
    case ColumnUnit::Display: return bytes == 1 ? 1 : CharacterCells(ch);
    default: return 1;
  }
}

}  // namespace

int CharacterCells(char32_t ch) {
  if (ch < 0x300) return 1;
  if (within(Zero, ch)) return 0;
  return within(Wide, ch) ? 2 : 1;
}

int ConvertColumn(std::string_view line, int column, ColumnUnit from, ColumnUnit to) {
  if (from == ColumnUnit::AsPrinted || to == ColumnUnit::AsPrinted || column < 1 || from == to) return column;
  // Walk the characters, counting both units, up to the one that holds
  // the column (a character of no width is never the one).
  // A mark of no width in `to` is at the character it goes on.
  const int wanted = column - 1;
  int atFrom = 0, atTo = 0, lastTo = 0;
  for (std::size_t at = 0; at < line.size();) {
    std::size_t bytes = 0;
    const char32_t ch = decode(line, at, bytes);
    const int w = width(from, ch, bytes, atFrom);
    const int wTo = width(to, ch, bytes, atTo);
    // A mark that begins the line has nothing to go on: it is the line's
    // first column itself, both ways.
    if (w == 0 && at == 0 && wanted == 0) return 1;
    if (w > 0 && wanted < atFrom + w) return (wTo > 0 ? atTo : lastTo) + 1;
    if (wTo > 0) lastTo = atTo;
    atFrom += w;
    atTo += wTo;
    at += bytes;
  }
  return atTo + (wanted - atFrom) + 1;
}

}  // namespace platform
