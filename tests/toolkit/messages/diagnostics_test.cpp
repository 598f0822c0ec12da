/*
 * Feeds text as compilers, linkers, interpreters and test runners print it to RecogniseDiagnostics
 * and compares the entries that come back with expected ones. The fixture first builds a small
 * project on disk, because a file name in the output counts as a place when that file exists
 * there; recognise splits the text into lines and briefs turns the entries into short strings, so
 * whole lists can be compared in order. Most tests hold the tool output as literals, while two run
 * the tools found on the host and skip those that are missing. Tests that need more files add them
 * to the project before the first call to recognise. The last test works on entries built by hand
 * and needs no files.
 */
#include "toolkit/messages/diagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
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
  // Runs before each test body, so these files are in place when the first line is recognised. The
  // two directories come before the files inside them. A file written here holds a single newline,
  // so an expected line or column has to come from the tool's text and not from the source it
  // points to.
  void SetUp() override {
    mkdir(dir_.file("sub").c_str(), 0700);
    mkdir(dir_.file("src").c_str(), 0700);
    // The last two names are for the sample with blanks and UTF-8 letters; \xC3\xA9 is the
    // two-byte form of an accented e. A sample that names a file outside this list has to create
    // it first, or its line gives no entry.
    for (const char* name : {"hello.c", "inc.h", "Makefile", "sub/b.c", "sub/Makefile", "l.c",
                             "x.py", "src/main.rs", "X.java", "p.pas", "x.go", "w.c",
                             "my file.c", "caf\xC3\xA9.c"})
      dir_.write(name, "\n");
  }

  // Each line of `text` as a captured line.
  std::vector<Diagnostic> recognise(const std::string& text) {
    // getline drops the newline and gives no further line after a final one, so "a\nb\n" becomes
    // two lines. Empty lines in the middle are kept, as some reports are divided by them.
    std::deque<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The run directory goes in as a DOS path, the form the entries' file field has too. Relative
    // names in the output are looked up from here until a make line changes the directory.
    return toolkit::RecogniseDiagnostics(lines, platform::HostToDos(dir_.path()));
  }

  // name:line:col kind|text, for comparing whole lists at a glance.
  static std::string brief(const Diagnostic& d) {
    // A kind other than Error or Warning is shown as N.
    std::string kind = d.kind == DiagnosticKind::Error ? "E" : d.kind == DiagnosticKind::Warning ? "W" : "N";
    return d.name + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + " " + kind + " [" +
           d.kindWord + "] " + d.text;
  }

  // Keeps the order of the entries, so comparing with a List checks order and number as well as
  // content: an extra entry fails like a missing one.
  std::vector<std::string> briefs(const std::string& text) {
    std::vector<std::string> out;
    for (const Diagnostic& d : recognise(text)) out.push_back(brief(d));
    return out;
  }

  // gtest builds a new fixture object for each test, so files that one test adds are not there for
  // the next.
  testing_support::TempDir dir_;
};

using List = std::vector<std::string>;

// Source excerpts, caret lines, "In function" headings and the "(ignored)" make error must give
// nothing, while the make lines with *** do. The "Entering directory" line makes b.c and the inner
// Makefile come out under sub/, and after "Leaving directory" a plain Makefile is the top one
// again. In the first heading the literal is cut before the f, since f is a hex digit and would
// otherwise be read as part of the \x98 escape.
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
  EXPECT_EQ(briefs(output),
            (List{"inc.h:1:22 E [error] \xE2\x80\x98x\xE2\x80\x99 undeclared (first use in this function)",
                  "inc.h:1:22 N [note] each undeclared identifier is reported only once for each function it appears in",
                  "hello.c:4:16 E [error] \xE2\x80\x98y\xE2\x80\x99 undeclared (first use in this function)",
                  "hello.c:3:7 W [warning] unused variable \xE2\x80\x98unused\xE2\x80\x99 [-Wunused-variable]",
                  "sub/b.c:1:23 E [error] expected \xE2\x80\x98;\xE2\x80\x99 before \xE2\x80\x98}\xE2\x80\x99 token",
                  "sub/Makefile:2:0 E [] all: Error 1", "Makefile:3:0 E [] all: Error 2"}));
  // Recognised a second time because the short strings leave out the file field.
  auto entries = recognise(output);
  // Entry 4 is the one from sub. Its name is relative to the run directory, but its file is the
  // full path in DOS form, so both have to follow make into sub.
  EXPECT_EQ(entries[4].file, platform::HostToDos(dir_.file("sub/b.c")));
  // The seven entries are five errors (inc.h, hello.c, sub/b.c and the two Makefiles), the unused
  // variable and the note. The singular forms are checked here along with the plural.
  EXPECT_EQ(toolkit::DiagnosticCounts(entries), "5 errors, 1 warning, 1 note");
}

// Each sample is recognised by a call of its own, so a directory, a pending message or a traceback
// from one tool can't reach the next. Names come out in one form whatever the tool wrote:
// "./inc.h" and the absolute path of x.py both become relative to the project.
TEST_F(Diagnostics, OtherToolsAsTheyWriteTheirMessages) {
  struct Sample {
    // Printed when the comparison fails, to tell which sample it was.
    const char* tool;
    // A std::string and not a literal, because the Python sample puts the path of the temporary
    // directory into its text.
    std::string output;
    // The kind word is kept as the tool spelled it, with its code: "error[E0425]" for cargo,
    // "error C2065" for Microsoft C, "Fatal" for Free Pascal.
    List expected;
  };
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
  // EXPECT and not ASSERT, so one failing tool doesn't hide the results of those after it.
  for (const Sample& sample : samples) EXPECT_EQ(briefs(sample.output), sample.expected) << sample.tool;
}

// The forms of the other tools a programmer runs from here, each with the
// place it names: the lines as the tools print them (CMake 3.25, bash and
// dash, shellcheck 0.9, Perl 5.36, javac and java 17, Node 20, valgrind
// 3.19 and gcc's sanitizers printed theirs on this project; the others are
// the tools' documented forms).
TEST_F(Diagnostics, TheFormsOfOtherToolsWithTheirPlaces) {
  // These are added to the files from SetUp. Both foo.t and t/foo.t exist so that a mix-up of the
  // two would show, and Y.java lies under src/org/x because a Java frame gives just "Y.java" and
  // the class org.x.Y, from which the directory has to be found.
  for (const char* name : {"CMakeLists.txt", "cmake/x.cmake", "a.sh", "autogen.sh", "test.pl", "store.pm",
                           "main.php", "x.rb", "foo.t", "t/foo.t", "src/org/x/Y.java", "vtest.c", "src/a.c",
                           "src/app.js", "src/A.java", "src/A.kt", "src/app.ts", "main.cpp", "ping.c",
                           "pong.c", "x.ml", "gnu.c", "make.mk", "link.ld"}) {
    // For a name without a directory the parent is the project itself, and create_directories
    // accepts one that already exists.
    std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
    dir_.write(name, "\n");
  }
  // Put in front of names in the samples where a tool prints absolute paths; the expected names
  // are still relative.
  const std::string d = dir_.path();
  struct Sample {
    // One sample may hold several reports. In valgrind's, the second message starts afresh, so
    // vtest.c:180 is an error of its own and not a note to the first.
    std::string output;
    // In the Java, sanitizer and Node traces the first frame whose file exists is the error and
    // the later ones are notes with the same message. Frames in the tools' own libraries, such as
    // Objects.java or node:internal, name no file of the project and give nothing. The sanitizer's
    // SUMMARY line repeats a place already listed and adds no entry.
    List expected;
  };
  const std::vector<Sample> samples = {
      // CMake: the error, the first line of its message, its call stack.
      {"CMake Error at CMakeLists.txt:23 (add_executable):\n"
       "  Cannot find source file:\n"
       "\n"
       "    nosuch.c\n"
       "\n",
       {"CMakeLists.txt:23:0 E [Error] add_executable: Cannot find source file:"}},
      {"CMake Warning (dev) at cmake/x.cmake:19 (message):\n"
       "  careful\n"
       "Call Stack (most recent call first):\n"
       "  cmake/x.cmake:5 (f)\n"
       "  CMakeLists.txt:3 (include)\n"
       "This warning is for project developers.  Use -Wno-dev to suppress it.\n"
       "  CMakeLists.txt:4 (not a call stack any more)\n",
       {"cmake/x.cmake:19:0 W [Warning (dev)] message: careful", "cmake/x.cmake:5:0 N [] message: careful",
        "CMakeLists.txt:3:0 N [] message: careful"}},
      // The shells and shellcheck.
      {"a.sh: line 1: ls-l: command not found\n"
       "a.sh: line 4: syntax error near unexpected token `then'\n"
       "a.sh: line 4: `if then'\n"
       "a.sh: 3: ls-l: not found\n",
       {"a.sh:1:0 E [] ls-l: command not found", "a.sh:4:0 E [] syntax error near unexpected token `then'",
        "a.sh:3:0 E [] ls-l: not found"}},
      {"\n"
       "In autogen.sh line 48:\n"
       "echo $x   $y\n"
       "          ^-- SC2154 (warning): y is referenced but not assigned.\n"
       "          ^-- SC2086 (info): Double quote to prevent globbing and word splitting.\n"
       "\n"
       "Did you mean: \n"
       "echo $x   \"$y\"\n",
       {"autogen.sh:48:11 W [warning] SC2154: y is referenced but not assigned.",
        "autogen.sh:48:11 N [info] SC2086: Double quote to prevent globbing and word splitting."}},
      // Perl, PHP, Ruby, Perl's tests.
      {"Died at test.pl line 27.\n"
       "Can't call method \"foo\" on an undefined value at store.pm line 90, <STDIN> line 2.\n"
       "syntax error at test.pl line 3, near \"foo bar\"\n"
       "Execution of test.pl aborted due to compilation errors.\n",
       {"test.pl:27:0 E [] Died", "store.pm:90:0 E [] Can't call method \"foo\" on an undefined value",
        "test.pl:3:0 E [] syntax error, near \"foo bar\""}},
      {"#   Failed test 'second'\n"
       "#   at t/foo.t line 3.\n"
       "# Failed test 1 in foo.t at line 6\n",
       {"t/foo.t:3:0 E [] Failed test 'second'", "foo.t:6:0 E [] Failed test 1"}},
      {"PHP Parse error:  syntax error, unexpected end of file in " + d + "/main.php on line 59\n"
       "PHP Warning:  Undefined variable $x in main.php on line 3\n",
       {"main.php:59:0 E [Parse error] syntax error, unexpected end of file",
        "main.php:3:0 W [Warning] Undefined variable $x"}},
      {"x.rb:2:in 'f': undefined local variable or method 'y' for main (NameError)\n"
       "\tfrom x.rb:3:in '<main>'\n"
       "[x.rb:28:in 'f'\n",
       {"x.rb:2:0 E [] in 'f': undefined local variable or method 'y' for main (NameError)",
        "x.rb:3:0 N [] in '<main>'", "x.rb:28:0 N [] in 'f'"}},
      // Stack traces: Java, valgrind, the sanitizers, Node.
      {"Exception in thread \"main\" java.lang.NullPointerException: boom\n"
       "\tat java.base/java.util.Objects.requireNonNull(Objects.java:209)\n"
       "\tat org.x.Y.doGet(Y.java:172)\n"
       "\tat org.x.Y.main(Y.java:7)\n"
       "\tat jdk.internal.reflect.NativeMethodAccessorImpl.invoke0(Native Method)\n",
       {"src/org/x/Y.java:172:0 E [] Exception in thread \"main\" java.lang.NullPointerException: boom",
        "src/org/x/Y.java:7:0 N [] Exception in thread \"main\" java.lang.NullPointerException: boom"}},
      {"==13== Invalid read of size 4\n"
       "==13==    at 0x109163: main (vtest.c:4)\n"
       "==13==  Address 0x4a42044 is 0 bytes after a block of size 4 alloc'd\n"
       "==13==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
       "==13==    by 0x80: main (vtest.c:180)\n"
       "==13== \n"
       "==13== ERROR SUMMARY: 1 errors from 1 contexts (suppressed: 0 from 0)\n",
       {"vtest.c:4:0 E [] Invalid read of size 4",
        "vtest.c:180:0 E [] Address 0x4a42044 is 0 bytes after a block of size 4 alloc'd"}},
      {"==14009==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000014\n"
       "READ of size 4 at 0x602000000014 thread T0\n"
       "    #0 0x4f5 in main " + d + "/src/a.c:3:5\n"
       "    #1 0x7faa in __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58\n"
       "    #2 0x5584 in _start (/tmp/atest+0x10f0)\n"
       "    #3 0x5585 in f(int, char) " + d + "/src/a.c:9\n"
       "SUMMARY: AddressSanitizer: heap-buffer-overflow " + d + "/src/a.c:3 in main\n",
       {"src/a.c:3:5 E [] AddressSanitizer: heap-buffer-overflow on address 0x602000000014",
        "src/a.c:9:0 N [] AddressSanitizer: heap-buffer-overflow on address 0x602000000014"}},
      {"ReferenceError: y is not defined\n"
       "    at f (" + d + "/src/app.js:3:5)\n"
       "    at Object.<anonymous> (" + d + "/src/app.js:4:1)\n"
       "    at Module._compile (node:internal/modules/cjs/loader:1521:14)\n"
       "    at " + d + "/src/app.js:9:2\n"
       "    at async f (file://" + d + "/src/app.js:10:3)\n",
       {"src/app.js:3:5 E [] ReferenceError: y is not defined", "src/app.js:4:1 N [] ReferenceError: y is not defined",
        "src/app.js:9:2 N [] ReferenceError: y is not defined",
        "src/app.js:10:3 N [] ReferenceError: y is not defined"}},
      // JVM builds.
      {"[ERROR] " + d + "/src/A.java:[651,96] ';' expected\n"
       "[WARNING] src/A.java:[111,53] [deprecation] f() in A has been deprecated\n"
       "[INFO] BUILD FAILURE\n",
       {"src/A.java:651:96 E [] ';' expected", "src/A.java:111:53 W [] [deprecation] f() in A has been deprecated"}},
      {"e: " + d + "/src/A.kt: (34, 15): Unresolved reference: y\n"
       "w: file://" + d + "/src/A.kt:3:5 Variable 'x' is never used\n",
       {"src/A.kt:34:15 E [] Unresolved reference: y", "src/A.kt:3:5 W [] Variable 'x' is never used"}},
      // TypeScript, MSBuild, Ant, the Borland compilers, OCaml.
      {"src/app.ts:3:5 - error TS2322: Type 'string' is not assignable to type 'number'.\n"
       "\n"
       "3     x = \"a\";\n",
       {"src/app.ts:3:5 E [error TS2322] Type 'string' is not assignable to type 'number'."}},
      {"1>main.cpp(29): error C2144: syntax error: 'int' should be preceded by ';'\n"
       "    [javac] " + d + "/src/A.java:27: error: cannot find symbol\n",
       {"main.cpp:29:0 E [error C2144] syntax error: 'int' should be preceded by ';'",
        "src/A.java:27:0 E [error] cannot find symbol"}},
      {"Error E2010 ping.c 15: Unable to open include file 'x.h'\n"
       "Warning W8004 pong.c 68: 'i' is assigned a value that is never used in function main\n"
       "Warning pong.c 70: Call to function 'f' with no prototype\n",
       {"ping.c:15:0 E [Error E2010] Unable to open include file 'x.h'",
        "pong.c:68:0 W [Warning W8004] 'i' is assigned a value that is never used in function main",
        "pong.c:70:0 W [Warning] Call to function 'f' with no prototype"}},
      {"File \"x.ml\", line 65, characters 2-145:\n"
       "65 |   let y = z in\n"
       "          ^\n"
       "Error: Unbound value z\n",
       {"x.ml:65:3 E [Error] Unbound value z"}},
      // GNU forms and make's versioned names.
      {"gnu.c:8.23: syntax error\n"
       "gnu.c:8-23: a range of lines\n"
       "gnu.c:8.5-9.2: a range with columns\n"
       "lint:gnu.c:133:17:E: text\n"
       "gmake-4.3[4]: *** [make.mk:1119: all] Error 2\n"
       "Make-4.3: *** [make.mk:12: x] Error 1\n",
       {"gnu.c:8:23 E [] syntax error", "gnu.c:8:0 E [] a range of lines", "gnu.c:8:5 E [] a range with columns",
        "gnu.c:133:17 E [E] text", "make.mk:1119:0 E [] all: Error 2", "make.mk:12:0 E [] x: Error 1"}},
      // The linker's script error: no blank after its name.
      {"/usr/bin/ld:" + d + "/link.ld:2: syntax error\n", {"link.ld:2:0 E [] syntax error"}},
  };
  // These samples have no tool name, so the output itself is printed to tell which one failed.
  for (const Sample& sample : samples) EXPECT_EQ(briefs(sample.output), sample.expected) << sample.output;
}

// The classic "x.c", line 32 family and the other forms quoted on their
// own, one sample each.
TEST_F(Diagnostics, TheClassicFormsAndOtherQuotedLines) {
  // The f.f, ibm.c, cc.c and pos.c samples quote their names, and the quotes must be taken off
  // before the file is looked up.
  for (const char* name : {"x.ml", "x.rb", "cmake/x.cmake", "src/A.java", "cc.c", "f.f", "ibm.c", "pos.c"}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
    dir_.write(name, "\n");
  }
  const std::string d = dir_.path();
  struct Sample {
    // Mostly a single line; the OCaml sample needs a second one, as its message comes after the
    // place.
    std::string line;
    // Exactly one entry is expected. For "from x.rb:12" there is no text at all, so the string
    // ends in the blank that brief puts after the brackets.
    std::string expected;
  };
  const std::vector<Sample> samples = {
      {"File \"x.ml\", lines 5-8, characters 20-155:\nError: Some record fields are undefined: b",
       "x.ml:5:21 E [Error] Some record fields are undefined: b"},
      {"\tfrom x.rb:12", "x.rb:12:0 N [] "},
      {"  cmake/x.cmake:19 (include)", "cmake/x.cmake:19:0 N [] include"},
      {"    [checkstyle] [ERROR] " + d + "/src/A.java:12:5: Missing a Javadoc comment. [MissingJavadocMethod]",
       "src/A.java:12:5 E [] Missing a Javadoc comment. [MissingJavadocMethod]"},
      {"\"cc.c\", line 32: error: undefined symbol: y", "cc.c:32:0 E [error] undefined symbol: y"},
      {"\"cc.c\", line 3: warning: implicit function declaration: f",
       "cc.c:3:0 W [warning] implicit function declaration: f"},
      {"\"f.f\", line 5: Error: Declaration error for x", "f.f:5:0 E [Error] Declaration error for x"},
      {"\"ibm.c\", line 19.5: 1506-045 (S) Undeclared identifier y.",
       "ibm.c:19:5 E [] 1506-045 (S) Undeclared identifier y."},
      {"\"ibm.c\", line 7.12: 1506-068 (W) Operation between types \"int*\" and \"int\" is not allowed.",
       "ibm.c:7:12 W [W] Operation between types \"int*\" and \"int\" is not allowed."},
      {"\"pos.c\", line 32 pos 1; undeclared identifier", "pos.c:32:1 E [] undeclared identifier"},
      {"\"cc.c\", line 40", "cc.c:40:0 E [] \"cc.c\", line 40"},
  };
  // The expected string is wrapped in a List, so a second entry from the same line would fail too.
  for (const Sample& sample : samples) EXPECT_EQ(briefs(sample.line), List{sample.expected}) << sample.line;
}

// Each tool's column in the unit it counts: gcc's cells, clang's bytes
// (told by its summary), Go's bytes, rustc's characters, javac's UTF-16
// units with tabs to 8, Node's and TypeScript's UTF-16 units,
// shellcheck's caret; a form whose tools disagree leaves it as printed.
TEST_F(Diagnostics, EachToolsColumnsAreInItsUnit) {
  // The extension matters here, since "name:3:5: message" looks alike in many tools: x.go gives
  // bytes and s.py is left as printed.
  for (const char* name : {"src/app.ts", "app.js", "a.sh", "x.ml", "K.java", "s.py"}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
    dir_.write(name, "\n");
  }
  using Unit = platform::ColumnUnit;
  // Two samples can have the same form and still differ in unit. The hello.c lines are both
  // "name:line:col: error:", and it is the "1 error generated." after the second that makes its
  // column bytes instead of cells, so the unit may be settled by a line that comes later than the
  // entry.
  struct Sample {
    std::string output;
    // Shellcheck has two units: the form with a caret expands tabs to 8, as the caret stands under
    // a line printed that way, while the one-line form "a.sh:2:7: note:" counts plain characters.
    Unit unit;
  } samples[] = {
      {"hello.c:4:16: error: 'y' undeclared", Unit::Display},
      {"hello.c:4:20: error: use of undeclared identifier 'y'\n1 error generated.", Unit::Bytes},
      {"./x.go:3:5: undefined: y", Unit::Bytes},
      {"error[E0425]: cannot find value `y`\n --> src/main.rs:3:20", Unit::Characters},
      {"src/main.rs:3:20: error[E0425]: cannot find value `y`", Unit::Characters},
      {"K.java:2:28: compiler.err.cant.resolve.location: kindname.variable, y", Unit::Utf16Tab8},
      {"src/app.ts:3:5 - error TS2322: Type 'string' is not assignable", Unit::Utf16},
      {"src/app.ts(3,5): error TS2322: Type 'string' is not assignable", Unit::Utf16},
      {"TypeError: x\n    at f (" + dir_.path() + "/app.js:3:5)", Unit::Utf16},
      {"In a.sh line 2:\n\techo $y\n        ^-- SC2086 (info): Double quote", Unit::CharactersTab8},
      {"a.sh:2:7: note: Double quote to prevent globbing [SC2086]", Unit::Characters},
      {"File \"x.ml\", line 3, characters 2-5:\nError: Unbound value z", Unit::Bytes},
      {"p.pas(3,11) Error: Identifier not found", Unit::AsPrinted},
      {"s.py:3:5: E231 missing whitespace after ','", Unit::AsPrinted},
  };
  for (const Sample& sample : samples) {
    // Works on the entries themselves, as brief leaves the unit out.
    const auto entries = recognise(sample.output);
    // ASSERT, because entries[0] below must not be read from an empty list. The count also shows
    // that summary and caret lines add no entry of their own.
    ASSERT_EQ(entries.size(), 1u) << sample.output;
    EXPECT_EQ(entries[0].columnUnit, sample.unit) << sample.output;
  }
}

// Test runners and tracebacks: the failure at its place, once; the
// project's frames first, the libraries' after them as notes.
TEST_F(Diagnostics, TestFailuresAtTheirPlaceWithTheProjectsFramesFirst) {
  // The .venv and node_modules files lie inside the project directory, so being under it isn't
  // enough to make a frame the project's; the path has to tell that it is a library's.
  for (const char* name : {"tests/test_s.py", "pkg/signer.py", "pkg/bad.py", "tests/test.rs", "src/x.rs",
                           "t.test.js", ".venv/lib/python3.11/site-packages/lib.py", "node_modules/lib/index.js",
                           "src/app.js"}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
    dir_.write(name, "\n");
  }
  const std::string d = dir_.path();
  // Absolute, as tracebacks print it; the expected lists have it relative to the project.
  const std::string lib = d + "/.venv/lib/python3.11/site-packages/lib.py";
  struct Sample {
    const char* tool;
    std::string output;
    // The order is part of what is checked: a library frame that was printed first must come out
    // after the project's frames of the same failure, and as a note.
    List expected;
  };
  const std::vector<Sample> samples = {
      {"pytest",
       "=================================== FAILURES ===================================\n"
       "__________________________________ test_raise __________________________________\n"
       "\n"
       "    def test_raise():\n"
       ">       pkg.signer.sign({})\n"
       "\n"
       "tests/test_s.py:7: \n"
       "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ \n"
       + lib + ":346: in loads\n"
       "    return _default_decoder.decode(s)\n"
       "pkg/signer.py:2: in sign\n"
       "    return helper(x)\n"
       "E       KeyError: 'key'\n"
       "E        +  where x = {}\n"
       "\n"
       "pkg/signer.py:5: KeyError\n"
       "______________________ ERROR collecting tests/test_s.py ______________________\n"
       + lib + ":618: in _importtestmodule\n"
       "    mod = import_path(self.path, mode=importmode, root=self.config.rootpath)\n"
       "<frozen importlib._bootstrap>:1206: in _gcd_import\n"
       "    ???\n"
       "tests/test_s.py:1: in <module>\n"
       "    import pkg.bad\n"
       "E     File \"" + d + "/pkg/bad.py\", line 2\n"
       "E       x = (1,\n"
       "E           ^\n"
       "E   SyntaxError: '(' was never closed\n"
       "=========================== short test summary info ============================\n"
       "FAILED tests/test_s.py::test_raise - KeyError: 'key'\n",
       {"tests/test_s.py:7:0 E [] KeyError: 'key'", "pkg/signer.py:2:0 E [] KeyError: 'key'",
        "pkg/signer.py:5:0 E [] KeyError: 'key'",
        ".venv/lib/python3.11/site-packages/lib.py:346:0 N [] KeyError: 'key'",
        "pkg/bad.py:2:0 E [] SyntaxError: '(' was never closed",
        "tests/test_s.py:1:0 E [] SyntaxError: '(' was never closed",
        ".venv/lib/python3.11/site-packages/lib.py:618:0 N [] SyntaxError: '(' was never closed"}},
      {"python, a library's frame between",
       "Traceback (most recent call last):\n"
       "  File \"" + lib + "\", line 9, in run\n"
       "  File \"" + d + "/pkg/signer.py\", line 5, in helper\n"
       "KeyError: 'key'\n",
       {"pkg/signer.py:5:0 E [] KeyError: 'key'", ".venv/lib/python3.11/site-packages/lib.py:9:0 N [] KeyError: 'key'"}},
      {"cargo test, Rust 1.95",
       "---- t stdout ----\n"
       "\n"
       "thread 't' (13900) panicked at tests/test.rs:1:15:\n"
       "assertion `left == right` failed: boom\n"
       "  left: 1\n"
       " right: 2\n"
       "stack backtrace:\n"
       "   0: __rustc::rust_begin_unwind\n"
       "             at /rustc/59807616e1fa/library/std/src/panicking.rs:689:5\n"
       "   4: test::helper\n"
       "             at ./tests/test.rs:1:15\n"
       "   5: test::t\n"
       "             at ./tests/test.rs:4:5\n"
       "note: Some details are omitted, run with `RUST_BACKTRACE=full` for a verbose backtrace.\n",
       {"tests/test.rs:1:15 E [] assertion `left == right` failed: boom",
        "tests/test.rs:4:5 N [] assertion `left == right` failed: boom"}},
      {"Rust before 1.73, and the main thread",
       "thread 'main' panicked at 'index out of bounds', src/x.rs:16:1\n"
       "thread 'main' panicked at src/x.rs:3:5:\n"
       "called `Option::unwrap()` on a `None` value\n",
       {"src/x.rs:16:1 E [] index out of bounds", "src/x.rs:3:5 E [] called `Option::unwrap()` on a `None` value"}},
      {"node --test",
       "\xE2\x9C\x96 adds (2.5ms)\n"
       "  AssertionError [ERR_ASSERTION]: Expected values to be strictly equal:\n"
       "  \n"
       "  2 !== 3\n"
       "  \n"
       "      at TestContext.<anonymous> (" + d + "/t.test.js:5:10)\n"
       "      at Test.runInAsyncScope (node:async_hooks:206:9)\n"
       "\xE2\x84\xB9 fail 1\n"
       "\n"
       "\xE2\x9C\x96 failing tests:\n"
       "\n"
       "test at t.test.js:4:1\n"
       "\xE2\x9C\x96 adds (2.5ms)\n"
       "  AssertionError [ERR_ASSERTION]: Expected values to be strictly equal:\n"
       "      at TestContext.<anonymous> (" + d + "/t.test.js:5:10)\n",
       {"t.test.js:5:10 E [] AssertionError [ERR_ASSERTION]: Expected values to be strictly equal:"}},
      {"node, a package's frame first",
       "TypeError: x is not a function\n"
       "    at f (" + d + "/node_modules/lib/index.js:3:5)\n"
       "    at g (" + d + "/src/app.js:4:1)\n",
       {"src/app.js:4:1 E [] TypeError: x is not a function",
        "node_modules/lib/index.js:3:5 N [] TypeError: x is not a function"}},
  };
  // The short tool name is printed on failure, as these outputs are long.
  for (const Sample& sample : samples) EXPECT_EQ(briefs(sample.output), sample.expected) << sample.tool;
}

// The test runners this host has, on a project with a failing test: the
// first entry is the project's file at the failure.
TEST_F(Diagnostics, TestRunnersOnThisHost) {
  // One real run: the probe, the files to write, the command to start and the place expected
  // first.
  struct Run {
    const char* probe;  // the runner is there when this succeeds
    // Pairs of name and content. All runs share one directory, so files from an earlier run are
    // still there in a later one.
    std::vector<std::pair<const char*, const char*>> files;
    const char* command;
    // Just name:line:column, because the wording of the messages may differ between versions of a
    // runner.
    const char* entry;
  };
  const std::vector<Run> runs = {
      {"/usr/bin/python3 -m pytest --version",
       {{"pkg/__init__.py", ""}, {"pkg/signer.py", "def sign(x):\n    return x[\"key\"]\n"},
        {"tests/test_s.py", "import pkg.signer\n\ndef test_sign():\n    pkg.signer.sign({})\n"}},
       "/usr/bin/python3 -m pytest -p no:cacheprovider", "tests/test_s.py:4:0"},
      {"/usr/bin/python3 -m pytest --version",
       {{"pkg/__init__.py", ""}, {"pkg/bad.py", "def f():\n    x = (1,\n"}, {"tests/test_b.py", "import pkg.bad\n"}},
       "/usr/bin/python3 -m pytest -p no:cacheprovider tests/test_b.py", "pkg/bad.py:2:0"},
      {"python3 --version",
       {{"t.py", "import unittest, json\nclass T(unittest.TestCase):\n    def test_a(self):\n"
                 "        json.loads('{bad')\n"}},
       "python3 -m unittest t", "t.py:4:0"},
      {"cargo --version",
       {{"Cargo.toml", "[package]\nname = \"k\"\nversion = \"0.1.0\"\nedition = \"2021\"\n"},
        {"src/lib.rs", "pub fn f() -> i32 { 1 }\n"},
        {"tests/t.rs", "#[test]\nfn t() {\n    assert_eq!(k::f(), 2);\n}\n"}},
       "rm -f src/main.rs && RUST_BACKTRACE=1 CARGO_TARGET_DIR=target cargo test -q --offline", "tests/t.rs:3:5"},
      {"node --version",
       {{"t.test.js", "const test = require('node:test');\nconst assert = require('node:assert');\n"
                      "test('adds', () => {\n  assert.strictEqual(1 + 1, 3);\n});\n"}},
       "node --test --test-reporter=spec", "t.test.js:4:10"},
  };
  for (const Run& run : runs) {
    // Skips this run alone and goes on with the next. On a host with none of the runners the test
    // passes without having checked anything.
    if (std::system((std::string(run.probe) + " >/dev/null 2>&1").c_str()) != 0) continue;
    for (const auto& [name, text] : run.files) {
      std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
      // Replaces the content where the name is already there.
      dir_.write(name, text);
    }
    // The inner parentheses make the redirections cover a whole "a && b" command and not just its
    // last part. Input comes from /dev/null so that no tool can wait for the keyboard. The exit
    // status isn't looked at, since these runs are meant to fail.
    std::system(("cd '" + dir_.path() + "' && (" + run.command + ") > run.out 2>&1 < /dev/null").c_str());
    const std::string output = dir_.read("run.out");
    const auto entries = recognise(output);
    // Has to stop the test here, as front() on an empty list is undefined. The captured output is
    // printed, for without it a failure on another host could hardly be understood.
    ASSERT_FALSE(entries.empty()) << run.command << ":\n" << output;
    const Diagnostic& first = entries.front();
    EXPECT_EQ(first.name + ":" + std::to_string(first.line) + ":" + std::to_string(first.column), run.entry)
        << run.command << "\n" << output;
    // The first entry must be the failure itself and not a note from its stack.
    EXPECT_EQ(first.kind, DiagnosticKind::Error) << run.command;
  }
}

// The tools this host has, run for real on small faulty files: each run's
// output gives the entry at the place of the fault.
TEST_F(Diagnostics, RealRunsOfTheToolsOnThisHost) {
  struct Run {
    const char* tool;     // skipped when the host has none
    const char* file;     // written with `text` before the run
    const char* text;
    const char* command;  // run in the project, its output captured
    const char* entry;    // name:line:col of the first entry
  };
  const Run runs[] = {
      {"cmake", "CMakeLists.txt", "cmake_minimum_required(VERSION 3.10)\nproject(p NONE)\nmessage(SEND_ERROR boom)\n",
       "cmake -S . -B cmake-build", "CMakeLists.txt:3:0"},
      {"bash", "a.sh", "echo hi\nls-l-no-such-command\n", "bash a.sh", "a.sh:2:0"},
      {"dash", "d.sh", "\nls-l-no-such-command\n", "dash d.sh", "d.sh:2:0"},
      {"shellcheck", "q.sh", "#!/bin/sh\necho $y\n", "shellcheck q.sh", "q.sh:2:6"},
      {"perl", "t.pl", "use strict;\nsub f { die \"bad\" }\nf();\n", "perl t.pl", "t.pl:2:0"},
      {"ruby", "x.rb", "def f\n  y\nend\nf\n", "ruby x.rb", "x.rb:2:0"},
      {"javac", "src/org/x/Y.java",
       "package org.x;\npublic class Y {\n  public static void main(String[] a) {\n    String s = null;\n"
       "    System.out.println(s.length());\n  }\n}\n",
       "javac -d classes src/org/x/Y.java && java -cp classes org.x.Y", "src/org/x/Y.java:5:0"},
      {"node", "app.js", "function f() {\n  y();\n}\nf();\n", "node app.js", "app.js:2:3"},
      {"valgrind", "v.c", "#include <stdlib.h>\nint main(void) {\n  int *p = malloc(4);\n  int v = p[1];\n"
       "  free(p);\n  return v;\n}\n",
       "cc -g -O0 -o v v.c && valgrind -q ./v", "v.c:4:0"},
      {"cc", "s.c", "#include <stdlib.h>\nint main(void) {\n  int *p = malloc(4);\n  int v = p[1];\n"
       "  free(p);\n  return v;\n}\n",
       "cc -g -fsanitize=address -o s s.c && ASAN_OPTIONS=detect_leaks=0 ./s", "s.c:4:"},
  };
  for (const Run& run : runs) {
    // The shell's own "command -v" looks the tool up without starting it. When it isn't found, the
    // loop goes on to the next tool.
    if (std::system((std::string("command -v ") + run.tool + " >/dev/null 2>&1").c_str()) != 0) continue;
    std::filesystem::create_directories(std::filesystem::path(dir_.file(run.file)).parent_path());
    // x.rb gets its content here in place of the newline from SetUp in case the two share a name;
    // each command relies on the text just written.
    dir_.write(run.file, run.text);
    const std::string out = dir_.file("run.out");
    // Output and errors go to one file in the order they are written, as the user would see them.
    // The status is ignored because a faulty program is expected to fail.
    std::system(("cd '" + dir_.path() + "' && (" + run.command + ") > '" + out + "' 2>&1 < /dev/null").c_str());
    const std::string output = dir_.read("run.out");
    std::vector<std::string> places;
    // Collects every place and not just the first, though it is the first that is compared.
    for (const Diagnostic& d : recognise(output))
      places.push_back(d.name + ":" + std::to_string(d.line) + ":" + std::to_string(d.column));
    // Stops before front() is called on an empty list.
    ASSERT_FALSE(places.empty()) << run.tool << ":\n" << output;
    // Compares the beginning only, so that "s.c:4:" fits whatever column the compiler recorded for
    // the read.
    EXPECT_TRUE(places.front().starts_with(run.entry)) << run.tool << ": " << places.front() << "\n" << output;
  }
}

// The first text uses names that do exist, such as hello.c and the directory sub, so those lines
// must be refused for their form: an include chain, a heading, a directory, or a line number of
// 99999999999, which doesn't fit in 32 bits. The second has the forms of the earlier tests with
// names that aren't there, so the missing file must be what refuses them. A check loosened for a
// new tool is likely to show up here first.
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
  // The other tools' forms on names that are no file, and lines that only
  // look like them.
  EXPECT_EQ(briefs("CMake Error at gone.txt:3 (message):\n"
                   "  boom\n"
                   "  hello.c:3 (not a call stack without its report)\n"
                   "In gone.sh line 3:\n"
                   "^-- SC2086 (info): Double quote\n"
                   "Died at gone.pl line 2.\n"
                   "the meeting at noon line 5 was moved\n"
                   "from gone.rb:3:in 'f'\n"
                   "\tat org.x.Gone.f(Gone.java:3)\n"
                   "\tat org.x.Y.f(Native Method)\n"
                   "    at f (node:internal/loader:12:3)\n"
                   "==12==    at 0x1: main (gone.c:3)\n"
                   "    #0 0x4f5 in main /nowhere/a.c:3:5\n"
                   "PHP Warning:  x in gone.php on line 3\n"
                   "Error 2 at 3:00\n"
                   "Warning: 3 things\n"
                   "[INFO] Building jar: /x/y.jar\n"
                   "1> Build started\n"
                   "e: something went wrong\n"
                   "gone.sh: line 3: x: command not found\n"),
            List{});
}

// The directories have to be kept as a stack. After both "Entering" lines the top project is
// current, so hello.c is found; leaving make[2] goes back to sub, where b.c is found; leaving
// make[1] goes back to the top, where there is no b.c and the line gives nothing. Both quoting
// styles of make, 'dir' and `dir', are used.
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
  // Four of the eight lines are errors and one of those is refused. ASSERT, since the checks below
  // index up to entries[2].
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "hello.c");
  // Named from the run directory, though make was in sub and the tool wrote just "b.c".
  EXPECT_EQ(entries[1].name, "sub/b.c");
  // A file outside the run directory can't be shown relative to it, so the name stays as the tool
  // printed it.
  EXPECT_EQ(entries[2].name, "/etc/passwd");
  // The file field is in DOS form even so, with the host's root as drive C: and the slashes turned
  // round.
  EXPECT_EQ(entries[2].file, "C:\\etc\\passwd");
}

// A plain TEST, as counting needs no project on disk.
TEST(DiagnosticCounts, CountsInTheirOwnWords) {
  // Three entries with their default values; the check below relies on an untouched entry being an
  // error.
  std::vector<Diagnostic> list(3);
  list[1].kind = DiagnosticKind::Warning;
  // Entries 0 and 2 are errors still. There are no notes, so that part is left out instead of
  // being written as "0 notes".
  EXPECT_EQ(toolkit::DiagnosticCounts(list), "2 errors, 1 warning");
  // Now all three are warnings, which checks that the errors are left out too when there are none
  // and that no comma is left in front.
  list[0].kind = list[2].kind = DiagnosticKind::Warning;
  EXPECT_EQ(toolkit::DiagnosticCounts(list), "3 warnings");
}

}  // namespace
