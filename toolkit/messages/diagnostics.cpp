#include "toolkit/messages/diagnostics.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/programs/output_tokens.h"
#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "toolkit/messages/diagnostic_forms.h"
#include "toolkit/messages/message_forms.h"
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

bool LibraryPlace(const Diagnostic& d) {
  if (d.name.starts_with('/')) return true;
  static constexpr string_view libraries[] = {
      "site-packages", "dist-packages", "node_modules", "__pypackages__", ".tox", ".nox", "vendor",
      ".cargo",        ".rustup",       "rustlib",      ".m2",            ".gradle", "gems", ".bundle",
  };
  for (std::size_t at = 0; at < d.name.size();) {
    std::size_t slash = d.name.find('/', at);
    if (slash == std::string::npos) break;  // the file's own name
    const string_view part = string_view(d.name).substr(at, slash - at);
    for (string_view library : libraries)
      if (part == library) return true;
    at = slash + 1;
  }
  return false;
}

void ProjectFramesFirst(std::vector<Diagnostic>& entries, std::size_t from, std::size_t to, bool firstIsError,
                        const std::vector<int>& ranks) {
  if (from >= to || to > entries.size()) return;
  std::vector<std::pair<int, std::size_t>> order;
  bool project = false;
  for (std::size_t i = from; i < to; ++i) {
    const bool library = LibraryPlace(entries[i]);
    project = project || !library;
    const std::size_t r = i - from;
    order.emplace_back(library ? 2 : r < ranks.size() ? ranks[r] : 1, i);
  }
  if (!project) return;
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Diagnostic> sorted;
  for (const auto& [rank, i] : order) {
    sorted.push_back(std::move(entries[i]));
    if (rank == 2 || (firstIsError && sorted.size() > 1)) sorted.back().kind = DiagnosticKind::Note;
    else if (firstIsError) sorted.back().kind = DiagnosticKind::Error;
  }
  std::move(sorted.begin(), sorted.end(), entries.begin() + static_cast<std::ptrdiff_t>(from));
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

}  // namespace

std::string diagnostic_forms::Normalised(string_view path) {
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

std::optional<std::pair<string_view, string_view>> diagnostic_forms::ProgramWord(string_view s) {
  std::size_t colon = s.find(": ");
  if (colon == string_view::npos) return std::nullopt;
  string_view word = s.substr(0, colon);
  if (word.find(' ') != string_view::npos) return std::nullopt;
  if (std::size_t slash = word.rfind('/'); slash != string_view::npos) word.remove_prefix(slash + 1);
  return std::pair(word, s.substr(colon + 2));
}

namespace {

// The whole recogniser: a line goes to make's unit first (which keeps the
// directories names are looked up in), then to the user's forms, the units
// of the forms that span lines, and last to the table of one-line forms.
class Recogniser : public Places {
 public:
  explicit Recogniser(string_view runDirectory, const std::vector<MessageForm>& userForms)
      : runHost_(Normalised(platform::DosToHost(runDirectory))), userForms_(userForms) {}

  void line(const std::string& raw) {
    const std::string text = withoutEscapes(raw);
    string_view s = text;
    // MSBuild's project number ("1>main.cpp(29): ...") and a task's or a
    // level's name in brackets ("[javac] ...", "[ERROR] ...") go before the
    // tool's own line.
    std::size_t pos = 0;
    if (Number(s, pos) && pos < s.size() && s[pos] == '>') s.remove_prefix(pos + 1);
    std::optional<DiagnosticKind> level;
    // A task's name, then a level's: "[checkstyle] [ERROR] /src/A.java:12:5: text".
    for (int words = 0; words < 2; ++words) {
      string_view t = TrimLeft(s);
      if (!t.starts_with('[')) break;
      std::size_t close = t.find("] ");
      bool word = close != string_view::npos && close > 1 && close <= 12;
      for (std::size_t i = 1; word && i < close; ++i) word = platform::IsAsciiLetter(t[i]);
      if (word) {
        string_view name = t.substr(1, close - 1);
        if (name == "ERROR") level = DiagnosticKind::Error;
        else if (name == "WARNING" || name == "WARN") level = DiagnosticKind::Warning;
        s = t.substr(close + 2);
      } else {
        break;
      }
    }
    if (make_.line(s)) return;
    if (clangSummary(s)) return;
    const std::size_t before = entries_.size();
    trace_.frameLine = false;
    bool user = false;
    if (!pytest_.line(s) && !python_.line(s)) {
      // The user's forms see the line as the program printed it.
      FormLine whole(text);
      user = !userForms_.empty() && ApplyForms(userForms_, whole, *this);
      if (!user && !cmake_.line(s) && !shellcheck_.line(s) && !rustc_.line(s) && !traces_.line(s) &&
          !linkerLine(s)) {
        FormLine line(s);
        ApplyForms(BuiltInMessageForms(), line, *this);
      }
    }
    trace_.endLine(s);
    if (level && !user && entries_.size() == before + 1 && entries_.back().kindWord.empty())
      entries_.back().kind = *level;
  }

  std::vector<Diagnostic> take() {
    trace_.finish();
    pytest_.finish();
    return std::move(entries_);
  }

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
    std::string host = name.front() == '/' ? std::string(name) : make_.current() + "/" + std::string(name);
    host = Normalised(host);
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
  // The linker's own lines: "/usr/bin/ld: cannot find -lfoo" names no file;
  // "ld: x.o: in function `main':" is context; "ld: a.c:(.text+0x1a): ..."
  // names a file without a line.
  bool linkerLine(string_view s) {
    auto program = ProgramWord(s);
    if (!program) return false;
    string_view word = program->first;
    if (!(word == "ld" || word.starts_with("ld.") || word.ends_with("-ld"))) return false;
    string_view rest = Trim(program->second);
    static const std::vector<MessageForm> section{*ParseMessageForm("%f:(%*): %m", DiagnosticKind::Error)};
    FormLine sectionLine(rest);
    if (ApplyForms(section, sectionLine, *this)) return true;
    std::size_t inFunction = rest.find(": in function ");
    if (inFunction != string_view::npos && rest.substr(0, inFunction).find(' ') == string_view::npos)
      return true;
    Diagnostic d;
    TakeKind(rest, d);
    add(std::move(d));
    return true;
  }

  // clang ends its messages with "2 errors generated." (gcc never does):
  // the GNU forms' columns since the last such line were clang's, in
  // bytes, not gcc's cells.
  bool clangSummary(string_view s) {
    const string_view t = Trim(s);
    if (t.empty() || !IsDigit(t.front()) || !t.ends_with(" generated.") ||
        (t.find(" error") == string_view::npos && t.find(" warning") == string_view::npos))
      return false;
    for (std::size_t i = clangFrom_; i < entries_.size(); ++i)
      if (entries_[i].columnUnit == platform::ColumnUnit::Display) entries_[i].columnUnit = platform::ColumnUnit::Bytes;
    clangFrom_ = entries_.size();
    return true;
  }

  std::string runHost_;
  std::size_t clangFrom_ = 0;
  const std::vector<MessageForm>& userForms_;
  std::unordered_map<std::string, std::optional<std::string>> files_;
  std::vector<Diagnostic> entries_;
  MakeDirectories make_{*this, runHost_};
  TraceState trace_{*this};
  PythonTraceback python_{*this};
  PytestReports pytest_{*this};
  CMakeReports cmake_{trace_};
  ShellcheckNotes shellcheck_{*this};
  StackTraces traces_{trace_};
  RustcArrow rustc_{trace_};
};

}  // namespace

std::vector<Diagnostic> RecogniseDiagnostics(const std::deque<std::string>& lines,
                                             std::string_view runDirectory) {
  Recogniser recogniser(runDirectory, userMessageForms);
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
