#include "shell/program_entries.h"

namespace shell {

// Not built yet: the entries stay empty and the dialog returns at once.
void readProgramEntries() { programEntries = {}; }
bool writeProgramEntries() { return false; }
void editProgramNames() {}

}  // namespace shell
