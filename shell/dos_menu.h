// The DOS menu: the command interpreter, until the user types EXIT.
#pragma once

namespace shell {

void dosShell();

}  // namespace shell
