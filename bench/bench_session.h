// The real program in a pseudo-terminal, as every benchmark starts it.
#pragma once

#include <cstdio>
#include <string>

#include "pty_session.h"

// The options for a run in `directory`, the rest as PtyOptions has them.
inline testing_support::PtyOptions InDirectory(const std::string& directory) {
  testing_support::PtyOptions options;
  options.directory = directory;
  return options;
}

// True when the program started; otherwise says why on stderr.
inline bool Started(const testing_support::PtySession& s) {
  if (s.started()) return true;
  std::fprintf(stderr, "cannot start: %s\n", s.error().c_str());
  return false;
}
