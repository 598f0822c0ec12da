// The desktop below the menu bar with its status line.
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

// The notice text of the status line (columns 11 to 49).
inline constexpr const char* StatusNotice = "Press the first letter of a menu";
// Where the current directory stands on the status line: columns 50 to 80.
inline constexpr int StatusDirectoryColumn = 50;
inline constexpr std::size_t StatusDirectoryColumns = 31;

// Writes `text` in the notice field of the status line, in place of what
// was there (StatusNotice puts the usual notice back).
void showStatusNotice(std::string_view text);

// Paints rows 2 to 25: the shaded desktop and the status line with the
// current directory ("..." and its end when it is longer than 31 columns).
void drawDesktop();

}  // namespace shell
