// rustc's and cargo's messages (diagnostic_forms.h): a header line with the
// kind and the text, and an arrow line below it with the place.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;

bool RustcArrow::line(string_view s) { return inPanic(s) || panic(s) || header(s) || arrow(s); }

// thread 'main' panicked at src/main.rs:2:5:          (Rust 1.73 on)
// thread 't' (13210) panicked at tests/test.rs:1:15:  (with the thread's id)
// thread 'main' panicked at 'boom', src/main.rs:2:5   (before)
bool RustcArrow::panic(string_view s) {
  string_view t = Trim(s);
  if (!t.starts_with("thread '")) return false;
  std::size_t at = t.find("' ", 8);
  if (at == string_view::npos) return false;
  string_view rest = t.substr(at + 2);
  if (rest.starts_with('(')) {
    std::size_t close = rest.find(") ");
    if (close == string_view::npos) return false;
    rest.remove_prefix(close + 2);
  }
  if (!rest.starts_with("panicked at ")) return false;
  rest.remove_prefix(12);
  std::string text;
  if (rest.ends_with(':')) {
    rest.remove_suffix(1);
  } else {
    std::size_t comma = rest.rfind(", ");
    if (!rest.starts_with('\'') || comma == string_view::npos || comma < 2 || rest[comma - 1] != '\'') return false;
    text = std::string(rest.substr(1, comma - 2));
    rest.remove_prefix(comma + 2);
  }
  const auto place = PlaceAtEnd(rest);
  if (!place || !place->withColumn) return false;
  trace_.finish();  // a trace before it has ended
  trace_.frameLine = true;
  inPanic_ = true;
  panicText_ = false;
  panicEntry_ = string_view::npos;
  if (trace_.frame(place->name, place->line, place->column, text, false, platform::ColumnUnit::Characters)) {
    panicEntry_ = places_.entries().size() - 1;
    panicText_ = text.empty();
  }
  return true;
}

// The lines after a panic: its message (the first line of it is the
// entry's text), "stack backtrace:", the frames "  4: test::helper" and
// "        at ./tests/test.rs:1:15", until a blank line or a note.
bool RustcArrow::inPanic(string_view s) {
  if (!inPanic_) return false;
  const string_view t = Trim(s);
  if (t.empty() || t.starts_with("note: ") || t.starts_with("thread '") || t.starts_with("---- ")) {
    inPanic_ = panicText_ = false;
    return false;
  }
  trace_.frameLine = true;
  if (panicText_) {
    places_.entries()[panicEntry_].text = std::string(t);
    panicText_ = false;
    return true;
  }
  if (t.starts_with("at ")) {
    const auto place = PlaceAtEnd(t.substr(3));
    const std::vector<Diagnostic>& entries = places_.entries();
    // The frame of the panic's own place is not told twice.
    const bool same = panicEntry_ < entries.size() && place && entries[panicEntry_].line == place->line &&
                      entries[panicEntry_].column == place->column;
    if (place && place->withColumn && !same) {
      const std::string text = panicEntry_ < entries.size() ? entries[panicEntry_].text : std::string();
      trace_.frame(place->name, place->line, place->column, text, true, platform::ColumnUnit::Characters);
    }
  }
  return true;
}

// error[E0425]: cannot find value `y` in this scope
bool RustcArrow::header(string_view s) {
  for (string_view word : {string_view("error"), string_view("warning"), string_view("note")}) {
    if (!s.starts_with(word)) continue;
    std::size_t end = word.size();
    if (end < s.size() && s[end] == '[') {
      end = s.find("]: ", end);
      if (end == string_view::npos) return false;
      ++end;
    }
    if (s.substr(end, 2) != ": ") return false;
    header_ = Diagnostic{};
    header_.kind = word == "error" ? DiagnosticKind::Error
                   : word == "warning" ? DiagnosticKind::Warning : DiagnosticKind::Note;
    header_.kindWord = std::string(s.substr(0, end));
    header_.text = std::string(Trim(s.substr(end + 2)));
    haveHeader_ = true;
    return true;
  }
  return false;
}

//  --> src/main.rs:3:5
bool RustcArrow::arrow(string_view s) {
  string_view t = TrimLeft(s);
  if (!haveHeader_ || !t.starts_with("--> ")) return false;
  t = Trim(t.substr(4));
  haveHeader_ = false;
  // The name ends at the colon of "line:col" at the end.
  const auto place = PlaceAtEnd(t);
  if (!place || !place->withColumn) return true;
  Diagnostic d = header_;
  if (!places_.resolve(place->name, d)) return true;
  d.line = place->line;
  d.column = place->column;
  d.columnUnit = platform::ColumnUnit::Characters;  // rustc counts characters, a tab one
  places_.add(std::move(d));
  return true;
}

}  // namespace toolkit::diagnostic_forms
