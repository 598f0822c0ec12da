// toolkit/messages: the compiler-message machinery: the recogniser that
// turns a run's output into places (this header), its one-line forms as
// data in a small pattern language and the user's forms files
// (message_forms.h), and the messages box that lists them
// (messages_box.h).
// May include: toolkit/screen, toolkit/widgets.
//
// What a compiler, linker, build tool, script or test printed, as a list of
// places: each line of a run's output that names an existing file and a
// line in it (or a linker failure that names none) becomes one entry. The
// user's forms are tried first (message_forms.h). The one-line forms are
// rows of one table (form_table.cpp); the forms that span lines or keep
// state are units of their own beside it (make_directories.cpp,
// rustc_arrow.cpp, python_traceback.cpp, cmake_reports.cpp,
// shellcheck_notes.cpp, stack_traces.cpp; their private header is
// diagnostic_forms.h). The forms recognised:
//
//   GCC, Clang, Go, javac    file:line:col: kind: text, file:line: text
//   GNU forms                file:8.23: (line.column), file:8-23: (a line
//                            range), tool:file:133:17:E: (a program first)
//   GNU make                 make[2]: Entering directory '/x/sub' (and
//                            Leaving), make: *** [Makefile:5: all] Error 1,
//                            versioned names (gmake-4.3[4]:, Make-4.3:)
//   the linker               a.c:(.text+0x1a): undefined reference to 'f',
//                            /usr/bin/ld: cannot find -lfoo (no file),
//                            /usr/bin/ld:script:2: syntax error
//   Python, OCaml            File "x.py", line 3, in g (the exception line
//                            that ends the traceback is the text); File
//                            "x.ml", line 65, characters 2-145:
//   rustc and cargo          error[E0425]: text, then --> src/main.rs:3:5
//   Microsoft, Borland,      file(3): error C2065: text, MSBuild's 1>file(3):,
//   Free Pascal              Error E2010 file 15: text, file(3,5) Error: text
//   TypeScript               src/app.ts:3:5 - error TS2322: text
//   Maven, Ant, Gradle       [ERROR] /src/A.java:[651,96] text, [javac]
//                            file:27: text, e: /src/A.kt: (34, 15): text,
//                            e: file:///src/A.kt:3:5 text
//   CMake                    CMake Error at CMakeLists.txt:23 (cmd): and the
//                            indented call-stack lines under it
//   shells, shellcheck       a.sh: line 1: text, a.sh: 1: text (dash), In
//                            a.sh line 48: with its ^-- SC2086 (info): notes
//   Perl, PHP, Ruby          text at x.pl line 27., # Failed test 1 in foo.t
//                            at line 6, text in x.php on line 59, from
//                            x.rb:3:in 'f', [x.rb:28:in 'f'
//   stack traces             Java's at a.B.f(B.java:172) (found in its
//                            package's directory), Node's at f (/x.js:3:5),
//                            valgrind's ==13== by 0x80: main (v.c:180), the
//                            sanitizers' #0 0x4f5 in main /src/a.c:3:5; the
//                            line before the frames (the sanitizer's ERROR
//                            line) is their text, the first place an error
//                            and the places after it notes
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

#include "platform/text/columns.h"

namespace toolkit {

enum class DiagnosticKind { Error, Warning, Note };

struct Diagnostic {
  std::string file;      // full DOS path of the file; empty when none is named
  std::string name;      // the file as the row shows it: relative to the run
                         // directory when inside it, else its full host path
  int line = 0;          // 0 when the message names no line
  int column = 0;        // 0 when it names no column
  platform::ColumnUnit columnUnit = platform::ColumnUnit::AsPrinted;
                         // how the tool counted the column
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
