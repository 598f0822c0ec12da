// The messages of the last Comp, Link or Exec run: the entries its output
// gave, shown in the messages box after the return pause and again with F8
// at the menu bar; Enter on an entry opens its file in the editor at its
// line. The list lives until the next such run replaces it (a run without
// entries empties it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs/process.h"
#include "toolkit/diagnostics.h"

namespace shell {

inline std::vector<toolkit::Diagnostic> lastMessages{};
inline std::size_t lastDroppedLines = 0;

// The entries of a run's capture replace the last list; the bar starts on
// the first of them.
void takeMessages(const platform::RunCapture& capture);

// Runs a program as toolkit::RunProgram does and takes what it wrote as
// the last messages: the run of Comp, Link and Exec.
void runForMessages(std::string_view path, std::string_view commandLine);

// The messages box on the last list until Esc, the editor started on each
// entry chosen with Enter; then the desktop. Nothing at all when the list
// is empty.
void showMessages();

// The command text that opens an entry's file with the editor at its line
// and column, in the form the editor takes (judged by the program's own
// file name): "+8:18 FILE" for emacs, kak and micro, "+8,18 FILE" for nano
// and ne, "\"+call cursor(8,18)\" FILE" for vim and nvim, "+8 FILE" for vi,
// joe, jed and mcedit (and for all of them when there is no column); the
// file alone for any other editor or an entry without a line. The file is
// one word.
std::string editorCommand(std::string_view editorPath, const toolkit::Diagnostic& entry);

}  // namespace shell
