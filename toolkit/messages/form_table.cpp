// The built-in one-line forms of the compilers, build tools and shells
// (message_forms.h), and what turns a form's match into an entry.
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/messages/diagnostic_forms.h"
#include "toolkit/messages/message_forms.h"

namespace toolkit {
namespace {

using Kind = DiagnosticKind;

struct Row {
  Kind kind;
  const char* pattern;
  FormTraits traits = {};
};

using Unit = platform::ColumnUnit;

constexpr FormTraits KindBeforePlace{.kindBeforePlace = true};
constexpr FormTraits NoEntry{.noEntry = true};
// The GNU forms: columns as the GNU coding standards and gcc count them,
// in cells (clang's, in bytes, are told by its summary line, and the
// files of other languages by their tools' units).
constexpr FormTraits Gnu{.columns = Unit::Display, .columnsOfFile = true};
// Microsoft's, Free Pascal's and tsc's plain form: not known but for tsc.
constexpr FormTraits Parens{.columnsOfFile = true};
constexpr FormTraits TypeScript{.columns = Unit::Utf16};
// Maven names javac's columns (and the Kotlin compiler's, not known).
constexpr FormTraits Maven{.columnsOfFile = true};

// Tried in this order; the first that matches a line and names a file that
// exists gives the entry. A form that a longer one would shadow comes
// after it ("%f:%l:%m" matches "a.c:3:5: x" too, taking "5: x" for text).
constexpr Row Rows[] = {
    // bash and dash: "a.sh: line 1: text", "a.sh: 1: text". bash shows the
    // line it could not parse after its syntax error: no entry of its own.
    {Kind::Error, "^%f: line %l: `%m'", NoEntry},
    {Kind::Error, "^%f: line %l: %m"},
    {Kind::Error, "^%f: %l: %m"},
    // The classic Unix form and its kin: cc and f77 ("x.c", line 32:
    // error: text), IBM's line.column with a severity letter after its
    // message number ("x.c", line 19.5: 1506-045 (S) text: S and U are
    // errors), and "x.c", line 32 pos 1; text.
    {Kind::Error, "\"%f\", line %l.%c: %* (%t) %m"},
    {Kind::Error, "\"%f\", line %l.%c: %m"},
    {Kind::Error, "\"%f\", line %l pos %c; %m"},
    {Kind::Error, "\"%f\", line %l: %m"},
    {Kind::Error, "\"%f\", line %l"},
    // Gradle's Kotlin compiler: "e: /src/A.kt: (34, 15): text",
    // "w: file:///src/A.kt:3:5 text".
    {Kind::Error, "^e: file://%f:%l:%c %m"},
    {Kind::Warning, "^w: file://%f:%l:%c %m"},
    {Kind::Error, "^e: file://%f:%l:%c"},
    {Kind::Warning, "^w: file://%f:%l:%c"},
    {Kind::Error, "^e: %f: (%l, %c): %m"},
    {Kind::Warning, "^w: %f: (%l, %c): %m"},
    // The Borland compilers: "Error E2010 ping.c 15: text", "Warning pong.c
    // 68: text"; the words before the name are the kind word.
    {Kind::Error, "^Error E%* %f %l: %m", KindBeforePlace},
    {Kind::Error, "^Error %f %l: %m", KindBeforePlace},
    {Kind::Warning, "^Warning W%* %f %l: %m", KindBeforePlace},
    {Kind::Warning, "^Warning %f %l: %m", KindBeforePlace},
    {Kind::Error, "^Fatal F%* %f %l: %m", KindBeforePlace},
    {Kind::Error, "^Fatal %f %l: %m", KindBeforePlace},
    // Microsoft's compilers (MSBuild's "1>" taken off before), Free Pascal:
    // "hello.c(3): error C2065: text", "p.pas(3,11) Error: text".
    {Kind::Error, "%f(%l,%c): %m", Parens},
    {Kind::Error, "%f(%l,%c) %m", Parens},
    {Kind::Error, "%f(%l): %m"},
    {Kind::Error, "%f(%l) %m"},
    {Kind::Error, "%f(%l,%c):", Parens},
    {Kind::Error, "%f(%l,%c)", Parens},
    {Kind::Error, "%f(%l):"},
    {Kind::Error, "%f(%l)"},
    // The linker: a section in place of a line, "a.c:(.text+0x1a): text".
    {Kind::Error, "%f:(%*): %m"},
    // GCC, Clang, Go, javac and the GNU forms: "file:line:col: text",
    // "file:8.23:" (line.column), "file:8-23:" and "file:8.5-9.2:" (ranges:
    // their start), the kind word or letter ("E:") in the text.
    {Kind::Error, "%f:%l:%c:%m", Gnu},
    {Kind::Error, "%f:%l.%c:%m", Gnu},
    {Kind::Error, "%f:%l:%c-%e:%m", Gnu},
    {Kind::Error, "%f:%l:%c-%e.%e:%m", Gnu},
    {Kind::Error, "%f:%l.%c-%e:%m", Gnu},
    {Kind::Error, "%f:%l.%c-%e.%e:%m", Gnu},
    {Kind::Error, "%f:%l-%e:%m"},
    {Kind::Error, "%f:%l-%e.%e:%m"},
    // TypeScript: "src/app.ts:3:5 - error TS2322: text".
    {Kind::Error, "%f:%l:%c - %m", TypeScript},
    {Kind::Error, "%f:%l.%c - %m", TypeScript},
    // Maven (its "[ERROR]" taken off before): "/src/A.java:[651,96] text".
    {Kind::Error, "%f:[%l,%c] %m", Maven},
    {Kind::Error, "%f:[%l,%c]", Maven},
    // A program's name before the file: "lint:x.c:133:17:E: text",
    // "/usr/bin/ld:script.ld:2: text".
    {Kind::Error, "%*:%f:%l:%c:%m", Gnu},
    {Kind::Error, "%*:%f:%l:%m"},
    {Kind::Error, "%f:%l:%m"},
};

// The units of the tools of a language, where they agree.
struct FileUnit {
  const char* extension;
  Unit unit;
};
constexpr FileUnit FileUnits[] = {
    {".go", Unit::Bytes},       // go/token: "column (byte count)"
    {".rs", Unit::Characters},  // rustc --error-format=short
    {".java", Unit::Utf16Tab8}, // javac -XDrawDiagnostics, Maven
    {".sh", Unit::Characters},  {".bash", Unit::Characters},  // shellcheck -f gcc
    {".ml", Unit::Bytes},       {".mli", Unit::Bytes},        // OCaml's positions
    {".py", Unit::AsPrinted},   {".pyi", Unit::AsPrinted},    // bytes in pyflakes, characters in pycodestyle
    {".js", Unit::Utf16},       {".mjs", Unit::Utf16},  {".cjs", Unit::Utf16}, {".jsx", Unit::Utf16},
    {".ts", Unit::Utf16},       {".tsx", Unit::Utf16},  {".mts", Unit::Utf16}, {".cts", Unit::Utf16},
};

}  // namespace

platform::ColumnUnit ColumnUnitOfFile(std::string_view name, platform::ColumnUnit otherwise) {
  for (const FileUnit& f : FileUnits)
    if (name.ends_with(f.extension)) return f.unit;
  return otherwise;
}

const std::vector<MessageForm>& BuiltInMessageForms() {
  static const std::vector<MessageForm> forms = [] {
    std::vector<MessageForm> out;
    for (const Row& row : Rows) {
      auto form = ParseMessageForm(row.pattern, row.kind);
      // A row that is no pattern is a mistake here, met by the first test
      // that recognises a line.
      if (!form) std::abort();
      form->traits = row.traits;
      out.push_back(std::move(*form));
    }
    return out;
  }();
  return forms;
}

namespace diagnostic_forms {
namespace {

bool HasMessage(const MessageForm& form) {
  for (const auto& step : form.steps)
    if (step.kind == MessageForm::Step::Message) return true;
  return false;
}

}  // namespace

bool ApplyForms(const std::vector<MessageForm>& forms, FormLine& line, Places& places) {
  for (const MessageForm& form : forms) {
    const auto m = MatchForm(form, line);
    Diagnostic d;
    if (!m || !places.resolve(m->file, d)) continue;
    if (form.traits.noEntry) return true;
    d.line = m->line;
    d.column = m->column;
    d.columnUnit = form.traits.columnsOfFile ? ColumnUnitOfFile(m->file, form.traits.columns) : form.traits.columns;
    if (m->kindLetter) {
      d.kind = *KindOfLetter(m->kindLetter);
      d.kindWord = std::string(1, m->kindLetter);
      d.text = std::string(Trim(m->message));
    } else if (form.traits.kindBeforePlace) {
      d.kind = form.kind;
      d.kindWord = std::string(Trim(m->beforeFile));
      d.text = std::string(Trim(m->message));
    } else {
      TakeKind(m->message, d);
      // A kind as one letter: "E: text", "W: text".
      if (d.kindWord.empty() && d.text.size() > 2 && d.text[1] == ':' && d.text[2] == ' ' &&
          std::string_view("EWIN").find(d.text[0]) != std::string_view::npos) {
        d.kind = *KindOfLetter(d.text[0]);
        d.kindWord = d.text.substr(0, 1);
        d.text.erase(0, 3);
      } else if (d.kindWord.empty()) {
        d.kind = form.kind;
      }
    }
    // A form without a message of its own (a user's "... at line %l,
    // col %c") shows the line as printed, so the entry still says what
    // was wrong.
    if (d.text.empty() && !HasMessage(form)) d.text = std::string(Trim(line.text()));
    places.add(std::move(d));
    return true;
  }
  return false;
}

}  // namespace diagnostic_forms
}  // namespace toolkit
