// The user's forms files (message_forms.h): read, checked line by line,
// and what was wrong in them told once.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/text/cp437.h"
#include "toolkit/messages/diagnostic_forms.h"
#include "toolkit/messages/message_forms.h"
#include "toolkit/widgets/prompts.h"

namespace toolkit {
namespace {

using std::string_view;
using diagnostic_forms::IsBlank;
using diagnostic_forms::Trim;
using diagnostic_forms::TrimLeft;
using diagnostic_forms::TrimRight;

constexpr std::size_t LongestFormLine = 8192;

// Matches the whole word in any case: "Error" and "ERROR" pass, "errors" gives nullopt, which
// ParseFormsFile reports as a problem.
std::optional<DiagnosticKind> kindOfWord(string_view word) {
  if (platform::SameIgnoringCase(word, "error")) return DiagnosticKind::Error;
  if (platform::SameIgnoringCase(word, "warning")) return DiagnosticKind::Warning;
  if (platform::SameIgnoringCase(word, "note")) return DiagnosticKind::Note;
  return std::nullopt;
}

// The forms of one file appended to `forms`; a file that is not there
// gives none and no problem.
void readFormsFile(const std::string& file, std::vector<MessageForm>& forms, std::vector<FormProblem>& problems) {
  // UserFormsFile gives an empty path when there is no settings directory, so that case ends here
  // too, silently.
  if (file.empty() || !platform::IsFile(file)) return;
  platform::TextReader reader;
  if (!reader.open(file)) {
    problems.push_back({file, 0, std::string("The file cannot be read: ") + std::strerror(errno)});
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; reader.readLine(line, LongestFormLine);) lines.push_back(line);
  // A read that breaks off is reported, yet the lines read before it are still parsed and their
  // forms kept.
  if (reader.failed()) problems.push_back({file, 0, std::string("The file cannot be read: ") + std::strerror(errno)});
  for (MessageForm& form : ParseFormsFile(lines, file, problems)) forms.push_back(std::move(form));
}

// The problems last told, so that the same ones are not told again.
std::vector<FormProblem>& toldProblems() {
  // Starts empty and lasts as long as the program, so a first load without problems compares equal
  // and shows nothing.
  static std::vector<FormProblem> told;
  return told;
}

}  // namespace

// Each line stands alone: a bad one adds a problem and is skipped, and the lines after it are
// still read. Forms come back in the order of their lines.
std::vector<MessageForm> ParseFormsFile(const std::vector<std::string>& lines, string_view file,
                                        std::vector<FormProblem>& problems) {
  std::vector<MessageForm> forms;
  int number = 0;
  for (const std::string& raw : lines) {
    // Counted before blank lines and # lines are skipped, so the number is the line's place in the
    // file, from 1; 0 is left for problems with the file itself.
    ++number;
    auto problem = [&](std::string reason) { problems.push_back({std::string(file), number, std::move(reason)}); };
    string_view line = TrimLeft(raw);
    if (Trim(line).empty() || line.front() == '#') continue;
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
    const string_view word = line.substr(0, wordEnd);
    const auto kind = kindOfWord(word);
    if (!kind) {
      problem("The kind must be error, warning or note, not \"" + std::string(word.substr(0, 12)) + "\"");
      continue;
    }
    string_view rest = TrimLeft(line.substr(wordEnd));
    // The pattern holds no tab: a tab starts the sample.
    const std::size_t tab = rest.find('\t');
    const string_view pattern = TrimRight(rest.substr(0, tab));
    // Without the test for npos, tab + 1 would wrap to 0 and the pattern would be taken as its own
    // sample.
    const string_view sample = tab == string_view::npos ? string_view() : Trim(rest.substr(tab + 1));
    if (pattern.empty()) {
      problem("No pattern after the kind");
      continue;
    }
    std::string why;
    auto form = ParseMessageForm(pattern, *kind, &why);
    if (!form) {
      problem(why);
      continue;
    }
    // The sample is optional; when given, a form that fails to match it is left out.
    if (!sample.empty() && !MatchMessageForm(*form, sample)) {
      problem("The form does not match its own sample");
      continue;
    }
    forms.push_back(std::move(*form));
  }
  return forms;
}

std::string ProjectFormsFile() { return platform::FExpand("tarveno.forms"); }

std::string UserFormsFile() {
  const std::string dir = platform::UserSettingsDir();
  // An empty directory is passed on as it is, since adding the name would make a path at the root.
  return dir.empty() ? dir : dir + "\\forms";
}

// Both shared lists are emptied first, so a second load replaces the first instead of adding to
// it. The project's forms come before the user's in the list.
void LoadMessageForms() {
  userMessageForms.clear();
  messageFormProblems.clear();
  readFormsFile(ProjectFormsFile(), userMessageForms, messageFormProblems);
  readFormsFile(UserFormsFile(), userMessageForms, messageFormProblems);
}

void TellMessageFormProblems() {
  // Once the mistakes are gone the empty list is remembered without a box, so the same mistakes
  // coming back later are told again.
  if (messageFormProblems == toldProblems()) return;
  toldProblems() = messageFormProblems;
  // A few boxes at the most: a file full of mistakes is one fix away.
  constexpr std::size_t MostBoxes = 3;
  const std::size_t count = messageFormProblems.size();
  for (std::size_t i = 0; i < count && i < MostBoxes; ++i) {
    const FormProblem& p = messageFormProblems[i];
    std::string reason = p.reason;
    // With 5 problems the third box ends in "(and 2 more)"; with exactly 3 nothing is added.
    if (i + 1 == MostBoxes && count > MostBoxes)
      reason += " (and " + std::to_string(count - MostBoxes) + " more)";
    if (p.line == 0) FailureBox("Forms not taken from ", p.file, reason);
    else FailureBox("Form not taken, line " + std::to_string(p.line) + " of ", p.file, reason);
  }
}

}  // namespace toolkit
