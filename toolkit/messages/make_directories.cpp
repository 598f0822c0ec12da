// make's own lines (diagnostic_forms.h): the directories it enters and
// leaves, which relative names are looked up in, and its error line.
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/cp437.h"
#include "toolkit/messages/diagnostic_forms.h"

namespace toolkit::diagnostic_forms {
namespace {

using std::string_view;

// "make:", "make[2]:", "/usr/bin/make:", "gmake:": the rest after it.
std::optional<string_view> afterMakeWord(string_view s) {
  auto program = ProgramWord(s);
  if (!program) return std::nullopt;
  string_view word = program->first;
  // The bracketed level goes first, because the version test below accepts only digits and dots
  // after the dash: "gmake-4.3[4]" becomes "gmake-4.3", then "gmake".
  if (word.ends_with(']')) {
    std::size_t open = word.find('[');
    if (open == string_view::npos) return std::nullopt;
    word = word.substr(0, open);
  }
  // A versioned name: "gmake-4.3", "Make-4.3".
  if (std::size_t dash = word.rfind('-'); dash != string_view::npos && dash + 1 < word.size() &&
                                          word.find_first_not_of("0123456789.", dash + 1) == string_view::npos)
    word = word.substr(0, dash);
  // Only the last four letters count, so "/usr/bin/make" and "gmake" pass; the size test keeps the
  // subtraction from wrapping.
  if (word.size() < 4 || !platform::SameIgnoringCase(word.substr(word.size() - 4), "make")) return std::nullopt;
  return program->second;
}

}  // namespace

// True means the line is dealt with, whether it moved the directory stack or added an entry.
bool MakeDirectories::line(string_view s) {
  auto rest = afterMakeWord(s);
  if (!rest) return false;
  for (string_view verb : {string_view("Entering directory "), string_view("Leaving directory ")}) {
    if (!rest->starts_with(verb)) continue;
    string_view quoted = rest->substr(verb.size());
    // A lone quote would pass as both front and back, hence the minimum of two.
    if (quoted.size() < 2 || (quoted.front() != '\'' && quoted.front() != '`') || quoted.back() != '\'')
      return false;
    // The innermost directory is at the back. Leaving pops it without comparing names, and does
    // nothing on an empty stack.
    if (verb.front() == 'E') dirs_.push_back(Normalised(quoted.substr(1, quoted.size() - 2)));
    else if (!dirs_.empty()) dirs_.pop_back();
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
      if (places_.resolve(place.substr(0, colon), d)) {
        d.line = *line;
        d.kind = DiagnosticKind::Error;
        d.text = std::string(place.substr(pos + 2)) + ": " + std::string(Trim(inner.substr(close + 2)));
        places_.add(std::move(d));
        return true;
      }
    }
    colon = place.find(':', colon + 1);
  }
  return false;
}

}  // namespace toolkit::diagnostic_forms
