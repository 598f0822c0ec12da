// Reading the screen image of the headless backend in tests (columns and
// rows from 1, characters as code page 437 bytes):
//
//   RowText(1)                 all ScreenWidth() characters of row 1
//   RowText(12, 36, 45)        columns 36 to 45 of row 12
//   Trimmed(RowText(3))        without the blanks at its end
//   OnScreen("ERROR")          some row holds the text now
//   AttrAt(3, 1) == Attr(fg, bg)
//   Snapshot()                 a copy of the whole image, to compare later
//   UnchangedOutside(before, 10, 2, 40, 12)   nothing changed but that block
//   DesktopShown()             the desktop pattern and the status line are up
//
// For screens shown earlier (before each key read) see screen_recorder.h;
// for the real program on a terminal see end_to_end.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/screen.h"

namespace testing_support {

// Characters of a row from column `from` to `to` (both included; 0: the
// last column of the image).
inline std::string RowText(int row, int from = 1, int to = 0) {
  if (to == 0) to = platform::ScreenWidth();
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(platform::CellChar(c, row));
  return s;
}

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// True when one of the rows holds the text.
inline bool OnScreen(std::string_view text) {
  for (int row = 1; row <= platform::ScreenHeight(); ++row)
    if (RowText(row).find(text) != std::string::npos) return true;
  return false;
}

inline uint8_t AttrAt(int column, int row) { return platform::CellAttr(column, row); }

inline uint8_t Attr(int foreground, int background) {
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

// A copy of the whole image.
inline std::string Snapshot() {
  return std::string(reinterpret_cast<const char*>(platform::ScreenBuffer()),
                     static_cast<std::size_t>(platform::ScreenWidth() * platform::ScreenHeight() * 2));
}

// True when every cell (character and attribute) outside columns left to
// right of rows top to bottom is as in `before`, a Snapshot.
inline bool UnchangedOutside(const std::string& before, int left, int top, int right, int bottom) {
  const std::string now = Snapshot();
  if (now.size() != before.size()) return false;
  const int width = platform::ScreenWidth();
  for (int row = 1; row <= platform::ScreenHeight(); ++row)
    for (int column = 1; column <= width; ++column) {
      if (row >= top && row <= bottom && column >= left && column <= right) continue;
      const std::size_t at = static_cast<std::size_t>((row - 1) * width + column - 1) * 2;
      if (now.compare(at, 2, before, at, 2) != 0) return false;
    }
  return true;
}

// The desktop is up: its pattern on the rows between the bar and the
// status line (sampled where no menu or box of the tests reaches, and in
// the last column) and "Tarveno" on the status line, the last row.
inline bool DesktopShown() {
  const int width = platform::ScreenWidth(), last = platform::ScreenHeight();
  return platform::CellChar(10, 5) == 0xB1 && platform::CellChar(width, last - 1) == 0xB1 &&
         RowText(last, 2, 8) == "Tarveno";
}

}  // namespace testing_support
