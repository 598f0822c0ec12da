// Python's tracebacks and OCaml's places (diagnostic_forms.h): the frames
// come first, the line that ends them says what went wrong.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;
constexpr auto npos = string_view::npos;

// File "x.py", line 3, in g          (Python)
// File "x.ml", line 65, characters 2-145:   (OCaml)
bool PythonTraceback::frame(string_view s) {
  string_view t = TrimLeft(s);
  if (!t.starts_with("File \"")) return false;
  std::size_t quote = t.find('"', 6);
  if (quote == npos || t.substr(quote).find(", line ") != 1) return false;
  std::size_t pos = quote + 8;
  auto line = Number(t, pos);
  if (!line) return false;
  Diagnostic d;
  if (!places_.resolve(t.substr(6, quote - 6), d)) return true;  // <frozen ...>, <string>
  d.line = *line;
  string_view rest = t.substr(pos).starts_with(", ") ? t.substr(pos + 2) : t.substr(pos);
  if (rest.starts_with("characters ")) {
    std::size_t from = 11;
    if (auto first = Number(rest, from)) {
      d.column = *first + 1;  // OCaml counts bytes from 0
      d.columnUnit = platform::ColumnUnit::Bytes;
    }
  }
  d.text = std::string(Trim(rest));
  pending_.push_back(places_.entries().size());
  places_.add(std::move(d));
  return true;
}

// The exception line that ends a Python traceback (OCaml's "Error: ..." or
// "Warning 26 [unused-var]: ...") is what its frames say.
bool PythonTraceback::end(string_view s) {
  if (pending_.empty() || s.empty() || IsBlank(s.front())) return false;
  if (s.starts_with("Traceback ") || s.starts_with("During handling") || s.starts_with("The above exception"))
    return true;
  std::size_t pos = 0;
  if (Number(s, pos) && s.substr(pos, 3) == " | ") return true;  // OCaml's excerpt of the source
  Diagnostic said;
  TakeKind(s, said);
  for (std::size_t i : pending_) {
    Diagnostic& d = places_.entries()[i];
    d.kind = said.kind;
    d.kindWord = said.kindWord;
    d.text = said.text;
  }
  pending_.clear();
  return false;  // the line may be an entry of its own
}

}  // namespace toolkit::diagnostic_forms
