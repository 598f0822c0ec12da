#include "platform/programs/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/programs/child_screen.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "platform/terminal/screen.h"
#include "support/child_watchdog.h"
#include "support/failing_allocations.h"
#include "support/screen_recorder.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

using platform::RunProcess;
using platform::SplitCommandTail;
using Strings = std::vector<std::string>;

using testing_support::RowText;
using testing_support::Snapshot;
using testing_support::Trimmed;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadless();
    platform::SetVideoMode(platform::ColorMode);
  }

  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }

  // A script with execute permission (or not).
  void script(const std::string& name, const std::string& body, bool executable = true) const {
    dir.write(name, body);
    chmod(dir.file(name).c_str(), executable ? 0755 : 0644);
  }

  // A script that records its directory and its arguments, one per line in
  // brackets, in args.out.
  void argsScript() const {
    script("args.sh", "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                          dir.file("args.out") + "\n");
  }

  testing_support::TempDir dir;
};

TEST(SplitCommandTailTest, SplitsAsADosRuntime) {
  struct Case {
    const char* tail;
    Strings args;
  } cases[] = {
      {"", {}},
      {"    ", {}},
      {"  one   two  ", {"one", "two"}},
      {"a\tb", {"a", "b"}},
      {" \"\" x", {"", "x"}},
      {" \"a b\"c d", {"a bc", "d"}},
      // A backslash before a quote escapes it; elsewhere it is a character.
      {" C:\\My\\ Dir\\ next", {"/My/", "Dir\\", "next"}},
      {" \"C:\\My Dir\\\\\" next", {"/My Dir/", "next"}},
      {" \"C:\\My Dir\\\" next", {"/My Dir\" next"}},
      {" a\\\"b \"c\\\"d\"", {"a\"b", "c\"d"}},
      {" a\\\\\"b c\" d", {"a\\b c", "d"}},
      {" a\\\\\\\"b", {"a\\\"b"}},
      {" a\\\\b\\", {"a\\\\b\\"}},
      {" C:\\src\\a.c c:/src/b.c", {"/src/a.c", "/src/b.c"}},
      {" D:\\x C: c:name /DX=C:\\y", {"D:\\x", "C:", "c:name", "/DX=C:\\y"}},
      {" back\\slash", {"back\\slash"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.args) << c.tail;
}

// Every name quoted for a command tail comes back from the splitter as
// exactly that name, alone and between other words.
TEST(SplitCommandTailTest, GivesBackEveryQuotedName) {
  const std::string names[] = {
      "plain.c", "my file.c", "tab\there", "d\"q.c", "\"", "\"\"", "it's $(x) `y`;z",
      "back\\slash", "trail\\", "trail\\\\", "dir with space\\", "\\\"", "a\\\\\"b\\",
      " lead", "end ", "-o.c", "caf\xc3\xa9 \xff\xfe.c", std::string(255, 'n') + " x",
  };
  for (const std::string& name : names) {
    std::string word = platform::QuoteTailWord(name);
    EXPECT_EQ(SplitCommandTail(" " + word), Strings{name}) << word;
    EXPECT_EQ(SplitCommandTail("-x " + word + " \"y z\""), (Strings{"-x", name, "y z"})) << word;
  }
  // A drive path stays a drive path inside quotes, and a name without
  // anything to protect is written as it is.
  EXPECT_EQ(SplitCommandTail(platform::QuoteTailWord("C:\\dir with space\\my \"f\".c")),
            Strings{"/dir with space/my \"f\".c"});
  EXPECT_EQ(platform::QuoteTailWord("C:\\src\\a.c"), "C:\\src\\a.c");
  EXPECT_EQ(platform::QuoteTailWord(""), "");
}

TEST(SplitCommandTailTest, FileNamesThatLookLikeOptionsBecomeFullPaths) {
  const std::string cwd = platform::GetCurrentDir();
  const std::string dir = cwd.back() == '\\' ? cwd : cwd + "\\";
  EXPECT_EQ(platform::FileNameWord("-o.c"), platform::QuoteTailWord(dir + "-o.c"));
  EXPECT_EQ(platform::FileNameWord("- x.c"), platform::QuoteTailWord(dir + "- x.c"));
  EXPECT_EQ(platform::FileNameWord("a-b.c"), "a-b.c");
  EXPECT_EQ(platform::FileNameWord("my file"), "\"my file\"");
}

TEST_F(ProcessTest, PassesArgumentsAsSplitInTheCurrentDirectory) {
  argsScript();
  struct Case {
    std::string tail;
    std::string recorded;
  } cases[] = {
      {" ", ""},
      {"  one   two   ", "[one]\n[two]\n"},
      {" \"\" \"two words\"", "[]\n[two words]\n"},
      {" C:\\src\\a.c c:/lib", "[/src/a.c]\n[/lib]\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunProcess(dos("args.sh"), c.tail).code, 0) << c.tail;
    EXPECT_EQ(dir.read("args.out"), dir.path() + "\n" + c.recorded) << c.tail;
  }
}

TEST_F(ProcessTest, ShellSwitchRunsABatchFileWithItsArguments) {
  // CR LF lines and no execute permission, as a batch file from DOS.
  script("RUN.BAT",
         "printf '[%s]\\n' \"$0\" \"$@\" > bat.out\r\n"
         "pwd >> bat.out\r\n",
         false);
  EXPECT_EQ(RunProcess("/bin/sh", "  /c " + dos("RUN.BAT") + " one C:\\tmp\\x.c \"a b\"").code, 0);
  EXPECT_EQ(dir.read("bat.out"), "[" + dir.file("RUN.BAT") + "]\n[one]\n[/tmp/x.c]\n[a b]\n" +
                                     dir.path() + "\n");

  // The name and arguments are never parsed by the shell.
  script("it's $(x).bat", "printf '[%s]\\n' \"$@\" > odd.out\r\n", false);
  EXPECT_EQ(RunProcess("/bin/sh", " /C \"it's $(x).bat\" ';echo' '$HOME'").code, 0);
  EXPECT_EQ(dir.read("odd.out"), "[';echo']\n['$HOME']\n");
}

TEST_F(ProcessTest, ShellSwitchRunsOtherTextAsOneCommand) {
  EXPECT_EQ(RunProcess("/bin/sh", " /C echo hi > out.txt").code, 0);
  EXPECT_EQ(dir.read("out.txt"), "hi\n");
  EXPECT_EQ(RunProcess("C:\\bin\\bash", " /c  echo 'a  b' >out2.txt").code, 0);
  EXPECT_EQ(dir.read("out2.txt"), "a  b\n");
  // Without the switch the shell gets the words as arguments.
  script("s.sh", "echo \"$1\" > s.out\n", false);
  EXPECT_EQ(RunProcess("/bin/sh", " s.sh C:\\x").code, 0);
  EXPECT_EQ(dir.read("s.out"), "/x\n");
}

TEST_F(ProcessTest, ReportsWhyAProgramCouldNotRun) {
  script("noperm.sh", "#!/bin/sh\n", false);
  script("noshell.sh", "#!/nonexistent/tool\n");
  ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
  const std::string notFound = std::strerror(ENOENT);
  struct Case {
    std::string path;
    int code;
    int hostErrno;
    std::string reason;
  } cases[] = {
      {"", platform::ErrFileNotFound, ENOENT, notFound},
      {dos("missing"), platform::ErrFileNotFound, ENOENT, notFound},
      {dos("nodir") + "\\x", platform::ErrFileNotFound, ENOENT, notFound},
      {"no-such-program-tarveno", platform::ErrFileNotFound, ENOENT, notFound},
      {"D:\\bin\\sh", platform::ErrFileNotFound, ENOENT, notFound},
      {dos("noperm.sh"), platform::ErrAccessDenied, EACCES, std::strerror(EACCES)},
      {dos("adir"), platform::ErrAccessDenied, EISDIR, std::strerror(EISDIR)},
      // Its interpreter is missing, and is named.
      {dos("noshell.sh"), platform::ErrBadFormat, ENOENT, "Interpreter /nonexistent/tool not found"},
      {"/bin/sh", 0, 0, ""},
  };
  std::vector<platform::RunResult> results;
  for (const Case& c : cases) {
    // Every run, started or not, ends the program's part of the script.
    auto& keys = platform::UseHeadless();
    keys.programEnds().type("k");
    results.push_back(RunProcess(c.path, " /c exit 3"));
    EXPECT_EQ(keys.keysLeft(), 1u) << c.path;
  }
  // Each run's result is its own: a later run changes none of them.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(results[i].code, c.code) << c.path;
    EXPECT_EQ(results[i].hostErrno, c.hostErrno) << c.path;
    EXPECT_EQ(results[i].reason, c.reason) << c.path;
  }
  EXPECT_EQ(RunProcess(dos("RUN.BAT"), " ").code, platform::ErrFileNotFound);
  EXPECT_EQ(RunProcess("/bin/sh", " /c missing.bat").code, platform::ErrFileNotFound);
}

TEST_F(ProcessTest, FindsBareNamesHereOrInPath) {
  // A script without "#!" is run by /bin/sh.
  script("mytool", "echo local > tool.out\n");
  EXPECT_EQ(RunProcess("mytool", " ").code, 0);
  EXPECT_EQ(dir.read("tool.out"), "local\n");

  platform::ClrScr();
  EXPECT_EQ(RunProcess("printf", " from-path").code, 0);
  EXPECT_EQ(Trimmed(RowText(1)), "from-path");
}

TEST_F(ProcessTest, OutputStaysInTheImageInTheTextColours) {
  platform::TextColor(14);
  platform::TextBackground(1);
  platform::ClrScr();
  platform::GotoXY(1, 3);
  platform::WriteText("above");
  platform::GotoXY(1, 1);
  EXPECT_EQ(RunProcess("/bin/sh", " /c printf hello").code, 0);
  EXPECT_EQ(Trimmed(RowText(1)), "hello");
  EXPECT_EQ(Trimmed(RowText(3)), "above");
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(platform::CellAttr(c, 1), 0x1E) << c;
  EXPECT_EQ(platform::WhereX(), 6);
  EXPECT_EQ(platform::WhereY(), 1);
  EXPECT_FALSE(platform::PendingWrap());
  // The return pause's empty line ends the program's line.
  platform::WriteLine("");
  platform::WriteText("Press");
  EXPECT_EQ(Trimmed(RowText(2)), "Press");
}

TEST_F(ProcessTest, ProgramColoursAndCharactersMapToThePc) {
  platform::SetTextAttr(0x17);
  platform::ClrScr();
  EXPECT_EQ(RunProcess("/bin/sh",
                       " /c printf '\\033[31mR\\033[1;34mB\\033[0;7mV\\033[0;38;5;196;48;5;46mX"
                       "\\033[0;38;2;255;255;0mY\\033[0;5;95;103mZ\\033[0m"
                       "\\303\\251\\342\\202\\254\\344\\270\\255.'").code,
            0);
  EXPECT_EQ(Trimmed(RowText(1)), "RBVXYZ\x82?? .");
  EXPECT_EQ(platform::CellAttr(1, 1), 0x14);
  EXPECT_EQ(platform::CellAttr(2, 1), 0x19);
  EXPECT_EQ(platform::CellAttr(3, 1), 0x71);
  EXPECT_EQ(platform::CellAttr(4, 1), 0x24);
  EXPECT_EQ(platform::CellAttr(5, 1), 0x1E);
  EXPECT_EQ(platform::CellAttr(6, 1), 0x80 | 0x60 | 0x0D);
  EXPECT_EQ(platform::CellAttr(7, 1), 0x17);
  // The wide character takes two cells.
  EXPECT_EQ(platform::CellChar(9, 1), '?');
  EXPECT_EQ(platform::CellChar(10, 1), ' ');
  EXPECT_EQ(platform::WhereX(), 12);
}

// What compilers print with typographic characters keeps its meaning on
// the PC screen: each character takes its plain form in its one cell.
TEST_F(ProcessTest, TypographicOutputReadsInPlainCharacters) {
  platform::SetTextAttr(0x07);
  platform::ClrScr();
  dir.write("out.txt",
            "a.c:3: expected \u2018;\u2019 before \u2018return\u2019\n"
            "\u201cq\u201d \u201ex\u201f \u201aw\u201b it\u02bcs 5\u2032\n"
            "a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g \u22121 \u2039\u203a\n"
            "wait\u2026 \u2022\u2023\u25e6 x\u00a0y\u2009z. 2\u00d73 \u00e9\u20ac\n");
  EXPECT_EQ(RunProcess("/bin/cat", " " + dos("out.txt")).code, 0);
  EXPECT_EQ(Trimmed(RowText(1)), "a.c:3: expected ';' before 'return'");
  EXPECT_EQ(Trimmed(RowText(2)), "\"q\" \"x\" 'w' it's 5'");
  EXPECT_EQ(Trimmed(RowText(3)), "a-b-c-d-e-f-g -1 <>");
  // The ellipsis keeps its one cell; the bullet of code page 437 is 0x07;
  // a character without a plain form is still '?'.
  EXPECT_EQ(Trimmed(RowText(4)), "wait. \x07\x07\x07 x\xFFy z. 2x3 \x82?");
}

TEST_F(ProcessTest, FullScreenProgramLeavesTheScreenAsItFoundIt) {
  platform::SetTextAttr(0x1F);
  platform::ClrScr();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      platform::PutCell(c, r, uint8_t(1 + (r * 80 + c) % 255), uint8_t((r * 7 + c) % 256));
  platform::GotoXY(10, 20);
  const std::string before = Snapshot();
  EXPECT_EQ(RunProcess("/bin/sh",
                       " /c printf '\\033[?1049h\\033[2J\\033[H\\033[44mFULL SCREEN\\033[?1049l'").code,
            0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(platform::WhereX(), 10);
  EXPECT_EQ(platform::WhereY(), 20);
}

TEST_F(ProcessTest, TeletypeContinuesAfterALineThatFilledTheLastColumn) {
  platform::ClrScr();
  EXPECT_EQ(RunProcess("/bin/sh", " /c printf '%080d' 0").code, 0);
  EXPECT_EQ(platform::WhereX(), 80);
  EXPECT_TRUE(platform::PendingWrap());
  platform::WriteText("P");
  EXPECT_EQ(platform::CellChar(80, 1), '0');
  EXPECT_EQ(platform::CellChar(1, 2), 'P');

  // And the other way round: our waiting wrap reaches the program.
  platform::ClrScr();
  platform::WriteText(std::string(80, 'w'));
  ASSERT_TRUE(platform::PendingWrap());
  EXPECT_EQ(RunProcess("/bin/sh", " /c printf Z").code, 0);
  EXPECT_EQ(platform::CellChar(80, 1), 'w');
  EXPECT_EQ(platform::CellChar(1, 2), 'Z');
}

TEST_F(ProcessTest, LongOutputScrollsLikeATerminal) {
  platform::ClrScr();
  EXPECT_EQ(RunProcess("seq", " 5000").code, 0);
  for (int r = 1; r <= 24; ++r) ASSERT_EQ(Trimmed(RowText(r)), std::to_string(4976 + r)) << r;
  EXPECT_EQ(Trimmed(RowText(25)), "");
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 25);

  // Long, wrapped, tabbed and overwritten lines end the same with an
  // escape sequence in front (which makes the terminal draw every line).
  script("gen.sh",
         "awk 'BEGIN { for (i = 1; i <= 3000; i++) { s = \"\";"
         " for (j = 0; j < i % 170; j++) s = s sprintf(\"%c\", 65 + (i + j) % 26);"
         " if (i % 7 == 0) s = s \"\\tT\"; if (i % 11 == 0) s = s \"\\rCR\";"
         " if (i % 13 == 0) s = s \"\\b\\bB\"; printf \"%s\\n\", s } printf \"end\" }'\n");
  auto screenAfter = [&](const std::string& tail, int& x, int& y) {
    platform::ClrScr();
    EXPECT_EQ(RunProcess("/bin/sh", tail).code, 0);
    x = platform::WhereX();
    y = platform::WhereY();
    return Snapshot();
  };
  int x1, y1, x2, y2;
  auto plain = screenAfter(" /c ./gen.sh", x1, y1);
  auto drawn = screenAfter(" /c printf '\\033[m'; ./gen.sh", x2, y2);
  EXPECT_EQ(plain, drawn);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  EXPECT_EQ(Trimmed(RowText(25)), "end");
}

TEST_F(ProcessTest, ABackgroundJobDoesNotKeepUsWaiting) {
  auto start = std::chrono::steady_clock::now();
  // The job ignores the hang-up that ends the session, so it keeps the
  // terminal open after the shell has ended.
  EXPECT_EQ(RunProcess("/bin/sh",
                       " /c (trap '' HUP; : > ready; exec sleep 100) & echo $! > job.pid;"
                       " while [ ! -e ready ]; do sleep 0.01; done; echo started").code,
            0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  pid_t job = std::stoi(dir.read("job.pid"));
  kill(job, SIGKILL);
  EXPECT_LT(ms, 800);
  std::printf("%ld ms\n", long(ms));
  EXPECT_EQ(Trimmed(RowText(1)), "started");
}

TEST_F(ProcessTest, TypedKeysReachTheProgram) {
  auto& keys = platform::UseHeadless();
  keys.type("echo hel\"\"lo\r").type("exit\r").programEnds().type("after");
  platform::ClrScr();
  EXPECT_EQ(RunProcess("/bin/sh", " ").code, 0);
  EXPECT_EQ(keys.keysLeft(), 5u);
  bool found = false;
  // The typed lines are echoed as they arrive; the shell's answer is on a
  // row of its own or after a prompt, depending on when it read them.
  for (int r = 1; r <= 25; ++r) {
    std::string text = Trimmed(RowText(r));
    found = found || text == "hello" || (text.ends_with(" hello") && text.find("echo") == std::string::npos);
  }
  EXPECT_TRUE(found);
}

TEST_F(ProcessTest, KeysAreEncodedAsATerminalSendsThem) {
  // The keys go to the program only once it has shown "READY", so that
  // they arrive after it has switched its terminal to raw mode.
  auto& keys = testing_support::UseRecording();
  keys.releaseKeysWhen = [] { return RowText(1).find("READY") != std::string::npos; };
  namespace k = platform::keys;
  keys.press(k::F1).press(k::Up).press(k::AltLetterCodes['x' - 'a']).key(1).key(0x82);
  keys.key(k::Backspace).key(k::Enter).press(k::CtrlRight).press(k::F12).key(k::Esc).programEnds();
  const std::string expected =
      "\033OP\033[A\033x\001\303\251\177\r\033[1;5C\033[24~\033";
  platform::ClrScr();
  EXPECT_EQ(RunProcess("/bin/sh", " /c stty raw -echo; printf READY; head -c " +
                                       std::to_string(expected.size()) + " > keys.bin").code,
            0);
  EXPECT_EQ(dir.read("keys.bin"), expected);
}

TEST_F(ProcessTest, TheMouseReachesOnlyAProgramThatAskedForItAndCtrlLReachesIt) {
  struct Case {
    const char* asks;  // what the program writes first
    std::string expected;
  } cases[] = {
      {"", "\014z"},
      {"\\033[?1000h\\033[?1006h", "\033[<0;10;3M\033[<0;10;3m\033[<65;2;2M\014z"},
      {"\\033[?1000h", "\033[M *#\033[M#*#\033[Ma\"\"\014z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asks);
    auto& keys = testing_support::UseRecording();
    keys.releaseKeysWhen = [] { return RowText(1).find("READY") != std::string::npos; };
    keys.click(10, 3).wheel(false, 2, 2).key(12).key('z').programEnds();
    platform::ClrScr();
    EXPECT_EQ(RunProcess("/bin/sh", std::string(" /c stty raw -echo; printf '") + c.asks +
                                        "READY'; head -c " + std::to_string(c.expected.size()) +
                                        " > keys.bin").code,
              0);
    EXPECT_EQ(dir.read("keys.bin"), c.expected);
    EXPECT_EQ(keys.repaintCount(), 1);  // Ctrl+L also draws our terminal afresh
  }
}

TEST_F(ProcessTest, FollowsTheProgramsWorkingDirectory) {
  mkdir(dir.file("sub").c_str(), 0755);
  auto& keys = testing_support::UseRecording();
  keys.releaseKeysWhen = [] { return RowText(1).find("READY") != std::string::npos; };
  keys.key(platform::keys::Enter).programEnds();
  std::string last = "stale";
  platform::ClrScr();
  // Read when it writes and when it is sent the key; it ends in the
  // sub-directory, so the reads after the key (its echo) see that one too.
  EXPECT_EQ(RunProcess("/bin/sh", " /c cd sub && printf READY && read x", &last).code, 0);
  EXPECT_EQ(last, dos("sub"));
  EXPECT_EQ(keys.keysLeft(), 0u);
  // Nothing started, nothing read.
  EXPECT_EQ(RunProcess(dos("missing"), " ", &last).code, platform::ErrFileNotFound);
  EXPECT_EQ(last, "");
  EXPECT_EQ(platform::GetCurrentDir(), platform::HostToDos(dir.path()));
}

// On the tool screen the program gets the terminal's size, large or
// small, and nothing in its environment says otherwise.
TEST_F(ProcessTest, TheProgramRunsAtTheTerminalsSize) {
  struct Case {
    int rows, columns;
  } cases[] = {{43, 132}, {60, 200}, {20, 60}};
  const char* lines = getenv("LINES");
  const std::string savedLines = lines ? lines : "";
  setenv("LINES", "25", 1);
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.rows) + " " + std::to_string(c.columns);
    SCOPED_TRACE(size);
    auto& keys = platform::UseHeadless();
    keys.setTerminalSize(c.rows, c.columns);
    platform::SetTextAttr(0x07);
    platform::BeginToolScreen();
    EXPECT_EQ(RunProcess("/bin/sh", " /c stty size; echo \"[$LINES][$COLUMNS]\"; tput cols;"
                                    " printf '%0120d\\n' 7").code,
              0);
    EXPECT_EQ(Trimmed(RowText(1)), size);
    EXPECT_EQ(Trimmed(RowText(2)), "[][]");
    EXPECT_EQ(Trimmed(RowText(3)), std::to_string(c.columns));
    const std::string line = std::string(119, '0') + "7";
    if (c.columns >= 120) {
      EXPECT_EQ(Trimmed(RowText(4)), line);
    } else {
      EXPECT_EQ(RowText(4) + RowText(5), line);
    }

    // A program that fills the bottom row of the whole terminal: the
    // teletype goes on after it, on a new row.
    EXPECT_EQ(RunProcess("/bin/sh", " /c printf '\\033[" + std::to_string(c.rows) +
                                        ";1H%0" + std::to_string(c.columns) + "d' 5").code,
              0);
    EXPECT_EQ(RowText(c.rows), std::string(size_t(c.columns) - 1, '0') + "5");
    EXPECT_EQ(platform::WhereX(), c.columns);
    EXPECT_TRUE(platform::PendingWrap());
    platform::WriteLine("");
    platform::WriteText("Press");
    EXPECT_EQ(RowText(c.rows - 1), std::string(size_t(c.columns) - 1, '0') + "5");
    EXPECT_EQ(Trimmed(RowText(c.rows)), "Press");
    platform::EndToolScreen();
  }
  if (lines) {
    setenv("LINES", savedLines.c_str(), 1);
  } else {
    unsetenv("LINES");
  }
}

// A resize while the program runs: its terminal takes the new size (stty
// asks it) and what it left on the screen stays.
TEST_F(ProcessTest, AResizeDuringTheRunReachesTheProgram) {
  const char* oldPrompt = getenv("PS1");
  const std::string saved = oldPrompt ? oldPrompt : "";
  setenv("PS1", "PROMPT> ", 1);
  auto& keys = testing_support::UseRecording();
  keys.prompt = "PROMPT> ";
  keys.setTerminalSize(43, 132);
  keys.type("stty size\r").resize(50, 150).type("stty size\r").resize(30, 100);
  keys.type("stty size\r").type("exit\r").programEnds();
  platform::BeginToolScreen();
  EXPECT_EQ(RunProcess("/bin/sh", " ").code, 0);
  if (oldPrompt) {
    setenv("PS1", saved.c_str(), 1);
  } else {
    unsetenv("PS1");
  }
  EXPECT_EQ(keys.keysLeft(), 0u);
  EXPECT_EQ(platform::ScreenWidth(), 100);
  EXPECT_EQ(platform::ScreenHeight(), 30);
  std::vector<std::string> sizes;
  for (int r = 1; r <= platform::ScreenHeight(); ++r) {
    const std::string text = Trimmed(RowText(r));
    if (!text.empty() && text.find_first_not_of("0123456789 ") == std::string::npos)
      sizes.push_back(text);
  }
  EXPECT_EQ(sizes, (Strings{"43 132", "50 150", "30 100"}));
  platform::EndToolScreen();
}

// A backend that acts once the program runs: the first time the run asks
// it for the program's keys.
class ActsDuringTheRun : public platform::HeadlessBackend {
 public:
  explicit ActsDuringTheRun(std::function<void()> action) : action_(std::move(action)) {}
  bool keysForProgram() override {
    if (action_) std::exchange(action_, nullptr)();
    return HeadlessBackend::keysForProgram();
  }

 private:
  std::function<void()> action_;
};

// True when no child of ours is left, running or unreaped.
bool NoChildLeft() {
  int status = 0;
  return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// Whatever way a run is left, the program is ended and reaped: here the
// backend throws while a program that would run for half a minute runs.
TEST_F(ProcessTest, ARunLeftByAnExceptionEndsAndReapsTheProgram) {
  testing_support::ChildWatchdog watchdog;
  platform::InstallBackend(std::make_unique<ActsDuringTheRun>([] { throw std::bad_alloc(); }));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProcess("/bin/sh", " /c exec sleep 30").code, platform::ErrNotEnoughMemory);
  EXPECT_TRUE(NoChildLeft());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  testing_support::KillChildProcesses();
}

// Out of memory for the capture while the program runs: its lines are lost,
// the run is not; the program runs to its end and the run says it ran.
TEST_F(ProcessTest, ACaptureOutOfMemoryLosesLinesNotTheRun) {
  testing_support::ChildWatchdog watchdog;
  platform::InstallBackend(std::make_unique<ActsDuringTheRun>([] { testing_support::FailAllocations(); }));
  platform::RunCapture capture;
  script("out.sh", "#!/bin/sh\necho a line of output that needs memory; sleep 0.2\n"
                   "printf '\\033[1mbold\\033[m and more text\\n'; sleep 0.2; : > done.mark\n");
  int rc = -1;
  bool threw = false;
  try {
    rc = RunProcess(dos("out.sh"), " ", nullptr, &capture).code;
  } catch (...) {
    threw = true;
  }
  std::size_t refused = testing_support::StopFailingAllocations();
  EXPECT_FALSE(threw);
  EXPECT_EQ(rc, 0);
  EXPECT_GT(refused, 0u);
  EXPECT_TRUE(dir.exists("done.mark"));
  EXPECT_TRUE(NoChildLeft());
  testing_support::KillChildProcesses();
  // The capture is whole again for the next run.
  platform::UseHeadless();
  EXPECT_EQ(RunProcess(dos("out.sh"), " ", nullptr, &capture).code, 0);
  EXPECT_EQ(std::vector<std::string>(capture.lines.begin(), capture.lines.end()),
            (Strings{"a line of output that needs memory", "bold and more text"}));
}

TEST(ExecutableFileTest, RegularFilesWithTheExecutePermissionOnly) {
  testing_support::TempDir dir;
  dir.write("prog", "#!/bin/sh\n");
  chmod(dir.file("prog").c_str(), 0755);
  dir.write("notes.txt", "");
  chmod(dir.file("notes.txt").c_str(), 0644);
  mkdir(dir.file("folder").c_str(), 0755);
  EXPECT_TRUE(platform::IsExecutableFile("prog"));
  EXPECT_TRUE(platform::IsExecutableFile(platform::HostToDos(dir.file("prog"))));
  EXPECT_FALSE(platform::IsExecutableFile("notes.txt"));
  EXPECT_FALSE(platform::IsExecutableFile("folder"));
  EXPECT_FALSE(platform::IsExecutableFile("missing"));
  EXPECT_FALSE(platform::IsExecutableFile(""));
  EXPECT_FALSE(platform::IsExecutableFile("D:\\prog"));
}

}  // namespace

// Tarveno ignores SIGPIPE and SIGXFSZ (and nohup SIGHUP), and blocks
// signals around the start: the program gets none of that.
TEST_F(ProcessTest, ProgramStartsWithDefaultSignalHandling) {
  struct sigaction ignore {}, saved[3];
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const int ignored[3] = {SIGPIPE, SIGXFSZ, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &ignore, &saved[i]);
  platform::ClrScr();
  int rc = RunProcess("/bin/sh", " /c exec grep -E '^Sig(Blk|Ign)' /proc/self/status").code;
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &saved[i], nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Trimmed(RowText(1)), "SigBlk: 0000000000000000");
  EXPECT_EQ(Trimmed(RowText(2)), "SigIgn: 0000000000000000");
}

// A signal that arrives while the child is being set up must not run one
// of our handlers in the child (ours give back the user's terminal). In a
// process of its own, so that the storm of signals stays there: the group
// is signalled over and over while programs start; the child is in that
// group until it makes its own session.
TEST_F(ProcessTest, SignalsDuringTheStartNeverRunOurHandlersInTheChild) {
  int marks[2];
  ASSERT_EQ(pipe(marks), 0);
  pid_t tester = fork();
  ASSERT_GE(tester, 0);
  if (tester == 0) {
    setpgid(0, 0);
    static pid_t self;
    static int markFd;
    self = getpid();
    markFd = marks[1];
    struct sigaction sa {};
    sa.sa_handler = [](int) {
      if (getpid() != self) {
        char x = 'x';
        ssize_t ignored = write(markFd, &x, 1);
        (void)ignored;
      }
    };
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    std::atomic<bool> stop{false};
    std::thread storm([&] {
      sigset_t usr1;
      sigemptyset(&usr1);
      sigaddset(&usr1, SIGUSR1);
      pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
      while (!stop) {
        kill(0, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    });
    for (int i = 0; i < 60; ++i) RunProcess("/bin/true", " ");
    stop = true;
    storm.join();
    _exit(0);
  }
  close(marks[1]);
  int status = 0;
  {
    testing_support::ChildWatchdog watchdog(std::chrono::seconds(30));
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_FALSE(watchdog.fired()) << "the starts did not finish";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fcntl(marks[0], F_SETFL, O_NONBLOCK);
  char buffer[256];
  ssize_t n = read(marks[0], buffer, sizeof buffer);
  close(marks[0]);
  EXPECT_LE(n, 0) << "our handler ran in a started child (" << n << " times or more)";
}
