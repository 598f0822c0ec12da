#include "platform/project/project_recogniser.h"

#include <algorithm>
#include <cctype>
#include <iterator>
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
  bool makefile = false, ninja = false, cmake = false, cargo = false, goModule = false;
  bool python = false, packageJson = false, pythonMainDunder = false, pythonMain = false;
  std::set<std::string, SourceOrder> sources;  // the first SourcesRead in SourceOrder
};

void noteName(DirectoryNames& d, const std::string& name) {
  if (name == "Makefile" || name == "makefile" || name == "GNUmakefile") d.makefile = true;
  else if (name == "build.ninja") d.ninja = true;
  else if (name == "CMakeLists.txt") d.cmake = true;
  else if (name == "Cargo.toml") d.cargo = true;
  else if (name == "go.mod") d.goModule = true;
  else if (name == "pyproject.toml" || name == "setup.py") d.python = true;
  else if (name == "package.json") d.packageJson = true;
  else if (name == "__main__.py") d.pythonMainDunder = true;
  else if (name == "main.py") d.pythonMain = true;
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
  p.cplusplus = ext != ".c";
  for (std::string& include : includes) {
    if (p.includeFiles.size() == 5) break;
    if (std::find(p.includeFiles.begin(), p.includeFiles.end(), include) != p.includeFiles.end())
      continue;
    if (insideDirectory(include) && IsFile(include)) p.includeFiles.push_back(include);
  }

  // The usual switches of cc, gcc and clang; the output name only where its
  // switch text holds it whole (a cut name would name another file).
  p.switches = {
      {"Warnings about questionable code", "-Wall ", true},
      {"Debugging information for the debugger", "-g ", true},
      {"Optimise the code", "-O2 ", false},
      {p.cplusplus ? "Strict ISO C++17" : "Strict ISO C11",
       p.cplusplus ? "-std=c++17 " : "-std=c11 ", false},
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

struct Entries {
  std::vector<ProposedEntry> builds, others;
  void add(bool build, const char* menuName, std::string_view tool, const char* commandLine) {
    addFound(build, menuName, FindHostProgram(tool), commandLine);
  }
  // An entry for a tool already looked up: none when it was not found.
  void addFound(bool build, const char* menuName, std::string path, const char* commandLine) {
    if (path.empty()) return;
    (build ? builds : others).push_back({menuName, std::move(path), commandLine});
  }
};

}  // namespace

ProjectProposal RecogniseProject() {
  ProjectProposal p;
  const DirectoryNames d = readNames();
  proposeCMain(p, d);

  // make is looked up in PATH once, for the build tool and its entry.
  const std::string make = d.makefile ? FindHostProgram("make") : "";
  p.buildTool = make;
  if (p.buildTool.empty() && d.ninja) p.buildTool = FindHostProgram("ninja");

  Entries e;
  e.addFound(false, "Make clean", make, "clean");
  if (d.cmake) {
    e.add(true, "CMake build", "cmake", "--build build");
    e.add(false, "CMake configure", "cmake", "-S . -B build");
  }
  if (d.cargo) {
    e.add(true, "Cargo build", "cargo", "build");
    e.add(false, "Cargo run", "cargo", "run");
    e.add(false, "Cargo test", "cargo", "test");
    if (p.mainFile.empty() && IsFile("src/main.rs")) p.mainFile = "src/main.rs";
  }
  if (d.goModule) {
    e.add(true, "Go build", "go", "build ./...");
    e.add(false, "Go test", "go", "test ./...");
    e.add(false, "Go vet", "go", "vet ./...");
  }
  if (d.python) {
    e.add(false, "Pytest", "python3", "-m pytest");
    if (p.mainFile.empty() && (d.pythonMainDunder || d.pythonMain))
      p.mainFile = d.pythonMainDunder ? "__main__.py" : "main.py";
  }
  if (d.packageJson) {
    const std::string json = readPrefix("package.json");
    if (packageScript(json, "build")) e.add(true, "npm build", "npm", "run build");
    if (packageScript(json, "test")) e.add(false, "npm test", "npm", "test");
  }
  p.entries = std::move(e.builds);
  for (ProposedEntry& entry : e.others) p.entries.push_back(std::move(entry));
  if (p.entries.size() > 5) p.entries.resize(5);
  if (p.defaultExtension.empty() && !p.mainFile.empty())
    p.defaultExtension = extensionOf(p.mainFile);
  return p;
}

}  // namespace platform
