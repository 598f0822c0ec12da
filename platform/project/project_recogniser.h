// The project in the current directory, recognised from its files, for the
// settings that no settings file gives: its main file, include files and
// default extension, the build tool that links it, the usual switches of
// its compiler and up to five program entries (build, test, clean ...).
//
// Only names are read, and at most the first 64 KB of a few files: the
// source files that may define main (at most SourcesRead of them), and
// package.json. No program is run. A file or directory that cannot be read
// is passed over without a word. Tools are proposed only when they are
// installed (FindHostProgram, host_tools.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/project/host_tools.h"

namespace platform {

struct ProposedEntry {
  std::string menuName;
  std::string programPath;  // DOS path of the installed tool
  std::string commandLine;
  bool operator==(const ProposedEntry&) const = default;
};

struct ProposedSwitch {
  std::string description;  // up to 40 characters
  std::string switchText;   // up to 15, with the blank that ends it
  bool on = false;
};

struct ProjectProposal {
  // Names relative to the directory, "/" between names; empty: none.
  std::string mainFile;
  std::string executeFile;
  std::vector<std::string> includeFiles;  // up to 5, in the main file's order
  std::string defaultExtension;           // with its full stop; empty: none
  Language language = Language::C;        // of the main file, else of the build's files
  // The command line that builds the project (ToolCommandLine, host_tools.h):
  // "C:\usr\bin\cmake --build build", "C:\usr\bin\make"; empty when no
  // file asks for a build.
  std::string buildCommand;
  std::vector<ProposedEntry> entries;     // up to 5, in the order a fresh checkout runs them
  // The entry the build needs run first, while what it makes is missing
  // (no build/ beside CMakeLists.txt, no Makefile beside configure.ac).
  std::optional<ProposedEntry> firstStep;
  // A first step that no installed tool can run: the program it needs and
  // the package that has it ("autoreconf", "autoconf"); empty when none.
  struct MissingTool {
    std::string tool, package;
  } missingFirst;
  std::vector<ProposedSwitch> switches;   // for a C, C++, Rust or Go project
};

inline constexpr std::size_t RecogniserReadLimit = 64 * 1024;

// What python3 is given to build a Python project: every module compiled,
// quietly, but those under a dot-directory or a directory of installed
// packages or build output.
inline constexpr const char* PythonBuildArguments =
    "-m compileall -q -x /[.]|/(venv|env|site-packages|dist-packages|node_modules|build|dist)/ .";
inline constexpr std::size_t SourcesRead = 16;

// What the current directory's files propose.
//
// C and C++: the main file is the one source file (.c, .cpp, .cc, .cxx)
// that defines main; when more than SourcesRead are there, those named
// main.* and then the first in name order are read. Its execute file is its
// name without the extension, its include files the headers of the
// directory it includes ("..."), its extension the default one.
//
// Each kind of project proposes its entries in the order a fresh checkout
// needs them (set up, build, test), the kind that builds first; its
// command builds on Link:
//  - Makefile, makefile or GNUmakefile: make; "make clean" an entry;
//  - build.ninja: ninja;
//  - CMakeLists.txt: "cmake --build build", after "cmake -S . -B build";
//    "ctest --test-dir build" tests;
//  - meson.build: "meson compile -C build" after "meson setup build",
//    "meson test -C build";
//  - configure.ac (or configure.in): make, after "autoreconf -fi" when
//    there is no configure yet and "./configure"; "make check"; with
//    neither configure nor autoreconf, missingFirst names autoconf's;
//  - Cargo.toml: "cargo build"; "cargo run" only for a crate with a
//    program (src/main.rs, src/bin/ or a [[bin]]); "cargo test";
//  - go.mod: "go build ./...", go test and vet of ./...;
//  - pyproject.toml, setup.py or a test_*.py: "python3 -m compileall"
//    (PythonBuildArguments) builds, python3 -m pytest tests;
//  - package.json: the package manager its lock file names (pnpm, yarn,
//    else npm): install, then "run build" and test where its scripts
//    hold them; Link runs the build script.
ProjectProposal RecogniseProject();

// Whether a C or C++ text defines main (a name main followed by its
// parameters and a body), and the names of its #include "..." lines in
// order, comments and literals passed over. Reads the text only.
bool DefinesMain(std::string_view source, std::vector<std::string>* includes = nullptr);

}  // namespace platform
