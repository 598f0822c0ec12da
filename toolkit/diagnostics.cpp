#include "toolkit/diagnostics.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/programs/output_tokens.h"
#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "toolkit/screen_state.h"

namespace toolkit {
namespace {

using std::string_view;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

string_view trimLeft(string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

string_view trim(string_view s) {
  s = trimLeft(s);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool startsWithNoCase(string_view s, string_view prefix) {
  return s.size() >= prefix.size() && platform::SameIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// A tool that colours its output (gcc with -fdiagnostics-color=always)
// leaves escape sequences in a line fed in directly; a captured screen has
// none. The text is what a terminal prints of the line, read as the child
// screen reads a program's output (output_tokens.h): sequences, controls
// and what the terminal ignores are dropped, a tab is kept.
std::string withoutEscapes(string_view s) {
  std::string out;
  out.reserve(s.size());
  platform::OutputTokens tokens;
  for (std::size_t at = 0; at < s.size();) {
    const platform::OutputTokens::Token token = tokens.next(s.data(), at, s.size());
    if (token.kind == platform::OutputTokens::Kind::Text) out.append(s.substr(at, token.end - at));
    else if (token.kind == platform::OutputTokens::Kind::Control && s[token.end - 1] == '\t') out += '\t';
    at = token.end;
  }
  return out;
}

// Digits at s[pos...]: the number, pos moved past them; nullopt when there
// are none (or too many to be a line number).
std::optional<int> number(string_view s, std::size_t& pos) {
  std::size_t start = pos;
  long value = 0;
  while (pos < s.size() && isDigit(s[pos]) && pos - start < 9) value = value * 10 + (s[pos++] - '0');
  if (pos == start || (pos < s.size() && isDigit(s[pos]))) return std::nullopt;
  return static_cast<int>(value);
}

// The kind word a message begins with ("error: ...", "fatal error: ...",
// "Error: ...", "error C2065: ...", "error[E0425]: ..."), taken off the
// text. A message without one is an error.
void takeKind(string_view text, Diagnostic& d) {
  text = trimLeft(text);
  struct Word {
    string_view word;
    DiagnosticKind kind;
  };
  static constexpr Word words[] = {
      {"fatal error", DiagnosticKind::Error}, {"error", DiagnosticKind::Error},
      {"fatal", DiagnosticKind::Error},       {"warning", DiagnosticKind::Warning},
      {"note", DiagnosticKind::Note},         {"hint", DiagnosticKind::Note},
      {"remark", DiagnosticKind::Note},
  };
  for (const Word& w : words) {
    if (!startsWithNoCase(text, w.word)) continue;
    // The word may carry a code ("error C2065", "error[E0425]") before its
    // colon; anything else after it means it was an ordinary word.
    std::size_t end = w.word.size();
    if (end < text.size() && text[end] == '[') {
      std::size_t close = text.find(']', end);
      if (close == string_view::npos) continue;
      end = close + 1;
    } else if (end < text.size() && text[end] == ' ' && end + 1 < text.size() && text[end + 1] != ' ') {
      std::size_t codeEnd = end + 1;
      while (codeEnd < text.size() && text[codeEnd] != ':' && text[codeEnd] != ' ') ++codeEnd;
      bool code = codeEnd < text.size() && text[codeEnd] == ':' && codeEnd - end - 1 <= 12;
      for (std::size_t i = end + 1; code && i < codeEnd; ++i) code = isDigit(text[i]) || platform::IsAsciiLetter(text[i]);
      if (code) end = codeEnd;
    }
    if (end >= text.size() || text[end] != ':') continue;
    d.kind = w.kind;
    d.kindWord = std::string(text.substr(0, end));
    d.text = std::string(trim(text.substr(end + 1)));
    return;
  }
  d.kind = DiagnosticKind::Error;
  d.kindWord.clear();
  d.text = std::string(trim(text));
}

// A host path with "." and "name/.." taken out by the text.
std::string normalised(string_view path) {
  std::vector<string_view> parts;
  bool absolute = !path.empty() && path.front() == '/';
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == string_view::npos) slash = path.size();
    string_view part = path.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p) out += '/';
    out += parts[p];
  }
  return out;
}

class Recogniser {
 public:
  explicit Recogniser(string_view runDirectory)
      : runHost_(normalised(platform::DosToHost(runDirectory))) {}

  void line(const std::string& raw) {
    const std::string text = withoutEscapes(raw);
    const string_view s = text;
    if (makeLine(s) || pythonFrame(s) || pythonEnd(s) || rustHeader(s) || rustPlace(s) ||
        linkerLine(s) || microsoftForm(s))
      return;
    genericForm(s);
  }

  std::vector<Diagnostic> take() { return std::move(entries_); }

 private:
  // A line 0 is no line to go to: the file alone, as without one.
  void add(Diagnostic d) {
    if (d.line <= 0) d.line = d.column = 0;
    entries_.push_back(std::move(d));
  }

  // The directory relative names are looked up in: the one make said it
  // entered last, else the run's.
  const std::string& currentHost() const { return makeDirs_.empty() ? runHost_ : makeDirs_.back(); }

  // The file a name printed by the tool names: its full DOS path and the
  // name the row shows, or false when no such file exists.
  bool resolve(string_view name, Diagnostic& d) {
    if (name.empty() || name.size() > 4096) return false;
    std::string host = name.front() == '/' ? std::string(name) : currentHost() + "/" + std::string(name);
    host = normalised(host);
    auto found = files_.find(host);
    if (found == files_.end()) {
      std::string dos = platform::HostToDos(host);
      found = files_.emplace(host, FileExists(dos) ? std::optional<std::string>(dos) : std::nullopt).first;
    }
    if (!found->second) return false;
    d.file = *found->second;
    bool inside = runHost_.size() > 1 && host.size() > runHost_.size() + 1 &&
                  host.compare(0, runHost_.size(), runHost_) == 0 && host[runHost_.size()] == '/';
    if (runHost_ == "/" && host.size() > 1) d.name = host.substr(1);
    else d.name = inside ? host.substr(runHost_.size() + 1) : host;
    return true;
  }

  // A line that begins with a program's own name and ": " ("make[2]: ...",
  // "/usr/bin/ld: ..."): the name without its directory, and the rest after
  // the ": ".
  static std::optional<std::pair<string_view, string_view>> programWord(string_view s) {
    std::size_t colon = s.find(": ");
    if (colon == string_view::npos) return std::nullopt;
    string_view word = s.substr(0, colon);
    if (word.find(' ') != string_view::npos) return std::nullopt;
    if (std::size_t slash = word.rfind('/'); slash != string_view::npos) word.remove_prefix(slash + 1);
    return std::pair(word, s.substr(colon + 2));
  }

  // "make:", "make[2]:", "/usr/bin/make:", "gmake:": the rest after it.
  static std::optional<string_view> afterMakeWord(string_view s) {
    auto program = programWord(s);
    if (!program) return std::nullopt;
    string_view word = program->first;
    if (word.ends_with(']')) {
      std::size_t open = word.find('[');
      if (open == string_view::npos) return std::nullopt;
      word = word.substr(0, open);
    }
    if (!word.ends_with("make")) return std::nullopt;
    return program->second;
  }

  bool makeLine(string_view s) {
    auto rest = afterMakeWord(s);
    if (!rest) return false;
    for (string_view verb : {string_view("Entering directory "), string_view("Leaving directory ")}) {
      if (!rest->starts_with(verb)) continue;
      string_view quoted = rest->substr(verb.size());
      if (quoted.size() < 2 || (quoted.front() != '\'' && quoted.front() != '`') || quoted.back() != '\'')
        return false;
      if (verb.front() == 'E') makeDirs_.push_back(normalised(quoted.substr(1, quoted.size() - 2)));
      else if (!makeDirs_.empty()) makeDirs_.pop_back();
      return true;
    }
    // make: *** [Makefile:5: hello] Error 1
    if (!rest->starts_with("*** [")) return false;
    string_view inner = rest->substr(5);
    std::size_t close = inner.find("] ");
    if (close == string_view::npos) return false;
    string_view place = inner.substr(0, close);
    std::size_t colon = place.find(':');
    while (colon != string_view::npos) {
      std::size_t pos = colon + 1;
      auto line = number(place, pos);
      if (line && pos + 1 < place.size() && place[pos] == ':' && place[pos + 1] == ' ') {
        Diagnostic d;
        if (resolve(place.substr(0, colon), d)) {
          d.line = *line;
          d.kind = DiagnosticKind::Error;
          d.text = std::string(place.substr(pos + 2)) + ": " + std::string(trim(inner.substr(close + 2)));
          add(std::move(d));
          return true;
        }
      }
      colon = place.find(':', colon + 1);
    }
    return false;
  }

  // File "x.py", line 3, in g
  bool pythonFrame(string_view s) {
    string_view t = trimLeft(s);
    if (!t.starts_with("File \"")) return false;
    std::size_t quote = t.find('"', 6);
    if (quote == string_view::npos || t.substr(quote).find(", line ") != 1) return false;
    std::size_t pos = quote + 8;
    auto line = number(t, pos);
    if (!line) return false;
    Diagnostic d;
    if (!resolve(t.substr(6, quote - 6), d)) return true;  // <frozen ...>, <string>
    d.line = *line;
    d.kind = DiagnosticKind::Error;
    d.text = std::string(trim(t.substr(pos).starts_with(", ") ? t.substr(pos + 2) : t.substr(pos)));
    pendingFrames_.push_back(entries_.size());
    add(std::move(d));
    return true;
  }

  // The exception line that ends a traceback is what its frames say.
  bool pythonEnd(string_view s) {
    if (pendingFrames_.empty() || s.empty() || isBlank(s.front())) return false;
    if (s.starts_with("Traceback ") || s.starts_with("During handling") ||
        s.starts_with("The above exception"))
      return true;
    for (std::size_t i : pendingFrames_) entries_[i].text = std::string(trim(s));
    pendingFrames_.clear();
    return false;  // the line may be an entry of its own
  }

  // error[E0425]: cannot find value `y` in this scope
  bool rustHeader(string_view s) {
    for (string_view word : {string_view("error"), string_view("warning"), string_view("note")}) {
      if (!s.starts_with(word)) continue;
      std::size_t end = word.size();
      if (end < s.size() && s[end] == '[') {
        end = s.find("]: ", end);
        if (end == string_view::npos) return false;
        ++end;
      }
      if (s.substr(end, 2) != ": ") return false;
      rustHeader_ = Diagnostic{};
      rustHeader_.kind = word == "error" ? DiagnosticKind::Error
                         : word == "warning" ? DiagnosticKind::Warning : DiagnosticKind::Note;
      rustHeader_.kindWord = std::string(s.substr(0, end));
      rustHeader_.text = std::string(trim(s.substr(end + 2)));
      haveRustHeader_ = true;
      return true;
    }
    return false;
  }

  //  --> src/main.rs:3:5
  bool rustPlace(string_view s) {
    string_view t = trimLeft(s);
    if (!haveRustHeader_ || !t.starts_with("--> ")) return false;
    t = trim(t.substr(4));
    haveRustHeader_ = false;
    // The name ends at the colon of "line:col" at the end.
    std::size_t last = t.rfind(':');
    if (last == string_view::npos) return true;
    std::size_t before = t.rfind(':', last - 1);
    if (before == string_view::npos || last == 0) return true;
    std::size_t pos = before + 1;
    auto line = number(t, pos);
    std::size_t colPos = last + 1;
    auto column = number(t, colPos);
    if (!line || pos != last || !column || colPos != t.size()) return true;
    Diagnostic d = rustHeader_;
    if (!resolve(t.substr(0, before), d)) return true;
    d.line = *line;
    d.column = *column;
    add(std::move(d));
    return true;
  }

  // The linker's own lines: "/usr/bin/ld: cannot find -lfoo" names no file;
  // "ld: x.o: in function `main':" is context; "ld: a.c:(.text+0x1a): ..."
  // names a file without a line.
  bool linkerLine(string_view s) {
    auto program = programWord(s);
    if (!program) return false;
    string_view word = program->first;
    if (!(word == "ld" || word.starts_with("ld.") || word.ends_with("-ld"))) return false;
    string_view rest = trim(program->second);
    if (sectionForm(rest)) return true;
    std::size_t inFunction = rest.find(": in function ");
    if (inFunction != string_view::npos && rest.substr(0, inFunction).find(' ') == string_view::npos)
      return true;
    Diagnostic d;
    takeKind(rest, d);
    add(std::move(d));
    return true;
  }

  // hello.c:(.text+0x1a): undefined reference to `f'
  bool sectionForm(string_view s) {
    std::size_t at = s.find(":(");
    if (at == string_view::npos) return false;
    std::size_t close = s.find("): ", at);
    if (close == string_view::npos) return false;
    Diagnostic d;
    if (!resolve(s.substr(0, at), d)) return false;
    takeKind(s.substr(close + 3), d);
    add(std::move(d));
    return true;
  }

  // hello.c(3): error C2065: ...   p.pas(3,11) Error: ...
  bool microsoftForm(string_view s) {
    int tries = 0;  // a few names looked up at the most, whatever the line holds
    for (std::size_t open = s.find('('); open != string_view::npos && open > 0 && tries < 4;
         open = s.find('(', open + 1)) {
      std::size_t pos = open + 1;
      auto line = number(s, pos);
      if (!line) continue;
      std::optional<int> column;
      if (pos < s.size() && s[pos] == ',') {
        ++pos;
        column = number(s, pos);
        if (!column) continue;
      }
      if (pos >= s.size() || s[pos] != ')') continue;
      ++pos;
      if (pos < s.size() && s[pos] == ':') ++pos;
      if (pos < s.size() && s[pos] != ' ') continue;
      ++tries;
      Diagnostic d;
      if (!resolve(s.substr(0, open), d)) continue;
      d.line = *line;
      d.column = column.value_or(0);
      takeKind(s.substr(pos), d);
      add(std::move(d));
      return true;
    }
    return false;
  }

  // file:line:col: text, file:line: text, file:(section): text
  bool genericForm(string_view s) {
    string_view t = trimLeft(s);
    if (t.starts_with("In file included from ") || t.starts_with("from ")) return false;
    int tries = 0;
    for (std::size_t colon = t.find(':'); colon != string_view::npos && tries < 4;
         colon = t.find(':', colon + 1)) {
      if (colon == 0 || colon + 1 >= t.size()) continue;
      if (t[colon + 1] == '(') {
        ++tries;
        if (sectionForm(t)) return true;
        continue;
      }
      if (!isDigit(t[colon + 1])) continue;
      ++tries;
      std::size_t pos = colon + 1;
      auto line = number(t, pos);
      std::optional<int> column;
      if (pos + 1 < t.size() && t[pos] == ':' && isDigit(t[pos + 1])) {
        ++pos;
        column = number(t, pos);
      }
      if (!line || pos >= t.size() || t[pos] != ':') continue;
      Diagnostic d;
      if (!resolve(t.substr(0, colon), d)) continue;
      d.line = *line;
      d.column = column.value_or(0);
      takeKind(t.substr(pos + 1), d);
      add(std::move(d));
      return true;
    }
    return false;
  }

  std::string runHost_;
  std::vector<std::string> makeDirs_;
  std::unordered_map<std::string, std::optional<std::string>> files_;
  std::vector<std::size_t> pendingFrames_;
  Diagnostic rustHeader_;
  bool haveRustHeader_ = false;
  std::vector<Diagnostic> entries_;
};

}  // namespace

std::vector<Diagnostic> RecogniseDiagnostics(const std::deque<std::string>& lines,
                                             std::string_view runDirectory) {
  Recogniser recogniser(runDirectory);
  for (const std::string& line : lines) recogniser.line(line);
  return recogniser.take();
}

std::string DiagnosticCounts(const std::vector<Diagnostic>& entries) {
  std::size_t counts[3] = {0, 0, 0};
  for (const Diagnostic& d : entries) ++counts[static_cast<int>(d.kind)];
  static constexpr const char* words[3][2] = {{"error", "errors"}, {"warning", "warnings"}, {"note", "notes"}};
  std::string out;
  for (int k = 0; k < 3; ++k) {
    if (counts[k] == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(counts[k]) + " " + words[k][counts[k] == 1 ? 0 : 1];
  }
  return out;
}

}  // namespace toolkit
