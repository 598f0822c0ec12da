#include <cstdio>
#include <string>

#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
  std::string error;
  if (!platform::StartTerminal(&error)) {
    std::fprintf(stderr, "tarveno: %s\n", error.c_str());
    return 1;
  }
  return shell::runTarveno();
}
