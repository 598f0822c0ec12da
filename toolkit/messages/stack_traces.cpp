// Stack traces and the script languages' lines (diagnostic_forms.h):
// Java's, Node's, valgrind's, the sanitizers' and Ruby's frames, whose
// text is the line before them, and the lines of Perl and PHP.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/cp437.h"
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

bool StackTraces::line(string_view s) {
  return nodeSummary(s) || javaFrame(s) || nodeFrame(s) || valgrindLine(s) || sanitizerLine(s) || rubyFrame(s) || perlLine(s) ||
         phpLine(s);
}

namespace {

// "TypeError: x", "AssertionError [ERR_ASSERTION]: x": an exception's name
// and what it says, the line a trace's text is.
bool errorHeader(string_view t) {
  std::size_t end = 0;
  while (end < t.size() && (platform::IsAsciiLetter(t[end]) || IsDigit(t[end]) || t[end] == '_' || t[end] == '.' ||
                            t[end] == '$'))
    ++end;
  const string_view name = t.substr(0, end);
  return (name.ends_with("Error") || name.ends_with("Exception")) &&
         (t.substr(end).starts_with(": ") || t.substr(end).starts_with(" ["));
}

}  // namespace

void TraceState::endLine(string_view s) {
  if (frameLine) return;
  const std::optional<string_view> pid = afterPid(s);
  string_view t = Trim(pid.value_or(s));
  if (!t.empty() || pid) {
    // The lines an exception's message goes on with (node's assertion
    // errors: "", "2 !== 3") leave its first line the text; a line at
    // the margin ends the message.
    const bool header = errorHeader(t);
    if (header || !haveHeader || (!s.empty() && !IsBlank(s.front()) && !pid)) {
      lastLine = std::string(t);
      haveHeader = header;
    }
    finish();
  }
}

void TraceState::finish() {
  if (traceHasEntry && traceTo <= places.entries().size())
    ProjectFramesFirst(places.entries(), traceFrom, traceTo, places.entries()[traceFrom].kind == DiagnosticKind::Error, {});
  traceHasEntry = false;
}

bool TraceState::frame(string_view name, int line, int column, const std::string& text, bool note,
                       platform::ColumnUnit unit) {
  if (name.starts_with("file://")) name.remove_prefix(7);
  Diagnostic d;
  if (line <= 0 || !places.resolve(name, d)) return false;
  d.line = line;
  d.column = column;
  d.columnUnit = unit;
  // The first place a trace names is where it went wrong; the frames
  // after it are how it got there.
  d.kind = note || traceHasEntry ? DiagnosticKind::Note : DiagnosticKind::Error;
  d.text = text;
  if (!traceHasEntry) traceFrom = places.entries().size();
  traceHasEntry = true;
  places.add(std::move(d));
  traceTo = places.entries().size();
  return true;
}

// at org.x.Y.doGet(Y.java:172): the name is the file's own, found beside
// the run, in its package's directories, or in those under the usual
// source roots.
bool StackTraces::javaFrame(string_view s) {
  string_view t = Trim(s);
  if (!t.starts_with("at ") || !t.ends_with(')')) return false;
  std::size_t open = t.find('(');
  if (open == npos || t.find(' ', 3) < open) return false;
  trace_.frameLine = true;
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
    if (trace_.frame(candidate + name, place->line, 0, trace_.lastLine)) break;
  }
  return true;
}

// node --test's reporter ends with the failures it showed, again:
// "✖ failing tests:", then for each "test at t.test.js:4:1", its name, its
// error and its frames. Their frames are no second entry; the list ends at
// a line of another kind that begins at the margin.
bool StackTraces::nodeSummary(string_view s) {
  const string_view t = Trim(s);
  if (t == "\xE2\x9C\x96 failing tests:") {
    nodeRepeat_ = true;
    return true;
  }
  if (!nodeRepeat_) return false;
  if (!s.empty() && !IsBlank(s.front()) && !s.starts_with("test at ") && !s.starts_with("\xE2\x9C\x96 ") &&
      !s.starts_with("\xE2\x96\xB6 ")) {
    nodeRepeat_ = false;
    return false;
  }
  trace_.frameLine = t.starts_with("at ");
  return true;
}

// at f (/src/app.js:3:5), at /src/app.js:3:5, at async f (file:///x.mjs:3:5)
bool StackTraces::nodeFrame(string_view s) {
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
  trace_.frameLine = true;
  // V8 counts in the UTF-16 units of JavaScript's strings.
  trace_.frame(place->name, place->line, place->column, trace_.lastLine, false, platform::ColumnUnit::Utf16);
  return true;
}

// ==13== Invalid read of size 4
// ==13==    at 0x109163: main (vtest.c:4)
// ==13==    by 0x10915A: f (vtest.c:3)
bool StackTraces::valgrindLine(string_view s) {
  auto rest = afterPid(s);
  if (!rest || rest->empty() || !IsBlank(rest->front())) return false;
  string_view t = Trim(*rest);
  if (!(t.starts_with("at 0x") || t.starts_with("by 0x"))) return !t.empty() || rest->empty();
  trace_.frameLine = true;
  std::size_t open = t.rfind(" (");
  if (open != npos && t.ends_with(')'))
    if (auto place = PlaceAtEnd(t.substr(open + 2, t.size() - open - 3)))
      trace_.frame(place->name, place->line, place->column, trace_.lastLine);
  return true;
}

// ==14009==ERROR: AddressSanitizer: heap-buffer-overflow on address ...
//     #0 0x5584dc2d6255 in main /src/vtest.c:4:15
bool StackTraces::sanitizerLine(string_view s) {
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
  trace_.frameLine = true;
  // The place is the last word; a name with blanks in it takes a word more
  // each try.
  std::size_t start = t.size();
  for (int tries = 0; tries < 4; ++tries) {
    start = t.rfind(' ', start - 1);
    if (start == npos || start < in + 4) break;
    auto place = PlaceAtEnd(t.substr(start + 1));
    if (!place) break;
    // The symbolizer reads the debug information's columns: bytes.
    if (trace_.frame(place->name, place->line, place->column,
                     sanitizerHeader_.empty() ? trace_.lastLine : sanitizerHeader_, false, platform::ColumnUnit::Bytes))
      break;
  }
  return true;
}

// from x.rb:3:in 'f'     [x.rb:28:in 'f'     from x.rb:12
bool StackTraces::rubyFrame(string_view s) {
  string_view t = Trim(s);
  const bool from = t.starts_with("from ");
  if (from) t.remove_prefix(5);
  else if (t.starts_with("[")) t.remove_prefix(1);
  else return false;
  std::size_t in = t.find(":in ");
  if (in == npos && !from) return false;
  auto place = PlaceAtEnd(t.substr(0, in));
  if (!place || place->withColumn) return false;
  trace_.frameLine = true;
  trace_.frame(place->name, place->line, 0, in == npos ? std::string() : std::string(Trim(t.substr(in + 1))), true);
  return true;
}

// Died at test.pl line 27.     Can't call method "foo" at Store.pm line 90, <STDIN> line 2.
// #   at t/foo.t line 3.         # Failed test 1 in foo.t at line 6
bool StackTraces::perlLine(string_view s) {
  string_view t = Trim(s);
  bool testLine = t.starts_with("#");
  if (testLine) t = TrimLeft(t.substr(1));
  // Test::More's old form.
  if (std::size_t atLine = t.find(" at line "); testLine && atLine != npos) {
    std::size_t in = t.rfind(" in ", atLine);
    std::size_t pos = atLine + 9;
    auto line = Number(t, pos);
    if (in != npos && line && (pos == t.size() || t[pos] == '.'))
      return trace_.frame(t.substr(in + 4, atLine - in - 4), *line, 0, std::string(t.substr(0, in)));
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
    std::string text = nameStart == 3 ? trace_.lastLine : std::string(Trim(t.substr(0, at)));
    if (testLine && text.starts_with("#")) text = std::string(TrimLeft(string_view(text).substr(1)));
    string_view tail = after.substr(lineWord + 6);
    std::size_t digits = 0;
    Number(tail, digits);
    if (tail.substr(digits).starts_with(", near ")) text += std::string(Trim(tail.substr(digits)));
    if (trace_.frame(place->name, place->line, 0, text)) return true;
  }
  return false;
}

// PHP Parse error:  syntax error, unexpected end of file in /src/main.php on line 59
bool StackTraces::phpLine(string_view s) {
  string_view t = Trim(s);
  std::size_t on = t.rfind(" on line ");
  if (on == npos) return false;
  std::size_t pos = on + 9;
  auto line = Number(t, pos);
  std::size_t in = t.rfind(" in ", on);
  if (!line || pos != t.size() || in == npos) return false;
  Diagnostic d;
  if (!trace_.places.resolve(t.substr(in + 4, on - in - 4), d)) return false;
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
  trace_.places.add(std::move(d));
  return true;
}

}  // namespace toolkit::diagnostic_forms
