// The desktop below the menu bar with its status line.
#pragma once

namespace shell {

// The notice text of the status line (columns 11 to 49).
inline constexpr const char* StatusNotice = "Press the first letter of a menu";

// Paints rows 2 to 25: the shaded desktop and the status line with the
// current directory.
void drawDesktop();

}  // namespace shell
