#include "platform/project/project_recogniser.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>

#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "platform/project/host_tools.h"
#include "platform/text/cp437.h"

namespace platform {
namespace {

// --- reading C and C++ -----------------------------------------------------

bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A scanner over a source text that passes over blanks, line ends and
// comments; it notes when it is at the start of a line.
struct Scanner {
  std::string_view text;
  std::size_t at = 0;
  bool lineStart = true;

  bool done() const { return at >= text.size(); }
  char peek(std::size_t ahead = 0) const {
    return at + ahead < text.size() ? text[at + ahead] : '\0';
  }
  void skipBlanks() {
    while (!done()) {
      char c = text[at];
      if (c == '\n') {
        lineStart = true;
        ++at;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++at;
      } else if (c == '\\' && (peek(1) == '\n' || (peek(1) == '\r' && peek(2) == '\n'))) {
        at += peek(1) == '\n' ? 2 : 3;  // a line continued
      } else if (c == '/' && peek(1) == '/') {
        while (!done() && text[at] != '\n') ++at;
      } else if (c == '/' && peek(1) == '*') {
        std::size_t end = text.find("*/", at + 2);
        at = end == std::string_view::npos ? text.size() : end + 2;
      } else {
        return;
      }
    }
  }
  // A string or character literal from its opening quote; an unclosed one
  // ends at its line.
  void skipLiteral() {
    const char quote = text[at++];
    while (!done() && text[at] != quote && text[at] != '\n') at += text[at] == '\\' ? 2 : 1;
    if (!done() && text[at] == quote) ++at;
  }
  // A preprocessor line from its "#", continued lines included; the name of
  // an #include "..." goes to includes.
  void directive(std::vector<std::string>* includes) {
    ++at;
    while (peek() == ' ' || peek() == '\t') ++at;
    std::size_t word = at;
    while (isIdentifierChar(peek())) ++at;
    if (text.substr(word, at - word) == "include") {
      while (peek() == ' ' || peek() == '\t') ++at;
      if (peek() == '"') {
        std::size_t end = text.find_first_of("\"\n", at + 1);
        if (end != std::string_view::npos && text[end] == '"' && includes)
          includes->push_back(HostNameToText(text.substr(at + 1, end - at - 1)));
      }
    }
    while (!done() && text[at] != '\n') {
      if (text[at] == '\\' && peek(1) == '\n') ++at;
      ++at;
    }
  }
  // From an opening parenthesis past its closing one; false when the text
  // ends first.
  bool skipParentheses() {
    int depth = 0;
    while (!done()) {
      skipBlanks();
      if (done()) return false;
      char c = text[at];
      if (c == '"' || c == '\'') {
        skipLiteral();
        continue;
      }
      ++at;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return true;
      if (c == '{' || c == ';') return false;  // not a parameter list
    }
    return false;
  }
};

}  // namespace

bool DefinesMain(std::string_view source, std::vector<std::string>* includes) {
  Scanner s{source};
  bool defined = false;
  char before = '\0';  // the last character of the token before
  while (true) {
    s.skipBlanks();
    if (s.done()) return defined;
    const char c = s.text[s.at];
    if (c == '#' && s.lineStart) {
      s.directive(includes);
      continue;
    }
    s.lineStart = false;
    if (c == '"' || c == '\'') {
      s.skipLiteral();
      before = c;
      continue;
    }
    if (!isIdentifierChar(c)) {
      ++s.at;
      before = c;
      continue;
    }
    std::size_t start = s.at;
    while (isIdentifierChar(s.peek())) ++s.at;
    const bool named = s.text.substr(start, s.at - start) == "main" && before != '.' &&
                       before != '>' && before != ':';
    before = 'a';
    if (!named || defined) continue;
    s.skipBlanks();
    if (s.peek() != '(') continue;
    if (!s.skipParentheses()) continue;
    s.skipBlanks();
    if (s.peek() == '{') defined = true;
  }
}

namespace {

// --- the directory -----------------------------------------------------------

bool isSourceName(std::string_view name) {
  for (std::string_view ext : {".c", ".cpp", ".cc", ".cxx"})
    if (name.size() > ext.size() && name.ends_with(ext)) return true;
  return false;
}

// Source files are read in this order: main.* first, then by name.
struct SourceOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    bool mainA = a.starts_with("main."), mainB = b.starts_with("main.");
    if (mainA != mainB) return mainA;
    return a < b;
  }
};

struct DirectoryNames {
  bool makefile = false, ninja = false, cmake = false, meson = false, autotools = false;
  bool configure = false, cargo = false, goModule = false, python = false, packageJson = false;
  bool pythonMainDunder = false, pythonMain = false, goMain = false, tsconfig = false;
  bool pnpmLock = false, yarnLock = false;
  std::set<std::string, SourceOrder> sources;  // the first SourcesRead in SourceOrder
};

void noteName(DirectoryNames& d, const std::string& name) {
  struct Marker {
    const char* name;
    bool DirectoryNames::*flag;
  };
  static constexpr Marker markers[] = {
      {"Makefile", &DirectoryNames::makefile},        {"makefile", &DirectoryNames::makefile},
      {"GNUmakefile", &DirectoryNames::makefile},     {"build.ninja", &DirectoryNames::ninja},
      {"CMakeLists.txt", &DirectoryNames::cmake},     {"meson.build", &DirectoryNames::meson},
      {"configure.ac", &DirectoryNames::autotools},   {"configure.in", &DirectoryNames::autotools},
      {"configure", &DirectoryNames::configure},      {"Cargo.toml", &DirectoryNames::cargo},
      {"go.mod", &DirectoryNames::goModule},          {"main.go", &DirectoryNames::goMain},
      {"pyproject.toml", &DirectoryNames::python},    {"setup.py", &DirectoryNames::python},
      {"package.json", &DirectoryNames::packageJson}, {"tsconfig.json", &DirectoryNames::tsconfig},
      {"pnpm-lock.yaml", &DirectoryNames::pnpmLock},  {"yarn.lock", &DirectoryNames::yarnLock},
      {"__main__.py", &DirectoryNames::pythonMainDunder}, {"main.py", &DirectoryNames::pythonMain},
  };
  for (const Marker& m : markers)
    if (name == m.name) d.*m.flag = true;
  if (name.starts_with("test_") && name.ends_with(".py")) d.python = true;
  if (!isSourceName(name)) return;
  if (d.sources.size() == SourcesRead) {
    if (!SourceOrder{}(name, *d.sources.rbegin())) return;
    d.sources.erase(std::prev(d.sources.end()));
  }
  d.sources.insert(name);
}

DirectoryNames readNames() {
  DirectoryNames d;
  DirSearch search;
  SearchRec rec;
  // Only what the directory itself tells of each entry: no file is looked
  // at one by one, so a directory of any size is read at the speed of its
  // listing.
  for (int found = search.findFirst("*.*", AttrAnyFile & ~AttrDirectory, rec, SearchDetail::Kind);
       found == 0; found = search.findNext(rec))
    noteName(d, rec.name);
  return d;
}

std::string readPrefix(const std::string& name) {
  std::string bytes(RecogniserReadLimit, '\0');
  std::size_t got = 0;
  ReadRecordPrefix(name, bytes.data(), bytes.size(), got);  // what was read counts
  bytes.resize(got);
  return bytes;
}

// A relative name that stays in the directory: the project's own header,
// not one of the system's or of a neighbouring project.
bool insideDirectory(const std::string& name) {
  if (name.empty() || name.starts_with('/') || name.starts_with('\\') ||
      (name.size() >= 2 && name[1] == ':'))
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string extensionOf(const std::string& name) {
  std::string dir, stem, ext;
  FSplit(name, dir, stem, ext);
  return ext;
}

void proposeCMain(ProjectProposal& p, const DirectoryNames& d) {
  std::string found;
  std::vector<std::string> includes;
  for (const std::string& name : d.sources) {
    std::vector<std::string> names;
    if (!DefinesMain(readPrefix(name), &names)) continue;
    if (!found.empty()) return;  // two of them: which one is meant is the user's to say
    found = name;
    includes = std::move(names);
  }
  if (found.empty()) return;
  p.mainFile = found;
  std::string dir, stem, ext;
  FSplit(found, dir, stem, ext);
  p.executeFile = stem;
  p.defaultExtension = ext;
  p.language = ext == ".c" ? Language::C : Language::Cpp;
  for (std::string& include : includes) {
    if (p.includeFiles.size() == 5) break;
    if (std::find(p.includeFiles.begin(), p.includeFiles.end(), include) != p.includeFiles.end())
      continue;
    if (insideDirectory(include) && IsFile(include)) p.includeFiles.push_back(include);
  }

  const bool cplusplus = p.language == Language::Cpp;
  // The usual switches of cc, gcc and clang; the output name only where its
  // switch text holds it whole (a cut name would name another file).
  p.switches = {
      {"Warnings about questionable code", "-Wall ", true},
      {"Debugging information for the debugger", "-g ", true},
      {"Optimise the code", "-O2 ", false},
      {cplusplus ? "Strict ISO C++17" : "Strict ISO C11", cplusplus ? "-std=c++17 " : "-std=c11 ", false},
      {"Compile only, do not link", "-c ", false},
  };
  const std::string nameSwitch = "-o " + FileNameWord(stem) + " ";
  if (nameSwitch.size() <= 15) p.switches.push_back({"Name the program " + stem, nameSwitch, true});
}

// The scripts package.json names, at the first level of its "scripts".
bool packageScript(std::string_view json, std::string_view script) {
  std::size_t at = json.find("\"scripts\"");
  if (at == std::string_view::npos) return false;
  at = json.find('{', at);
  if (at == std::string_view::npos) return false;
  int depth = 0;
  bool key = true;  // the next string at depth 1 is a key
  for (std::size_t i = at; i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') {
      std::size_t end = i + 1;
      while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
      if (end >= json.size()) return false;
      if (depth == 1 && key && json.substr(i + 1, end - i - 1) == script) return true;
      i = end;
    } else if (c == '{' || c == '[') {
      ++depth;
      key = true;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return false;
    } else if (c == ':') {
      key = false;
    } else if (c == ',') {
      key = true;
    }
  }
  return false;
}

// One project kind's entries, in the order they are run, and the command
// that builds it. Tools not installed are left out: no entry, no command.
struct Entries {
  std::vector<ProposedEntry> entries;
  // Each tool is looked up in PATH once, however many entries name it.
  std::map<std::string, std::string, std::less<>> programs;

  const std::string& program(std::string_view tool) {
    auto at = programs.find(tool);
    if (at == programs.end()) at = programs.emplace(std::string(tool), FindHostProgram(tool)).first;
    return at->second;
  }
  void add(const std::string& menuName, std::string_view tool, std::string_view commandLine) {
    const std::string& path = program(tool);
    if (!path.empty()) entries.push_back({menuName, path, std::string(commandLine)});
  }
  // The entry last added, when it was: what a build that needs it first names.
  std::optional<ProposedEntry> last(std::string_view menuName) const {
    if (entries.empty() || entries.back().menuName != menuName) return std::nullopt;
    return entries.back();
  }
  // The build command of the first kind that builds, its tool found: true
  // when this kind is the one.
  bool buildWith(ProjectProposal& p, std::string_view tool, std::string_view arguments) {
    if (!p.buildCommand.empty()) return false;
    p.buildCommand = ToolCommandLine(program(tool), arguments);
    return !p.buildCommand.empty();
  }
};

bool isDirectory(const char* name) {
  uint8_t attr = 0;
  return GetFileAttr(name, attr) && (attr & AttrDirectory) != 0;
}

// C++ where the build file names C++ sources or the language.
bool namesCpp(const std::string& buildFile) {
  const std::string text = readPrefix(buildFile);
  for (std::string_view mark : {"CXX", ".cpp", ".cc", ".cxx", "'cpp'"})
    if (text.find(mark) != std::string::npos) return true;
  return false;
}

// The edition a Cargo.toml names ("edition = "2021""), 2021 when none.
std::string cargoEdition(std::string_view toml) {
  std::size_t at = toml.find("edition");
  if (at != std::string_view::npos) {
    std::size_t quote = toml.find('"', at);
    if (quote != std::string_view::npos && quote + 5 < toml.size() && toml[quote + 5] == '"')
      return std::string(toml.substr(quote + 1, 4));
  }
  return "2021";
}

// What a Cargo.toml and the crate's files say: whether the crate has a
// program, and the switches rustc needs for its main file.
bool cargoProgram(std::string_view toml) {
  return IsFile("src/main.rs") || isDirectory("src/bin") || toml.find("[[bin]]") != std::string_view::npos;
}

std::vector<ProposedSwitch> rustSwitches(std::string_view toml, bool program) {
  return {
      {"The crate's edition of Rust", "--edition " + cargoEdition(toml) + " ", true},
      {"Compile a library, not a program", "--crate-type lib ", !program},
      {"Debugging information for the debugger", "-g ", false},
      {"Optimise the code", "-O ", false},
  };
}

}  // namespace

ProjectProposal RecogniseProject() {
  ProjectProposal p;
  const DirectoryNames d = readNames();
  proposeCMain(p, d);
  const bool sourcesKnown = !p.mainFile.empty();
  std::optional<Language> language;
  if (sourcesKnown) language = p.language;

  Entries e;
  if (d.makefile) e.buildWith(p, "make", "");
  if (d.makefile && !d.autotools) e.add("Make clean", "make", "clean");
  if (d.ninja) e.buildWith(p, "ninja", "");
  // A build into build/ needs its set-up first where no build/ is there.
  const bool noBuildDirectory = !isDirectory("build");
  // The build systems that build into build/: set up, build, test.
  struct Entry {
    const char* name;
    const char* tool;
    const char* arguments;
  };
  // The compile entry's command line is the one Link runs.
  struct BuildDirectorySystem {
    bool found;
    const char* buildFile;
    Entry setUp, compile, test;
  };
  const BuildDirectorySystem buildDirectorySystems[] = {
      {d.cmake, "CMakeLists.txt", {"CMake configure", "cmake", "-S . -B build"},
       {"CMake build", "cmake", "--build build"}, {"CTest", "ctest", "--test-dir build"}},
      {d.meson, "meson.build", {"Meson setup", "meson", "setup build"},
       {"Meson compile", "meson", "compile -C build"}, {"Meson test", "meson", "test -C build"}},
  };
  for (const BuildDirectorySystem& system : buildDirectorySystems) {
    if (!system.found) continue;
    if (!language) language = namesCpp(system.buildFile) ? Language::Cpp : Language::C;
    const bool links = e.buildWith(p, system.compile.tool, system.compile.arguments);
    e.add(system.setUp.name, system.setUp.tool, system.setUp.arguments);
    if (links && noBuildDirectory) p.firstStep = e.last(system.setUp.name);
    for (const Entry* entry : {&system.compile, &system.test}) e.add(entry->name, entry->tool, entry->arguments);
  }
  if (d.autotools) {
    if (!language) language = Language::C;
    // make builds once configure has written the Makefile.
    const bool links = e.buildWith(p, "make", "");
    if (!d.configure) e.add("Autoreconf", "autoreconf", "-fi");
    if (links) p.firstStep = e.last("Autoreconf");
    // Without configure and without autoreconf to make it, no entry can
    // run first: what is missing is said instead.
    if (links && !d.configure && !p.firstStep) p.missingFirst = {"autoreconf", "autoconf"};
    // The project's own script, by its name in the directory.
    e.entries.push_back({"Configure", ".\\configure", ""});
    if (links && !p.firstStep && p.missingFirst.tool.empty()) p.firstStep = e.entries.back();
    e.add("Make", "make", "");
    e.add("Make check", "make", "check");
  }
  if (d.cargo) {
    if (!language) language = Language::Rust;
    const std::string toml = readPrefix("Cargo.toml");
    const bool program = cargoProgram(toml);
    e.buildWith(p, "cargo", "build");
    e.add("Cargo build", "cargo", "build");
    if (program) e.add("Cargo run", "cargo", "run");
    e.add("Cargo test", "cargo", "test");
    if (p.mainFile.empty()) p.mainFile = IsFile("src/main.rs") ? "src/main.rs" : IsFile("src/lib.rs") ? "src/lib.rs" : "";
    if (language == Language::Rust && p.switches.empty()) p.switches = rustSwitches(toml, program);
  }
  if (d.goModule) {
    if (!language) language = Language::Go;
    e.buildWith(p, "go", "build ./...");
    e.add("Go build", "go", "build ./...");
    e.add("Go test", "go", "test ./...");
    e.add("Go vet", "go", "vet ./...");
    if (p.mainFile.empty() && d.goMain) p.mainFile = "main.go";
    if (language == Language::Go && p.switches.empty())
      p.switches = {{"Compile the file's package (go build)", "build ", true},
                    {"Name each package compiled", "-v ", false}};
  }
  if (d.python) {
    if (!language) language = Language::Python;
    // Python has no build; compiling each module finds its syntax errors,
    // told as tracebacks at their lines. Directories of installed packages
    // and of tools (venv, .tox, node_modules, build output) are passed by.
    e.buildWith(p, "python3", PythonBuildArguments);
    e.add("Pytest", "python3", "-m pytest");
    if (p.mainFile.empty() && (d.pythonMainDunder || d.pythonMain))
      p.mainFile = d.pythonMainDunder ? "__main__.py" : "main.py";
  }
  if (d.packageJson) {
    if (!language) language = d.tsconfig ? Language::TypeScript : Language::JavaScript;
    const std::string json = readPrefix("package.json");
    const bool build = packageScript(json, "build"), test = packageScript(json, "test");
    // The lock file says which manager installs the packages.
    const std::string tool = d.pnpmLock ? "pnpm" : d.yarnLock ? "yarn" : "npm";
    if (build || test) e.add(tool + " install", tool, "install");
    if (build) {
      e.buildWith(p, tool, "run build");
      e.add(tool + " build", tool, "run build");
    }
    if (test) e.add(tool + " test", tool, "test");
  }
  p.entries = std::move(e.entries);
  if (p.entries.size() > 5) p.entries.resize(5);
  if (language) p.language = *language;
  if (p.defaultExtension.empty() && !p.mainFile.empty()) p.defaultExtension = extensionOf(p.mainFile);
  if (p.defaultExtension.empty() && language) p.defaultExtension = SourceExtension(*language);
  return p;
}

}  // namespace platform
