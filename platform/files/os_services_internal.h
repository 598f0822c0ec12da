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

// The host bytes of a DOS text, name by name (TextToHostName, cp437.h):
// a name that is not ASCII or UTF-8 is turned into UTF-8, unless no host
// name of that form exists but one of the text's own bytes does (a host
// name that is not UTF-8, shown byte for byte). Relative texts are looked
// up from the host's current directory. slashes: separators become "/";
// otherwise they stay as written.
std::string HostTextOf(std::string_view text, bool slashes);

// Name part and extension of a name, for FSplit and the wildcard match:
// the position of the dot that starts the extension, or npos. Leading dots
// belong to the name, so ".profile", "." and ".." have no extension;
// otherwise the extension starts at the last dot.
std::size_t ExtensionDot(std::string_view name);

}  // namespace platform
