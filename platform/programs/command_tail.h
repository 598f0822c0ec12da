// Reading and writing a DOS command tail by the rule process.h gives:
// SplitCommandTail and QuoteTailWord are built from these pieces; the
// launch plan uses them for the text after a shell's "/C".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Space or tab: what separates the words of a command tail.
inline bool IsTailBlank(char c) { return c == ' ' || c == '\t'; }

// The tail split into words as SplitCommandTail splits it, quotes and
// escaping backslashes removed, nothing converted.
std::vector<std::string> SplitTailWords(std::string_view tail);

// The first word of a tail as SplitTailWords reads it, and in `rest` the
// text after it as written (quotes kept, for the next reader to split).
std::string FirstTailWord(std::string_view tail, std::string_view* rest = nullptr);

// The word as a program gets it: a path on drive C (C:\src\a.c, c:/src/a.c)
// becomes its host path; every other word keeps its separators as written
// and its names become their host bytes (café.c typed in code page 437
// reaches the program as UTF-8).
std::string HostArgument(std::string word);

}  // namespace platform
