/*
 * Checks how message patterns are parsed and matched, and how files of them are read and ranked.
 * The first test runs a table of pattern and line pairs through parsing and matching; the second
 * feeds a list of lines to the forms-file parser and checks both the forms and the problems it
 * gives. The fixture's tests write real files in a temporary directory, load them, and look at the
 * diagnostic a single output line turns into. Loaded forms and their problems are global to the
 * process, so the fixture clears them after each test, and a rewritten file is loaded again before
 * its effect is checked.
 */
#include "toolkit/messages/message_forms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {
using toolkit::DiagnosticKind;
using toolkit::FormProblem;

// The parts a match found, as one text: file|line|column|letter|message,
// or "-" for no match.
std::string matched(const std::string& pattern, const std::string& line) {
  std::string error;
  auto form = toolkit::ParseMessageForm(pattern, DiagnosticKind::Error, &error);
  // A refused pattern becomes text too, so one table can hold matches, misses and parse errors;
  // the line is never looked at then, which is why those rows leave it empty.
  if (!form) return "parse: " + error;
  auto m = toolkit::MatchMessageForm(*form, line);
  if (!m) return "-";
  // A number the pattern has no field for shows as 0, and a zero kindLetter as nothing between its
  // bars: "%f:%l" on "a.c:3" gives "a.c|3|0||".
  return std::string(m->file) + "|" + std::to_string(m->line) + "|" + std::to_string(m->column) + "|" +
         (m->kindLetter ? std::string(1, m->kindLetter) : "") + "|" + std::string(m->message);
}

TEST(MessageForms, ThePatternLanguage) {
  struct Case {
    const char* pattern;
    std::string line;
    std::string expected;
  };
  const std::string longName(5000, 'n');
  const Case cases[] = {
      {"%f:%l:%c: %m", "a.c:3:5: boom", "a.c|3|5||boom"},
      // A blank matches one or more blanks or tabs, never none.
      {"%f: %l: %m", "a.c: \t 3:  x", "a.c|3|0||x"},
      {"%f: %l", "a.c:3", "-"},
      // Leading blanks are passed over unless the form is anchored; the
      // line's trailing blanks and CR are no part of it.
      {"%f:%l", "   a.c:3  \r", "a.c|3|0||"},
      {"^in %f:%l", "   in a.c:3", "-"},
      {"^ in %f:%l", "   in a.c:3", "a.c|3|0||"},
      {"in %f:%l", "   in a.c:3", "a.c|3|0||"},
      // The whole line: nothing may be left after the pattern.
      {"%f:%l", "a.c:3 and more", "-"},
      {"%f(%l)", "a.c(3)", "a.c|3|0||"},
      {"%f:%l: 100%% %m", "a.c:1: 100% done", "a.c|1|0||done"},
      {"%*: %f:%l", "tool: a.c:4", "a.c|4|0||"},
      {"%f:%l:%t: %m", "a.c:1:w: x", "a.c|1|0|w|x"},
      {"%f:%l:%t: %m", "a.c:1:q: x", "-"},
      {"%f:%l-%e: %m", "a.c:3-9: range", "a.c|3|0||range"},
      // %f ends where what follows it first matches, %m where it last does.
      {"%f:%l:%m", "a b:c:3:x:4:y", "a b:c|3|0||x:4:y"},
      {"%m at %f line %l", "died at home at x.pl line 3", "x.pl|3|0||died at home"},
      {"%m at %f line %l.", "died at x.pl line 3.", "x.pl|3|0||died"},
      // Numbers are one to nine digits; a name is at most 4096 bytes.
      {"%f:%l", "a.c:1234567890", "-"},
      {"%f:%l", "a.c:", "-"},
      {"%f:%l", longName + ":3", "-"},
      {"%f:%l", std::string(4096, 'n') + ":3", std::string(4096, 'n') + "|3|0||"},
      // What a pattern cannot be.
      {"%f:%q", "", "parse: %q is no field: use %f %l %c %e %t %m %* or %%"},
      {"%l: %m", "", "parse: A form needs %f, the file's name"},
      {"%f%m", "", "parse: %f and %m side by side: put text between them"},
      {"%f:%l:%l", "", "parse: %l is in the pattern twice"},
      {"%f:50%", "", "parse: A lone % ends the pattern: %% is a percent sign"},
      {"", "", "parse: A form needs %f, the file's name"},
  };
  for (const Case& c : cases) EXPECT_EQ(matched(c.pattern, c.line), c.expected) << c.pattern << " on " << c.line;
}

TEST(MessageForms, AFormsFileGivesTheFormsOfItsGoodLinesAndTellsTheOthers) {
  // Entries count from 1 in the problems, skipped ones included. Entries 3, 6 and 10 give forms,
  // 4, 5, 7 and 8 give problems, and the comments and the empty entry give neither. A tab parts a
  // pattern from an optional sample that it must match.
  const std::vector<std::string> lines = {
      "# checker's forms",
      "",
      "error checker: error in %f at line %l, col %c\tchecker: error in src/x.c at line 12, col 4",
      "fatal %f:%l: %m",
      "warning %f:%l %m%",
      "note   ^lint %f line %l: %m \t lint x.c line 3: unused",
      "warning checker: %f at %l\tchecker: x.c at line 3",
      "note",
      "   # an indented comment",
      "Warning %f(%l)",
  };
  std::vector<FormProblem> problems;
  const auto forms = toolkit::ParseFormsFile(lines, "C:\\p\\tarveno.forms", problems);
  // Stops the test on a wrong count, since the forms are indexed below.
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].kind, DiagnosticKind::Error);
  EXPECT_EQ(forms[1].kind, DiagnosticKind::Note);
  EXPECT_EQ(forms[2].kind, DiagnosticKind::Warning);
  // The pattern is anchored, yet its sample has a blank after the tab: the form is kept only
  // because blanks around the tab belong to neither side.
  EXPECT_TRUE(toolkit::MatchMessageForm(forms[1], "lint x.c line 3: unused"));
  const std::vector<FormProblem> expected = {
      {"C:\\p\\tarveno.forms", 4, "The kind must be error, warning or note, not \"fatal\""},
      {"C:\\p\\tarveno.forms", 5, "A lone % ends the pattern: %% is a percent sign"},
      {"C:\\p\\tarveno.forms", 7, "The form does not match its own sample"},
      {"C:\\p\\tarveno.forms", 8, "No pattern after the kind"},
  };
  EXPECT_EQ(problems, expected);
}

// The project's forms come first, then the user's, then the built-in
// ones; a file that is not there is no problem.
class UserForms : public ::testing::Test {
 protected:
  // mkdir makes one level at a time, so the parent directory comes first. No forms file is written
  // here; each test adds its own.
  void SetUp() override {
    mkdir(dir_.file("config").c_str(), 0700);
    mkdir(dir_.file("config/tarveno").c_str(), 0700);
    dir_.write("a.c", "\n");
  }
  void TearDown() override {
    toolkit::userMessageForms.clear();
    toolkit::messageFormProblems.clear();
  }
  // The kind and place of the one entry of `line`, or "none".
  std::string entry(const std::string& line) {
    auto entries = toolkit::RecogniseDiagnostics(std::deque<std::string>{line}, platform::GetCurrentDir());
    // More than one entry also gives "none", so a line recognised twice would fail the
    // expectations too.
    if (entries.size() != 1) return "none";
    // Indexed by the value of the kind, so the order here must follow DiagnosticKind.
    const char* kinds[] = {"error", "warning", "note"};
    return std::string(kinds[static_cast<int>(entries[0].kind)]) + " " + entries[0].name + ":" +
           std::to_string(entries[0].line) + ":" + std::to_string(entries[0].column) + " " + entries[0].text;
  }
  // Must stay declared before env_, whose initialiser calls dir_.file(); members are built in
  // declaration order and destroyed in reverse.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_{{{"XDG_CONFIG_HOME", dir_.file("config")}}};
};

TEST_F(UserForms, TheProjectsFormsComeBeforeTheUsersAndTheUsersBeforeTheBuiltInOnes) {
  const std::string line = "checker: a.c at 12, col 4: no good";
  const std::string gcc = "a.c:3: boom";
  EXPECT_EQ(toolkit::UserFormsFile(), platform::HostToDos(dir_.file("config/tarveno/forms")));
  toolkit::LoadMessageForms();
  EXPECT_TRUE(toolkit::messageFormProblems.empty());
  EXPECT_EQ(entry(line), "none");
  EXPECT_EQ(entry(gcc), "error a.c:3:0 boom");

  dir_.write("config/tarveno/forms", "warning checker: %f at %l, col %c: %m\nnote %f:%l: %m\n");
  toolkit::LoadMessageForms();
  EXPECT_EQ(entry(line), "warning a.c:12:4 no good");
  // The built-in form called this line an error before; the user's "note %f:%l: %m" now takes it
  // first.
  EXPECT_EQ(entry(gcc), "note a.c:3:0 boom");

  dir_.write("tarveno.forms", "error checker: %f at %l, col %c: %m\r\nbogus line\r\n");
  toolkit::LoadMessageForms();
  // Both files match this line with the same pattern; "error" instead of "warning" shows that the
  // project's form won. The CR at the line's end does no harm.
  EXPECT_EQ(entry(line), "error a.c:12:4 no good");
  EXPECT_EQ(entry(gcc), "note a.c:3:0 boom");  // the rest of the files still apply
  ASSERT_EQ(toolkit::messageFormProblems.size(), 1u);
  EXPECT_EQ(toolkit::messageFormProblems[0].file, toolkit::ProjectFormsFile());
  EXPECT_EQ(toolkit::messageFormProblems[0].line, 2);
}

TEST_F(UserForms, TheCheckerOfTheReadme) {
  mkdir(dir_.file("src").c_str(), 0700);
  dir_.write("src/x.c", "\n");
  dir_.write("src/y.c", "\n");
  dir_.write("tarveno.forms", "# our checker\nerror checker: %m in %f at line %l, col %c\t"
                              "checker: unused value in src/x.c at line 12, col 4\n");
  toolkit::LoadMessageForms();
  EXPECT_TRUE(toolkit::messageFormProblems.empty());
  EXPECT_EQ(entry("checker: unused value in src/x.c at line 12, col 4"), "error src/x.c:12:4 unused value");
  // %m takes "warning: slow loop"; the kind word at its start overrides the form's own "error" and
  // is left out of the text.
  EXPECT_EQ(entry("checker: warning: slow loop in src/y.c at line 3, col 9"), "warning src/y.c:3:9 slow loop");
  // A form without %m: the entry's text is the line as printed.
  dir_.write("tarveno.forms", "error lint: trouble in %f at line %l\n");
  toolkit::LoadMessageForms();
  // The leading blanks are dropped from the text, and the column is 0 because the form has no %c.
  EXPECT_EQ(entry("  lint: trouble in src/x.c at line 7"), "error src/x.c:7:0 lint: trouble in src/x.c at line 7");
}

TEST_F(UserForms, TheUsersFileIsUnderHomeWithoutTheVariable) {
  testing_support::ScopedEnv env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", dir_.path()}});
  EXPECT_EQ(toolkit::UserFormsFile(), platform::HostToDos(dir_.path() + "/.config/tarveno/forms"));
  // HOME still has the value set above, so a relative XDG_CONFIG_HOME is passed over in favour of
  // .config under HOME.
  testing_support::ScopedEnv relative({{"XDG_CONFIG_HOME", "relative/dir"}});
  EXPECT_EQ(toolkit::UserFormsFile(), platform::HostToDos(dir_.path() + "/.config/tarveno/forms"));
  testing_support::ScopedEnv none({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}});
  // With neither variable there is no place for the file, and the answer is an empty path.
  EXPECT_EQ(toolkit::UserFormsFile(), "");
}

}  // namespace
