// The batch file editor: the Create / Edit pop-up and the fifteen-line editor.
#pragma once

namespace shell {

void batchMenu();

}  // namespace shell
