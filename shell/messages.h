// The messages of the last Comp, Link or Exec run: the entries its output
// gave, shown in the messages box after the return pause and again with F8
// at the menu bar; Enter on an entry opens its file in the editor at its
// line and column. F9 and F7 open the entry after and before the one last
// opened, from the desktop or the box (at an end of the list a box says
// so); F5 in the box runs the same command again and shows its list. The
// list lives until the next such run replaces it (a run without entries
// empties it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs/process.h"
#include "shell/tool_screen.h"
#include "toolkit/messages/diagnostics.h"

namespace shell {

inline std::vector<toolkit::Diagnostic> lastMessages{};
inline std::size_t lastDroppedLines = 0;

// The entries of a run's capture replace the last list; the bar starts on
// the first of them.
void takeMessages(const platform::RunCapture& capture);

// Runs a program as toolkit::RunProgram does and takes what it wrote as
// the last messages: the run of Comp, Link and Exec, on the tool screen the
// caller prepared as `screen` and `normalCursor` say, in the current
// directory. All of it is kept for F5 in the box, which runs it again so.
void runForMessages(std::string_view path, std::string_view commandLine, ToolScreen screen, bool normalCursor);

// The messages box on the last list until Esc, the editor started on each
// entry chosen with Enter; then the desktop. Nothing at all when the list
// is empty.
void showMessages();

// F9 (step 1) and F7 (step -1) at the menu bar: the editor on the entry
// after or before the one last opened (the first entry before any), or a
// box at an end of the list; then the desktop. Nothing without a list.
void openNextMessage(int step);

// The command text that opens an entry's file with the editor at its line
// and column, in the form the editor takes (judged by the program's own
// file name): "+8:18 FILE" for emacs, kak and micro, "+8,18 FILE" for nano
// and ne, "\"+call cursor(8,18)\" FILE" for vim and nvim, "+8 FILE" for vi,
// joe, jed and mcedit (and for all of them when there is no column); the
// file alone for any other editor or an entry without a line. The file is
// one word.
std::string editorCommand(std::string_view editorPath, const toolkit::Diagnostic& entry);

}  // namespace shell
