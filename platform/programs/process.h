// platform/programs: started programs. The toolkit uses process.h (run a
// program, what it wrote) and child_screen.h (the tool screen). Behind
// them: launch_plan (what to start for a DOS name), command_tail (a DOS
// command tail as arguments), child_process (the pseudo-terminal and the
// child), child_screen and vterm_guards (libvterm's screen) and
// output_capture (the lines a run wrote).
// May include: platform/text, platform/terminal, platform/files.
//
// Running a program. The program gets the whole screen and the keyboard: it
// runs in a pseudo-terminal of the image's size (on the tool screen, the
// terminal's) whose output a terminal emulator (libvterm) turns into cells
// of the screen image, starting from the image as it is. What the program
// leaves on the screen stays in the image, and the cursor stays where the
// program left it.
//
// Texts are DOS texts (code page 437, DOS paths); the conversion to host
// paths and arguments happens here.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a run wrote, kept when the caller asks for it: every line of text
// the program put on its screen, including the lines that scrolled off,
// with a line the screen wrapped joined back into one, as the host's text
// (UTF-8) without escape sequences. Only the last lines are kept, at most
// LineLimit of them and at most TextBytes of text; droppedLines counts the
// ones before them. A line is kept whole, however long, up to LineBytes:
// one longer than that (which alone would fill what is kept) is cut there,
// between two characters, and ends in CutMark instead, so that whoever
// reads it (the output view, its saved file) sees that it was cut.
// runDirectory is the DOS path of the directory the program started in.
struct RunCapture {
  static constexpr std::size_t LineLimit = 10000;
  static constexpr std::size_t TextBytes = 8u << 20;
  static constexpr std::string_view CutMark = " [... the rest of this line is not kept]";
  static constexpr std::size_t LineBytes = TextBytes - CutMark.size();
  std::deque<std::string> lines;
  std::size_t droppedLines = 0;
  std::size_t textBytes = 0;  // of the lines kept
  std::string runDirectory;

  // Adds a finished line (cut when longer than LineBytes), dropping the
  // oldest beyond the bounds.
  void addLine(std::string line);
  // Empties it for a new run.
  void clear();
};

// How a run went: whether its program started and, when it did not, why.
struct RunResult {
  // The DOS error code: 0 when the program ran (its own exit code is not
  // reported), 2 when the program file does not exist (also for an empty
  // path), 5 when it may not be executed, 8 when there is not enough memory
  // to start it (or to go on with the run, which then ends the program),
  // 11 when it has a format nothing can run or when the interpreter its
  // "#!" line names is missing, 31 for other failures.
  int code = 0;
  // The host's errno of the failure (ENOENT, EACCES, EISDIR ...); 0 when
  // the program ran.
  int hostErrno = 0;
  // Why, in the host's words ("Permission denied", "Is a directory"), or
  // naming the missing interpreter; empty when the program ran.
  std::string reason;
};

// Runs a program and returns when it has ended (RunResult).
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
//
// capture, when given, is emptied and gets what the program writes
// (RunCapture); a program that did not start leaves it empty.
RunResult RunProcess(std::string_view programPath, std::string_view commandTail,
                     std::string* childDirectory = nullptr, RunCapture* capture = nullptr);

// True when the DOS path names a regular file (links followed) that the
// host lets this user execute: how a program without a DOS extension is
// recognised.
bool IsExecutableFile(std::string_view dosPath);

// Splits a command tail into arguments as the DOS (Microsoft) C runtime
// does:
//  - blanks (space, tab) outside quotes separate arguments; runs of them
//    give no empty arguments, only quotes do ("" is one empty argument);
//  - a double quote toggles quoting and is removed ("a b"c is one argument
//    a bc);
//  - backslashes are ordinary characters unless a double quote follows
//    them; then 2n backslashes give n backslashes and the quote toggles,
//    2n+1 give n backslashes and a literal quote. So C:\My Dir\ stays
//    intact where no quote follows it, \" is a literal quote, and a quoted
//    directory is written "C:\My Dir\\".
// An argument that is a path on drive C (C:\src\a.c, c:/src/a.c, quoted
// or not) becomes its host path; every other argument is passed as
// written.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// A name as one word of a command tail: as it is when it holds no blank,
// tab or double quote, otherwise in double quotes with every inner quote
// written \" (and the backslashes before a quote or the closing quote
// doubled), so that SplitCommandTail gives back exactly the name. An empty
// name gives an empty text: no word at all, as an unset name should.
// What the user types as options is not quoted: it is split as typed.
std::string QuoteTailWord(std::string_view name);

// A file's DOS path or name as one word of a command tail, the way every
// file name the system itself puts into a command text is written: quoted
// by QuoteTailWord, and a name that begins with "-" first made its full
// path (FExpand), so that a program does not take the file for an option.
std::string FileNameWord(std::string_view name);

}  // namespace platform
