// The bytes of a settings file of text lines as Tarveno writes it: each
// line followed by CR LF.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

inline std::string CrlfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace testing_support
