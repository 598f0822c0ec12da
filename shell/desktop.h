// The desktop below the menu bar with its status line.
#pragma once

#include <cstddef>

namespace shell {

// The notice text of the status line (columns 11 to 49).
inline constexpr const char* StatusNotice = "Press the first letter of a menu";
// Where the current directory stands on the status line: from column 50 to
// the end of the line, 31 columns on an 80-column screen.
inline constexpr int StatusDirectoryColumn = 50;
inline constexpr std::size_t StatusDirectoryColumns = 31;

// Paints every row below the bar across the whole terminal: the shaded
// desktop and, on the last row, the status line with the current directory
// ("..." and its end when it is longer than the line leaves).
void paintDesktop();
// The desktop as a new screen: the tool screen ended, every box forgotten,
// the desktop painted.
void drawDesktop();

}  // namespace shell
