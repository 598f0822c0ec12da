// The Exec menu and the DOS shell with real programs: small scripts that
// record the arguments they were given and the directory they ran in.
#include "shell/exec_menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_watchdog.h"
#include "host_names.h"
#include "scoped_env.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/dos_menu.h"
#include "shell/main_menu.h"
#include "shell/messages.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using shell::programEntries;
using shell::projectSettings;
using testing_support::RowText;
using testing_support::Shot;
using ShotBackend = testing_support::RecordingBackend;
using testing_support::Trimmed;

constexpr int DataFg = 4, DataBg = 3;
constexpr uint8_t ToolScreen = DataBg | DataFg << 4;  // the data colours swapped
constexpr const char* Pause = "Press any key to return to Tarveno";
constexpr const char* NotExecutable = "This is not an executable file";


class ExecMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ShotBackend>();
    keys = backend.get();
    platform::InstallBackend(std::move(backend));
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    toolkit::colors.dataForeground = DataFg;
    toolkit::colors.dataBackground = DataBg;
    for (auto& entry : programEntries) entry = {};
    projectSettings.commandPath = "C:\\bin\\sh";
    std::filesystem::create_directory(dir.file("bin"));
    std::filesystem::create_directory(dir.file("sub"));
    home = platform::GetCurrentDir();
    shell::drawDesktop();
  }

  // A program that writes its directory and its arguments, one a line in
  // brackets, to rec.out of the test directory, and "ran" to the screen.
  void recorder(const std::string& name, const std::string& tail = "") const {
    dir.write(name, "#!/bin/sh\n" + recording() + "echo ran\n" + tail);
    chmod(dir.file(name).c_str(), 0755);
  }
  // The same as a batch file from DOS: CR LF lines, no execute permission.
  void batch(const std::string& name) const {
    std::string text = recording();
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dir.write(name, crlf);
    chmod(dir.file(name).c_str(), 0644);
  }
  std::string recording() const {
    return "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + dir.file("rec.out") +
           "'\n";
  }
  std::string recorded() const { return dir.exists("rec.out") ? dir.read("rec.out") : "(not run)"; }
  void forget() const { std::filesystem::remove(dir.file("rec.out")); }
  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }

  // Runs the main loop until the script runs out (in the bar's key read
  // once the command has finished).
  void run() {
    if (testing_support::RunUntilScriptEnds(shell::mainMenuLoop)) ADD_FAILURE() << "the main loop ended";
    EXPECT_EQ(keys->keysLeft(), 0u);
  }
  static bool desktopShown() { return testing_support::DesktopShown(); }
  // The status line shows the directory (as much of it as fits).
  static std::string statusDirectory() { return Trimmed(RowText(platform::ScreenHeight(), 50)); }
  static std::string shown(const std::string& dosDir) {
    return toolkit::CutFromLeft(dosDir, static_cast<std::size_t>(platform::ScreenWidth() - 49));
  }

  testing_support::TempDir dir;
  testing_support::ChildWatchdog watchdog{std::chrono::seconds(30)};
  ShotBackend* keys = nullptr;
  std::string home;
};

TEST_F(ExecMenuTest, PopupUnderExecWithTheProgramEntriesRebuiltEachTime) {
  projectSettings.executeFile = "hello";
  auto entries = [&](std::vector<std::string> expected) {
    keys->type("e");
    run();
    EXPECT_EQ(platform::CellChar(9, 2), toolkit::BorderChar(toolkit::topLeft));
    EXPECT_EQ(platform::CellChar(9, 14), toolkit::BorderChar(toolkit::bottomLeft));
    for (int k = 1; k <= 11; ++k) {
      const std::string& entry = expected[static_cast<std::size_t>(k - 1)];
      if (entry == "@")
        EXPECT_EQ(platform::CellChar(11, 2 + k), 0xC4) << k;
      else
        EXPECT_EQ(RowText(2 + k, 11, 10 + static_cast<int>(entry.size())), entry) << k;
    }
    toolkit::ResetPopupTables();  // the pop-up was left in its key read
    shell::drawDesktop();
  };
  const std::vector<std::string> fixed = {"Main File - hello", "Choose......", "Pick....",
                                          "1 List  COM  Files", "2 List  EXE  Files",
                                          "3 List  BAT  Files"};
  auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = fixed;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  entries(with({"@", "@", "@", "@", "@"}));
  programEntries[1].menuName = "Make";
  programEntries[4].menuName = "Tests";
  entries(with({"@", "5  Make", "@", "@", "8  Tests"}));
  // A name too long for the screen: the box ends at column 78 (its shadow
  // at 80) and the entry keeps its digit, only the name is cut.
  const std::string longName = std::string(100, 'n') + "END";
  programEntries[0].menuName = longName;
  entries(with(
      {"4  ..." + longName.substr(longName.size() - 60), "5  Make", "@", "@", "8  Tests"}));
}

// Every program starts in the directory the user is in, wherever its file
// is: a tool works on the project, not on the directory it is kept in.
TEST_F(ExecMenuTest, EachChoiceRunsItsProgramWithItsArgumentsInTheCurrentDirectory) {
  recorder("rec");
  recorder("bin/tool");
  recorder("TOOL.EXE");
  recorder("sub/run");
  recorder("sub/cmd.com");
  batch("x.bat");
  batch("sub/y.BAT");
  std::filesystem::create_directory(dir.file("my dir"));
  batch("my dir/my batch.bat");
  const std::string top = dir.path(), bin = dir.file("bin");
  auto down = [](ShotBackend& k, int n) {
    for (int i = 0; i < n; ++i) k.press(keys::Down);
  };
  struct Case {
    const char* name;
    std::function<void(ShotBackend&)> script;  // up to the program's start
    std::string during;                        // its directory and arguments
    bool batch = false;                        // writes nothing on the screen
  } cases[] = {
      {"Main File", [](auto& k) { k.type("em"); }, top + "\n"},
      {"Choose with options, a program in another directory",
       [](auto& k) { k.type("ecbin/tool\ra \"b c\"\r"); }, top + "\n[a]\n[b c]\n"},
      {"Choose: options are arguments, never shell text",
       [](auto& k) { k.type("ecrec\r; touch pwned $(touch pwned) `touch pwned` '|'\r"); },
       top + "\n[;]\n[touch]\n[pwned]\n[$(touch]\n[pwned)]\n[`touch]\n[pwned`]\n['|']\n"},
      {"EXE list", [](auto& k) { k.type("e2\r-v\r"); }, top + "\n[-v]\n"},
      {"Pick a COM file in a sub-directory",
       [&](auto& k) {
         k.type("ep");
         down(k, 6);  // ..\ .\ TOOL.EXE bin\ my dir\ rec sub\ x.bat
         k.key(keys::Enter);
         down(k, 2);  // ..\ .\ cmd.com run y.BAT
         k.key(keys::Enter).type("--flag\r");
       },
       top + "\n[--flag]\n"},
      {"Pick an extensionless program",
       [&](auto& k) {
         k.type("ep");
         down(k, 6);
         k.key(keys::Enter);
         down(k, 3);
         k.key(keys::Enter).key(keys::Enter);
       },
       top + "\n"},
      {"Program entry", [](auto& k) { k.type("e6"); }, top + "\n[one]\n[two words]\n"},
      {"Program entry named by a bare name: found on PATH", [](auto& k) { k.type("e7"); },
       top + "\n[-l]\n"},
      {"Batch file with options, in the current directory",
       [](auto& k) { k.type("ecx.bat\rp $(touch pwned)\r"); }, top + "\n[p]\n[$(touch]\n[pwned)]\n", true},
      {"BAT list: no options asked", [](auto& k) { k.type("e3").key(keys::Enter); }, top + "\n", true},
      {"Batch file picked in a sub-directory",
       [&](auto& k) {
         k.type("ep");
         down(k, 6);
         k.key(keys::Enter);
         down(k, 4);
         k.key(keys::Enter).type("q\r");
       },
       top + "\n[q]\n", true},
      {"Batch file with blanks in its path", [](auto& k) { k.type("ecmy dir/my batch.bat\rz\r"); },
       top + "\n[z]\n", true},
      {"Program entry that is a batch file", [](auto& k) { k.type("e8"); }, top + "\n[c]\n[d]\n", true},
  };
  projectSettings.executeFile = "rec";
  programEntries[2] = {"Tool", dos("bin/tool"), "one \"two words\""};
  programEntries[3] = {"Lister", "tarveno-lister", "-l"};
  recorder("bin/tarveno-lister");
  testing_support::ScopedEnv env({{"PATH", bin + ":" + getenv("PATH")}});
  programEntries[4] = {"Batch", dos("x.bat"), "c d"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget();
    keys->shots.clear();
    c.script(*keys);
    keys->programEnds().type(" ");
    run();
    EXPECT_EQ(recorded(), c.during);
    EXPECT_FALSE(dir.exists("pwned"));
    // Afterwards the directory is the one before, and the status line says so.
    EXPECT_EQ(platform::GetCurrentDir(), home);
    EXPECT_TRUE(desktopShown());
    EXPECT_EQ(statusDirectory(), shown(home));
    // The program's output is followed by the pause, on the tool screen.
    int paused = keys->find(Pause);
    ASSERT_GE(paused, 0);
    const Shot& at = keys->shots[static_cast<std::size_t>(paused)];
    EXPECT_EQ(at.attr(1, 25), ToolScreen);
    if (!c.batch) {
      EXPECT_EQ(Trimmed(at.row(1)), "ran");
      EXPECT_EQ(Trimmed(at.row(3)), Pause);
    }
  }
  EXPECT_FALSE(watchdog.fired());
}

TEST_F(ExecMenuTest, MainFileWithItsOwnDriveOrRootRunsAsItStands) {
  // An executable named from the drive or the root is not put behind the
  // current directory: either way it runs, in the current directory.
  recorder("bin/tool");
  const std::string withDrive = dos("bin/tool");
  for (const std::string& name : {withDrive, withDrive.substr(2)}) {
    SCOPED_TRACE(name);
    projectSettings.executeFile = name;
    forget();
    keys->type("em");
    keys->programEnds().type(" ");
    run();
    EXPECT_EQ(recorded(), dir.path() + "\n");
    EXPECT_EQ(platform::GetCurrentDir(), home);
  }
}

// A bare name is the file of that name in the current directory when
// there is one, else the program PATH finds; either runs in the project.
TEST_F(ExecMenuTest, ABareNameIsTheCurrentDirectorysFileBeforePath) {
  std::filesystem::create_directory(dir.file("work"));
  recorder("bin/make");
  dir.write("work/make", "#!/bin/sh\necho local > '" + dir.file("rec.out") + "'\n");
  chmod(dir.file("work/make").c_str(), 0755);
  testing_support::ScopedEnv env({{"PATH", dir.file("bin") + ":" + getenv("PATH")}});
  ASSERT_EQ(platform::ChangeDir(dos("work")), 0);
  home = platform::GetCurrentDir();
  programEntries[0] = {"Make clean", "make", "clean"};
  keys->type("e4").programEnds().type(" ");
  run();
  EXPECT_EQ(recorded(), "local\n");
  std::filesystem::remove(dir.file("work/make"));
  forget();
  keys->type("e4").programEnds().type(" ");
  run();
  EXPECT_EQ(recorded(), dir.file("work") + "\n[clean]\n");
  EXPECT_EQ(platform::GetCurrentDir(), home);
}

TEST_F(ExecMenuTest, WhatRunsAndWhatIsRefused) {
  recorder("X.EXE");
  recorder("x.exe");
  recorder("hello");
  dir.write("notes.txt", "#!/bin/sh\necho should not run\n");
  chmod(dir.file("notes.txt").c_str(), 0644);
  dir.write("locked.exe", "#!/bin/sh\necho should not run\n");
  chmod(dir.file("locked.exe").c_str(), 0644);
  std::filesystem::create_directory(dir.file("folder.exe"));
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    const char* executeFile;
    bool runs;
    const char* message;  // shown instead of running, or when the start failed
    bool started;         // tried to start it, so the pause follows
  } cases[] = {
      {"X.EXE", true, nullptr, true},
      {"x.exe", true, nullptr, true},  // the same file on DOS: never refused
      {"hello", true, nullptr, true},  // the host's program: execute permission, no extension
      {"notes.txt", false, NotExecutable, false},
      {"", false, NotExecutable, false},  // the directory itself
      {"folder", false, NotExecutable, false},
      // The host will not run these: said with the host's reason.
      {"locked.exe", false, "Permission denied", true},
      {"folder.exe", false, "Is a directory", true},
      {"missing", false, "File not found", true},
      {"missing.exe", false, "File not found", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executeFile);
    forget();
    keys->shots.clear();
    projectSettings.executeFile = c.executeFile;
    keys->type("em");
    if (c.started) keys->programEnds();
    if (c.message) keys->type(" ");  // the message's key
    if (c.started) keys->type(" ");
    run();
    EXPECT_EQ(dir.exists("rec.out"), c.runs);
    if (c.message) {
      int box = keys->find(c.message);
      ASSERT_GE(box, 0);
      const Shot& at = keys->shots[static_cast<std::size_t>(box)];
      if (c.message == NotExecutable) {
        EXPECT_TRUE(at.has("See your DOS manual for details"));
      }
      if (!c.runs && c.started && c.message != std::string("File not found")) {
        EXPECT_TRUE(at.has("Cannot start ") && at.has(c.executeFile)) << at.text;
      }
      EXPECT_EQ(at.attr(1, 1), ToolScreen);  // on the cleared tool screen
      EXPECT_FALSE(at.has("should not run"));
    }
    EXPECT_EQ(keys->find(Pause) >= 0, c.started);
    EXPECT_EQ(platform::GetCurrentDir(), home);
    EXPECT_TRUE(desktopShown());
  }
}

// A batch file's name goes into the interpreter's command text: whatever
// it holds, it reaches the interpreter as one word naming the file, never
// as shell text. Each name is typed (Choose) and listed ("3 List BAT"); a
// program of the same name is started by it.
TEST_F(ExecMenuTest, EveryBatchFileNameReachesTheInterpreterAsOneWord) {
  for (const auto& c : testing_support::HostFileNames(".bat")) {
    SCOPED_TRACE(c.directory);
    std::filesystem::create_directory(dir.file(c.directory));
    const std::string file = c.directory + "/" + c.name;
    dir.write(file, "printf '[%s]\\n' \"$0\" \"$@\" > '" + dir.file("rec.out") + "'\r\n");
    ASSERT_EQ(platform::ChangeDir(dos(c.directory)), 0);
    home = platform::GetCurrentDir();
    const std::string full = dir.file(file);

    // The prompt's field takes up to 73 characters of printable ASCII (a
    // tab ends it): other names can only be listed.
    const bool typable = c.name.size() <= 73 && std::all_of(c.name.begin(), c.name.end(), [](char ch) { return ch >= ' ' && ch <= '~'; });
    if (typable) {
      forget();
      keys->type("ec" + c.name + "\r" + "o p\r").programEnds().type(" ");
      run();
      EXPECT_EQ(recorded(), "[" + (c.name[0] == '-' ? full : c.name) + "]\n[o]\n[p]\n");

      // The same name without ".bat" as a program of the host's: started
      // by that name, the options its arguments.
      const std::string program = c.name.substr(0, c.name.size() - 4);
      dir.write(c.directory + "/" + program,
                "#!/bin/sh\nprintf '[%s]\\n' \"$0\" \"$@\" > '" + dir.file("rec.out") + "'\n");
      chmod(dir.file(c.directory + "/" + program).c_str(), 0755);
      forget();
      keys->type("ec" + program + "\r" + "o p\r").programEnds().type(" ");
      run();
      EXPECT_EQ(recorded(), "[./" + program + "]\n[o]\n[p]\n");
    }
    forget();
    keys->type("e3").key(keys::Enter).programEnds().type(" ");
    run();
    EXPECT_EQ(recorded(), "[" + full + "]\n");
    EXPECT_FALSE(keys->wasShown(NotExecutable));
    EXPECT_TRUE(desktopShown());
    EXPECT_FALSE(dir.exists(c.directory + "/pwned"));
  }
  EXPECT_FALSE(dir.exists("pwned"));
  EXPECT_FALSE(watchdog.fired());
}

TEST_F(ExecMenuTest, NothingRunsAfterEscAndTheDirectoryIsPutBack) {
  recorder("rec");
  recorder("sub/run");
  struct Case {
    const char* name;
    std::function<void(ShotBackend&)> script;
  } cases[] = {
      {"Esc in the pop-up", [](auto& k) { k.type("e").key(keys::Esc); }},
      {"Esc at the name", [](auto& k) { k.type("ec").key(keys::Esc); }},
      {"Esc at the options", [](auto& k) { k.type("ecrec\r").key(keys::Esc); }},
      {"Esc in the pick list", [](auto& k) { k.type("ep").key(keys::Esc); }},
      {"Esc at the options after Pick changed the directory",
       [](auto& k) {
         k.type("ep");
         for (int i = 0; i < 4; ++i) k.press(keys::Down);  // ..\ .\ bin\ rec sub\ .
         k.key(keys::Enter).press(keys::Down).press(keys::Down).key(keys::Enter).key(keys::Esc);
       }},
      {"Nothing in the BAT list", [](auto& k) { k.type("e3"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(*keys);
    run();
    EXPECT_FALSE(dir.exists("rec.out"));
    EXPECT_EQ(platform::GetCurrentDir(), home);
    EXPECT_TRUE(desktopShown());
  }
}

TEST_F(ExecMenuTest, AProgramThatEndsBadlyStillEndsInThePauseAndTheDesktop) {
  const struct {
    const char* name;
    const char* body;
  } cases[] = {
      {"killed by a signal", "kill -9 $$\n"},
      {"terminal left raw", "stty raw -echo\n"},
      {"alternate screen left on", "printf '\\033[?1049h\\033[2J\\033[Hin the alternate screen'\n"},
  };
  for (const auto& c : cases) {
    for (int columns : {80, 132}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(columns) + " columns");
      keys->setTerminalSize(columns == 80 ? 25 : 43, columns);
      keys->shots.clear();
      recorder("bin/bad", c.body);
      projectSettings.executeFile = "bin/bad";
      keys->type("em").programEnds().type(" ");
      run();
      EXPECT_TRUE(dir.exists("rec.out"));
      const int paused = keys->find(Pause);
      ASSERT_GE(paused, 0);
      EXPECT_EQ(keys->shots[static_cast<std::size_t>(paused)].columns, columns);
      EXPECT_EQ(platform::GetCurrentDir(), home);
      EXPECT_TRUE(desktopShown());
      EXPECT_EQ(statusDirectory(), shown(home));
      EXPECT_EQ(platform::ScreenWidth(), columns);
    }
  }
}

TEST_F(ExecMenuTest, WhatAProgramSaysOfFilesWhereItRanIsAListAfterThePause) {
  // A program entry kept in another directory runs in the project, and
  // the files it names are the project's.
  dir.write("prog.c", "\n");
  recorder("bin/lint", "echo 'prog.c:2: warning: w'\n");
  programEntries[0].menuName = "lint";
  programEntries[0].programPath = "bin/lint";
  keys->type("e4").programEnds().type(" ").key(platform::keys::Esc);
  run();
  EXPECT_TRUE(keys->wasShown("prog.c:2: warning: w"));
  ASSERT_EQ(shell::lastMessages.size(), 1u);
  EXPECT_EQ(shell::lastMessages[0].file, dos("prog.c"));
  EXPECT_TRUE(desktopShown());
  // A run that says nothing of files empties the list and shows no box.
  keys->shots.clear();
  recorder("bin/quiet");
  projectSettings.executeFile = "bin/quiet";
  keys->type("em").programEnds().type(" ");
  run();
  EXPECT_TRUE(shell::lastMessages.empty());
  EXPECT_FALSE(keys->wasShown("warning"));
  EXPECT_TRUE(desktopShown());
}

// The entries proposed for a Cargo and a Go project run through Exec like
// any other, so what the tools say of files lands in the messages list.
TEST_F(ExecMenuTest, ProposedCargoAndGoEntriesGiveTheirMessages) {
  recorder("bin/cargo", "echo 'error[E0425]: cannot find value `x` in this scope'\n"
                        "echo '  --> src/main.rs:2:5'\n");
  recorder("bin/go", "echo '# example'\necho './main.go:3:2: fmt.Printf format %d has arg x of wrong type'\n");
  testing_support::ScopedEnv env({{"PATH", dir.file("bin") + ":" + getenv("PATH")}});
  struct Case {
    const char* project;
    std::vector<std::pair<std::string, std::string>> files;
    const char* keys;
    const char* entry;  // as the Exec pop-up shows it
    std::string file;
    int line;
  } cases[] = {
      {"rust", {{"Cargo.toml", "[package]\n"}, {"src/main.rs", "fn main() {\n    x;\n}\n"}}, "e4",
       "4  Cargo build", "rust/src/main.rs", 2},
      {"golang", {{"go.mod", "module example\n"}, {"main.go", "package main\n\nfunc main() {}\n"}}, "e6",
       "6  Go vet", "golang/main.go", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.file(std::string(c.project) + "/" + name)).parent_path());
      dir.write(std::string(c.project) + "/" + name, text);
    }
    ASSERT_EQ(platform::ChangeDir(dos(c.project)), 0);
    shell::loadSettings();
    home = platform::GetCurrentDir();
    keys->shots.clear();
    keys->type(c.keys).programEnds().type(" ").key(keys::Esc);
    run();
    EXPECT_TRUE(keys->wasShown(c.entry));
    ASSERT_EQ(shell::lastMessages.size(), 1u);
    EXPECT_EQ(shell::lastMessages[0].file, dos(c.file));
    EXPECT_EQ(shell::lastMessages[0].line, c.line);
    EXPECT_EQ(platform::GetCurrentDir(), home);
  }
}

TEST_F(ExecMenuTest, ASavedDirectoryRemovedMeanwhileIsReported) {
  // The program removes the directory it runs in, the one Exec started in:
  // going back to it fails and says so.
  std::filesystem::create_directory(dir.file("work"));
  ASSERT_EQ(platform::ChangeDir(dos("work")), 0);
  recorder("bin/remover", "rmdir '" + dir.file("work") + "'\n");
  projectSettings.executeFile = "../bin/remover";
  keys->type("em").programEnds().type(" ").type(" ");  // the pause, then the message's key
  run();
  EXPECT_FALSE(dir.exists("work"));
  EXPECT_GE(keys->find("The specified directory does not exist"), 0);
  EXPECT_TRUE(desktopShown());
  ASSERT_EQ(platform::ChangeDir(dos("")), 0);
}

class DosShellTest : public ExecMenuTest {
 protected:
  void SetUp() override {
    ExecMenuTest::SetUp();
    const char* old = getenv("PS1");
    hadPrompt = old != nullptr;
    if (old) savedPrompt = old;
    setenv("PS1", "PROMPT> ", 1);
    keys->prompt = "PROMPT> ";
  }
  void TearDown() override {
    if (hadPrompt)
      setenv("PS1", savedPrompt.c_str(), 1);
    else
      unsetenv("PS1");
  }
  bool hadPrompt = false;
  std::string savedPrompt;
};

TEST_F(DosShellTest, TheShellRunsOnTheToolScreenAndItsDirectoryStaysCurrent) {
  keys->type("\\");
  run();
  EXPECT_EQ(RowText(3, 59, 70), "Shell to DOS");
  EXPECT_EQ(platform::CellChar(57, 2), toolkit::BorderChar(toolkit::topLeft));
  toolkit::ResetPopupTables();
  shell::drawDesktop();

  keys->shots.clear();
  keys->type("\\").key(keys::Enter).type("cd sub\r").type("pwd\r").type("exit\r").programEnds();
  run();
  ASSERT_FALSE(watchdog.fired());
  int shell = keys->find("PROMPT> cd sub");
  ASSERT_GE(shell, 0);
  const Shot& at = keys->shots[static_cast<std::size_t>(shell)];
  EXPECT_EQ(Trimmed(at.row(1)), "Type EXIT to return to Tarveno");
  EXPECT_EQ(Trimmed(at.row(2)), "PROMPT> cd sub");
  EXPECT_EQ(at.attr(1, 1), ToolScreen);
  EXPECT_EQ(keys->find(Pause), -1);  // no pause after the shell
  EXPECT_EQ(platform::GetCurrentDir(), dos("sub"));
  EXPECT_TRUE(desktopShown());
  EXPECT_EQ(statusDirectory(), shown(dos("sub")));
}

// The shell's cd into another project brings that project's settings,
// as Set Directory would: what is shown and saved is the new project's, and
// the first project's tea.cnf stays as it was.
TEST_F(DosShellTest, TheSettingsFollowTheDirectoryTheShellEndsIn) {
  testing_support::ScopedEnv env({{"SHELL", std::nullopt}, {"VISUAL", std::nullopt},
                                  {"EDITOR", std::nullopt}});
  const std::string first = testing_support::CrlfLines({"first.c", "", "", "", "", "", "first", "", "", "C:\\bin\\sh",
                                       "", ".c", ""});
  dir.write("tea.cnf", first);
  std::filesystem::create_directory(dir.file("other"));
  dir.write("other/Makefile", "all:\n");
  dir.write("other/main.c", "int main(void) { return 0; }\n");
  shell::loadSettings();
  ASSERT_EQ(projectSettings.mainFile, "first.c");
  keys->type("\\").key(keys::Enter).type("cd other\r").type("exit\r").programEnds();
  run();
  ASSERT_FALSE(watchdog.fired());
  EXPECT_EQ(platform::GetCurrentDir(), dos("other"));
  EXPECT_EQ(projectSettings.mainFile, "main.c");
  EXPECT_EQ(projectSettings.executeFile, "main");
  EXPECT_EQ(projectSettings.commandPath, "C:\\bin\\sh");
  EXPECT_TRUE(shell::projectSettingsProposed);
  keys->type("ff").press(keys::F3);
  run();
  EXPECT_TRUE(keys->wasShown("MAIN file name      - main.c"));
  EXPECT_EQ(dir.read("tea.cnf"), first);
  ASSERT_TRUE(dir.exists("other/tea.cnf"));
  EXPECT_EQ(dir.read("other/tea.cnf").substr(0, 8), "main.c\r\n");

  // A shell that ends where it began keeps the values in memory, typed
  // ones too.
  projectSettings.mainFile = "typed.c";
  keys->type("\\").key(keys::Enter).type("exit\r").programEnds();
  run();
  EXPECT_EQ(projectSettings.mainFile, "typed.c");
}

TEST_F(DosShellTest, ADirectoryTheShellRemovedLeavesOursAsItWas) {
  keys->type("\\").key(keys::Enter);
  keys->type("cd sub\r").type("rmdir \"$PWD\"\r").type("exit\r").programEnds();
  run();
  ASSERT_FALSE(watchdog.fired());
  EXPECT_FALSE(dir.exists("sub"));
  EXPECT_EQ(platform::GetCurrentDir(), home);
  EXPECT_EQ(statusDirectory(), shown(home));
}

TEST_F(DosShellTest, AMissingInterpreterIsReported) {
  projectSettings.commandPath = "c:\\dos\\Command.com";
  keys->type("\\").key(keys::Enter).programEnds().type(" ");
  run();
  EXPECT_GE(keys->find("Please check path or file name"), 0);
  EXPECT_EQ(keys->find(Pause), -1);
  EXPECT_EQ(platform::GetCurrentDir(), home);
  EXPECT_TRUE(desktopShown());
}

}  // namespace
