// Starting programs, deleting a file after confirmation, and changing the
// current directory, each with its own messages. None of them repaints the
// rest of the screen: a box they open stays for the caller to repaint.
#pragma once

#include <string>
#include <string_view>

#include "platform/programs/process.h"
#include "platform/text/pstring.h"

namespace toolkit {

// The working directory as the dialog shows and edits it.
inline platform::PathString workingDirectory{};

// Runs a program with the command tail " " + commandLine and waits for it.
// A missing program file and a lack of memory are reported in an error box
// followed by one key press; any other failure too, as "Cannot start" with
// the program's name and the host's reason. Returns how the run went
// (platform::RunResult). childDirectory, when given, gets the program's
// last working directory (platform::RunProcess). What the program wrote
// and the screen it left are kept in lastRun (output_view.h), for the user
// screen and the messages list.
platform::RunResult RunProgram(std::string_view path, std::string_view commandLine,
                               std::string* childDirectory = nullptr);

// Asks "Delete this file ( Y/N )" and deletes the file on Y.
void DeleteFileConfirmed(std::string_view path);

// Makes the directory of a full file path the current directory.
void ChangeToFileDirectory(std::string_view path);

// Lets the user type a new current directory. escapePressed is set when the
// dialog was left with Esc.
void WorkingDirectoryDialog();

}  // namespace toolkit
