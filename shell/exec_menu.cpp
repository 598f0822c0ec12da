#include "shell/exec_menu.h"

namespace shell {

// Not built yet: returns at once, as if the command had run.
void execMenu() {}

}  // namespace shell
