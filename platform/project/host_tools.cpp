/*
 * Turns program names into DOS paths and proposes a project's tools from them. Lookups go through
 * FindHostProgram, which works on host paths and converts only the result. An empty string means
 * "not found" throughout, and it is what moves FindHostTools on to its next choice. Compiler and
 * debugger come from the row of languageTools for the language.
 */
#include "platform/project/host_tools.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "platform/programs/launch_plan.h"

namespace platform {
namespace {

// The first of the names that the host has.
std::string firstFound(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (std::string found = FindHostProgram(name); !found.empty()) return found;
  return "";
}

// An unset variable and one naming no usable program both give "", so a stale $VISUAL still lets
// $EDITOR be tried.
std::string fromVariable(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? FindHostProgram(value) : "";
}

}  // namespace

std::string FindHostProgram(std::string_view name) {
  if (name.empty()) return "";
  std::string host(name);
  // "vim" is searched for in PATH, "/usr/bin/vim" is checked as it stands, and "bin/vim" is
  // refused, since it has a slash but is not absolute.
  if (host.find('/') == std::string::npos) {
    host = SearchPath(host, PathMatch::InstalledTool);
  } else if (!host.starts_with('/') || !IsExecutableHostFile(host)) {
    return "";
  }
  return host.empty() ? "" : HostToDos(host);
}

std::string ProposedLinker(std::string_view buildCommand) {
  return buildCommand.empty() ? FindHostProgram("make") : std::string(buildCommand);
}

std::string ToolCommandLine(std::string_view dosPath, std::string_view arguments) {
  // Without this a missing python3 would still give a non-empty line ending in "-m pdb".
  if (dosPath.empty()) return "";
  if (arguments.empty()) return std::string(dosPath);  // a file's name, blanks and all
  std::string line = QuoteTailWord(dosPath);
  line += " " + std::string(arguments);
  return line;
}

namespace {

struct LanguageTools {
  Language language;
  std::string_view extension;
  std::initializer_list<std::string_view> compilers;
  std::string_view debugger;  // empty: gdb, else lldb
  std::string_view debuggerSwitches;
};

const LanguageTools languageTools[] = {
    {Language::C, ".c", {"cc", "gcc", "clang"}, "", ""},
    {Language::Cpp, ".cpp", {"c++", "g++", "clang++"}, "", ""},
    {Language::Rust, ".rs", {"rustc"}, "", ""},
    {Language::Go, ".go", {"go"}, "", ""},
    {Language::Python, ".py", {"python3"}, "python3", "-m pdb"},
    {Language::JavaScript, ".js", {"node"}, "node", "inspect"},
    {Language::TypeScript, ".ts", {"node"}, "node", "inspect"},
};

}  // namespace

std::string_view SourceExtension(Language language) {
  for (const LanguageTools& l : languageTools)
    if (l.language == language) return l.extension;
  return "";
}

HostTools FindHostTools(Language language, std::string_view buildCommand) {
  HostTools tools;
  tools.commandInterpreter = fromVariable("SHELL");
  // The path is already a DOS one, so it is turned back for the name check; clearing a refused
  // shell lets /bin/sh take its place.
  if (!IsPosixShellName(DosToHost(tools.commandInterpreter))) tools.commandInterpreter.clear();
  if (tools.commandInterpreter.empty()) tools.commandInterpreter = FindHostProgram("/bin/sh");

  tools.editor = fromVariable("VISUAL");
  if (tools.editor.empty()) tools.editor = fromVariable("EDITOR");
  if (tools.editor.empty()) tools.editor = firstFound({"editor", "vi", "vim", "nano"});

  // The loop runs on after a match: a second row for a language would overwrite the first one's
  // tools, while SourceExtension would keep the first.
  for (const LanguageTools& l : languageTools) {
    if (l.language != language) continue;
    tools.compiler = firstFound(l.compilers);
    tools.debugger = l.debugger.empty() ? firstFound({"gdb", "lldb"})
                                        : ToolCommandLine(FindHostProgram(l.debugger), l.debuggerSwitches);
  }
  tools.linker = ProposedLinker(buildCommand);
  return tools;
}

}  // namespace platform
