// rustc's and cargo's messages (diagnostic_forms.h): a header line with the
// kind and the text, and an arrow line below it with the place.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;

bool RustcArrow::line(string_view s) { return header(s) || arrow(s); }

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
