// Placeholder; the ncursesw backend replaces this file.
#include "platform/terminal.h"

#include "platform/headless.h"

namespace platform {

bool StartTerminal(std::string* error) {
  if (error) *error = "no terminal backend yet";
  return false;
}

}  // namespace platform
