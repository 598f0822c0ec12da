// Message forms: the one-line forms of messages as data, in a small
// pattern language, and the files in which a user adds forms of their own.
//
// A pattern is matched against the whole of a line (its trailing blanks
// and carriage return left out):
//   %f  a file name            %l  a line number     %c  a column
//   %e  the end line or column of a range (read, not kept)
//   %t  a kind letter: e error, w warning, n (or i) note, either case
//   %m  the message            %*  any text          %%  a percent sign
//   a blank (or several) matches one or more blanks or tabs; anything else
//   is itself. A pattern that begins with ^ matches only at the line's
//   start; without it, the line's leading blanks are passed over first.
// Numbers are one to nine digits. %f and %* end where what follows them
// first matches, %m where it last does; a file name is at most 4096 bytes.
// Each field is resolved by one scan, never by trying again after a later
// part fails, so matching takes time linear in the line's length.
//
// A message's kind: the form's %t when it has one; else a kind word the
// message begins with ("error:", "warning C4101:", "E:"), read as for
// every form; else the kind of the form.
//
// The forms files: the project's tarveno.forms in the current directory,
// then the user's $XDG_CONFIG_HOME/tarveno/forms (~/.config/tarveno/forms
// when that is not set); their forms come before the built-in ones, the
// project's first. A line is
//   KIND PATTERN               or    KIND PATTERN<TAB>SAMPLE
// with KIND one of error, warning, note; a line whose first character
// that is not a blank is # is a comment, as is a blank line. A form with a
// sample is taken only when it matches the sample.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/messages/diagnostics.h"

namespace toolkit {

// What a built-in form says beyond its pattern and kind. A user's form
// has none of these: its column is passed on as printed.
struct FormTraits {
  bool kindBeforePlace = false;  // the words before %f are the kind word
                                 // ("Error E2010 ping.c 15: text")
  bool noEntry = false;          // a line of this form is taken and gives
                                 // no entry
  // How the tools that print this form count its column; a form many
  // tools share takes the unit of the file's kind where its tools agree
  // on one (ColumnUnitOfFile) and this one otherwise.
  platform::ColumnUnit columns = platform::ColumnUnit::AsPrinted;
  bool columnsOfFile = false;
};

// The unit the tools that name a file of this kind count columns in
// ("x.go": bytes, "x.rs": characters, "x.ts": UTF-16 units; "x.py":
// AsPrinted, its tools count in different units), `otherwise` for a kind
// not known here.
platform::ColumnUnit ColumnUnitOfFile(std::string_view name, platform::ColumnUnit otherwise);

// A parsed pattern. Built by ParseMessageForm; `steps` is its own
// business.
struct MessageForm {
  struct Step {
    enum Kind : unsigned char { Literal, Blank, File, Line, Column, End, KindLetter, Message, Any };
    Kind kind;
    std::string text;  // a Literal's bytes
  };
  std::vector<Step> steps;
  bool anchored = false;
  DiagnosticKind kind = DiagnosticKind::Error;
  FormTraits traits;
};

// The parts of a line a form found. Views into the line matched.
struct FormMatch {
  std::string_view file;
  std::string_view message;
  std::string_view beforeFile;  // the line's text before %f (after its
                                // leading blanks)
  int line = 0;
  int column = 0;
  char kindLetter = 0;  // the %t letter as written, 0 without one
};

// The form a pattern gives, or nullopt with `error` saying why it is none.
std::optional<MessageForm> ParseMessageForm(std::string_view pattern, DiagnosticKind kind,
                                            std::string* error = nullptr);

// The line's parts when the form matches it.
std::optional<FormMatch> MatchMessageForm(const MessageForm& form, std::string_view line);

// The built-in one-line forms, in the order they are tried.
const std::vector<MessageForm>& BuiltInMessageForms();

// A line of a forms file that gave no form: the file (a DOS path), its
// line number and why.
struct FormProblem {
  std::string file;
  int line = 0;
  std::string reason;
  bool operator==(const FormProblem&) const = default;
};

// The forms of a forms file's lines, in their order; what is wrong with a
// line goes to `problems`, and the rest of the lines still give theirs.
std::vector<MessageForm> ParseFormsFile(const std::vector<std::string>& lines, std::string_view file,
                                        std::vector<FormProblem>& problems);

// The forms the recogniser tries before the built-in ones, and what was
// wrong in their files, as LoadMessageForms last read them.
inline std::vector<MessageForm> userMessageForms{};
inline std::vector<FormProblem> messageFormProblems{};

// The DOS paths of the forms files: the project's (in the current
// directory) and the user's ("" when the host names no configuration
// directory).
std::string ProjectFormsFile();
std::string UserFormsFile();

// Reads both forms files again into userMessageForms and
// messageFormProblems. A file that is not there gives no forms.
void LoadMessageForms();

// An error box for each of messageFormProblems (a few at the most, the
// last saying how many more there are) with its file and line, unless the
// same problems were told last time; one key press each.
void TellMessageFormProblems();

}  // namespace toolkit
