// Commands whose units have not been written yet. Each returns at once, as
// if it had run; the menu that called it then repaints as usual. The
// definitions are weak so that a unit providing the real command takes its
// place; delete a line here once its command exists.
#include "shell/main_menu.h"

#define TARVENO_PENDING(name) \
  __attribute__((weak)) void name() {}

namespace shell {

TARVENO_PENDING(editProgramNames)
TARVENO_PENDING(setSwitches)
TARVENO_PENDING(setDirectory)
TARVENO_PENDING(deleteFiles)
TARVENO_PENDING(printFiles)
TARVENO_PENDING(execMenu)
TARVENO_PENDING(miscMenu)
TARVENO_PENDING(dosShell)

}  // namespace shell
