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

inline std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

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

// --- the table of one-line forms ---------------------------------------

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

// rustc and cargo: "error[E0425]: text", then " --> src/main.rs:3:5".
class RustcArrow {
 public:
  explicit RustcArrow(Places& places) : places_(places) {}
  bool line(std::string_view s);

 private:
  bool header(std::string_view s);
  bool arrow(std::string_view s);
  Places& places_;
  Diagnostic header_;
  bool haveHeader_ = false;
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
  // After each line: a line that was no frame becomes the last line.
  void endLine(std::string_view s);

  Places& places;
  std::string lastLine;
  bool frameLine = false;      // the line is a frame of a trace
  bool traceHasEntry = false;  // the trace has given an entry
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
  TraceState& trace_;
  std::string sanitizerHeader_;  // ==N==ERROR: AddressSanitizer: ...
};

}  // namespace toolkit::diagnostic_forms
