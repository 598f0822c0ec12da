// The columns of a line of UTF-8 text, in the units the tools that print a
// column and the editors that take one count them.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// How a column is counted along a line, from 1.
enum class ColumnUnit : uint8_t {
  AsPrinted,       // not known: the column is passed on as it is
  Bytes,           // bytes of the line (clang, Go, kak, vim's cursor())
  Characters,      // characters, a tab one (rustc, micro, vim.tiny's l)
  CharactersTab8,  // characters, a tab to the next stop of 8 (shellcheck's caret)
  Utf16,           // UTF-16 units, a tab one (Node, TypeScript)
  Utf16Tab8,       // UTF-16 units, a tab to the next stop of 8 (javac)
  Display,         // terminal cells: a wide character two, a combining
                   // mark none, a tab to the next stop of 8 (gcc, nano,
                   // emacs, ne)
};

// The cells a character takes on a terminal: 2 for the wide ones (East
// Asian wide and full-width letters, the emoji), 0 for combining marks and
// zero-width characters, else 1.
int CharacterCells(char32_t ch);

// Column `column` of the line counted in `from`, counted in `to`: the
// column of the same character (a column inside a character, a tab or a
// wide one, is that character's). A column past the line's end stays as
// far past it, one byte a column. Bytes that are no UTF-8 are a character
// of one cell each. The column as it is when either unit is AsPrinted or
// it is below 1.
int ConvertColumn(std::string_view line, int column, ColumnUnit from, ColumnUnit to);

}  // namespace platform
