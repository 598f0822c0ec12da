// pytest's reports of failing tests (diagnostic_forms.h).
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {

using std::string_view;
constexpr auto npos = string_view::npos;

// ___________________ test_sign ___________________
// tests/test_s.py:7:
// _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _
// pkg/signer.py:2: in sign
//     return helper(x)
// E       KeyError: 'key'
// pkg/signer.py:5: KeyError
// ========= short test summary info =========
bool PytestReports::line(string_view s) {
  const string_view t = Trim(s);
  if (t.starts_with("___") && t.ends_with("___") && t.find(' ') != npos) {
    finish();
    inReport_ = true;
    from_ = places_.entries().size();
    return true;
  }
  // "=== short test summary info ===", "--- Captured stdout call ---": the
  // report has ended; what a test printed is read as any output.
  if ((t.starts_with("===") || t.starts_with("---")) && t.size() > 8) {
    finish();
    return false;
  }
  if (!inReport_) return false;
  if (t.starts_with("_ _ _")) return true;
  if (s.starts_with('E') && (s.size() == 1 || IsBlank(s[1]))) return eLine(s.substr(1));
  if (s.empty() || IsBlank(s.front())) return false;
  static const MessageForm frame = *ParseMessageForm("^%f:%l:%m", DiagnosticKind::Error);
  static const MessageForm bare = *ParseMessageForm("^%f:%l:", DiagnosticKind::Error);
  auto m = MatchMessageForm(frame, s);
  if (!m) m = MatchMessageForm(bare, s);
  if (!m) return false;
  Diagnostic d;
  if (!places_.resolve(m->file, d)) return true;  // <frozen importlib._bootstrap>:1206: in _gcd_import
  d.line = m->line;
  d.text = std::string(Trim(m->message));
  places_.add(std::move(d));
  ranks_.push_back(1);
  return true;
}

// An E line's text after the E: the exception, or a Python traceback's
// line (a syntax error's place and its excerpt).
bool PytestReports::eLine(string_view body) {
  const int indent = static_cast<int>(body.size() - TrimLeft(body).size());
  const string_view t = Trim(body);
  if (t.starts_with("File \"")) {
    const std::size_t quote = t.find('"', 6);
    std::size_t pos = quote == npos ? npos : quote + 8;
    auto line = quote != npos && t.substr(quote).starts_with("\", line ") ? Number(t, pos) : std::nullopt;
    if (line) {
      excerptIndent_ = indent;
      text_.clear();  // the exception follows the excerpt
      Diagnostic d;
      if (places_.resolve(t.substr(6, quote - 6), d)) {
        d.line = *line;
        places_.add(std::move(d));
        ranks_.push_back(0);  // the fault itself
      }
      return true;
    }
  }
  if (excerptIndent_ >= 0 && indent > excerptIndent_) return true;
  excerptIndent_ = -1;
  if (text_.empty()) text_ = std::string(t);
  return true;
}

void PytestReports::finish() {
  std::vector<Diagnostic>& entries = places_.entries();
  if (inReport_ && from_ < entries.size()) {
    if (!text_.empty()) {
      Diagnostic said;
      TakeKind(text_, said);
      for (std::size_t i = from_; i < entries.size(); ++i) {
        entries[i].kind = said.kind;
        entries[i].kindWord = said.kindWord;
        entries[i].text = said.text;
      }
    }
    ProjectFramesFirst(entries, from_, entries.size(), false, ranks_);
  }
  inReport_ = false;
  ranks_.clear();
  text_.clear();
  excerptIndent_ = -1;
}

}  // namespace toolkit::diagnostic_forms
