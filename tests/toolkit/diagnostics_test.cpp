/*
 * Feeds sample output of compilers, linkers, make and interpreters to
 * toolkit::RecogniseDiagnostics and compares the entries that come back with what a user should
 * see. The fixture lays out a small project in a temporary directory; a test passes its text
 * through recognise, which splits it into lines, and usually through brief, which flattens an
 * entry into one string. The files made in SetUp matter as much as the text, since a message
 * naming a file that does not exist there is expected to give no entry. The last test works on
 * hand-made entries and needs no files.
 */
#include "toolkit/diagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "support/temp_dir.h"

namespace {
using toolkit::Diagnostic;
using toolkit::DiagnosticKind;

// The project the samples below were produced on, with the host's own
// tools (gcc 12, clang 14, GNU make 4.3, GNU ld 2.40, Python 3, rustc and
// cargo 1.8x, javac 17, Free Pascal 3.2): every file the messages name
// exists here, so the lines are entries.
class Diagnostics : public ::testing::Test {
 protected:
  // GoogleTest calls this after the fixture object is built, so dir_ already exists. A sample that
  // names a new file needs that name added here, or its line is expected to yield nothing.
  void SetUp() override {
    // The directories come first because TempDir::write opens a plain ofstream, which creates no
    // parent directory and here reports no failure: sub/b.c would just be missing.
    mkdir(dir_.file("sub").c_str(), 0700);
    mkdir(dir_.file("src").c_str(), 0700);
    // A file holds one newline only, yet places such as hello.c:4:16 are expected as entries: what
    // counts is that the file exists, not that it has that line.
    for (const char* name : {"hello.c", "inc.h", "Makefile", "sub/b.c", "sub/Makefile", "l.c",
                             "x.py", "src/main.rs", "X.java", "p.pas", "x.go", "w.c",
                             "my file.c", "caf\xC3\xA9.c"})
      dir_.write(name, "\n");
  }

  // Each line of `text` as a captured line.
  std::vector<Diagnostic> recognise(const std::string& text) {
    // getline drops the "\n" and gives no extra line after a final one, but a blank line in the
    // middle stays as an empty string, and a "\r" stays in its line.
    std::deque<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The second argument is the directory the tools ran in, in DOS form. Names below it are
    // expected back relative to it, such as sub/b.c.
    return toolkit::RecogniseDiagnostics(lines, platform::HostToDos(dir_.path()));
  }

  // name:line:col kind|text, for comparing whole lists at a glance.
  static std::string brief(const Diagnostic& d) {
    // A kind other than Error and Warning prints as N, so notes need no case of their own.
    std::string kind = d.kind == DiagnosticKind::Error ? "E" : d.kind == DiagnosticKind::Warning ? "W" : "N";
    // A place the message does not give shows as 0: "hello.c:6: warning: x" becomes "hello.c:6:0 W
    // [warning] x". The file field is left out, so tests check it separately.
    return d.name + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + " " + kind + " [" +
           d.kindWord + "] " + d.text;
  }

  // Keeps the order of the entries, so comparing two lists also catches a missing, extra or
  // misplaced entry.
  std::vector<std::string> briefs(const std::string& text) {
    std::vector<std::string> out;
    for (const Diagnostic& d : recognise(text)) out.push_back(brief(d));
    return out;
  }

  // GoogleTest builds a fixture for each test, so each gets an empty directory of its own. Its
  // name differs from run to run, which is why samples holding absolute paths splice in
  // dir_.path().
  testing_support::TempDir dir_;
};

using List = std::vector<std::string>;

// The literal is broken before the f of the quoted function name because a hex escape takes as
// many hex digits as follow: "\x98f" would be read as one escape, too large for a char.
TEST_F(Diagnostics, GccThroughMakeWithASubMake) {
  // make in the project: gcc on hello.c (an error in an included header),
  // then make -C sub, whose gcc names b.c relative to sub.
  const std::string output =
      std::string("cc -Wall -c hello.c\n"
      "In file included from hello.c:1:\n"
      "inc.h: In function \xE2\x80\x98" "f\xE2\x80\x99:\n"
      "inc.h:1:22: error: \xE2\x80\x98x\xE2\x80\x99 undeclared (first use in this function)\n"
      "    1 | int f(void) { return x; }\n"
      "      |                      ^\n"
      "inc.h:1:22: note: each undeclared identifier is reported only once for each function it appears in\n"
      "hello.c: In function \xE2\x80\x98main\xE2\x80\x99:\n"
      "hello.c:4:16: error: \xE2\x80\x98y\xE2\x80\x99 undeclared (first use in this function)\n"
      "    4 |   return f() + y;\n"
      "      |                ^\n"
      "hello.c:3:7: warning: unused variable \xE2\x80\x98unused\xE2\x80\x99 [-Wunused-variable]\n"
      "    3 |   int unused;\n"
      "      |       ^~~~~~\n"
      "make: [Makefile:2: all] Error 1 (ignored)\n"
      "make -C sub\n") +
      "make[1]: Entering directory '" + dir_.path() + "/sub'\n"
      "cc -Wall -c b.c\n"
      "b.c: In function \xE2\x80\x98g\xE2\x80\x99:\n"
      "b.c:1:23: error: expected \xE2\x80\x98;\xE2\x80\x99 before \xE2\x80\x98}\xE2\x80\x99 token\n"
      "    1 | int g(void) { return 1 }\n"
      "      |                       ^~\n"
      "      |                       ;\n"
      "make[1]: *** [Makefile:2: all] Error 1\n"
      "make[1]: Leaving directory '" + dir_.path() + "/sub'\n"
      "make: *** [Makefile:3: all] Error 2\n";
  // make's ignored error gives no entry, while its "***" lines do. The first of these comes before
  // "Leaving directory", so its Makefile is sub/Makefile; the second comes after it and means the
  // one at the top.
  EXPECT_EQ(briefs(output),
            (List{"inc.h:1:22 E [error] \xE2\x80\x98x\xE2\x80\x99 undeclared (first use in this function)",
                  "inc.h:1:22 N [note] each undeclared identifier is reported only once for each function it appears in",
                  "hello.c:4:16 E [error] \xE2\x80\x98y\xE2\x80\x99 undeclared (first use in this function)",
                  "hello.c:3:7 W [warning] unused variable \xE2\x80\x98unused\xE2\x80\x99 [-Wunused-variable]",
                  "sub/b.c:1:23 E [error] expected \xE2\x80\x98;\xE2\x80\x99 before \xE2\x80\x98}\xE2\x80\x99 token",
                  "sub/Makefile:2:0 E [] all: Error 1", "Makefile:3:0 E [] all: Error 2"}));
  auto entries = recognise(output);
  // The fifth entry is the one in b.c: its name is relative with a slash, while file is the full
  // path in DOS form.
  EXPECT_EQ(entries[4].file, platform::HostToDos(dir_.file("sub/b.c")));
  EXPECT_EQ(toolkit::DiagnosticCounts(entries), "5 errors, 1 warning, 1 note");
}

TEST_F(Diagnostics, OtherToolsAsTheyWriteTheirMessages) {
  // output is a std::string because the Python sample is put together at run time from the
  // directory's path.
  struct Sample {
    const char* tool;
    std::string output;
    List expected;
  };
  // The text of an entry may stand on another line than its place. Python names the places first,
  // so both frames of the traceback carry the NameError line that follows them; cargo gives the
  // message first and the place after "-->". Summaries without a place, such as collect2's or
  // "Compilation aborted", yield nothing, but ld's missing library is kept with an empty name, as
  // ":0:0". In the cut-short sample a new ESC drops the unfinished sequence before it, and the
  // "\r" does not end the one it stands in, leaving "hello.c:6: warning: x".
  const std::vector<Sample> samples = {
      {"clang",
       "In file included from hello.c:1:\n"
       "./inc.h:1:22: error: use of undeclared identifier 'x'\n"
       "int f(void) { return x; }\n"
       "                     ^\n"
       "2 errors generated.\n",
       {"inc.h:1:22 E [error] use of undeclared identifier 'x'"}},
      {"gcc coloured",
       "\033[01m\033[Khello.c:6:\033[m\033[K \033[01;35m\033[Kwarning: \033[m\033[Kcontrol reaches "
       "end of non-void function [\033[01;35m\033[K-Wreturn-type\033[m\033[K]\n"
       "\033[01m\033[Kw.c:2:16:\033[m\033[K \033[01;31m\033[Kfatal error: \033[m\033[Kzz.h: No such file or directory\n",
       {"hello.c:6:0 W [warning] control reaches end of non-void function [-Wreturn-type]",
        "w.c:2:16 E [fatal error] zz.h: No such file or directory"}},
      // Read as the screen reads it: a CSI cut short by ESC, a title
      // string, a control inside a sequence.
      {"sequences cut short",
       "\033[2\033[mhello.c:6: \033]0;title\007warning: \033[1\r;31mx\n",
       {"hello.c:6:0 W [warning] x"}},
      {"ld",
       "/usr/bin/ld: /tmp/cc1K5AKJ.o: in function `main':\n"
       "l.c:(.text+0x5): undefined reference to `f'\n"
       "collect2: error: ld returned 1 exit status\n"
       "/usr/bin/ld: cannot find -lfoo: No such file or directory\n"
       "/usr/bin/ld: l.c:(.text+0x9): undefined reference to `g'\n",
       {"l.c:0:0 E [] undefined reference to `f'", ":0:0 E [] cannot find -lfoo: No such file or directory",
        "l.c:0:0 E [] undefined reference to `g'"}},
      {"python",
       "Traceback (most recent call last):\n"
       "  File \"" + dir_.path() + "/x.py\", line 4, in <module>\n"
       "    g()\n"
       "  File \"" + dir_.path() + "/x.py\", line 2, in g\n"
       "    return y\n"
       "           ^\n"
       "NameError: name 'y' is not defined\n"
       "  File \"x.py\", line 1\n"
       "    x = (1,\n"
       "        ^\n"
       "SyntaxError: '(' was never closed\n"
       "  File \"<frozen runpy>\", line 88, in _run_code\n",
       {"x.py:4:0 E [] NameError: name 'y' is not defined", "x.py:2:0 E [] NameError: name 'y' is not defined",
        "x.py:1:0 E [] SyntaxError: '(' was never closed"}},
      {"cargo",
       "   Compiling r v0.1.0 (/tmp/s19/r)\n"
       "error[E0425]: cannot find value `y` in this scope\n"
       " --> src/main.rs:3:20\n"
       "  |\n"
       "3 |     println!(\"{}\", y);\n"
       "  |                    ^\n"
       "help: a local variable with a similar name exists\n"
       "warning: unused variable: `a`\n"
       " --> src/main.rs:2:9\n"
       "error: could not compile `r` (bin \"r\") due to 1 previous error\n",
       {"src/main.rs:3:20 E [error[E0425]] cannot find value `y` in this scope",
        "src/main.rs:2:9 W [warning] unused variable: `a`"}},
      {"go",
       "# command-line-arguments\n"
       "./x.go:3:5: undefined: y\n",
       {"x.go:3:5 E [] undefined: y"}},
      {"javac",
       "X.java:3: error: cannot find symbol\n"
       "    int q = y;\n"
       "            ^\n"
       "  symbol:   variable y\n"
       "1 error\n",
       {"X.java:3:0 E [error] cannot find symbol"}},
      {"fpc",
       "Compiling p.pas\n"
       "p.pas(3,11) Error: Identifier not found \"y\"\n"
       "p.pas(5) Fatal: There were 1 errors compiling module, stopping\n"
       "Fatal: Compilation aborted\n",
       {"p.pas:3:11 E [Error] Identifier not found \"y\"",
        "p.pas:5:0 E [Fatal] There were 1 errors compiling module, stopping"}},
      {"Microsoft C",
       "hello.c(4): error C2065: 'y': undeclared identifier\n"
       "hello.c(3,7): warning C4101: 'unused': unreferenced local variable\n",
       {"hello.c:4:0 E [error C2065] 'y': undeclared identifier",
        "hello.c:3:7 W [warning C4101] 'unused': unreferenced local variable"}},
      {"make alone",
       "Makefile:5: *** missing separator.  Stop.\n"
       "make: *** No rule to make target 'zz'.  Stop.\n",
       {"Makefile:5:0 E [] *** missing separator.  Stop."}},
      {"names with blanks and UTF-8 letters",
       "my file.c:2:1: error: expected ';'\n"
       "caf\xC3\xA9.c:7: warning: x\n",
       {"my file.c:2:1 E [error] expected ';'", "caf\xC3\xA9.c:7:0 W [warning] x"}},
  };
  // EXPECT lets the remaining samples run after a mismatch, and the tool's name tells which one
  // failed.
  for (const Sample& sample : samples) EXPECT_EQ(briefs(sample.output), sample.expected) << sample.tool;
}

TEST_F(Diagnostics, OrdinaryOutputIsNoEntry) {
  // Names that are no file, a directory, context lines and figures that
  // look like places.
  EXPECT_EQ(briefs("at 3:00: done\n"
                   "build finished at 12:30:45: ok\n"
                   "sub:3: not a file but a directory\n"
                   "gone.c:3:4: error: a file that does not exist\n"
                   "In file included from hello.c:1,\n"
                   "                 from hello.c:2:\n"
                   "hello.c: In function 'main':\n"
                   "    4 |   return f() + y;\n"
                   "collect2: error: ld returned 1 exit status\n"
                   "hello.c:99999999999: error: too big to be a line\n"
                   "\n"),
            List{});
}

// Entering and leaving must work as a stack: after make[2] leaves, names count from sub again, not
// from the top. b.c:2 therefore gives an entry the first time and none the second, when make[1]
// has left too. The backquote form of make's message is mixed in with the apostrophe form.
TEST_F(Diagnostics, MakeDirectoriesNestAndAbsoluteNamesStayWhole) {
  const std::string sub = dir_.path() + "/sub";
  auto entries = recognise("make[1]: Entering directory '" + sub + "'\n" +
                           "make[2]: Entering directory `" + dir_.path() + "'\n" +
                           "hello.c:1: error: in the top again\n" +
                           "make[2]: Leaving directory `" + dir_.path() + "'\n" +
                           "b.c:2: error: back in sub\n" +
                           "make[1]: Leaving directory '" + sub + "'\n" +
                           "b.c:2: error: no b.c at the top\n" +
                           "/etc/passwd:1: error: outside the run directory\n");
  // ASSERT stops the test here, because the lines below index three entries.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "hello.c");
  EXPECT_EQ(entries[1].name, "sub/b.c");
  EXPECT_EQ(entries[2].name, "/etc/passwd");
  EXPECT_EQ(entries[2].file, "C:\\etc\\passwd");
}

TEST(DiagnosticCounts, CountsInTheirOwnWords) {
  // The three entries are left as constructed, so the expected "2 errors" also relies on Error
  // being the default kind.
  std::vector<Diagnostic> list(3);
  list[1].kind = DiagnosticKind::Warning;
  EXPECT_EQ(toolkit::DiagnosticCounts(list), "2 errors, 1 warning");
  // With no error left, the count of errors disappears instead of reading "0 errors".
  list[0].kind = list[2].kind = DiagnosticKind::Warning;
  EXPECT_EQ(toolkit::DiagnosticCounts(list), "3 warnings");
}

}  // namespace
