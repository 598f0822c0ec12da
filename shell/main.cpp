/*
 * Settles the command line before the terminal is started, so help and argument errors work
 * without one; the screen choice is also passed on before that start.
 */
#include <cstdio>
#include <string>

#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  shell::StartOptions options;
  if (auto answered = shell::answerCommandLine(argc, argv, &options)) return *answered;
  platform::FixScreenSize(options.fixedScreen);
  std::string error;
  if (!platform::StartTerminal(&error)) {
    std::fprintf(stderr, "tarveno: %s\n", error.c_str());
    return 1;
  }
  return shell::runTarveno();
}
