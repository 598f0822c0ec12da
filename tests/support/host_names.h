// File names the host allows and a command text could break: blanks, a tab,
// quotes, shell characters, a leading "-", UTF-8 and bytes that are not
// UTF-8, a name of full length, and a directory with a blank. Tests pass
// each through a menu to a recording program, which must get it as exactly
// one argument; none of them may run a command ("pwned" is never created).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct HostName {
  std::string directory;  // its own directory, also the case's name
  std::string name;       // ends in the extension asked for
};

inline std::vector<HostName> HostFileNames(const std::string& extension) {
  std::vector<HostName> names = {
      {"blank", "my file"},
      {"tab", "tab\there"},
      {"quote", "q\"$(touch pwned) x"},
      {"quotes", "\"both\""},
      {"apostrophe", "it's"},
      {"semicolon", "a;touch pwned"},
      {"substitution", "$(touch pwned)"},
      {"backtick", "`touch pwned`"},
      {"option", "-x"},
      {"dir with blank", "f"},
      {"utf8", "caf\xc3\xa9 \xe2\x82\xac"},
      {"invalid utf8", "\xff\xfe \x80"},
      {"long", std::string(255 - extension.size(), 'n')},
  };
  for (HostName& n : names) n.name += extension;
  return names;
}

}  // namespace testing_support
