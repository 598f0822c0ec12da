// The host's tools and the project a directory's files show: small
// fixture projects made by the tests, with stand-in tools on a PATH of the
// test's own.
#include "platform/project/project_recogniser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/project/host_tools.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "unprivileged_child.h"

namespace platform {
// GoogleTest finds a PrintTo by the namespace of its argument's type, so this one has to stand in
// platform. With it a failed comparison of entries shows menu name, program and command line
// instead of raw bytes.
void PrintTo(const ProposedEntry& e, std::ostream* os) {
  *os << "{" << e.menuName << ", " << e.programPath << ", " << e.commandLine << "}";
}
}  // namespace platform

namespace {
using platform::ProjectProposal;
using platform::ProposedEntry;

class ProjectRecogniserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.file("tools"));
    env.toolsOnlyIn(dir.file("tools"));
  }
  // A stand-in tool on the PATH.
  void tool(const std::string& name) const {
    // The file's text does not matter to these tests; its name and the execute bit set below do.
    // The HostTools test has a file without that bit, and it is not taken for a program.
    dir.write("tools/" + name, "#!/bin/sh\n");
    chmod(dir.file("tools/" + name).c_str(), 0755);
  }
  // Proposals carry programs as DOS paths, so what a test expects has to go through the same
  // conversion as the host path of the file.
  std::string dos(const std::string& name) const { return platform::HostToDos(dir.file(name)); }
  // The braces fill ProposedEntry in the order menu name, program path, command line. The path is
  // only put together, not looked up, so an entry can be written down for a tool that was never
  // made.
  ProposedEntry entry(const char* menuName, const char* tool, const char* commandLine) const {
    return {menuName, dos(std::string("tools/") + tool), commandLine};
  }

  // Declared before env and so destroyed after it: the directory that the test's PATH names
  // outlasts the environment that names it.
  testing_support::TempDir dir;
  testing_support::ScopedEnv env;
};

// Flattens the switches to strings so that one comparison checks text, state and order. No blank
// is put between the two parts, so an expected "-Wall on" also demands that the switch text itself
// ends in a blank.
std::vector<std::string> switchTexts(const ProjectProposal& p) {
  std::vector<std::string> texts;
  for (const auto& s : p.switches) texts.push_back(s.switchText + (s.on ? "on" : "off"));
  return texts;
}

TEST(DefinesMain, FindsTheDefinitionNotItsMentions) {
  struct Case {
    const char* text;
    // True once the body of main is opened, closed or not: the second and fourth texts end at the
    // brace and still count, while a declaration ending in a semicolon does not.
    bool defines;
  } cases[] = {
      {"int main(void) { return 0; }", true},
      {"int\nmain (int argc,\n      char *argv[]) /* here */\n{\n", true},
      {"char q = '\"'; const char *s = \"}\"; int main() {}", true},
      {"static int counter;\nint main(int argc, char **argv) // entry\n{", true},
      {"int main(void);", false},                      // a declaration
      {"/* int main(void) { } */", false},
      {"// int main(void) { }\n", false},
      {"const char *s = \"int main() {}\";", false},
      {"#define ENTRY int main() {\n", false},
      {"int f(void) { return app.main(); }", false},
      {"int f(void) { return p->main(1); }", false},
      {"int mainly(void) { } int domain() { }", false},
      {"int main(", false},                            // cut off by the 64 KB
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DefinesMain(c.text), c.defines) << c.text;

  std::vector<std::string> includes;
  // The text defines no main, and its includes are collected all the same. Only quoted names in a
  // directive that begins its line count, with or without blanks around the word include, so the
  // system header, the two in comments and the one after a statement stay out.
  platform::DefinesMain(
      "#include \"a.h\"\n#  include \"sub/b.h\"\n#include <stdio.h>\n// #include \"no.h\"\n"
      "/* #include \"no2.h\" */\n#include\"c.h\"\nint x = 1; #include \"not.h\"\n",
      &includes);
  EXPECT_EQ(includes, (std::vector<std::string>{"a.h", "sub/b.h", "c.h"}));
}

TEST_F(ProjectRecogniserTest, HostToolsFromTheEnvironmentAndPath) {
  // Nothing installed: no tool, and /bin/sh for the interpreter.
  platform::HostTools none = platform::FindHostTools(platform::Language::C);
  // Written out rather than built with dos(), which would put the fixture's directory in front.
  EXPECT_EQ(none.commandInterpreter, "C:\\bin\\sh");
  EXPECT_EQ(none.editor, "");
  EXPECT_EQ(none.compiler, "");
  EXPECT_EQ(none.linker, "");
  EXPECT_EQ(none.debugger, "");

  // c++ and gdb are left out on purpose: g++ and lldb can then be seen to step in, and a gdb
  // planted later in the project directory would show if it were picked up.
  for (const char* name : {"bash", "fish", "vim", "vi", "nano", "cc", "g++", "clang++", "lldb", "make"})
    tool(name);
  dir.write("tools/editor", "not executable\n");  // there, but not a program
  struct Case {
    const char* name;
    // Set on top of the fixture's environment for one case only. A case that names no SHELL
    // expects /bin/sh, and one that gives no usable editor expects vi.
    std::vector<testing_support::ScopedEnv::Setting> vars;
    std::string shell, editor;
  } cases[] = {
      {"a POSIX $SHELL by its path", {{"SHELL", dir.file("tools/bash")}}, dos("tools/bash"),
       dos("tools/vi")},
      {"a POSIX $SHELL by its name", {{"SHELL", "bash"}}, dos("tools/bash"), dos("tools/vi")},
      {"fish does not take /C", {{"SHELL", dir.file("tools/fish")}}, "C:\\bin\\sh", dos("tools/vi")},
      {"a $SHELL that is not there", {{"SHELL", "/no/such/bash"}}, "C:\\bin\\sh", dos("tools/vi")},
      {"$VISUAL before $EDITOR", {{"VISUAL", "vim"}, {"EDITOR", "nano"}}, "C:\\bin\\sh",
       dos("tools/vim")},
      {"$EDITOR with arguments is passed over", {{"EDITOR", "vim -u NONE"}}, "C:\\bin\\sh",
       dos("tools/vi")},
      {"$VISUAL with arguments, then $EDITOR", {{"VISUAL", "vim -g"}, {"EDITOR", dir.file("tools/nano")}},
       "C:\\bin\\sh", dos("tools/nano")},
      {"a relative path is no program", {{"EDITOR", "tools/vim"}}, "C:\\bin\\sh", dos("tools/vi")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each pass, so one case's variables end with it. A VISUAL of vim left over
    // from the fifth case would turn the sixth, which expects vi, into vim.
    testing_support::ScopedEnv vars;
    for (const auto& [name, value] : c.vars) vars.set(name, value);
    platform::HostTools t = platform::FindHostTools(platform::Language::C);
    EXPECT_EQ(t.commandInterpreter, c.shell);
    EXPECT_EQ(t.editor, c.editor);
    // These three are the same in each case: SHELL, VISUAL and EDITOR have no say in them. The
    // linker field holds the build tool, which is why make is expected there.
    EXPECT_EQ(t.compiler, dos("tools/cc"));
    EXPECT_EQ(t.linker, dos("tools/make"));
    EXPECT_EQ(t.debugger, dos("tools/lldb"));
  }
  // Where vi is not installed, vim is the editor, before nano.
  std::filesystem::remove(dir.file("tools/vi"));
  // The loop's variables are gone here, so the choice falls to what is installed and not to VISUAL
  // or EDITOR.
  EXPECT_EQ(platform::FindHostTools(platform::Language::C).editor, dos("tools/vim"));
  tool("vi");

  // C++: c++ is missing, g++ comes before clang++; the build tool asked for
  // is the linker.
  platform::HostTools cpp = platform::FindHostTools(platform::Language::Cpp, "C:\\x\\ninja");
  EXPECT_EQ(cpp.compiler, dos("tools/g++"));
  // The tool asked for comes back just as it was given, although the test makes no such file and
  // make is on the PATH.
  EXPECT_EQ(cpp.linker, "C:\\x\\ninja");

  // A relative PATH entry is never searched: a project's own file is not
  // taken for an installed tool.
  dir.write("gdb", "#!/bin/sh\n");
  chmod(dir.file("gdb").c_str(), 0755);
  // By the POSIX rule for PATH an empty entry means the current directory, as the dot does. Both
  // spellings stand ahead of the tools directory here, so the project's gdb would be met first if
  // either were searched.
  env.set("PATH", ":.:" + dir.file("tools"));
  EXPECT_EQ(platform::FindHostTools(platform::Language::C).debugger, dos("tools/lldb"));
}

// Table-driven: each case lays out a small directory, runs the recogniser in it and compares the
// whole proposal. All the tools are installed throughout, so an entry or command that is absent is
// due to the project's files and not to the PATH.
TEST_F(ProjectRecogniserTest, KindsOfProject) {
  for (const char* name : {"make", "ninja", "cmake", "ctest", "meson", "autoreconf", "cargo", "go",
                           "python3", "npm", "pnpm", "yarn"})
    tool(name);
  using platform::Language;
  struct Case {
    const char* name;
    // A name ending in "/" is a directory.
    std::vector<std::pair<std::string, std::string>> files;
    // Both are empty where there is nothing to name. For C and C++ the program is the main file
    // without its extension, hello.c giving hello; the Rust, Go and Python cases have a main file
    // but no program name.
    std::string mainFile, executeFile;
    // The quoted headers that exist, each once and in the order first met. In the first case
    // hello.c names hello.h, missing.h, util.h and hello.h again, which leaves hello.h and util.h.
    std::vector<std::string> includes;
    std::string extension;
    // C is also the answer where no language can be told, as in the empty directory.
    Language language;
    std::string buildCommand;
    std::vector<ProposedEntry> entries;
    // Set while the build tree is not ready. CMake without build/ starts with its configure step
    // and with build/ has none; autotools starts with Autoreconf while there is no configure
    // script, with Configure while there is no Makefile, and with nothing once both are there.
    std::string firstStep;  // its menu name, "" for none
    std::vector<std::string> switches;
  };
  // The last switch names the program, so this list fits only a main file called hello.c. The C++
  // cases spell out their own, with c++17 in place of c11.
  const std::vector<std::string> cSwitches = {"-Wall on", "-g on", "-O2 off", "-std=c11 off",
                                              "-c off", "-o hello on"};
  // 2021 is the edition expected when Cargo.toml names none. The library case gives 2018 in its
  // manifest and has the lib switch on, so it lists its own.
  const std::vector<std::string> rustBinary = {"--edition 2021 on", "--crate-type lib off", "-g off", "-O off"};
  const std::string make = dos("tools/make");
  const ProposedEntry cmakeEntries[] = {entry("CMake configure", "cmake", "-S . -B build"),
                                        entry("CMake build", "cmake", "--build build"),
                                        entry("CTest", "ctest", "--test-dir build")};
  // The project's own script, so its path is relative to the project and does not come from the
  // tools directory.
  const ProposedEntry configure{"Configure", ".\\configure", ""};
  // The arguments come from the recogniser's own constant, so this test checks that they are used
  // and not how they read.
  const std::string python = dos("tools/python3") + " " + platform::PythonBuildArguments;
  // Two cases need tracing. In the one with four build files the order is make, CMake, Cargo, Go:
  // one entry, then three, then Cargo build makes five, so Cargo test and the Go entries fall
  // away. In the npm cases a script counts only directly inside "scripts": a "test" beside that
  // object or nested deeper in it gives no entry.
  const Case cases[] = {
      {"C with a Makefile and headers",
       {{"Makefile", "hello: hello.c\n"},
        {"hello.c", "#include <stdio.h>\n#include \"hello.h\"\n#include \"missing.h\"\n"
                    "#include \"util.h\"\n#include \"hello.h\"\nint main(void) { return 0; }\n"},
        {"util.c", "#include \"util.h\"\nint util(void) { return 1; }\n"},
        {"hello.h", "void hello(void);\n"},
        {"util.h", "int util(void);\n"}},
       "hello.c", "hello", {"hello.h", "util.h"}, ".c", Language::C, make,
       {entry("Make clean", "make", "clean")}, "", cSwitches},
      {"C++ with build.ninja",
       {{"build.ninja", "\n"},
        {"lib.cc", "int helper() { return 2; }\n"},
        {"app.cpp", "#include <iostream>\nint main(int argc, char** argv)\n{\n}\n"}},
       "app.cpp", "app", {}, ".cpp", Language::Cpp, dos("tools/ninja"), {}, "",
       {"-Wall on", "-g on", "-O2 off", "-std=c++17 off", "-c off", "-o app on"}},
      {"CMake, not yet configured: configure, build, test",
       {{"CMakeLists.txt", "project(x)\n"}, {"main.cc", "int main() {}\n"}},
       "main.cc", "main", {}, ".cc", Language::Cpp, dos("tools/cmake") + " --build build",
       {cmakeEntries[0], cmakeEntries[1], cmakeEntries[2]}, "CMake configure",
       {"-Wall on", "-g on", "-O2 off", "-std=c++17 off", "-c off", "-o main on"}},
      {"a CMake C++ library, configured",
       {{"CMakeLists.txt", "project(x LANGUAGES CXX)\nadd_library(x src/x.cpp)\n"}, {"build/", ""}},
       "", "", {}, ".cpp", Language::Cpp, dos("tools/cmake") + " --build build",
       {cmakeEntries[0], cmakeEntries[1], cmakeEntries[2]}, "", {}},
      {"Meson",
       {{"meson.build", "project('x', 'c')\n"}},
       "", "", {}, ".c", Language::C, dos("tools/meson") + " compile -C build",
       {entry("Meson setup", "meson", "setup build"), entry("Meson compile", "meson", "compile -C build"),
        entry("Meson test", "meson", "test -C build")},
       "Meson setup", {}},
      {"autotools with configure.ac only",
       {{"configure.ac", "AC_INIT([x], [1])\n"}, {"Makefile.am", "bin_PROGRAMS = x\n"}},
       "", "", {}, ".c", Language::C, make,
       {entry("Autoreconf", "autoreconf", "-fi"), configure, entry("Make", "make", ""),
        entry("Make check", "make", "check")},
       "Autoreconf", {}},
      {"autotools with its configure, not run",
       {{"configure.ac", ""}, {"configure", "#!/bin/sh\n"}},
       "", "", {}, ".c", Language::C, make,
       {configure, entry("Make", "make", ""), entry("Make check", "make", "check")}, "Configure", {}},
      {"autotools, configured", {{"configure.ac", ""}, {"configure", ""}, {"Makefile", ""}},
       "", "", {}, ".c", Language::C, make,
       {configure, entry("Make", "make", ""), entry("Make check", "make", "check")}, "", {}},
      {"Cargo with a program",
       {{"Cargo.toml", "[package]\n"}, {"src/main.rs", "fn main() {}\n"}},
       "src/main.rs", "", {}, ".rs", Language::Rust, dos("tools/cargo") + " build",
       {entry("Cargo build", "cargo", "build"), entry("Cargo run", "cargo", "run"),
        entry("Cargo test", "cargo", "test")},
       "", rustBinary},
      {"Cargo with a library only: nothing to run",
       {{"Cargo.toml", "[package]\nname = \"x\"\nedition = \"2018\"\n"}, {"src/lib.rs", "\n"}},
       "src/lib.rs", "", {}, ".rs", Language::Rust, dos("tools/cargo") + " build",
       {entry("Cargo build", "cargo", "build"), entry("Cargo test", "cargo", "test")},
       "", {"--edition 2018 on", "--crate-type lib on", "-g off", "-O off"}},
      {"Cargo with programs in src/bin",
       {{"Cargo.toml", "[package]\n"}, {"src/lib.rs", "\n"}, {"src/bin/", ""}},
       "src/lib.rs", "", {}, ".rs", Language::Rust, dos("tools/cargo") + " build",
       {entry("Cargo build", "cargo", "build"), entry("Cargo run", "cargo", "run"),
        entry("Cargo test", "cargo", "test")},
       "", rustBinary},
      {"Go", {{"go.mod", "module x\n"}, {"main.go", "package main\n"}}, "main.go", "", {}, ".go",
       Language::Go, dos("tools/go") + " build ./...",
       {entry("Go build", "go", "build ./..."), entry("Go test", "go", "test ./..."),
        entry("Go vet", "go", "vet ./...")},
       "", {"build on", "-v off"}},
      {"Python with pyproject.toml", {{"pyproject.toml", "\n"}, {"main.py", "\n"}, {"__main__.py", "\n"}},
       "__main__.py", "", {}, ".py", Language::Python, python, {entry("Pytest", "python3", "-m pytest")}, "", {}},
      {"Python tests alone", {{"test_parse.py", "\n"}}, "", "", {}, ".py", Language::Python, python,
       {entry("Pytest", "python3", "-m pytest")}, "", {}},
      {"npm scripts: install first",
       {{"package.json",
         "{ \"name\": \"x\", \"test\": 1, \"scripts\": { \"lint\": \"eslint\", \"build\": \"tsc\",\n"
         "  \"test\": \"jest \\\"a\\\"\", \"nested\": { \"x\": 1 } } }"}},
       "", "", {}, ".js", Language::JavaScript, dos("tools/npm") + " run build",
       {entry("npm install", "npm", "install"), entry("npm build", "npm", "run build"),
        entry("npm test", "npm", "test")},
       "", {}},
      {"pnpm by its lock file, TypeScript by its tsconfig",
       {{"package.json", "{\"scripts\": {\"test\": \"vitest\"}}"}, {"pnpm-lock.yaml", ""},
        {"tsconfig.json", "{}"}},
       "", "", {}, ".ts", Language::TypeScript, "",
       {entry("pnpm install", "pnpm", "install"), entry("pnpm test", "pnpm", "test")}, "", {}},
      {"yarn by its lock file",
       {{"package.json", "{\"scripts\": {\"build\": \"x\"}}"}, {"yarn.lock", ""}},
       "", "", {}, ".js", Language::JavaScript, dos("tools/yarn") + " run build",
       {entry("yarn install", "yarn", "install"), entry("yarn build", "yarn", "run build")}, "", {}},
      {"npm without those scripts",
       {{"package.json", "{ \"scripts\": { \"start\": \"node .\", \"x\": { \"test\": 1 } }, \"build\": 2 }"}},
       "", "", {}, ".js", Language::JavaScript, "", {}, "", {}},
      {"two sources define main: none is proposed",
       {{"a.c", "int main(void) { }\n"}, {"b.c", "int main(void) { }\n"}}, "", "", {}, "", Language::C,
       "", {}, "", {}},
      {"at most five entries, the kind that builds first",
       {{"Makefile", ""}, {"CMakeLists.txt", ""}, {"Cargo.toml", ""}, {"go.mod", ""}},
       "", "", {}, ".c", Language::C, make,
       {entry("Make clean", "make", "clean"), cmakeEntries[0], cmakeEntries[1], cmakeEntries[2],
        entry("Cargo build", "cargo", "build")},
       "", {}},
      {"an empty directory", {}, "", "", {}, "", Language::C, "", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir project;
    for (const auto& [name, text] : c.files) {
      // For "build/" the parent path is build itself, so the directory is made here and the next
      // line writes nothing into it. For "src/main.rs" it is src, which has to exist before the
      // file can be written.
      std::filesystem::create_directories(std::filesystem::path(project.file(name)).parent_path());
      if (!name.ends_with('/')) project.write(name, text);
    }
    ProjectProposal p = platform::RecogniseProject();
    EXPECT_EQ(p.mainFile, c.mainFile);
    EXPECT_EQ(p.executeFile, c.executeFile);
    EXPECT_EQ(p.includeFiles, c.includes);
    EXPECT_EQ(p.defaultExtension, c.extension);
    EXPECT_EQ(p.language, c.language);
    EXPECT_EQ(p.buildCommand, c.buildCommand);
    EXPECT_EQ(p.entries, c.entries);
    // The first step may be unset, so it is read only when it is there; the empty string stands
    // for none.
    EXPECT_EQ(p.firstStep ? p.firstStep->menuName : "", c.firstStep);
    EXPECT_EQ(switchTexts(p), c.switches);
  }
}

TEST_F(ProjectRecogniserTest, ToolsThatAreNotInstalledAreNotProposed) {
  dir.write("Makefile", "");
  dir.write("Cargo.toml", "");
  dir.write("package.json", "{\"scripts\": {\"test\": \"x\"}}");
  std::filesystem::create_directory(dir.file("src"));
  dir.write("src/main.rs", "fn main() {}\n");
  ProjectProposal p = platform::RecogniseProject();
  EXPECT_TRUE(p.entries.empty());
  EXPECT_EQ(p.buildCommand, "");
  EXPECT_EQ(p.mainFile, "src/main.rs");  // a file, not a tool
}

TEST_F(ProjectRecogniserTest, NamesThatNeedCareAndLongOnes) {
  // A name with a blank is one word of the switch; one too long for the
  // switch's 15 characters gets no output switch at all.
  dir.write("my prog.c", "int main(void) { }\n");
  // The output switch comes last when there is one, so back() is enough to check it.
  EXPECT_EQ(switchTexts(platform::RecogniseProject()).back(), "-o \"my prog\" on");
  // Left in place, this file would be a second source defining main, and then no main file is
  // proposed.
  std::filesystem::remove(dir.file("my prog.c"));
  dir.write("a_rather_long_name.c", "int main(void) { }\n");
  ProjectProposal p = platform::RecogniseProject();
  // Only the switch is given up: the program's name is still proposed in full, all 18 characters
  // of it.
  EXPECT_EQ(p.executeFile, "a_rather_long_name");
  EXPECT_EQ(switchTexts(p).back(), "-c off");
}

TEST_F(ProjectRecogniserTest, OnlyHeadersInsideTheDirectoryAreIncludeFiles) {
  // The project is a sub-directory; headers beside it or named from the
  // root are someone else's.
  std::filesystem::create_directories(dir.file("proj/inc"));
  // This header exists, so it is kept out of the list because of where it lies and not because it
  // cannot be found.
  dir.write("beside.h", "\n");
  dir.write("proj/inc/a.h", "\n");
  dir.write("proj/b.h", "\n");
  // Five includes give two names. The first two lead out of proj; "inc/../b.h" and "b.h" are the
  // same file, which is listed once under its plain name.
  dir.write("proj/main.c", "#include \"../beside.h\"\n#include \"" + dir.file("beside.h") +
                               "\"\n#include \"inc/a.h\"\n#include \"inc/../b.h\"\n#include \"b.h\"\n"
                               "int main(void) { }\n");
  // An assertion and not an expectation: if the change failed, the recogniser would be looking at
  // the wrong directory and the comparison would mean nothing.
  ASSERT_EQ(platform::ChangeDir(dos("proj")), 0);
  EXPECT_EQ(platform::RecogniseProject().includeFiles, (std::vector<std::string>{"inc/a.h", "b.h"}));
}

TEST_F(ProjectRecogniserTest, ManySourcesReadOnlyAFewMainFirst) {
  // Of more sources than are read, main.c is among them wherever the
  // directory lists it.
  for (int i = 0; i < 40; ++i) dir.write("a" + std::to_string(i) + ".c", "int f(void) { }\n");
  dir.write("main.c", "int main(void) { }\n");
  EXPECT_EQ(platform::RecogniseProject().mainFile, "main.c");
  // Names that only look like sources: a directory is passed over.
  std::filesystem::remove(dir.file("main.c"));
  // The forty sources left define no main, so a main file could only come from this directory's
  // name.
  std::filesystem::create_directory(dir.file("main.c"));
  EXPECT_EQ(platform::RecogniseProject().mainFile, "");
}

TEST_F(ProjectRecogniserTest, UnreadableFilesAndDirectoriesArePassedOver) {
  tool("cargo");
  dir.write("Cargo.toml", "");
  std::filesystem::create_directory(dir.file("src"));
  dir.write("src/main.rs", "fn main() {}\n");
  // Defines main as hello.c does. If it could be read there would be two candidates and no main
  // file, so the result also shows that it was passed over.
  dir.write("secret.c", "int main(void) { }\n");
  dir.write("hello.c", "int main(void) { }\n");
  dir.openToOthers();
  chmod(dir.file("tools").c_str(), 0755);
  // Mode 0 hides main.rs along with the directory, so a file that would make this a Cargo program
  // is there but cannot be seen.
  chmod(dir.file("src").c_str(), 0);
  chmod(dir.file("secret.c").c_str(), 0);
  chmod(dir.file("hello.c").c_str(), 0644);
  // Permission bits do not hold root back, so the check has to run without privileges to mean
  // anything when the tests are started as root.
  EXPECT_TRUE(testing_support::RunUnprivileged([&] {
    ProjectProposal p = platform::RecogniseProject();
    EXPECT_EQ(p.mainFile, "hello.c");  // secret.c cannot be read: hello.c is the one
    EXPECT_EQ(p.entries.size(), 2u);   // build and test: src/ hides whether there is a program
  }));
  // The directory itself unreadable: nothing is proposed, nothing said.
  chmod(dir.file("src").c_str(), 0755);
  std::filesystem::create_directory(dir.file("closed"));
  // A main file that would be proposed if the directory could be listed, so the empty result below
  // comes from the permissions.
  dir.write("closed/main.c", "int main(void) { }\n");
  // The 3 is write and search for the owner, each 1 is search for the others, and no read bit is
  // set: changing into the directory works while listing it fails.
  chmod(dir.file("closed").c_str(), 0311);  // may be entered, not listed
  EXPECT_TRUE(testing_support::RunUnprivileged([&] {
    // A failed ASSERT returns from the lambda only, so the chmod after it still runs.
    ASSERT_EQ(platform::ChangeDir(dos("closed")), 0);
    ProjectProposal p = platform::RecogniseProject();
    EXPECT_EQ(p.mainFile, "");
    EXPECT_TRUE(p.entries.empty());
  }));
  // Gives back the right to list the directory, which an ordinary user needs in order to remove
  // what is inside.
  chmod(dir.file("closed").c_str(), 0755);
}

}  // namespace
