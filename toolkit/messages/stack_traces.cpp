// The forms of stack traces and scripting languages (diagnostic_forms.h).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {
namespace {

using std::string_view;
constexpr auto npos = string_view::npos;

// valgrind's and the sanitizers' "==13==" before their lines: the rest, or
// nullopt without one.
std::optional<string_view> afterPid(string_view s) {
  if (!s.starts_with("==")) return std::nullopt;
  std::size_t pos = 2;
  if (!Number(s, pos) || s.substr(pos, 2) != "==") return std::nullopt;
  return s.substr(pos + 2);
}

// "name line N" ending s or followed by "." or ",": the name and N.
std::optional<Place> nameLine(string_view s, std::size_t& end) {
  std::size_t word = s.rfind(" line ");
  if (word == npos || word == 0) return std::nullopt;
  std::size_t pos = word + 6;
  auto line = Number(s, pos);
  if (!line || (pos < s.size() && s[pos] != '.' && s[pos] != ',')) return std::nullopt;
  end = pos;
  return Place{s.substr(0, word), *line, 0};
}

}  // namespace

bool TraceForms::line(string_view s) {
  frameLine_ = false;
  const bool taken = pythonFrame(s) || pythonEnd(s) || cmakeLine(s) || shellcheckLine(s) || javaFrame(s) ||
                     nodeFrame(s) || valgrindLine(s) || sanitizerLine(s) || rubyFrame(s) || perlLine(s) ||
                     phpLine(s) || shellLine(s);
  if (!frameLine_) {
    string_view t = Trim(afterPid(s).value_or(s));
    if (!t.empty() || afterPid(s)) {
      lastLine_ = std::string(t);
      traceHasEntry_ = false;
    }
  }
  return taken;
}

bool TraceForms::frame(string_view name, int line, int column, const std::string& text, bool note) {
  if (name.starts_with("file://")) name.remove_prefix(7);
  Diagnostic d;
  if (line <= 0 || !places_.resolve(name, d)) return false;
  d.line = line;
  d.column = column;
  // The first place a trace names is where it went wrong; the frames
  // after it are how it got there.
  d.kind = note || traceHasEntry_ ? DiagnosticKind::Note : DiagnosticKind::Error;
  d.text = text;
  traceHasEntry_ = true;
  places_.add(std::move(d));
  return true;
}

// File "x.py", line 3, in g          (Python)
// File "x.ml", line 65, characters 2-145:   (OCaml)
bool TraceForms::pythonFrame(string_view s) {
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
    if (auto first = Number(rest, from)) d.column = *first + 1;  // OCaml counts from 0
  }
  d.text = std::string(Trim(rest));
  pendingFrames_.push_back(places_.entries().size());
  places_.add(std::move(d));
  return true;
}

// The exception line that ends a Python traceback (OCaml's "Error: ..." or
// "Warning 26 [unused-var]: ...") is what its frames say.
bool TraceForms::pythonEnd(string_view s) {
  if (pendingFrames_.empty() || s.empty() || IsBlank(s.front())) return false;
  if (s.starts_with("Traceback ") || s.starts_with("During handling") || s.starts_with("The above exception"))
    return true;
  std::size_t pos = 0;
  if (Number(s, pos) && s.substr(pos, 3) == " | ") return true;  // OCaml's excerpt of the source
  Diagnostic said;
  TakeKind(s, said);
  for (std::size_t i : pendingFrames_) {
    Diagnostic& d = places_.entries()[i];
    d.kind = said.kind;
    d.kindWord = said.kindWord;
    d.text = said.text;
  }
  pendingFrames_.clear();
  return false;  // the line may be an entry of its own
}

// CMake Error at CMakeLists.txt:23 (add_executable):
//   Cannot find source file:
// Call Stack (most recent call first):
//   cmake/x.cmake:19 (include)
bool TraceForms::cmakeLine(string_view s) {
  if (s.starts_with("CMake ")) {
    std::size_t at = s.find(" at ");
    if (at == npos || !s.ends_with("):")) return false;
    string_view word = s.substr(6, at - 6);
    string_view rest = s.substr(at + 4, s.size() - at - 4 - 2);
    std::size_t open = rest.rfind(" (");
    if (open == npos) return false;
    auto place = PlaceAtEnd(rest.substr(0, open));
    if (!place || place->column != 0) return false;
    cmakeWaiting_ = false;
    Diagnostic d;
    if (!places_.resolve(place->name, d)) return true;
    d.line = place->line;
    d.kind = word.find("Warning") != npos ? DiagnosticKind::Warning : DiagnosticKind::Error;
    d.kindWord = std::string(word);
    d.text = std::string(rest.substr(open + 2));
    cmakeText_ = d.text;
    cmakeEntry_ = places_.entries().size();
    cmakeWaiting_ = true;
    places_.add(std::move(d));
    return true;
  }
  if (s.starts_with("Call Stack (most recent call first):")) return true;
  if (s.empty() || !IsBlank(s.front())) {
    if (!s.empty()) cmakeText_.clear();  // the report has ended
    return false;
  }
  string_view t = Trim(s);
  if (cmakeWaiting_ && !t.empty()) {  // the first line of its message
    cmakeWaiting_ = false;
    cmakeText_ += ": " + std::string(t);
    places_.entries()[cmakeEntry_].text = cmakeText_;
    return true;
  }
  // A call-stack line: "  file:19 (include)".
  std::size_t open = t.rfind(" (");
  if (cmakeText_.empty() || open == npos || !t.ends_with(')')) return false;
  auto place = PlaceAtEnd(t.substr(0, open));
  if (!place || place->column != 0) return false;
  frameLine_ = true;
  frame(place->name, place->line, 0, cmakeText_, true);
  return true;
}

// In autogen.sh line 48:
// echo $x
//      ^-- SC2086 (info): Double quote to prevent globbing and word splitting.
bool TraceForms::shellcheckLine(string_view s) {
  if (s.starts_with("In ") && s.ends_with(":")) {
    std::size_t end = 0;
    auto place = nameLine(s.substr(3, s.size() - 4), end);
    if (place && end == s.size() - 4) {
      shellcheckWaiting_ = places_.resolve(place->name, shellcheckPlace_);
      shellcheckPlace_.line = place->line;
      return true;
    }
  }
  if (!shellcheckWaiting_) return false;
  string_view t = TrimLeft(s);
  if (Trim(s).empty() || s.starts_with("For more information:")) {
    shellcheckWaiting_ = false;
    return true;
  }
  std::size_t code = t.find("-- SC");
  std::size_t kindOpen = t.find(" (", code == npos ? 0 : code);
  std::size_t kindClose = t.find("): ", kindOpen == npos ? 0 : kindOpen);
  if (!t.starts_with("^") || code == npos || kindOpen == npos || kindClose == npos)
    return true;  // the line of the script it shows
  Diagnostic d = shellcheckPlace_;
  d.column = static_cast<int>(s.size() - t.size()) + 1;
  d.kindWord = std::string(t.substr(kindOpen + 2, kindClose - kindOpen - 2));
  d.kind = d.kindWord == "error" ? DiagnosticKind::Error
           : d.kindWord == "warning" ? DiagnosticKind::Warning : DiagnosticKind::Note;
  d.text = std::string(t.substr(code + 3, kindOpen - code - 3)) + ": " + std::string(Trim(t.substr(kindClose + 3)));
  places_.add(std::move(d));
  return true;
}

// at org.x.Y.doGet(Y.java:172): the name is the file's own, found beside
// the run, in its package's directories, or in those under the usual
// source roots.
bool TraceForms::javaFrame(string_view s) {
  string_view t = Trim(s);
  if (!t.starts_with("at ") || !t.ends_with(')')) return false;
  std::size_t open = t.find('(');
  if (open == npos || t.find(' ', 3) < open) return false;
  frameLine_ = true;
  auto place = PlaceAtEnd(t.substr(open + 1, t.size() - open - 2));
  if (!place || place->column != 0 || place->name.find('/') != npos) return true;  // Native Method
  string_view method = t.substr(3, open - 3);
  if (std::size_t module = method.rfind('/'); module != npos) method.remove_prefix(module + 1);
  std::string package;
  std::size_t classDot = method.rfind('.');
  std::size_t packageDot = classDot == npos || classDot == 0 ? npos : method.rfind('.', classDot - 1);
  if (packageDot != npos) package = std::string(method.substr(0, packageDot)) + ".";
  for (char& c : package)
    if (c == '.') c = '/';
  const std::string name(place->name);
  for (const char* root : {"", "@", "src/@", "src/main/java/@", "src/test/java/@", "src/main/kotlin/@"}) {
    std::string candidate = root;
    if (std::size_t at = candidate.find('@'); at != std::string::npos) candidate.replace(at, 1, package);
    if (frame(candidate + name, place->line, 0, lastLine_)) break;
  }
  return true;
}

// at f (/src/app.js:3:5), at /src/app.js:3:5, at async f (file:///x.mjs:3:5)
bool TraceForms::nodeFrame(string_view s) {
  string_view t = Trim(s);
  if (!t.starts_with("at ")) return false;
  string_view inside = t.substr(3);
  if (t.ends_with(')')) {
    std::size_t open = t.rfind(" (");
    if (open == npos) return false;
    inside = t.substr(open + 2, t.size() - open - 3);
  }
  auto place = PlaceAtEnd(inside);
  if (!place || place->column == 0) return false;
  frameLine_ = true;
  frame(place->name, place->line, place->column, lastLine_);
  return true;
}

// ==13== Invalid read of size 4
// ==13==    at 0x109163: main (vtest.c:4)
// ==13==    by 0x10915A: f (vtest.c:3)
bool TraceForms::valgrindLine(string_view s) {
  auto rest = afterPid(s);
  if (!rest || rest->empty() || !IsBlank(rest->front())) return false;
  string_view t = Trim(*rest);
  if (!(t.starts_with("at 0x") || t.starts_with("by 0x"))) return !t.empty() || rest->empty();
  frameLine_ = true;
  std::size_t open = t.rfind(" (");
  if (open != npos && t.ends_with(')'))
    if (auto place = PlaceAtEnd(t.substr(open + 2, t.size() - open - 3)))
      frame(place->name, place->line, place->column, lastLine_);
  return true;
}

// ==14009==ERROR: AddressSanitizer: heap-buffer-overflow on address ...
//     #0 0x5584dc2d6255 in main /src/vtest.c:4:15
bool TraceForms::sanitizerLine(string_view s) {
  if (auto rest = afterPid(s)) {
    for (string_view word : {string_view("ERROR: "), string_view("WARNING: ")}) {
      if (!rest->starts_with(word)) continue;
      sanitizerHeader_ = std::string(Trim(rest->substr(word.size())));
      return true;
    }
  }
  string_view t = Trim(s);
  std::size_t pos = 1;
  if (!t.starts_with("#") || !Number(t, pos) || t.substr(pos, 3) != " 0x") return false;
  std::size_t in = t.find(" in ", pos);
  if (in == npos) return false;
  frameLine_ = true;
  // The place is the last word; a name with blanks in it takes a word more
  // each try.
  std::size_t start = t.size();
  for (int tries = 0; tries < 4; ++tries) {
    start = t.rfind(' ', start - 1);
    if (start == npos || start < in + 4) break;
    auto place = PlaceAtEnd(t.substr(start + 1));
    if (!place) break;
    if (frame(place->name, place->line, place->column, sanitizerHeader_.empty() ? lastLine_ : sanitizerHeader_))
      break;
  }
  return true;
}

// from x.rb:3:in 'f'     [x.rb:28:in 'f'
bool TraceForms::rubyFrame(string_view s) {
  string_view t = Trim(s);
  if (t.starts_with("from ")) t.remove_prefix(5);
  else if (t.starts_with("[")) t.remove_prefix(1);
  else return false;
  std::size_t in = t.find(":in ");
  if (in == npos) return false;
  auto place = PlaceAtEnd(t.substr(0, in));
  if (!place || place->column != 0) return false;
  frameLine_ = true;
  frame(place->name, place->line, 0, std::string(Trim(t.substr(in + 1))), true);
  return true;
}

// Died at test.pl line 27.     Can't call method "foo" at Store.pm line 90, <STDIN> line 2.
// #   at t/foo.t line 3.         # Failed test 1 in foo.t at line 6
bool TraceForms::perlLine(string_view s) {
  string_view t = Trim(s);
  bool testLine = t.starts_with("#");
  if (testLine) t = TrimLeft(t.substr(1));
  // Test::More's old form.
  if (std::size_t atLine = t.find(" at line "); testLine && atLine != npos) {
    std::size_t in = t.rfind(" in ", atLine);
    std::size_t pos = atLine + 9;
    auto line = Number(t, pos);
    if (in != npos && line && (pos == t.size() || t[pos] == '.'))
      return frame(t.substr(in + 4, atLine - in - 4), *line, 0, std::string(t.substr(0, in)));
    return false;
  }
  int tries = 0;
  for (std::size_t at = testLine && t.starts_with("at ") ? 0 : t.find(" at "); at != npos && tries < 4;
       at = t.find(" at ", at + 1), ++tries) {
    const std::size_t nameStart = at == 0 && t.starts_with("at ") ? 3 : at + 4;
    string_view after = t.substr(nameStart);
    std::size_t lineWord = after.find(" line ");
    if (lineWord == npos) continue;
    std::size_t end = 0;
    auto place = nameLine(after.substr(0, after.find_first_of(".,", lineWord + 6)), end);
    if (!place) continue;
    std::string text = nameStart == 3 ? lastLine_ : std::string(Trim(t.substr(0, at)));
    if (testLine && text.starts_with("#")) text = std::string(TrimLeft(string_view(text).substr(1)));
    string_view tail = after.substr(lineWord + 6);
    std::size_t digits = 0;
    Number(tail, digits);
    if (tail.substr(digits).starts_with(", near ")) text += std::string(Trim(tail.substr(digits)));
    if (frame(place->name, place->line, 0, text)) return true;
  }
  return false;
}

// PHP Parse error:  syntax error, unexpected end of file in /src/main.php on line 59
bool TraceForms::phpLine(string_view s) {
  string_view t = Trim(s);
  std::size_t on = t.rfind(" on line ");
  if (on == npos) return false;
  std::size_t pos = on + 9;
  auto line = Number(t, pos);
  std::size_t in = t.rfind(" in ", on);
  if (!line || pos != t.size() || in == npos) return false;
  Diagnostic d;
  if (!places_.resolve(t.substr(in + 4, on - in - 4), d)) return false;
  string_view said = t.substr(0, in);
  if (said.starts_with("PHP ")) said.remove_prefix(4);
  d.line = *line;
  d.kind = DiagnosticKind::Error;
  if (std::size_t colon = said.find(": "); colon != npos && colon <= 20) {
    d.kindWord = std::string(said.substr(0, colon));
    for (const char* mild : {"Warning", "Notice", "Deprecated"})
      if (d.kindWord.find(mild) != std::string::npos) d.kind = DiagnosticKind::Warning;
    said.remove_prefix(colon + 2);
  }
  d.text = std::string(Trim(said));
  places_.add(std::move(d));
  return true;
}

// bash: a.sh: line 1: ls-l: command not found     dash: a.sh: 1: ls-l: not found
bool TraceForms::shellLine(string_view s) {
  for (string_view marker : {string_view(": line "), string_view(": ")}) {
    std::size_t at = s.find(marker);
    if (at == npos || at == 0) continue;
    std::size_t pos = at + marker.size();
    auto line = Number(s, pos);
    if (!line || s.substr(pos, 2) != ": ") continue;
    string_view text = Trim(s.substr(pos + 2));
    Diagnostic d;
    if (!places_.resolve(s.substr(0, at), d)) continue;
    // bash shows the line it could not parse after its syntax error: no
    // entry of its own.
    if (text.starts_with("`") && text.ends_with("'")) return true;
    d.line = *line;
    TakeKind(text, d);
    places_.add(std::move(d));
    return true;
  }
  return false;
}

}  // namespace toolkit::diagnostic_forms
