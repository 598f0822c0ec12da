// A project without settings files: what the host and the directory
// propose, shown in the dialogs with the line that says so, saved by F3
// exactly as shown; a settings file that is there wins and is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/project/project_recogniser.h"
#include "platform/terminal/keyboard.h"
#include "scoped_env.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/settings.h"
#include "shell/switch_table.h"
#include "shell/tool_menus.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
using shell::programEntries;
using shell::projectSettings;
using testing_support::Shot;


class ProposedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &testing_support::UseRecording();
    toolkit::InitToolkit();
    toolkit::StartScreen();
    std::filesystem::create_directory(dir.file("tools"));
    env.toolsOnlyIn(dir.file("tools"));
    for (const char* name : {"vi", "cc", "make", "gdb"}) {
      dir.write("tools/" + std::string(name), "#!/bin/sh\n");
      chmod(dir.file("tools/" + std::string(name)).c_str(), 0755);
    }
    // A small C project of one's own: no settings files.
    std::filesystem::create_directory(dir.file("proj"));
    dir.write("proj/Makefile", "hello: hello.c\n");
    dir.write("proj/hello.c", "#include <stdio.h>\n#include \"hello.h\"\nint main(void) { return 0; }\n");
    dir.write("proj/hello.h", "\n");
    ASSERT_EQ(platform::ChangeDir(dos("proj")), 0);
  }
  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }
  bool run(void (*dialog)()) { return testing_support::RunUntilScriptEnds(dialog); }
  // The row of the first screen shown that holds the text, 0 when none.
  int rowShown(std::string_view text) const {
    int at = keys_->find(text);
    if (at < 0) return 0;
    const Shot& shot = keys_->shots[static_cast<std::size_t>(at)];
    for (int r = 1; r <= shot.rows; ++r)
      if (shot.row(r).find(text) != std::string::npos) return r;
    return 0;
  }

  testing_support::TempDir dir;
  testing_support::ScopedEnv env;
  testing_support::RecordingBackend* keys_ = nullptr;
};

TEST_F(ProposedSettingsTest, ShownInTheDialogsAndSavedByF3ExactlyAsShown) {
  shell::loadSettings();
  const std::vector<std::string> shown = {
      "hello.c", "hello.h", "", "", "", "", "hello", dos("tools/vi"), dos("tools/make"),
      "C:\\bin\\sh", dos("tools/cc"), ".c", dos("tools/gdb")};
  EXPECT_EQ(shell::switchString, "-Wall -g -o hello ");
  EXPECT_FALSE(dir.exists("proj/tea.cnf"));

  // SET FILE NAMES: the values, and the line inside the box, on a row of
  // its own below the fields.
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::editFileNames));
  const Shot& first = keys_->shots.front();
  EXPECT_EQ(first.row(5, 36, 42), "hello.c");
  // (A path longer than its field of 32 shows its start and an arrow.)
  const std::string editorShown = shown[7].size() > 32 ? shown[7].substr(0, 31) + "\x10" : shown[7];
  EXPECT_EQ(first.row(14, 36, 35 + static_cast<int>(editorShown.size())), editorShown);
  EXPECT_EQ(rowShown(shell::ProposedLine), 20);
  const int column = static_cast<int>(first.row(20).find(shell::ProposedLine)) + 1;
  EXPECT_GT(column, 12);
  EXPECT_LT(column + 35, 69);
  EXPECT_EQ(first.attr(column, 20),
            testing_support::Attr(toolkit::colors.menuHighlight, toolkit::colors.menuBackground));
  EXPECT_EQ(dir.read("proj/tea.cnf"), testing_support::CrlfLines(shown));
  EXPECT_FALSE(shell::projectSettingsProposed);
  // Saved, the dialog shows no such line.
  keys_->shots.clear();
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editFileNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);

  // SET PROGRAM NAMES: the entry make clean, and the line; Esc keeps it a
  // proposal, F3 saves it.
  keys_->shots.clear();
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editProgramNames));
  EXPECT_GT(rowShown(shell::ProposedLine), 0);
  EXPECT_TRUE(keys_->wasShown("Make clean"));
  EXPECT_FALSE(dir.exists("proj/pro.cnf"));
  EXPECT_TRUE(shell::programEntriesProposed);
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::editProgramNames));
  std::vector<std::string> entries(15);
  entries[0] = "Make clean";
  entries[5] = dos("tools/make");
  entries[10] = "clean";
  EXPECT_EQ(dir.read("proj/pro.cnf"), testing_support::CrlfLines(entries));

  // The switch table: the compiler's usual switches, saved by F3.
  keys_->shots.clear();
  keys_->press(keys::F3);
  ASSERT_TRUE(run(shell::setSwitches));
  EXPECT_TRUE(keys_->wasShown("Warnings about questionable code"));
  EXPECT_TRUE(keys_->wasShown("Name the program hello"));
  ASSERT_TRUE(dir.exists("proj/Switch.Dat"));
  shell::readSwitchTable();
  EXPECT_EQ(shell::switchTable.switchText[0], "-Wall ");
  EXPECT_TRUE(shell::switchTable.enabled[0]);
  EXPECT_FALSE(shell::switchTable.enabled[2]);  // -O2 is offered, not ticked
}

TEST_F(ProposedSettingsTest, AFileThatIsThereWinsAndIsNotRewritten) {
  const std::string teaCnf = "mine.c\r\n";  // one line: the tools are empty
  dir.write("proj/tea.cnf", teaCnf);
  shell::loadSettings();
  EXPECT_EQ(projectSettings.mainFile, "mine.c");
  EXPECT_EQ(projectSettings.editorPath, "");
  EXPECT_EQ(projectSettings.linkerPath, "");
  EXPECT_FALSE(shell::projectSettingsProposed);
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editFileNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);
  // pro.cnf is missing: its entries are proposed all the same.
  EXPECT_EQ(programEntries[0].menuName, "Make clean");
  EXPECT_TRUE(shell::programEntriesProposed);
  shell::loadSettings();
  EXPECT_EQ(dir.read("proj/tea.cnf"), teaCnf);
  EXPECT_FALSE(dir.exists("proj/pro.cnf"));
  EXPECT_FALSE(dir.exists("proj/Switch.Dat"));
}

TEST_F(ProposedSettingsTest, NothingOnPathGivesTodaysDefaultsAndNoEntries) {
  env.set("PATH", dir.file("proj"));  // holds no programs
  shell::loadSettings();
  EXPECT_EQ(projectSettings.mainFile, "hello.c");  // the directory's files still speak
  EXPECT_EQ(projectSettings.editorPath, "c:\\dos\\edlin.com");
  EXPECT_EQ(projectSettings.linkerPath, "c:\\dos\\link.exe");
  EXPECT_EQ(projectSettings.compilerPath, "");
  EXPECT_EQ(projectSettings.debuggerPath, "c:\\dos\\debug.com");
  EXPECT_EQ(programEntries[0].menuName, "");
  EXPECT_FALSE(shell::programEntriesProposed);
  keys_->key(keys::Esc);
  ASSERT_TRUE(run(shell::editProgramNames));
  EXPECT_EQ(rowShown(shell::ProposedLine), 0);
}

// Fixture projects of each kind, as a fresh checkout has them, with
// stand-in tools that record what they are given: what is proposed, what
// Link runs (each argument whole), and the box that names a step the build
// needs first.
TEST_F(ProposedSettingsTest, EachKindOfProjectBuildsFromLink) {
  for (const char* name : {"cmake", "ctest", "meson", "autoreconf", "cargo", "rustc", "python3",
                           "pnpm", "node", "c++"}) {
    dir.write("tools/" + std::string(name),
              "#!/bin/sh\n{ echo \"${0##*/}\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> " +
                  dir.file("tools/run.out") + "\n");
    chmod(dir.file("tools/" + std::string(name)).c_str(), 0755);
  }
  auto tool = [&](const char* name) { return dos(std::string("tools/") + name); };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // "x/" a directory
    std::string linker, compiler, extension, debugger;
    std::vector<std::string> entries;  // menu names
    std::string linkRuns;              // what the stand-in recorded
    std::string firstStep;             // the box's second line, "" for none
  } cases[] = {
      {"CMake, C++, not configured",
       {{"CMakeLists.txt", "project(x CXX)\n"}, {"main.cpp", "int main() {}\n"}},
       tool("cmake") + " --build build", tool("c++"), ".cpp", tool("gdb"),
       {"CMake configure", "CMake build", "CTest"}, "cmake\n[--build]\n[build]\n", "Exec  4  CMake configure"},
      {"CMake, configured", {{"CMakeLists.txt", "project(x)\n"}, {"build/", ""}},
       tool("cmake") + " --build build", tool("cc"), ".c", tool("gdb"),
       {"CMake configure", "CMake build", "CTest"}, "cmake\n[--build]\n[build]\n", ""},
      {"Meson", {{"meson.build", "project('x', 'c')\n"}},
       tool("meson") + " compile -C build", tool("cc"), ".c", tool("gdb"),
       {"Meson setup", "Meson compile", "Meson test"}, "meson\n[compile]\n[-C]\n[build]\n", "Exec  4  Meson setup"},
      {"Cargo, a library only", {{"Cargo.toml", "[package]\n"}, {"src/lib.rs", "\n"}},
       tool("cargo") + " build", tool("rustc"), ".rs", tool("gdb"), {"Cargo build", "Cargo test"},
       "cargo\n[build]\n", ""},
      {"autotools with configure.ac only", {{"configure.ac", "AC_INIT([x], [1])\n"}, {"Makefile.am", ""}},
       tool("make"), tool("cc"), ".c", tool("gdb"), {"Autoreconf", "Configure", "Make", "Make check"}, "",
       "Exec  4  Autoreconf"},
      {"Python", {{"pyproject.toml", "\n"}, {"test_x.py", "\n"}},
       tool("python3") + " " + platform::PythonBuildArguments, tool("python3"), ".py", tool("python3") + " -m pdb",
       {"Pytest"},
       "python3\n[-m]\n[compileall]\n[-q]\n[-x]\n[/[.]|/(venv|env|site-packages|dist-packages|node_modules|build|dist)/]\n[.]\n",
       ""},
      {"npm with a pnpm lock file",
       {{"package.json", "{\"scripts\": {\"build\": \"tsc\", \"test\": \"vitest\"}}"}, {"pnpm-lock.yaml", ""}},
       tool("pnpm") + " run build", tool("node"), ".js", tool("node") + " inspect",
       {"pnpm install", "pnpm build", "pnpm test"}, "pnpm\n[run]\n[build]\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir project;
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(project.file(name)).parent_path());
      if (!name.ends_with('/')) project.write(name, text);
    }
    shell::loadSettings();
    EXPECT_EQ(projectSettings.linkerPath, c.linker);
    EXPECT_EQ(projectSettings.compilerPath, c.compiler);
    EXPECT_EQ(projectSettings.defaultExtension, c.extension);
    EXPECT_EQ(projectSettings.debuggerPath, c.debugger);
    std::vector<std::string> names;
    for (const auto& entry : programEntries)
      if (!entry.menuName.empty()) names.push_back(entry.menuName.str());
    EXPECT_EQ(names, c.entries);

    std::filesystem::remove(dir.file("tools/run.out"));
    keys_->shots.clear();
    keys_->key(keys::Enter).programEnds().type(" ");
    if (!c.firstStep.empty()) keys_->type(" ");
    ASSERT_TRUE(run(shell::linkMenu));
    EXPECT_EQ(dir.exists("tools/run.out") ? dir.read("tools/run.out") : "", c.linkRuns);
    EXPECT_EQ(keys_->wasShown("The build needs a step first: run"), !c.firstStep.empty());
    if (!c.firstStep.empty()) {
      EXPECT_TRUE(keys_->wasShown(c.firstStep));
    }
  }
}

// autotools without configure and without autoreconf: Link's box says
// what is missing, and no entry is proposed that cannot run.
TEST_F(ProposedSettingsTest, AutotoolsWithoutAutoreconfSaysWhatIsMissing) {
  testing_support::TempDir project;
  project.write("configure.ac", "AC_INIT([x], [1])\n");
  project.write("Makefile.am", "bin_PROGRAMS = x\n");
  shell::loadSettings();
  for (const auto& entry : programEntries) EXPECT_NE(entry.menuName.str(), "Autoreconf");
  keys_->key(keys::Enter).programEnds().type(" ").type(" ");
  ASSERT_TRUE(run(shell::linkMenu));
  EXPECT_TRUE(keys_->wasShown("The build needs autoreconf first:"));
  EXPECT_TRUE(keys_->wasShown("it is not installed (autoconf)"));
  EXPECT_FALSE(keys_->wasShown("The build needs a step first: run"));
}

// Where the user's own pro.cnf has no entry for the step, the box names
// the command; a Linker Path of the user's own is never second-guessed.
TEST_F(ProposedSettingsTest, TheStepFirstIsNamedByItsCommandWithoutAnEntry) {
  dir.write("tools/cmake", "#!/bin/sh\n");
  chmod(dir.file("tools/cmake").c_str(), 0755);
  testing_support::TempDir project;
  project.write("CMakeLists.txt", "\n");
  project.write("pro.cnf", "\r\n");
  shell::loadSettings();
  keys_->key(keys::Enter).programEnds().type(" ").type(" ");
  ASSERT_TRUE(run(shell::linkMenu));
  EXPECT_TRUE(keys_->wasShown("cmake -S . -B build"));
  keys_->shots.clear();
  projectSettings.linkerPath = dos("tools/cmake") + " --build out";
  keys_->key(keys::Enter).programEnds().type(" ");
  ASSERT_TRUE(run(shell::linkMenu));
  EXPECT_FALSE(keys_->wasShown("The build needs a step first: run"));
}

}  // namespace
