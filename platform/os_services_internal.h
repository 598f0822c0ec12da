// Helpers shared by the units behind os_services.h (dos_paths, dir_search,
// files); nothing outside the platform's OS services includes this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// "\" and "/" both separate names in a DOS path.
bool IsSeparator(char c);

// Splits off a leading drive ("C:"). drive is 0 when there is none.
std::string_view SplitDrive(std::string_view path, char& drive);

// The host path to use for a DOS path. Relative paths stay relative while
// the host knows its current directory; when it does not, they are taken
// from the last directory known. False for a drive that does not exist.
bool HostPathOf(std::string_view dosPath, std::string& host);

// Name part and extension of a name, for FSplit and the wildcard match:
// the position of the dot that starts the extension, or npos. Leading dots
// belong to the name, so ".profile", "." and ".." have no extension;
// otherwise the extension starts at the last dot.
std::size_t ExtensionDot(std::string_view name);

}  // namespace platform
