// The command line: Tarveno takes no arguments for its work, only --help and
// --version, which answer on standard output without touching the terminal.
#pragma once

#include <optional>

namespace shell {

// Answers --help and --version and rejects every other argument (a one-line
// error and the usage on standard error). Returns the exit code when the
// arguments have been dealt with, nothing when the program is to run.
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace shell
