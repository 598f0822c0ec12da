// The Exec menu: the main file, typed and listed programs, batch files and the five program entries.
#pragma once

namespace shell {

void execMenu();

}  // namespace shell
