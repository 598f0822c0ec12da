// Python's tracebacks and OCaml's places (diagnostic_forms.h): the frames
// come first, the line that ends them says what went wrong. The frames in
// the project are listed before those in the libraries.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;
constexpr auto npos = string_view::npos;

// File "x.py", line 3, in g          (Python)
// File "x.ml", line 65, characters 2-145:   (OCaml)
// File "x.ml", lines 5-8, characters 20-155:
bool PythonTraceback::frame(string_view s) {
  string_view t = TrimLeft(s);
  if (!t.starts_with("File \"")) return false;
  std::size_t quote = t.find('"', 6);
  if (quote == npos) return false;
  // OCaml names a range of lines: File "x.ml", lines 5-8, characters 20-155:
  const string_view after = t.substr(quote + 1);
  std::size_t pos = after.starts_with(", line ") ? quote + 8 : after.starts_with(", lines ") ? quote + 9 : npos;
  if (pos == npos) return false;
  auto line = Number(t, pos);
  if (!line) return false;
  if (after.starts_with(", lines ") && pos < t.size() && t[pos] == '-') {
    ++pos;
    if (!Number(t, pos)) return false;  // the range's end line
  }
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
  // A place with no function ("File \"x.py\", line 1" of a syntax
  // error) is the fault itself; "in g" is a call on the way to it.
  ranks_.push_back(rest.starts_with("in ") ? 1 : 0);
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
  std::vector<Diagnostic>& entries = places_.entries();
  for (std::size_t i : pending_) {
    Diagnostic& d = entries[i];
    d.kind = said.kind;
    d.kindWord = said.kindWord;
    d.text = said.text;
  }
  // The project's frames first, the library's after them as notes (when
  // the frames are the last entries, one after another).
  if (pending_.back() + 1 == entries.size() && pending_.back() - pending_.front() + 1 == pending_.size())
    ProjectFramesFirst(entries, pending_.front(), entries.size(), false, ranks_);
  pending_.clear();
  ranks_.clear();
  return false;  // the line may be an entry of its own
}

}  // namespace toolkit::diagnostic_forms
