// platform/project: a project directory as the host sees it. host_tools.h
// gives the host's own tools (from the environment and PATH),
// project_recogniser.h what a directory's files say of the project in it.
// Nothing here starts a program or writes a file.
// May include: platform/text, platform/files, platform/programs.
//
// The host's tools, for the settings that no settings file gives. Each is a
// DOS path ("C:\usr\bin\vim"), or empty when the host has none of them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The language of a project's sources: it decides the compiler and the
// debugger proposed.
enum class Language { C, Cpp, Rust, Go, Python, JavaScript, TypeScript };

// The extension of the language's sources, with its full stop: ".c",
// ".cpp", ".rs", ".go", ".py", ".js", ".ts".
std::string_view SourceExtension(Language language);

struct HostTools {
  std::string commandInterpreter;  // $SHELL when it is a POSIX shell, else /bin/sh
  std::string editor;              // $VISUAL, else $EDITOR; else editor, vi, vim, nano
  std::string compiler;            // the language's: cc, gcc, clang; c++, g++, clang++; rustc ...
  std::string linker;              // the project's build command, else make
  std::string debugger;            // gdb, else lldb; python3 -m pdb, node inspect
};

// The host's tools for a project in `language`. buildCommand: the build
// command line the project's files call for, its tool installed
// (ProjectProposal::buildCommand); empty for make.
//
// Compilers: C cc, gcc, clang; C++ c++, g++, clang++; Rust rustc; Go go;
// Python python3; JavaScript and TypeScript node. Debuggers: gdb, else
// lldb; "python3 -m pdb" for Python and "node inspect" for JavaScript and
// TypeScript, the program's DOS path followed by its switches.
//
// A variable is taken only when it names one program, without arguments:
// "vim", "/usr/bin/vim", not "vim -u NONE". $SHELL is taken only when it is
// one of the shells that serve the command interpreter's "/C" (sh, bash,
// dash, ksh, mksh, zsh, ash): a fish or csh would not run batch files.
HostTools FindHostTools(Language language, std::string_view buildCommand = {});

// The linker FindHostTools proposes: the build command, else make's DOS
// path ("" when make is not installed).
std::string ProposedLinker(std::string_view buildCommand);

// A tool's DOS path with arguments, as a tool path of the settings holds
// it: the path one word (quoted when it holds a blank), then the arguments.
// Empty when the path is.
std::string ToolCommandLine(std::string_view dosPath, std::string_view arguments);

// The DOS path of a program named as the environment names it: a bare name
// is looked up in PATH (only its absolute directories, only a file this
// user may execute); a name with "/" must be the absolute path of such a
// file. "" otherwise, also for a name followed by arguments.
std::string FindHostProgram(std::string_view name);

}  // namespace platform
