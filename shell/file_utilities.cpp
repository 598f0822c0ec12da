#include "shell/file_utilities.h"

namespace shell {

// Not built yet: returns at once, as if the command had run.
void setDirectory() {}
void deleteFiles() {}
void printFiles() {}

}  // namespace shell
