#include "toolkit/messages/diagnostics.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/programs/output_tokens.h"
#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "toolkit/messages/diagnostic_forms.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace diagnostic_forms {

using std::string_view;

namespace {

bool startsWithNoCase(string_view s, string_view prefix) {
  return s.size() >= prefix.size() && platform::SameIgnoringCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<int> Number(string_view s, std::size_t& pos) {
  std::size_t start = pos;
  long value = 0;
  while (pos < s.size() && IsDigit(s[pos]) && pos - start < 9) value = value * 10 + (s[pos++] - '0');
  if (pos == start || (pos < s.size() && IsDigit(s[pos]))) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<Place> PlaceAtEnd(string_view s) {
  std::size_t last = s.rfind(':');
  if (last == string_view::npos || last == 0) return std::nullopt;
  std::size_t pos = last + 1;
  auto number = Number(s, pos);
  if (!number || pos != s.size()) return std::nullopt;
  std::size_t before = s.rfind(':', last - 1);
  if (before != string_view::npos && before > 0) {
    std::size_t linePos = before + 1;
    auto line = Number(s, linePos);
    if (line && linePos == last) return Place{s.substr(0, before), *line, *number, true};
  }
  return Place{s.substr(0, last), *number, 0};
}

void TakeKind(string_view text, Diagnostic& d) {
  text = TrimLeft(text);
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
      for (std::size_t i = end + 1; code && i < codeEnd; ++i) code = IsDigit(text[i]) || platform::IsAsciiLetter(text[i]);
      if (code) end = codeEnd;
    }
    if (end >= text.size() || text[end] != ':') continue;
    d.kind = w.kind;
    d.kindWord = std::string(text.substr(0, end));
    d.text = std::string(Trim(text.substr(end + 1)));
    return;
  }
  d.kind = DiagnosticKind::Error;
  d.kindWord.clear();
  d.text = std::string(Trim(text));
}

}  // namespace diagnostic_forms

namespace {

using namespace diagnostic_forms;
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

class Recogniser : public Places {
 public:
  explicit Recogniser(string_view runDirectory)
      : runHost_(normalised(platform::DosToHost(runDirectory))) {}

  void line(const std::string& raw) {
    const std::string text = withoutEscapes(raw);
    string_view s = text;
    // MSBuild's project number ("1>main.cpp(29): ...") and a task's or a
    // level's name in brackets ("[javac] ...", "[ERROR] ...") go before the
    // tool's own line.
    std::size_t pos = 0;
    if (Number(s, pos) && pos < s.size() && s[pos] == '>') s.remove_prefix(pos + 1);
    std::optional<DiagnosticKind> level;
    if (string_view t = TrimLeft(s); t.starts_with('[')) {
      std::size_t close = t.find("] ");
      bool word = close != string_view::npos && close > 1 && close <= 12;
      for (std::size_t i = 1; word && i < close; ++i) word = platform::IsAsciiLetter(t[i]);
      if (word) {
        string_view name = t.substr(1, close - 1);
        if (name == "ERROR") level = DiagnosticKind::Error;
        else if (name == "WARNING" || name == "WARN") level = DiagnosticKind::Warning;
        s = t.substr(close + 2);
      }
    }
    const std::size_t before = entries_.size();
    if (!(makeLine(s) || traces_.line(s) || rustHeader(s) || rustPlace(s) || linkerLine(s) || kotlinForm(s) ||
          borlandForm(s) || microsoftForm(s)))
      genericForm(s);
    if (level && entries_.size() == before + 1 && entries_.back().kindWord.empty()) entries_.back().kind = *level;
  }

  std::vector<Diagnostic> take() { return std::move(entries_); }

  // A line 0 is no line to go to: the file alone, as without one.
  void add(Diagnostic d) override {
    if (d.line <= 0) d.line = d.column = 0;
    entries_.push_back(std::move(d));
  }

  std::vector<Diagnostic>& entries() override { return entries_; }

  // The file a name printed by the tool names: its full DOS path and the
  // name the row shows, or false when no such file exists.
  bool resolve(string_view name, Diagnostic& d) override {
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

 private:
  // The directory relative names are looked up in: the one make said it
  // entered last, else the run's.
  const std::string& currentHost() const { return makeDirs_.empty() ? runHost_ : makeDirs_.back(); }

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
    // A versioned name: "gmake-4.3", "Make-4.3".
    if (std::size_t dash = word.rfind('-'); dash != string_view::npos && dash + 1 < word.size() &&
                                            word.find_first_not_of("0123456789.", dash + 1) == string_view::npos)
      word = word.substr(0, dash);
    if (word.size() < 4 || !platform::SameIgnoringCase(word.substr(word.size() - 4), "make")) return std::nullopt;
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
      auto line = Number(place, pos);
      if (line && pos + 1 < place.size() && place[pos] == ':' && place[pos + 1] == ' ') {
        Diagnostic d;
        if (resolve(place.substr(0, colon), d)) {
          d.line = *line;
          d.kind = DiagnosticKind::Error;
          d.text = std::string(place.substr(pos + 2)) + ": " + std::string(Trim(inner.substr(close + 2)));
          add(std::move(d));
          return true;
        }
      }
      colon = place.find(':', colon + 1);
    }
    return false;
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
      rustHeader_.text = std::string(Trim(s.substr(end + 2)));
      haveRustHeader_ = true;
      return true;
    }
    return false;
  }

  //  --> src/main.rs:3:5
  bool rustPlace(string_view s) {
    string_view t = TrimLeft(s);
    if (!haveRustHeader_ || !t.starts_with("--> ")) return false;
    t = Trim(t.substr(4));
    haveRustHeader_ = false;
    // The name ends at the colon of "line:col" at the end.
    const auto place = PlaceAtEnd(t);
    if (!place || !place->withColumn) return true;
    Diagnostic d = rustHeader_;
    if (!resolve(place->name, d)) return true;
    d.line = place->line;
    d.column = place->column;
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
    string_view rest = Trim(program->second);
    if (sectionForm(rest)) return true;
    std::size_t inFunction = rest.find(": in function ");
    if (inFunction != string_view::npos && rest.substr(0, inFunction).find(' ') == string_view::npos)
      return true;
    Diagnostic d;
    TakeKind(rest, d);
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
    TakeKind(s.substr(close + 3), d);
    add(std::move(d));
    return true;
  }

  // hello.c(3): error C2065: ...   p.pas(3,11) Error: ...
  bool microsoftForm(string_view s) {
    int tries = 0;  // a few names looked up at the most, whatever the line holds
    for (std::size_t open = s.find('('); open != string_view::npos && open > 0 && tries < 4;
         open = s.find('(', open + 1)) {
      std::size_t pos = open + 1;
      auto line = Number(s, pos);
      if (!line) continue;
      std::optional<int> column;
      if (pos < s.size() && s[pos] == ',') {
        ++pos;
        column = Number(s, pos);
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
      TakeKind(s.substr(pos), d);
      add(std::move(d));
      return true;
    }
    return false;
  }

  // Gradle's Kotlin compiler: "e: /src/A.kt: (34, 15): text",
  // "w: file:///src/A.kt:3:5 text".
  bool kotlinForm(string_view s) {
    if (!(s.starts_with("e: ") || s.starts_with("w: "))) return false;
    string_view rest = s.substr(3);
    Diagnostic d;
    d.kind = s[0] == 'e' ? DiagnosticKind::Error : DiagnosticKind::Warning;
    std::size_t pos = 0;
    if (rest.starts_with("file://")) {
      rest.remove_prefix(7);
      for (std::size_t colon = rest.find(':'); colon != string_view::npos; colon = rest.find(':', colon + 1)) {
        pos = colon + 1;
        auto line = Number(rest, pos);
        if (!line || pos >= rest.size() || rest[pos] != ':') continue;
        ++pos;
        auto column = Number(rest, pos);
        if (!column || (pos < rest.size() && rest[pos] != ' ') || !resolve(rest.substr(0, colon), d)) continue;
        d.line = *line;
        d.column = *column;
        d.text = std::string(Trim(rest.substr(pos)));
        add(std::move(d));
        return true;
      }
      return false;
    }
    std::size_t open = rest.find(": (");
    if (open == string_view::npos) return false;
    pos = open + 3;
    auto line = Number(rest, pos);
    if (!line || rest.substr(pos, 2) != ", ") return false;
    pos += 2;
    auto column = Number(rest, pos);
    if (!column || rest.substr(pos, 3) != "): " || !resolve(rest.substr(0, open), d)) return false;
    d.line = *line;
    d.column = *column;
    d.text = std::string(Trim(rest.substr(pos + 3)));
    add(std::move(d));
    return true;
  }

  // The Borland compilers: "Error E2010 ping.c 15: text", "Warning pong.c
  // 68: text".
  bool borlandForm(string_view s) {
    for (string_view word : {string_view("Error "), string_view("Warning "), string_view("Fatal ")}) {
      if (!s.starts_with(word)) continue;
      std::size_t nameStart = word.size();
      // The message's number: a capital letter and digits.
      std::size_t codeEnd = nameStart + 1;
      while (codeEnd < s.size() && IsDigit(s[codeEnd])) ++codeEnd;
      if (nameStart < s.size() && s[nameStart] >= 'A' && s[nameStart] <= 'Z' && codeEnd > nameStart + 1 &&
          codeEnd < s.size() && s[codeEnd] == ' ')
        nameStart = codeEnd + 1;
      int tries = 0;
      for (std::size_t blank = s.find(' ', nameStart); blank != string_view::npos && tries < 4;
           blank = s.find(' ', blank + 1)) {
        std::size_t pos = blank + 1;
        auto line = Number(s, pos);
        if (!line || s.substr(pos, 2) != ": ") continue;
        ++tries;
        Diagnostic d;
        if (!resolve(s.substr(nameStart, blank - nameStart), d)) continue;
        d.line = *line;
        d.kind = word[0] == 'W' ? DiagnosticKind::Warning : DiagnosticKind::Error;
        d.kindWord = std::string(Trim(s.substr(0, nameStart)));
        d.text = std::string(Trim(s.substr(pos + 2)));
        add(std::move(d));
        return true;
      }
      return false;
    }
    return false;
  }

  // After "file:": the line and the column in the forms tools write them,
  // pos moved to what follows: "8:18:", "8:", "8.23:" (line.column),
  // "8-23:", "8.5-9.2:" (a range: its start), "[651,96]" (Maven), "3:5 - "
  // (TypeScript). The text starts at `text`.
  static bool placeAfterColon(string_view t, std::size_t& pos, int& line, int& column, std::size_t& text) {
    if (t[pos] == '[') {  // Maven: [line,column]
      ++pos;
      auto l = Number(t, pos);
      if (!l || pos >= t.size() || t[pos] != ',') return false;
      ++pos;
      auto c = Number(t, pos);
      if (!c || pos >= t.size() || t[pos] != ']' || (pos + 1 < t.size() && t[pos + 1] != ' ')) return false;
      line = *l;
      column = *c;
      text = pos + 1;
      return true;
    }
    auto l = Number(t, pos);
    if (!l) return false;
    line = *l;
    column = 0;
    if (pos + 1 < t.size() && (t[pos] == ':' || t[pos] == '.') && IsDigit(t[pos + 1])) {
      ++pos;
      column = Number(t, pos).value_or(0);
    }
    if (pos + 1 < t.size() && t[pos] == '-' && IsDigit(t[pos + 1])) {  // the end of a range
      ++pos;
      Number(t, pos);
      if (pos + 1 < t.size() && t[pos] == '.' && IsDigit(t[pos + 1])) {
        ++pos;
        Number(t, pos);
      }
    }
    if (pos < t.size() && t[pos] == ':') {
      text = pos + 1;
      return true;
    }
    if (column > 0 && t.substr(pos, 3) == " - ") {
      text = pos + 3;
      return true;
    }
    return false;
  }

  // file:line:col: text, file:line: text, file:(section): text, and the
  // name with a program's before it (tool:file:133:17: text).
  bool genericForm(string_view s) {
    string_view t = TrimLeft(s);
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
      if (!IsDigit(t[colon + 1]) && t[colon + 1] != '[') continue;
      ++tries;
      std::size_t pos = colon + 1, text = 0;
      int line = 0, column = 0;
      if (!placeAfterColon(t, pos, line, column, text)) continue;
      Diagnostic d;
      string_view name = t.substr(0, colon);
      if (!resolve(name, d)) {
        std::size_t programColon = name.find(':');
        if (programColon == string_view::npos || !resolve(name.substr(programColon + 1), d)) continue;
      }
      d.line = line;
      d.column = column;
      TakeKind(t.substr(text), d);
      // A kind as one letter: "E: text", "W: text".
      if (d.kindWord.empty() && d.text.size() > 2 && d.text[1] == ':' && d.text[2] == ' ' &&
          string_view("EWIN").find(d.text[0]) != string_view::npos) {
        d.kind = d.text[0] == 'E' ? DiagnosticKind::Error
                 : d.text[0] == 'W' ? DiagnosticKind::Warning : DiagnosticKind::Note;
        d.kindWord = d.text.substr(0, 1);
        d.text.erase(0, 3);
      }
      add(std::move(d));
      return true;
    }
    return false;
  }

  std::string runHost_;
  std::vector<std::string> makeDirs_;
  std::unordered_map<std::string, std::optional<std::string>> files_;
  TraceForms traces_{*this};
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
