// The message recogniser's own parts, shared by its two units: the
// compilers', linkers' and build tools' forms (diagnostics.cpp) and the
// stack traces and scripting languages' forms (diagnostic_traces.cpp).
// Nothing outside those two units includes this header.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/messages/diagnostics.h"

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

// Stack traces and the scripting languages: Python and OCaml's File "x",
// line N; Java, Node, valgrind and the sanitizers' frames; Perl, PHP,
// Ruby, the shells, shellcheck and CMake. What a trace said before its
// frames (or after them, for Python) becomes their text.
class TraceForms {
 public:
  explicit TraceForms(Places& places) : places_(places) {}

  // True when the line was taken: an entry, or a line that belongs to a
  // trace or a report and is no entry of its own.
  bool line(std::string_view s);

 private:
  bool pythonFrame(std::string_view s);
  bool pythonEnd(std::string_view s);
  bool cmakeLine(std::string_view s);
  bool shellLine(std::string_view s);
  bool shellcheckLine(std::string_view s);
  bool perlLine(std::string_view s);
  bool phpLine(std::string_view s);
  bool rubyFrame(std::string_view s);
  bool javaFrame(std::string_view s);
  bool nodeFrame(std::string_view s);
  bool valgrindLine(std::string_view s);
  bool sanitizerLine(std::string_view s);
  // An entry at name:line:column with the trace's text, when the file
  // exists: an error for the first place of a trace, a note for the places
  // after it (and for every one when `note`).
  bool frame(std::string_view name, int line, int column, const std::string& text, bool note = false);

  Places& places_;
  std::vector<std::size_t> pendingFrames_;  // Python's, waiting for their text
  std::size_t cmakeEntry_ = 0;              // CMake's entry waiting for its text
  bool cmakeWaiting_ = false;
  std::string cmakeText_;                   // for the call stack under it
  Diagnostic shellcheckPlace_;              // In x line N: waiting for its notes
  bool shellcheckWaiting_ = false;
  std::string lastLine_;                    // the last line that was no frame
  std::string sanitizerHeader_;             // ==N==ERROR: AddressSanitizer: ...
  bool frameLine_ = false;                  // the line is a frame of a trace
  bool traceHasEntry_ = false;              // the trace has given an entry
};

}  // namespace toolkit::diagnostic_forms
