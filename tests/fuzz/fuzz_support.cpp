/*
 * Ends the run when a check fails, and judges whether values read back could be text lines.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

bool LineValues(const Values& values) {
  for (const std::string& value : values)
    if (value.size() > 255 || value.find('\n') != std::string::npos) return false;
  // An empty list passes, as do empty values.
  return true;
}

}  // namespace fuzz
