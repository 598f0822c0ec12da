#include "shell/switch_table.h"

namespace shell {

// Not built yet: the table stays empty and the dialogs return at once.
void readSwitchTable() { switchTable = SwitchTable{}; }
bool writeSwitchTable() { return false; }
void configureSwitches() {}
void setSwitches() {}

}  // namespace shell
