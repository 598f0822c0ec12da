// The pattern language of message forms (message_forms.h): a pattern read
// into steps, and the steps matched against a line.
#include "toolkit/messages/message_forms.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit {

using Step = MessageForm::Step;
using std::string_view;

namespace {

constexpr std::size_t LongestName = 4096;  // as the recogniser looks names up

bool isField(Step::Kind k) { return k == Step::File || k == Step::Message || k == Step::Any; }

// The steps' names, for telling what is wrong with a pattern.
const char* fieldName(Step::Kind k) {
  switch (k) {
    case Step::File: return "%f";
    case Step::Line: return "%l";
    case Step::Column: return "%c";
    case Step::End: return "%e";
    case Step::KindLetter: return "%t";
    case Step::Message: return "%m";
    case Step::Any: return "%*";
    default: return "";
  }
}

std::optional<MessageForm> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<MessageForm> ParseMessageForm(string_view pattern, DiagnosticKind kind, std::string* error) {
  MessageForm form;
  form.kind = kind;
  if (pattern.starts_with('^')) {
    form.anchored = true;
    pattern.remove_prefix(1);
  }
  auto& steps = form.steps;
  // A byte that is itself, joined to the literal before it.
  auto literal = [&steps](char c) {
    if (steps.empty() || steps.back().kind != Step::Literal) steps.push_back({Step::Literal, {}});
    steps.back().text += c;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (diagnostic_forms::IsBlank(c)) {
      if (steps.empty() ? form.anchored : steps.back().kind != Step::Blank) steps.push_back({Step::Blank, {}});
      continue;
    }
    if (c != '%') {
      literal(c);
      continue;
    }
    if (++i == pattern.size()) return fail(error, "A lone % ends the pattern: %% is a percent sign");
    static constexpr std::pair<char, Step::Kind> fields[] = {
        {'f', Step::File},   {'l', Step::Line},       {'c', Step::Column}, {'e', Step::End},
        {'t', Step::KindLetter}, {'m', Step::Message}, {'*', Step::Any},
    };
    if (pattern[i] == '%') {
      literal('%');
      continue;
    }
    bool known = false;
    for (const auto& [letter, field] : fields) {
      if (pattern[i] != letter) continue;
      if (!steps.empty() && isField(field) && isField(steps.back().kind))
        return fail(error, std::string(fieldName(steps.back().kind)) + " and " + fieldName(field) +
                               " side by side: put text between them");
      steps.push_back({field, {}});
      known = true;
    }
    if (!known)
      return fail(error, "%" + std::string(1, pattern[i]) + " is no field: use %f %l %c %e %t %m %* or %%");
  }
  // The line is matched without its trailing blanks.
  if (!steps.empty() && steps.back().kind == Step::Blank) steps.pop_back();
  int counts[Step::Any + 1] = {};
  for (const Step& s : steps) ++counts[s.kind];
  if (counts[Step::File] == 0) return fail(error, "A form needs %f, the file's name");
  for (Step::Kind k : {Step::File, Step::Line, Step::Column, Step::KindLetter, Step::Message})
    if (counts[k] > 1) return fail(error, std::string(fieldName(k)) + " is in the pattern twice");
  if (counts[Step::End] > 2) return fail(error, "%e is in the pattern more than twice");
  return form;
}

namespace diagnostic_forms {

std::optional<DiagnosticKind> KindOfLetter(char c) {
  switch (c) {
    case 'e': case 'E': return DiagnosticKind::Error;
    case 'w': case 'W': return DiagnosticKind::Warning;
    case 'n': case 'N': case 'i': case 'I': return DiagnosticKind::Note;
    default: return std::nullopt;
  }
}

FormLine::FormLine(string_view s) : text_(TrimRight(s)), start_(text_.size() - TrimLeft(text_).size()) {}

std::size_t FormLine::blanksEnd(std::size_t pos, std::size_t slot) {
  Run& run = runs_[std::min<std::size_t>(slot, std::size(runs_) - 1)];
  if (pos >= run.start && pos < run.end) return run.end;
  // A scan from pos stops at the run it knows: nothing is looked at twice
  // while the positions asked about move one way.
  std::size_t end = pos;
  while (end < text_.size() && IsBlank(text_[end])) {
    if (end == run.start && run.end > run.start) {
      end = run.end;
      break;
    }
    ++end;
  }
  run = {pos, end};
  return end;
}

namespace {

// The steps [from, to) (none of them a field) at pos, pos moved past
// them; the numbers and the kind letter they read go to m.
bool matchFixed(const std::vector<Step>& steps, std::size_t from, std::size_t to, FormLine& line, std::size_t& pos,
                FormMatch& m) {
  const string_view s = line.text();
  for (std::size_t i = from; i < to; ++i) {
    const Step& step = steps[i];
    switch (step.kind) {
      case Step::Literal:
        if (s.size() - pos < step.text.size() || s.compare(pos, step.text.size(), step.text) != 0) return false;
        pos += step.text.size();
        break;
      case Step::Blank:
        if (pos >= s.size() || !IsBlank(s[pos])) return false;
        pos = line.blanksEnd(pos, i);
        break;
      case Step::KindLetter:
        if (pos >= s.size() || !KindOfLetter(s[pos])) return false;
        m.kindLetter = s[pos++];
        break;
      default: {  // a number
        auto n = Number(s, pos);
        if (!n) return false;
        if (step.kind == Step::Line) m.line = *n;
        else if (step.kind == Step::Column) m.column = *n;
        break;
      }
    }
  }
  return true;
}

}  // namespace

// The places in [low, high] where one of a few bytes stands (every place
// when none is given), found from either end with memchr and memrchr. Each
// byte's last find is kept, so that a scan in one direction reads the line
// once however many places it asks about.
class Candidates {
 public:
  Candidates(string_view s, string_view bytes, std::size_t low, std::size_t high)
      : s_(s), bytes_(bytes), low_(low), high_(high) {}

  // The first place at or after at, npos when none.
  std::size_t from(std::size_t at) {
    if (bytes_.empty()) return at <= high_ ? at : string_view::npos;
    std::size_t best = string_view::npos;
    for (std::size_t b = 0; b < bytes_.size(); ++b) {
      std::size_t& known = found_[b];
      if (known == Unknown || (known != string_view::npos && known < at)) {
        const std::size_t end = std::min(high_ + 1, s_.size());
        const void* hit = at < end ? std::memchr(s_.data() + at, bytes_[b], end - at) : nullptr;
        known = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s_.data()) : string_view::npos;
      }
      best = std::min(best, known);
    }
    return best;
  }

  // The last place at or before at, npos when none.
  std::size_t before(std::size_t at) {
    if (at < low_) return string_view::npos;
    if (bytes_.empty()) return at;
    std::size_t best = string_view::npos;
    for (std::size_t b = 0; b < bytes_.size(); ++b) {
      std::size_t& known = found_[b];
      if (known == Unknown || (known != string_view::npos && known > at)) {
        const std::size_t end = std::min(at + 1, s_.size());
        const void* hit = end > low_ ? memrchr(s_.data() + low_, bytes_[b], end - low_) : nullptr;
        known = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s_.data()) : string_view::npos;
      }
      if (known != string_view::npos && (best == string_view::npos || known > best)) best = known;
    }
    return best;
  }

 private:
  static constexpr std::size_t Unknown = string_view::npos - 1;
  string_view s_, bytes_;
  std::size_t low_, high_;
  std::size_t found_[2] = {Unknown, Unknown};
};

std::optional<FormMatch> MatchForm(const MessageForm& form, FormLine& line) {
  const auto& steps = form.steps;
  const string_view s = line.text();
  FormMatch m;
  std::size_t pos = form.anchored ? 0 : line.start();
  const std::size_t first = pos;
  for (std::size_t i = 0; i < steps.size();) {
    std::size_t next = i;  // the next field from i on
    while (next < steps.size() && !isField(steps[next].kind)) ++next;
    if (next > i) {
      if (!matchFixed(steps, i, next, line, pos, m)) return std::nullopt;
      i = next;
      continue;
    }
    // A field, and the fixed steps after it up to the next field or the
    // end: the field ends where they match (reaching the line's end when
    // nothing follows them). Where they match is looked for once, in one
    // direction: first for %f and %*, last for %m.
    const Step::Kind field = steps[i].kind;
    const std::size_t after = i + 1;
    std::size_t until = after;
    while (until < steps.size() && !isField(steps[until].kind)) ++until;
    const bool last = until == steps.size();
    std::size_t end = s.size(), resume = s.size();
    if (after < until) {
      auto matchesAt = [&](std::size_t at) {
        std::size_t p = at;
        if (!matchFixed(steps, after, until, line, p, m) || (last && p != s.size())) return false;
        end = at;
        resume = p;
        return true;
      };
      bool found = false;
      std::size_t literalTail = 0;  // the bytes of a last run of literals
      for (std::size_t k = after; last && k < until && literalTail != string_view::npos; ++k)
        literalTail = steps[k].kind == Step::Literal ? literalTail + steps[k].text.size() : string_view::npos;
      // Where what follows can begin: its first byte, or a blank.
      const Step& lead = steps[after];
      const string_view bytes = lead.kind == Step::Literal ? string_view(lead.text).substr(0, 1)
                                : lead.kind == Step::Blank ? string_view(" \t")
                                                           : string_view();
      if (last && literalTail != string_view::npos) {  // it can only match at the end
        found = s.size() >= pos + literalTail + (field == Step::File) && matchesAt(s.size() - literalTail);
      } else if (field == Step::Message) {
        Candidates candidates(s, bytes, pos, s.size());
        for (std::size_t at = candidates.before(s.size()); at != string_view::npos && !found;
             at = at > pos ? candidates.before(at - 1) : string_view::npos)
          found = matchesAt(at);
      } else {
        const std::size_t from = pos + (field == Step::File);
        const std::size_t limit = field == Step::File ? std::min(s.size(), pos + LongestName) : s.size();
        Candidates candidates(s, bytes, from, limit);
        for (std::size_t at = candidates.from(from); at != string_view::npos && !found;
             at = at < limit ? candidates.from(at + 1) : string_view::npos)
          found = matchesAt(at);
      }
      if (!found) return std::nullopt;
    }
    const string_view text = s.substr(pos, end - pos);
    if (field == Step::File) {
      if (text.empty() || text.size() > LongestName) return std::nullopt;
      m.file = text;
      m.beforeFile = s.substr(first, pos - first);
    } else if (field == Step::Message) {
      m.message = text;
    }
    pos = resume;
    i = until;
  }
  if (pos != s.size()) return std::nullopt;
  return m;
}

}  // namespace diagnostic_forms

std::optional<FormMatch> MatchMessageForm(const MessageForm& form, string_view line) {
  diagnostic_forms::FormLine subject(line);
  return diagnostic_forms::MatchForm(form, subject);
}

}  // namespace toolkit
