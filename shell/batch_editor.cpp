#include "shell/batch_editor.h"

namespace shell {

// Not built yet: returns at once, as if the command had run.
void batchMenu() {}

}  // namespace shell
