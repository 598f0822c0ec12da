// Reading the screen image in tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace testing_support {

// Characters of a row from column `from` to `to` (both included).
inline std::string RowText(int row, int from = 1, int to = platform::ScreenColumns) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(platform::CellChar(c, row));
  return s;
}

inline uint8_t AttrAt(int column, int row) { return platform::CellAttr(column, row); }

inline uint8_t Attr(int foreground, int background) {
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

// A copy of the whole image.
inline std::string Snapshot() {
  return std::string(reinterpret_cast<const char*>(platform::ScreenBuffer()), platform::ScreenBytes);
}

}  // namespace testing_support
