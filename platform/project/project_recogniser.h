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
#include <string>
#include <string_view>
#include <vector>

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
  bool cplusplus = false;                 // the main file is C++
  std::string buildTool;                  // DOS path of make or ninja when the files ask for it
  std::vector<ProposedEntry> entries;     // up to 5, the builds first
  std::vector<ProposedSwitch> switches;   // for a C or C++ main file
};

inline constexpr std::size_t RecogniserReadLimit = 64 * 1024;
inline constexpr std::size_t SourcesRead = 16;

// What the current directory's files propose.
//
// C and C++: the main file is the one source file (.c, .cpp, .cc, .cxx)
// that defines main; when more than SourcesRead are there, those named
// main.* and then the first in name order are read. Its execute file is its
// name without the extension, its include files the headers of the
// directory it includes ("..."), its extension the default one.
// Build tools: Makefile, makefile or GNUmakefile (make links, "make clean"
// an entry), build.ninja (ninja links), CMakeLists.txt (configure and build
// into build/), Cargo.toml (cargo build, run and test; src/main.rs),
// go.mod (go build, test and vet of ./...), pyproject.toml, setup.py or a
// test_*.py (python3 -m pytest; __main__.py or main.py), package.json
// (npm run build and npm test when its scripts hold them).
ProjectProposal RecogniseProject();

// Whether a C or C++ text defines main (a name main followed by its
// parameters and a body), and the names of its #include "..." lines in
// order, comments and literals passed over. Reads the text only.
bool DefinesMain(std::string_view source, std::vector<std::string>* includes = nullptr);

}  // namespace platform
