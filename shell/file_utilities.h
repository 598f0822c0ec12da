// The File menu's utilities: Set Directory, Delete Files and Print Files.
#pragma once

namespace shell {

void setDirectory();
void deleteFiles();
void printFiles();

}  // namespace shell
