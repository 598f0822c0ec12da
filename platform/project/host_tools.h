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

struct HostTools {
  std::string commandInterpreter;  // $SHELL when it is a POSIX shell, else /bin/sh
  std::string editor;              // $VISUAL, else $EDITOR; else editor, vi, vim, nano
  std::string compiler;            // cc, gcc, clang (c++, g++, clang++ for C++)
  std::string linker;              // the project's build tool, else make
  std::string debugger;            // gdb, else lldb
};

// The host's tools. cplusplus: the project's main file is C++. buildTool:
// the DOS path of the build tool the project's files call for, when it is
// installed (ProjectProposal::buildTool); empty for make.
//
// A variable is taken only when it names one program, without arguments:
// "vim", "/usr/bin/vim", not "vim -u NONE". $SHELL is taken only when it is
// one of the shells that serve the command interpreter's "/C" (sh, bash,
// dash, ksh, mksh, zsh, ash): a fish or csh would not run batch files.
HostTools FindHostTools(bool cplusplus, std::string_view buildTool = {});

// The DOS path of a program named as the environment names it: a bare name
// is looked up in PATH (only its absolute directories, only a file this
// user may execute); a name with "/" must be the absolute path of such a
// file. "" otherwise, also for a name followed by arguments.
std::string FindHostProgram(std::string_view name);

}  // namespace platform
