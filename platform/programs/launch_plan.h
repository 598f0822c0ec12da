// What to execute for a program path and a command tail: the host file
// (found in the current directory or through PATH as a shell would find
// it) and its arguments, with the "/C" switch of a POSIX shell turned into
// "-c" and a batch file run by that shell. RunProcess (process.h) describes
// the rules; this unit only builds the plan, nothing is started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct LaunchPlan {
  std::string path;                 // host path given to execve
  std::vector<std::string> argv;    // argv[0] is the program as named
};

// Builds the plan into `plan`. Returns 0, or ErrFileNotFound when the
// program path is empty or names no file, or when the batch file of a
// shell's "/C" does not exist. Whether the file may be executed is left to
// exec. Allocates, so it may throw std::bad_alloc.
int PrepareLaunch(std::string_view programPath, std::string_view tail, LaunchPlan& plan);

// The files PATH names for a bare name, in the order execvp tries them (an
// empty entry is the current directory; with no PATH, /bin:/usr/bin).
std::vector<std::string> PathCandidates(const std::string& name);

// How SearchPath picks among the candidates. AsExec: as execvp does, the
// first file this user may execute, else the first that is there at all
// (exec then says why it cannot run it). InstalledTool: only entries that
// are absolute directories (never the current one, whatever directory that
// is), only a file this user may execute.
enum class PathMatch { AsExec, InstalledTool };

// The host path PATH gives for a bare name, or "" when it gives none.
std::string SearchPath(const std::string& name, PathMatch match);

// The host path names a POSIX shell by its file name (sh, bash, dash, ksh,
// mksh, zsh, ash): one that takes "/C" as the command interpreter's switch.
bool IsPosixShellName(std::string_view hostPath);

// Why a program file that is there could not be executed for a file the
// host did not find (execve's ENOENT): the interpreter its "#!" line names
// is missing ("Interpreter /usr/bin/python9 not found", the name as the
// screen shows it, a control character such as the CR of a DOS line end
// as ^M); for a file without "#!" (or one that cannot be read) "Its
// interpreter or loader was not found". Empty when the file itself is gone.
std::string MissingInterpreterReason(const std::string& hostPath);

// A tool's path as the settings hold it, which may be a command line: a
// value that names a file is that file, whatever blanks it holds;
// otherwise its first word (as a command tail's first word, quotes
// removed) is the program, found as any program is, and the text after it
// is put ahead of the command text the tool is given.
struct ToolCall {
  std::string program;
  std::string tail;
};
ToolCall SplitToolPath(std::string_view value, std::string_view commandText);

// Whether a DOS program path names a program RunProcess would start: a
// file that is there, or a bare name found in PATH ("node").
bool ProgramFound(std::string_view programPath);

// The file name of the program a DOS path starts (a bare name found as
// RunProcess finds it), after every link on the way to it: "vim.basic" for
// /usr/bin/editor on Debian. The name as given when it names no file.
std::string ProgramFileName(std::string_view programPath);

// A regular file (links followed) at a host path that this user may
// execute (IsExecutableFile, process.h, takes a DOS path).
bool IsExecutableHostFile(const std::string& path);

}  // namespace platform
