// CMake's reports (diagnostic_forms.h): the place and the command, the
// first line of the message under it, and its call stack.
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/cp437.h"
#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;
constexpr auto npos = string_view::npos;

// CMake Error at CMakeLists.txt:23 (add_executable):
//   Cannot find source file:
// Call Stack (most recent call first):
//   cmake/x.cmake:19 (include)
bool CMakeReports::line(string_view s) {
  if (s.starts_with("CMake ")) {
    std::size_t at = s.find(" at ");
    if (at == npos || !s.ends_with("):")) return false;
    string_view word = s.substr(6, at - 6);
    string_view rest = s.substr(at + 4, s.size() - at - 4 - 2);
    std::size_t open = rest.rfind(" (");
    if (open == npos) return false;
    auto place = PlaceAtEnd(rest.substr(0, open));
    if (!place || place->column != 0) return false;
    waiting_ = false;
    Diagnostic d;
    if (!trace_.places.resolve(place->name, d)) return true;
    d.line = place->line;
    d.kind = word.find("Warning") != npos ? DiagnosticKind::Warning : DiagnosticKind::Error;
    d.kindWord = std::string(word);
    d.text = std::string(rest.substr(open + 2));
    text_ = d.text;
    entry_ = trace_.places.entries().size();
    waiting_ = true;
    trace_.places.add(std::move(d));
    return true;
  }
  if (s.starts_with("Call Stack (most recent call first):")) return true;
  if (s.empty() || !IsBlank(s.front())) {
    if (!s.empty()) text_.clear();  // the report has ended
    return false;
  }
  string_view t = Trim(s);
  if (waiting_ && !t.empty()) {  // the first line of its message
    waiting_ = false;
    text_ += ": " + std::string(t);
    trace_.places.entries()[entry_].text = text_;
    return true;
  }
  // A call-stack line: "  file:19 (include)". Out of a report (its lines
  // quoted on their own) only with a command's name in the brackets.
  std::size_t open = t.rfind(" (");
  if (open == npos || !t.ends_with(')')) return false;
  const string_view command = t.substr(open + 2, t.size() - open - 3);
  if (text_.empty()) {
    bool name = !command.empty() && !IsDigit(command.front());
    for (char c : command) name = name && (platform::IsAsciiLetter(c) || IsDigit(c) || c == '_');
    if (!name) return false;
  }
  auto place = PlaceAtEnd(t.substr(0, open));
  if (!place || place->column != 0) return false;
  trace_.frameLine = true;
  return trace_.frame(place->name, place->line, 0, text_.empty() ? std::string(command) : text_, true) ||
         !text_.empty();
}

}  // namespace toolkit::diagnostic_forms
