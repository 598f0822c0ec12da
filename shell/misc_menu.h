// The Misc menu: system information, colours, the batch file editor and
// the configuration of the switch table.
#pragma once

namespace shell {

void miscMenu();

}  // namespace shell
