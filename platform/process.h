// Running a program. The program gets the whole screen and the keyboard: it
// runs in an 80x25 pseudo-terminal whose output a terminal emulator
// (libvterm) turns into cells of the screen image, starting from the image
// as it is. What the program leaves on the screen stays in the image, and
// the cursor stays where the program left it.
//
// Texts are DOS texts (code page 437, DOS paths); the conversion to host
// paths and arguments happens here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs a program and returns when it has ended. The result is a DOS error
// code: 0 when the program ran (its own exit code is not reported),
// 2 when the program file does not exist (also for an empty path),
// 5 when it may not be executed, 8 when there is not enough memory to start
// it, 11 when it has a format nothing can run, 31 for other failures.
//
// The program path is a DOS path. A bare name (no "\" or "/") that names no
// file in the current directory is looked up in PATH as a shell would
// ("vi", "cc"). A file the kernel cannot execute directly (a script without
// "#!") is run by /bin/sh.
//
// The command tail is split by SplitCommandTail. When the program is a POSIX
// shell (file name sh, bash, dash, ksh, mksh, zsh or ash) and the tail starts
// with the command interpreter's switch "/C" or "/c" followed by a blank or
// the end, the rest is run as COMMAND.COM would run it: a first word ending
// in ".BAT" (any case) is a batch file, run by that shell as a script whose
// CR characters are ignored and which needs no execute permission, with the
// following words as its arguments ($1 ...); any other text is run as one
// shell command. A tail of blanks only starts any program (a shell too)
// without arguments, so a shell runs interactively.
//
// The backend is told with programEnded() when the run is over, whether the
// program started or not.
//
// childDirectory, when given, follows the program's working directory: it
// is read (on Linux from /proc/<pid>/cwd) each time the program writes
// output or is sent a key, and on return holds the last one read as a DOS
// path, or is empty when none could be read (the program never started, or
// the host has no /proc). A directory removed meanwhile may be reported
// with the host's " (deleted)" mark; changing to it then fails.
int RunProcess(std::string_view programPath, std::string_view commandTail,
               std::string* childDirectory = nullptr);

// True when the DOS path names a regular file (links followed) that the
// host lets this user execute: how a program without a DOS extension is
// recognised.
bool IsExecutableFile(std::string_view dosPath);

// Splits a command tail into arguments as a DOS C runtime does, kept simple:
// blanks (space, tab) separate arguments; double quotes group blanks into an
// argument and are removed ("a b"c is one argument a bc); a backslash is an
// ordinary character (DOS paths such as "C:\My Dir\" stay intact), so a
// literal double quote cannot be passed. Runs of blanks give no empty
// arguments; only quotes ("") give an empty one. An argument that is a path
// on drive C (C:\src\a.c, c:/src/a.c) becomes its host path; every other
// argument is passed as written.
std::vector<std::string> SplitCommandTail(std::string_view tail);

}  // namespace platform
