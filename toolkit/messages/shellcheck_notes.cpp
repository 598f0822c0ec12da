// shellcheck's reports (diagnostic_forms.h): the place on a line of its
// own, the line of the script, and a note under it for each finding.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;
constexpr auto npos = string_view::npos;

// In autogen.sh line 48:
// echo $x
//      ^-- SC2086 (info): Double quote to prevent globbing and word splitting.
bool ShellcheckNotes::line(string_view s) {
  if (s.starts_with("In ") && s.ends_with(":")) {
    string_view named = s.substr(3, s.size() - 4);
    std::size_t word = named.rfind(" line ");
    std::size_t pos = word == npos ? 0 : word + 6;
    auto line = word == npos || word == 0 ? std::nullopt : Number(named, pos);
    if (line && pos == named.size()) {
      waiting_ = places_.resolve(named.substr(0, word), place_);
      place_.line = *line;
      return true;
    }
  }
  if (!waiting_) return false;
  string_view t = TrimLeft(s);
  if (Trim(s).empty() || s.starts_with("For more information:")) {
    waiting_ = false;
    return true;
  }
  std::size_t code = t.find("-- SC");
  std::size_t kindOpen = t.find(" (", code == npos ? 0 : code);
  std::size_t kindClose = t.find("): ", kindOpen == npos ? 0 : kindOpen);
  if (!t.starts_with("^") || code == npos || kindOpen == npos || kindClose == npos)
    return true;  // the line of the script it shows
  Diagnostic d = place_;
  // The caret stands under the line shown, whose tabs shellcheck expands
  // to stops of 8; each character is one column.
  d.column = static_cast<int>(s.size() - t.size()) + 1;
  d.columnUnit = platform::ColumnUnit::CharactersTab8;
  d.kindWord = std::string(t.substr(kindOpen + 2, kindClose - kindOpen - 2));
  d.kind = d.kindWord == "error" ? DiagnosticKind::Error
           : d.kindWord == "warning" ? DiagnosticKind::Warning : DiagnosticKind::Note;
  d.text = std::string(t.substr(code + 3, kindOpen - code - 3)) + ": " + std::string(Trim(t.substr(kindClose + 3)));
  places_.add(std::move(d));
  return true;
}

}  // namespace toolkit::diagnostic_forms
