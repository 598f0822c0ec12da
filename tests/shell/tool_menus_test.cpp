// The Edit, Comp, Link and Debug menus with real tools: small scripts that
// record the arguments they were given and the directory they ran in.
#include "shell/tool_menus.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_watchdog.h"
#include "host_names.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "scoped_env.h"
#include "script_run.h"
#include "shell/desktop.h"
#include "shell/settings.h"
#include "shell/main_menu.h"
#include "shell/project_settings.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/popup_menu.h"
#include "toolkit/views/program_launch.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using shell::projectSettings;
using testing_support::DesktopShown;
using testing_support::RecordingBackend;
using testing_support::RowText;
using testing_support::Shot;
using testing_support::Snapshot;
using testing_support::Trimmed;

// Colours of the data-entry and main sets, chosen so that every tool
// screen has its own attribute.
constexpr int DataFg = 4, DataBg = 3, MainFg = 14, MainBg = 5;
constexpr uint8_t SwappedScreen = DataBg | DataFg << 4;  // 0x43
constexpr uint8_t DataScreen = DataFg | DataBg << 4;     // 0x34
constexpr uint8_t MainScreen = MainFg | MainBg << 4;     // 0x5E

class ToolMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    shell::loadSettings();
    toolkit::colors.dataForeground = DataFg;
    toolkit::colors.dataBackground = DataBg;
    toolkit::colors.mainForeground = MainFg;
    toolkit::colors.mainBackground = MainBg;
    std::filesystem::create_directory(dir.file("bin"));
    projectSettings.editorPath = recorder("edit");
    projectSettings.compilerPath = recorder("comp");
    projectSettings.linkerPath = recorder("link");
    projectSettings.debuggerPath = recorder("debug");
    projectSettings.mainFile = "prog.c";
    projectSettings.executeFile = "prog";
    projectSettings.defaultExtension = ".c";
    home = platform::GetCurrentDir();
    shell::drawDesktop();
  }

  // bin/<tool>.sh: writes its directory and its arguments, one a line in
  // brackets, to bin/<tool>.out, and "ran <tool>" to the screen.
  std::string recorder(const std::string& tool) const {
    const std::string script = "bin/" + tool + ".sh";
    dir.write(script, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                          dir.file("bin/" + tool + ".out") + "\necho ran " + tool + "\n");
    chmod(dir.file(script).c_str(), 0755);
    return platform::HostToDos(dir.file(script));
  }
  std::string recorded(const std::string& tool) const { return dir.read("bin/" + tool + ".out"); }
  bool ran(const std::string& tool) const { return dir.exists("bin/" + tool + ".out"); }
  void forget(const std::string& tool) const { std::filesystem::remove(dir.file("bin/" + tool + ".out")); }

  // Runs the main loop until the script runs out (in the bar's key read
  // when a command has finished); true when it ended by Quit instead.
  bool run() { return testing_support::RunUntilScriptEnds(shell::mainMenuLoop); }
  testing_support::TempDir dir;
  testing_support::ChildWatchdog watchdog{std::chrono::seconds(20)};
  RecordingBackend* keys = nullptr;
  std::string home;
};

TEST_F(ToolMenusTest, MainCompileCommandText) {
  EXPECT_EQ(shell::mainCompileCommand(), " prog.c     ");
  projectSettings.mainFile = "";
  EXPECT_EQ(shell::mainCompileCommand(), "      ");  // S and six blanks
  shell::switchString = "-c -O";
  projectSettings.mainFile = "PROG.C";
  projectSettings.includeFiles[0] = "DEFS.H";
  EXPECT_EQ(shell::mainCompileCommand(), "-c -O PROG.C DEFS.H    ");
  // Nothing is cut: a long name stays whole, and so do the names after it.
  projectSettings.mainFile = std::string(255, 'm');
  EXPECT_EQ(shell::mainCompileCommand(), "-c -O " + std::string(255, 'm') + " DEFS.H    ");
}

TEST_F(ToolMenusTest, PopupsSitUnderTheirItemsWithTheirEntries) {
  const std::string sep = "@";
  struct Case {
    char barKey;
    int column;
    std::vector<std::string> entries;
  } cases[] = {
      {'/', 17, {"Main File      - prog.c", "Choose.......", "List  (.c)  files", "Pick.....",
                 sep, sep, sep, sep, sep}},
      {'c', 25, {"Main File      - prog.c", "Choose....", "List (.c) ", "Pick.....",
                 sep, sep, sep, sep, sep}},
      {'l', 33, {"Execute Linker", "Cancel"}},
      {'d', 41, {"Main File      - prog", "Choose....", "1  COM files...", "2  EXE files...",
                 "Pick...."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barKey);
    keys->key(static_cast<uint8_t>(c.barKey));
    EXPECT_FALSE(run());  // stops in the pop-up's key read
    const int n = static_cast<int>(c.entries.size());
    EXPECT_EQ(platform::CellChar(c.column, 2), toolkit::BorderChar(toolkit::topLeft));
    EXPECT_EQ(platform::CellChar(c.column, 3 + n), toolkit::BorderChar(toolkit::bottomLeft));
    for (int k = 1; k <= n; ++k) {
      const std::string& entry = c.entries[static_cast<std::size_t>(k - 1)];
      if (entry == sep)
        EXPECT_EQ(platform::CellChar(c.column + 2, 2 + k), 0xC4) << k;
      else
        EXPECT_EQ(RowText(2 + k, c.column + 2, c.column + 1 + static_cast<int>(entry.size())), entry)
            << k;
    }
    toolkit::ResetPopupTables();  // the pop-up was left in its key read
    shell::drawDesktop();
  }

  // Filled include names are entries "1" to "5"; empty ones stay separators.
  projectSettings.includeFiles[0] = "defs.h";
  projectSettings.includeFiles[2] = "io.h";
  for (auto [barKey, column] : {std::pair{'/', 17}, {'c', 25}}) {
    keys->key(static_cast<uint8_t>(barKey));
    EXPECT_FALSE(run());
    EXPECT_EQ(RowText(7, column + 2, column + 23), "1 Include File - defs.");
    EXPECT_EQ(platform::CellChar(column + 2, 8), 0xC4);
    EXPECT_EQ(RowText(9, column + 2, column + 23), "3 Include File - io.h ");
    EXPECT_EQ(platform::CellChar(column + 2, 10), 0xC4);
    EXPECT_EQ(platform::CellChar(column + 2, 11), 0xC4);
    toolkit::ResetPopupTables();  // the pop-up was left in its key read
    shell::drawDesktop();
  }
}

// A main file with a long path: the pop-ups of Exec, Edit, Comp and Debug
// are cut to stay on the screen, their first entry showing the label and
// the end of the path, and nothing outside the box and its shadow is
// written.
TEST_F(ToolMenusTest, PopupsWithLongPathsStayOnTheScreen) {
  for (std::size_t length : {45u, 78u, 200u}) {
    std::string name = "C:\\" + std::string(length - 9, 'p') + "\\END.c";
    projectSettings.mainFile = name;
    projectSettings.executeFile = name;
    struct Menu {
      char barKey;
      int column, rows;
      std::string label;
    } menus[] = {{'e', 9, 11, "Main File - "},
                 {'/', 17, 9, "Main File      - "},
                 {'c', 25, 9, "Main File      - "},
                 {'d', 41, 5, "Main File      - "}};
    for (const auto& [barKey, column, rows, label] : menus) {
      SCOPED_TRACE(testing::Message() << barKey << " " << length);
      shell::drawDesktop();
      const std::string before = Snapshot();
      keys->key(static_cast<uint8_t>(barKey));
      EXPECT_FALSE(run());
      int right = 0;
      for (int c = column + 1; c <= 80 && !right; ++c)
        if (platform::CellChar(c, 2) == toolkit::BorderChar(toolkit::topRight)) right = c;
      ASSERT_GT(right, 0);
      EXPECT_LE(right + 2, 80);
      EXPECT_EQ(platform::CellChar(column, 3 + rows), toolkit::BorderChar(toolkit::bottomLeft));
      // The bar shows its open item; below it only the box and its shadow.
      const std::string bar = Snapshot().substr(0, 160);
      EXPECT_TRUE(testing_support::UnchangedOutside(bar + before.substr(160), column, 2, right + 2,
                                                    4 + rows));
      const std::string entry = Trimmed(RowText(3, column + 2, right - 1));
      const std::size_t room = static_cast<std::size_t>(right - column - 3) - label.size();
      EXPECT_EQ(entry, label + (name.size() <= room ? name : "..." + name.substr(name.size() - room + 3)));
      toolkit::ResetPopupTables();  // the pop-up was left in its key read
    }
  }
}

TEST_F(ToolMenusTest, EachChoiceRunsItsToolWithItsArguments) {
  for (const char* name : {"a.c", "b.c", "run.exe", "tool.com"}) dir.write(name, "original");
  std::filesystem::create_directory(dir.file("sub"));
  dir.write("sub/x.c", "");
  projectSettings.includeFiles[0] = "defs.h";
  projectSettings.includeFiles[2] = "io.h";
  const std::string path = dir.path() + "/";
  using Script = std::function<void(RecordingBackend&)>;
  auto down = [](RecordingBackend& k, int n) {
    for (int i = 0; i < n; ++i) k.press(keys::Down);
  };
  struct Case {
    const char* name;
    Script script;  // up to the tool's start
    const char* tool;
    std::string arguments;
    uint8_t screen;
    std::string switches = "";
  } cases[] = {
      {"Edit main file", [](auto& k) { k.type("/").key(keys::Enter); }, "edit", "[prog.c]\n",
       SwappedScreen},
      {"Edit include 3", [](auto& k) { k.type("/3"); }, "edit", "[io.h]\n", SwappedScreen},
      {"Edit new name", [](auto& k) { k.type("/cnew.c").key(keys::Enter); }, "edit", "[new.c]\n",
       SwappedScreen},
      {"Edit existing name after Y", [](auto& k) { k.type("/ca.c").key(keys::Enter).type("y"); },
       "edit", "[a.c]\n", SwappedScreen},
      {"Edit list: the full path", [](auto& k) { k.type("/l").key(keys::Enter); }, "edit",
       "[" + path + "a.c]\n", SwappedScreen},
      {"Edit pick in a sub-directory",
       [&](auto& k) {
         k.type("/p");
         down(k, 6);  // ..\ .\ a.c b.c bin\ run.exe sub\ tool.com
         k.key(keys::Enter);
         down(k, 2);  // ..\ .\ x.c
         k.key(keys::Enter);
       },
       "edit", "[" + path + "sub/x.c]\n", SwappedScreen},
      {"Comp main file", [](auto& k) { k.type("c").key(keys::Enter); }, "comp",
       "[prog.c]\n[defs.h]\n[io.h]\n", SwappedScreen},
      {"Comp main file with switches", [](auto& k) { k.type("c").key(keys::Enter); }, "comp",
       "[-O2]\n[-Wall]\n[prog.c]\n[defs.h]\n[io.h]\n", SwappedScreen, "-O2 -Wall"},
      {"Comp chosen file", [](auto& k) { k.type("cca.c").key(keys::Enter); }, "comp", "[a.c]\n",
       DataScreen},
      {"Comp list: the bare name",
       [](auto& k) { k.type("cl").press(keys::Down).key(keys::Enter); }, "comp", "[b.c]\n",
       DataScreen},
      {"Comp pick: the full path",
       [&](auto& k) {
         k.type("cp");
         down(k, 2);
         k.key(keys::Enter);
       }, "comp",
       "[" + path + "a.c]\n", DataScreen},
      {"Comp include 1", [](auto& k) { k.type("c1"); }, "comp", "[defs.h]\n", SwappedScreen},
      {"Link", [](auto& k) { k.type("l").key(keys::Enter); }, "link", "", SwappedScreen},
      {"Debug main file", [](auto& k) { k.type("d").key(keys::Enter); }, "debug", "[prog]\n",
       MainScreen},
      {"Debug chosen file", [](auto& k) { k.type("dca.c").key(keys::Enter); }, "debug",
       "[a.c]\n", MainScreen},
      {"Debug COM files", [](auto& k) { k.type("d1").key(keys::Enter); }, "debug",
       "[tool.com]\n", MainScreen},
      {"Debug EXE files", [](auto& k) { k.type("d2").key(keys::Enter); }, "debug",
       "[run.exe]\n", MainScreen},
      {"Debug pick: the full path",
       [&](auto& k) {
         k.type("dp");
         down(k, 2);
         k.key(keys::Enter);
       }, "debug",
       "[" + path + "a.c]\n", MainScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool pause = std::string(c.tool) != "edit";
    shell::switchString = c.switches;
    forget(c.tool);
    keys->shots.clear();
    c.script(*keys);
    keys->programEnds();
    if (pause) keys->type(" ");
    EXPECT_FALSE(run());
    EXPECT_EQ(keys->keysLeft(), 0u);
    ASSERT_TRUE(ran(c.tool));
    EXPECT_EQ(recorded(c.tool), dir.path() + "\n" + c.arguments);
    EXPECT_EQ(platform::GetCurrentDir(), home);

    // The tool ran on a cleared screen in its colours.
    const std::string mark = std::string("ran ") + c.tool;
    int shown = keys->find(mark);
    ASSERT_GE(shown, 0);
    const Shot& tool = keys->shots[static_cast<std::size_t>(shown)];
    EXPECT_EQ(Trimmed(tool.row(1)), mark);
    EXPECT_EQ(tool.attr(1, 1), c.screen);
    EXPECT_EQ(tool.attr(80, 25), c.screen);
    // Comp, Link and Debug pause after the tool; Edit goes back at once.
    int paused = keys->find("Press any key to return to Tarveno", shown);
    EXPECT_EQ(paused >= 0, pause);
    if (paused >= 0) {
      const Shot& at = keys->shots[static_cast<std::size_t>(paused)];
      EXPECT_EQ(Trimmed(at.row(2)), "");
      EXPECT_EQ(Trimmed(at.row(3)), "Press any key to return to Tarveno");
      EXPECT_EQ(at.attr(1, 3), c.screen);
    }
    EXPECT_TRUE(DesktopShown());
  }
  EXPECT_EQ(dir.read("a.c"), "original");
  EXPECT_FALSE(watchdog.fired());
}

// A Linker or Debugger Path may be a command line: a value that names a
// file is that file, blanks and all; otherwise its first word is the
// program (a bare name found on PATH) and the rest its arguments, each
// whole as quoted.
TEST_F(ToolMenusTest, LinkerAndDebuggerPathsMayBeCommandLines) {
  std::filesystem::create_directories(dir.file("bin/my tools"));
  dir.write("bin/my tools/link.sh", dir.read("bin/link.sh"));
  chmod(dir.file("bin/my tools/link.sh").c_str(), 0755);
  testing_support::ScopedEnv env({{"PATH", dir.file("bin")}});
  const std::string spaced = platform::HostToDos(dir.file("bin/my tools/link.sh"));
  struct Case {
    std::string linker, arguments;
  } cases[] = {
      {spaced, ""},
      {"\"" + spaced + "\" --build \"out dir\" -j 2", "[--build]\n[out dir]\n[-j]\n[2]\n"},
      {"link.sh --build build", "[--build]\n[build]\n"},
      {projectSettings.linkerPath.str() + "  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linker);
    projectSettings.linkerPath = c.linker;
    forget("link");
    keys->type("l").key(keys::Enter).programEnds().type(" ");
    EXPECT_FALSE(run());
    ASSERT_TRUE(ran("link"));
    EXPECT_EQ(recorded("link"), dir.path() + "\n" + c.arguments);
  }
  projectSettings.debuggerPath = "debug.sh -m pdb";
  keys->type("d").key(keys::Enter).programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("debug"), dir.path() + "\n[-m]\n[pdb]\n[prog]\n");
}

// F5 in the messages box runs the same Comp again: the chosen file and the
// switches, in the same directory and on the same screen, with its pause;
// the box opens on the new list, and a clean run empties it.
TEST_F(ToolMenusTest, F5InTheMessagesBoxCompilesTheSameFileAgain) {
  dir.write("a.c", "\n");
  dir.write("bin/comp.sh", "#!/bin/sh\n{ pwd; printf '[%s]' \"$@\"; echo; } >> " + dir.file("bin/comp.out") +
                               "\n[ -e " + dir.file("broken") + " ] && echo 'a.c:1: error: still broken'\nexit 0\n");
  dir.write("broken", "");
  shell::switchString = "-O2";
  keys->type("cca.c").key(keys::Enter).programEnds().type(" ");  // the first run and its pause
  keys->press(keys::F5).programEnds().type(" ");                  // again from its box
  keys->key(keys::Esc);
  EXPECT_FALSE(run());
  const std::string once = dir.path() + "\n[-O2][a.c]\n";
  EXPECT_EQ(recorded("comp"), once + once);
  EXPECT_EQ(keys->keysLeft(), 0u);
  const int box = keys->find("F5 Build again");
  ASSERT_GE(box, 0);
  const int again = keys->find("Press any key to return to Tarveno", box);
  ASSERT_GE(again, 0);
  EXPECT_EQ(keys->shots[static_cast<std::size_t>(again)].attr(1, 1), DataScreen);
  EXPECT_TRUE(keys->wasShown("a.c:1: error: still broken"));

  // Fixed: F5 says the run was clean, and the list is empty.
  std::filesystem::remove(dir.file("broken"));
  keys->shots.clear();
  keys->press(keys::F8).press(keys::F5).programEnds().type(" ").type(" ");
  EXPECT_FALSE(run());
  EXPECT_TRUE(keys->wasShown("The run was clean"));
  EXPECT_EQ(recorded("comp"), once + once + once);
  EXPECT_TRUE(DesktopShown());
  // The list is empty: F8 opens no box.
  keys->shots.clear();
  keys->press(keys::F8);
  EXPECT_FALSE(run());
  EXPECT_FALSE(keys->wasShown("F5 Build again"));
}

TEST_F(ToolMenusTest, ALongPickedPathReachesTheToolWhole) {
  const std::string deep(200, 'd'), name = std::string(100, 'f') + ".c";
  std::filesystem::create_directory(dir.file(deep));
  dir.write(deep + "/" + name, "");
  shell::switchString = "-g";
  keys->type("cp");
  for (int i = 0; i < 3; ++i) keys->press(keys::Down);  // ..\ .\ bin\ ddd...\ .
  keys->key(keys::Enter).press(keys::Down).press(keys::Down).key(keys::Enter);
  keys->programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("comp"), dir.path() + "\n[-g]\n[" + dir.file(deep + "/" + name) + "]\n");
  EXPECT_EQ(keys->keysLeft(), 0u);
}

// Comp's "List" passes the bare name of a file in the current directory.
// A directory whose name fits the list's pattern can be stepped into; a
// file chosen there keeps its path, which the bare name would not name.
TEST_F(ToolMenusTest, AListedFileOutsideTheCurrentDirectoryKeepsItsPath) {
  std::filesystem::create_directory(dir.file("old.c"));
  dir.write("old.c/x.c", "");
  dir.write("top.c", "");
  keys->type("cl").key(keys::Enter);  // old.c\ top.c
  keys->press(keys::Down).press(keys::Down).key(keys::Enter);  // ..\ .\ x.c
  keys->programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("comp"), dir.path() + "\n[" + dir.file("old.c/x.c") + "]\n");

  forget("comp");
  keys->type("cl").press(keys::Down).key(keys::Enter);
  keys->programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("comp"), dir.path() + "\n[top.c]\n");
  EXPECT_EQ(keys->keysLeft(), 0u);
}

// Names typed or stored in code page 437 and names picked from the list
// reach the tool as the host's own bytes.
TEST_F(ToolMenusTest, ToolsGetTheHostNamesOfTypedAndPickedFiles) {
  dir.write("caf\xC3\xA9.c", "");
  dir.write("z\xC5\x82oty.c", "");
  projectSettings.mainFile = "caf\x82.c";  // as SET FILE NAMES keeps it
  struct Case {
    const char* name;
    std::function<void()> script;
    const char* tool;
    std::string arguments;
  } cases[] = {
      {"Comp main file", [&] { keys->type("c").key(keys::Enter).programEnds().type(" "); }, "comp",
       "[caf\xC3\xA9.c]\n"},
      {"Comp chosen name typed with e acute",
       [&] { keys->type("cccaf\x82.c").key(keys::Enter).programEnds().type(" "); }, "comp",
       "[caf\xC3\xA9.c]\n"},
      {"Edit pick of a name 437 cannot show",  // ..\ .\ bin\ caf\x82.c z?oty.c
       [&] {
         keys->type("/p");
         for (int i = 0; i < 4; ++i) keys->press(keys::Down);
         keys->key(keys::Enter).programEnds();
       },
       "edit", "[" + dir.file("z\xC5\x82oty.c") + "]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget(c.tool);
    c.script();
    EXPECT_FALSE(run());
    EXPECT_EQ(keys->keysLeft(), 0u);
    ASSERT_TRUE(ran(c.tool));
    EXPECT_EQ(recorded(c.tool), dir.path() + "\n" + c.arguments);
  }
}

// Names a host allows and a command text could break: each reaches the tool
// as exactly one argument naming the file, picked with its full path (Edit
// "Pick") or listed as a bare name (Comp "List"; a name that would read as
// an option is given as its full path).
TEST_F(ToolMenusTest, EveryPickedNameReachesTheToolAsOneArgument) {
  for (const auto& c : testing_support::HostFileNames(".c")) {
    SCOPED_TRACE(c.directory);
    std::filesystem::create_directory(dir.file(c.directory));
    dir.write(c.directory + "/" + c.name, "");
    ASSERT_EQ(platform::ChangeDir(platform::HostToDos(dir.file(c.directory))), 0);
    const std::string full = dir.file(c.directory + "/" + c.name);
    const std::string pwd = dir.file(c.directory) + "\n";

    forget("edit");
    // The list holds ..\ .\ and the name, in byte order.
    keys->type("/p").press(c.name < ".." ? keys::Home : keys::End).key(keys::Enter);
    keys->programEnds();
    EXPECT_FALSE(run());
    EXPECT_EQ(recorded("edit"), pwd + "[" + full + "]\n");

    forget("comp");
    keys->type("cl").key(keys::Enter).programEnds().type(" ");
    EXPECT_FALSE(run());
    EXPECT_EQ(recorded("comp"), pwd + "[" + (c.name[0] == '-' ? full : c.name) + "]\n");
    EXPECT_EQ(keys->keysLeft(), 0u);
    EXPECT_FALSE(dir.exists(c.directory + "/pwned"));
  }
  EXPECT_FALSE(dir.exists("pwned"));
  EXPECT_FALSE(watchdog.fired());
}

// Names typed into a prompt or kept in the settings are one word each too,
// after the user's own switches, which are split as typed.
TEST_F(ToolMenusTest, TypedAndStoredNamesAreOneWordAfterTheSwitches) {
  for (const char* name : {"my prog.c", "-x.c", "q\"t.h"}) dir.write(name, "");
  projectSettings.mainFile = "my prog.c";
  projectSettings.includeFiles[1] = "q\"t.h";
  projectSettings.executeFile = "-x.c";
  shell::switchString = "-D \"A B\" -O";
  const std::string pwd = dir.path() + "\n";
  keys->type("c").key(keys::Enter).programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("comp"), pwd + "[-D]\n[A B]\n[-O]\n[my prog.c]\n[q\"t.h]\n");
  keys->type("cc").type("-x.c").key(keys::Enter).programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("comp"), pwd + "[-D]\n[A B]\n[-O]\n[" + dir.file("-x.c") + "]\n");
  keys->type("d").key(keys::Enter).programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("debug"), pwd + "[" + dir.file("-x.c") + "]\n");
  keys->type("/").key(keys::Enter).programEnds();
  EXPECT_FALSE(run());
  EXPECT_EQ(recorded("edit"), pwd + "[my prog.c]\n");
  EXPECT_EQ(keys->keysLeft(), 0u);
}

TEST_F(ToolMenusTest, AShellAsTheToolShowsItsOutputBeforeThePause) {
  const char* oldPrompt = getenv("PS1");
  std::string saved = oldPrompt ? oldPrompt : "";
  setenv("PS1", "PROMPT> ", 1);
  keys->prompt = "PROMPT> ";
  projectSettings.linkerPath = "C:\\bin\\sh";
  keys->type("l").key(keys::Enter);
  keys->type("echo hello").key(keys::Enter).type("exit").key(keys::Enter).programEnds();
  keys->type(" ");
  bool quit = run();
  if (oldPrompt)
    setenv("PS1", saved.c_str(), 1);
  else
    unsetenv("PS1");
  EXPECT_FALSE(quit);
  ASSERT_FALSE(watchdog.fired());
  EXPECT_EQ(keys->keysLeft(), 0u);

  int paused = keys->find("Press any key to return to Tarveno");
  ASSERT_GE(paused, 0);
  const Shot& at = keys->shots[static_cast<std::size_t>(paused)];
  int hello = 0, exit = 0, press = 0;
  for (int r = 1; r <= 25; ++r) {
    std::string text = Trimmed(at.row(r));
    if (text == "hello" && !hello) hello = r;
    if (text == "PROMPT> exit") exit = r;
    if (text == "Press any key to return to Tarveno") press = r;
  }
  ASSERT_GT(hello, 0) << at.text;
  EXPECT_EQ(Trimmed(at.row(hello - 1)), "PROMPT> echo hello") << at.text;
  EXPECT_GT(exit, hello) << at.text;
  EXPECT_EQ(press, exit + 2) << at.text;
  EXPECT_EQ(Trimmed(at.row(exit + 1)), "") << at.text;
  // All of it in the tool colours of Link.
  EXPECT_EQ(at.attr(1, hello), SwappedScreen);
  EXPECT_EQ(at.attr(1, press), SwappedScreen);
  EXPECT_EQ(at.attr(80, exit + 1), SwappedScreen);
  // After the key the desktop is back.
  EXPECT_TRUE(DesktopShown());
}

// In a terminal larger than 80x25 the tool has all of it: the pause
// follows output left on row 40 of 43, and the desktop comes back filling
// the terminal.
TEST_F(ToolMenusTest, TheToolScreenIsTheWholeTerminalUntilTheDesktop) {
  keys->setTerminalSize(43, 132);
  dir.write("bin/wide.sh", "#!/bin/sh\nprintf '\\033[38;1H%0130dZ\\n\\n' 0; printf 'wide %s' \"$(stty size)\"\n");
  chmod(dir.file("bin/wide.sh").c_str(), 0755);
  projectSettings.linkerPath = platform::HostToDos(dir.file("bin/wide.sh"));
  keys->type("l").key(keys::Enter).programEnds().type(" ");
  EXPECT_FALSE(run());
  EXPECT_EQ(keys->keysLeft(), 0u);
  int paused = keys->find("Press any key to return to Tarveno");
  ASSERT_GE(paused, 0);
  const Shot& at = keys->shots[static_cast<std::size_t>(paused)];
  ASSERT_EQ(at.columns, 132);
  ASSERT_EQ(at.rows, 43);
  EXPECT_EQ(at.row(38), std::string(130, '0') + "Z ") << at.text;
  EXPECT_EQ(Trimmed(at.row(40)), "wide 43 132") << at.text;
  EXPECT_EQ(Trimmed(at.row(41)), "Press any key to return to Tarveno") << at.text;
  EXPECT_EQ(at.attr(132, 43), SwappedScreen);  // cleared whole in the tool colours
  EXPECT_EQ(platform::ScreenWidth(), 132);
  EXPECT_EQ(platform::ScreenHeight(), 43);
  EXPECT_TRUE(DesktopShown());
}

TEST_F(ToolMenusTest, AMissingToolIsReportedThenPausesOrReturns) {
  struct Case {
    const char* keys;
    platform::PString<255> shell::ProjectSettings::*tool;
    std::string path;
    bool pause;
  } cases[] = {
      {"/\r", &shell::ProjectSettings::editorPath, "C:\\no\\editor", false},
      {"c\r", &shell::ProjectSettings::compilerPath, "", true},  // no default compiler
      {"l\r", &shell::ProjectSettings::linkerPath, "C:\\no\\link.exe", true},
      {"d\r", &shell::ProjectSettings::debuggerPath, "debug.com", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    projectSettings.*c.tool = c.path;
    keys->type(c.keys).programEnds().type(" ");
    if (c.pause) keys->type(" ");
    EXPECT_FALSE(run());
    EXPECT_EQ(keys->keysLeft(), 0u);
    int error = keys->find("File not found");
    ASSERT_GE(error, 0);
    EXPECT_TRUE(keys->shots[static_cast<std::size_t>(error)].has("Please check path or file name"));
    EXPECT_EQ(keys->find("Press any key to return to Tarveno", error) >= 0, c.pause);
    EXPECT_TRUE(DesktopShown());
  }
}

TEST_F(ToolMenusTest, EscInAPromptOrPickListStartsNothingAndRepaints) {
  // The working directory holds only bin\: no .c, .COM or .EXE file.
  struct Case {
    const char* name;
    std::function<void(RecordingBackend&)> script;
  } cases[] = {
      {"Edit choose", [](auto& k) { k.type("/c").key(keys::Esc); }},
      {"Edit choose, empty name", [](auto& k) { k.type("/c").key(keys::Enter); }},
      {"Edit pick", [](auto& k) { k.type("/p").key(keys::Esc); }},
      {"Edit list, nothing to list", [](auto& k) { k.type("/l"); }},
      {"Comp choose", [](auto& k) { k.type("cc").key(keys::Esc); }},
      {"Comp list, nothing to list", [](auto& k) { k.type("cl"); }},
      {"Comp pick", [](auto& k) { k.type("cp").press(keys::Down).key(keys::Esc); }},
      {"Debug choose", [](auto& k) { k.type("dc").key(keys::Esc); }},
      {"Debug COM files", [](auto& k) { k.type("d1"); }},
      {"Debug EXE files", [](auto& k) { k.type("d2"); }},
      {"Debug pick", [](auto& k) { k.type("dp").key(keys::Esc); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::DrawBox(10, 5, 20, 5, ' ', 15, 4, true, false);
    c.script(*keys);
    EXPECT_FALSE(run());
    EXPECT_EQ(keys->keysLeft(), 0u);
    EXPECT_TRUE(DesktopShown());
    for (const char* tool : {"edit", "comp", "link", "debug"}) EXPECT_FALSE(ran(tool)) << tool;
  }
}

TEST_F(ToolMenusTest, EscInThePopupRestoresWithoutRepaint) {
  for (const char* script : {"/\x1b", "c\x1b", "l\x1b", "d\x1b", "lc"}) {
    SCOPED_TRACE(script);
    toolkit::DrawBox(10, 5, 20, 5, ' ', 15, 4, true, false);
    const std::string before = Snapshot().substr(160);  // rows 2-25
    keys->type(script);
    EXPECT_FALSE(run());
    EXPECT_EQ(keys->keysLeft(), 0u);
    EXPECT_EQ(Snapshot().substr(160), before);  // the box is still there
    shell::drawDesktop();
  }
  for (const char* tool : {"edit", "comp", "link", "debug"}) EXPECT_FALSE(ran(tool)) << tool;
}

TEST_F(ToolMenusTest, AFunctionKeyAtThePauseIsConsumedWhole) {
  // Right's extended code is the character "M", Misc's hot key: read as two
  // key presses it would open the Misc menu.
  keys->type("l").key(keys::Enter).programEnds().press(keys::Right);
  EXPECT_FALSE(run());
  EXPECT_EQ(keys->keysLeft(), 0u);
  EXPECT_TRUE(ran("link"));
  EXPECT_EQ(toolkit::menuBarCurrent, 4);
  EXPECT_TRUE(DesktopShown());
}

TEST_F(ToolMenusTest, BatchFileRunThroughTheShellSwitch) {
  // CR LF lines and no execute permission, as a batch file from DOS.
  dir.write("x.bat", "printf '[%s]\\n' \"$@\" > bat.out\r\npwd >> bat.out\r\n");
  chmod(dir.file("x.bat").c_str(), 0644);
  keys->programEnds();
  toolkit::RunProgram("C:\\bin\\sh", "/C x.bat a b");
  EXPECT_EQ(keys->keysLeft(), 0u);
  EXPECT_EQ(dir.read("bat.out"), "[a]\n[b]\n" + dir.path() + "\n");
}

}  // namespace
