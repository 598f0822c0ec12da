// The message recogniser's own parts, shared by its units: the recogniser
// itself (diagnostics.cpp), the pattern language and the table of one-line
// forms (message_forms.cpp, form_table.cpp), and the forms that span lines
// or keep state, each a unit of its own: make's directories
// (make_directories.cpp), rustc's header and arrow (rustc_arrow.cpp), the
// Python and OCaml tracebacks (python_traceback.cpp), CMake's reports
// (cmake_reports.cpp), shellcheck's notes (shellcheck_notes.cpp), and the
// stack traces and script languages' lines (stack_traces.cpp).
// Nothing outside toolkit/messages includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/messages/diagnostics.h"
#include "toolkit/messages/message_forms.h"

namespace toolkit::diagnostic_forms {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Trailing blanks and a carriage return taken off.
inline std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

inline std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// Digits at s[pos...]: the number, pos moved past them; nullopt when there
// are none (or too many to be a line number).
std::optional<int> Number(std::string_view s, std::size_t& pos);

// A place a line names: a file's name as printed, its line and column.
struct Place {
  std::string_view name;
  int line = 0;
  int column = 0;
  bool withColumn = false;  // the column was printed, 0 or not
};

// "name:line" or "name:line:column" that is the whole of s.
std::optional<Place> PlaceAtEnd(std::string_view s);

// The kind word a message begins with ("error: ...", "fatal error: ...",
// "Error: ...", "error C2065: ...", "error[E0425]: ..."), taken off the
// text into d. A message without one is an error, its text whole.
void TakeKind(std::string_view text, Diagnostic& d);

// What a family of forms needs from the recogniser: the file a printed
// name names, and the list the entries go to.
class Places {
 public:
  virtual ~Places() = default;
  // The full DOS path and the shown name of the file `name` names, or false
  // when no such file exists.
  virtual bool resolve(std::string_view name, Diagnostic& d) = 0;
  virtual void add(Diagnostic d) = 0;
  virtual std::vector<Diagnostic>& entries() = 0;
};

// A line that begins with a program's own name and ": " ("make[2]: ...",
// "/usr/bin/ld: ..."): the name without its directory, and the rest after
// the ": ".
std::optional<std::pair<std::string_view, std::string_view>> ProgramWord(std::string_view s);

// The host path with "." and "name/.." taken out by the text.
std::string Normalised(std::string_view path);

// Whether an entry's file lies outside the project (the run directory) or
// in a directory of installed libraries inside it (site-packages,
// node_modules, vendor, .cargo ...).
bool LibraryPlace(const Diagnostic& d);

// A trace's entries, entries[from, to): the frames in the project come
// first, each as `rank` orders them (lower first; 0 for a frame that is
// the fault itself, 1 for the others; none given: all 1), and the
// library's frames after
// them as notes. With `firstIsError`, the first of them is an error and
// the rest notes. Nothing changes when no frame is the project's.
void ProjectFramesFirst(std::vector<Diagnostic>& entries, std::size_t from, std::size_t to, bool firstIsError,
                        const std::vector<int>& ranks);

// --- the table of one-line forms ---------------------------------------

// The kind a %t letter (or a message's one-letter kind, "E: text") names:
// e error, w warning, n or i note, either case; nullopt for another.
std::optional<DiagnosticKind> KindOfLetter(char c);

// A line as the forms see it: where it starts after its leading blanks and
// where it ends before its trailing ones. The ends of its runs of blanks
// are remembered, one run for each blank of a pattern (its slot), so that
// the positions a scan asks about in one direction cost one look each.
class FormLine {
 public:
  explicit FormLine(std::string_view s);
  std::string_view text() const { return text_; }  // up to the end
  std::size_t start() const { return start_; }
  // The end of the run of blanks that holds pos (a blank).
  std::size_t blanksEnd(std::size_t pos, std::size_t slot);

 private:
  struct Run {
    std::size_t start = 0, end = 0;
  };
  std::string_view text_;
  std::size_t start_ = 0;
  Run runs_[16];
};

std::optional<FormMatch> MatchForm(const MessageForm& form, FormLine& line);

// The first of the forms that matches the line and names a file that
// exists gives its entry; true when one took the line.
bool ApplyForms(const std::vector<MessageForm>& forms, FormLine& line, Places& places);

// --- the forms that span lines or keep state -----------------------------

// make's Entering and Leaving directory lines (relative names are looked
// up in the directory it entered last) and its "*** [file:line: target]"
// error line.
class MakeDirectories {
 public:
  MakeDirectories(Places& places, const std::string& runHost) : places_(places), runHost_(runHost) {}
  bool line(std::string_view s);
  // The directory relative names are looked up in: make's, else the run's.
  const std::string& current() const { return dirs_.empty() ? runHost_ : dirs_.back(); }

 private:
  Places& places_;
  const std::string& runHost_;
  std::vector<std::string> dirs_;
};

// What the stack traces share: the last line that was no frame (what the
// frames after it say), and whether the trace has given an entry yet.
struct TraceState {
  explicit TraceState(Places& p) : places(p) {}
  // An entry at name:line:column with the trace's text, when the file
  // exists: an error for the first place of a trace, a note for the places
  // after it (and for every one when `note`).
  bool frame(std::string_view name, int line, int column, const std::string& text, bool note = false,
             platform::ColumnUnit unit = platform::ColumnUnit::AsPrinted);
  // After each line: a line that was no frame becomes the last line, and
  // ends the trace before it (its project's frames first).
  void endLine(std::string_view s);
  // The end of the output: the last trace ends.
  void finish();

  Places& places;
  std::string lastLine;
  bool haveHeader = false;     // the last line is an exception's first
  bool frameLine = false;      // the line is a frame of a trace
  bool traceHasEntry = false;  // the trace has given an entry
  std::size_t traceFrom = 0, traceTo = 0;  // its entries
};

// rustc and cargo: "error[E0425]: text", then " --> src/main.rs:3:5";
// a panic, "thread 'x' panicked at src/x.rs:16:1:" with its message on
// the next line (before Rust 1.73: "thread 'x' panicked at 'msg',
// src/x.rs:16:1"), and the frames of its backtrace ("at ./src/x.rs:3:5"),
// a trace whose project frames come first.
class RustcArrow {
 public:
  explicit RustcArrow(TraceState& trace) : trace_(trace), places_(trace.places) {}
  bool line(std::string_view s);

 private:
  bool header(std::string_view s);
  bool arrow(std::string_view s);
  bool panic(std::string_view s);
  bool inPanic(std::string_view s);
  TraceState& trace_;
  Places& places_;
  Diagnostic header_;
  bool haveHeader_ = false;
  bool inPanic_ = false;      // the lines of a panic's message and backtrace
  bool panicText_ = false;    // its entry waits for the message's first line
  std::size_t panicEntry_ = 0;
};

// Python's File "x.py", line 3, in g (the exception line that ends the
// traceback is the frames' text) and OCaml's File "x.ml", line 65,
// characters 2-145: (its Error: line is theirs).
class PythonTraceback {
 public:
  explicit PythonTraceback(Places& places) : places_(places) {}
  bool line(std::string_view s) { return frame(s) || end(s); }

 private:
  bool frame(std::string_view s);
  bool end(std::string_view s);
  Places& places_;
  std::vector<std::size_t> pending_;  // the frames waiting for their text
  std::vector<int> ranks_;            // theirs in ProjectFramesFirst
};

// pytest's reports of failures: under a "____ test_x ____" header, the
// frames "tests/test_x.py:7: in f", the E lines with the exception (a
// syntax error's place among them as "E     File \"x.py\", line 3"),
// ended by the next header or a banner. Each frame takes the exception's
// text; the project's frames come first.
class PytestReports {
 public:
  explicit PytestReports(Places& places) : places_(places) {}
  bool line(std::string_view s);
  // The end of the output, or of the report.
  void finish();

 private:
  bool eLine(std::string_view s);
  Places& places_;
  bool inReport_ = false;
  std::size_t from_ = 0;    // the report's first entry
  std::vector<int> ranks_;  // its entries' in ProjectFramesFirst
  std::string text_;        // the exception
  int excerptIndent_ = -1;  // inside an E File's excerpt: the File line's indent
};

// CMake Error at CMakeLists.txt:23 (cmd): with the first line of its
// message, and the call stack under it.
class CMakeReports {
 public:
  explicit CMakeReports(TraceState& trace) : trace_(trace) {}
  bool line(std::string_view s);

 private:
  TraceState& trace_;
  std::size_t entry_ = 0;  // the entry waiting for its text
  bool waiting_ = false;
  std::string text_;       // for the call stack under it
};

// shellcheck's "In a.sh line 48:" and the ^-- SC2086 (info): notes under
// the line it shows.
class ShellcheckNotes {
 public:
  explicit ShellcheckNotes(Places& places) : places_(places) {}
  bool line(std::string_view s);

 private:
  Places& places_;
  Diagnostic place_;
  bool waiting_ = false;
};

// Java, Node, valgrind and the sanitizers' frames, Ruby's, and the lines
// of Perl and PHP.
class StackTraces {
 public:
  explicit StackTraces(TraceState& trace) : trace_(trace) {}
  bool line(std::string_view s);

 private:
  bool javaFrame(std::string_view s);
  bool nodeFrame(std::string_view s);
  bool valgrindLine(std::string_view s);
  bool sanitizerLine(std::string_view s);
  bool rubyFrame(std::string_view s);
  bool perlLine(std::string_view s);
  bool phpLine(std::string_view s);
  bool nodeSummary(std::string_view s);
  TraceState& trace_;
  std::string sanitizerHeader_;  // ==N==ERROR: AddressSanitizer: ...
  bool nodeRepeat_ = false;      // in node --test's list of the failures again
};

}  // namespace toolkit::diagnostic_forms
