// The command line: Tarveno takes no file names, only --screen 80x25 (keep
// to an 80x25 screen in any terminal), and --help and --version, which
// answer on standard output without touching the terminal.
#pragma once

#include <optional>

namespace shell {

// How the program is to run.
struct StartOptions {
  bool fixedScreen = false;  // --screen 80x25
};

// Answers --help and --version and rejects every other argument (a one-line
// error and the usage on standard error). Returns the exit code when the
// arguments have been dealt with, nothing when the program is to run (with
// *options set from them).
std::optional<int> answerCommandLine(int argc, char** argv, StartOptions* options = nullptr);

}  // namespace shell
