// What a compiler, linker or build tool said, as a list of places: each line
// of a run's output that names an existing file and a line in it (or a
// linker failure that names none) becomes one entry. The forms recognised:
//
//   GCC, Clang, Go, javac    file:line:col: kind: text, file:line: text
//   GNU make                 make[2]: Entering directory '/x/sub' (and
//                            Leaving), make: *** [Makefile:5: all] Error 1
//   the linker               a.c:(.text+0x1a): undefined reference to 'f',
//                            /usr/bin/ld: cannot find -lfoo (no file)
//   Python                   File "x.py", line 3, in g (the exception line
//                            that ends the traceback is the text)
//   rustc and cargo          error[E0425]: text, then --> src/main.rs:3:5
//   Microsoft, Borland,      file(3): error C2065: text,
//   Free Pascal              file(3,5) Error: text
//
// Context lines ("In file included from a.h:3,", "a.c: In function 'f':"),
// source excerpts and caret lines are not entries; colour escapes are
// passed over. A name is taken for a file only when a file of that name
// exists, relative to the directory the program ran in or to the directory
// make said it entered, so that "at 3:00: done" is never an entry.
//
// Lines are the host's text (UTF-8, names as the host spells them); the run
// directory and the entries' files are DOS paths.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

enum class DiagnosticKind { Error, Warning, Note };

struct Diagnostic {
  std::string file;      // full DOS path of the file; empty when none is named
  std::string name;      // the file as the row shows it: relative to the run
                         // directory when inside it, else its full host path
  int line = 0;          // 0 when the message names no line
  int column = 0;        // 0 when it names no column
  DiagnosticKind kind = DiagnosticKind::Error;
  std::string kindWord;  // as the tool wrote it ("error", "fatal error",
                         // "Warning"); empty when it wrote none
  std::string text;      // the message after the place and the kind word
};

// The entries of a run's output, in the order of the lines.
std::vector<Diagnostic> RecogniseDiagnostics(const std::deque<std::string>& lines,
                                             std::string_view runDirectory);

// "2 errors, 1 warning": the counts that are not zero, errors first, then
// warnings, then notes.
std::string DiagnosticCounts(const std::vector<Diagnostic>& entries);

}  // namespace toolkit
