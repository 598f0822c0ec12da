#include "platform/project/host_tools.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/files/os_services.h"
#include "platform/programs/launch_plan.h"

namespace platform {
namespace {

// The first of the names that the host has.
std::string firstFound(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (std::string found = FindHostProgram(name); !found.empty()) return found;
  return "";
}

std::string fromVariable(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? FindHostProgram(value) : "";
}

}  // namespace

std::string FindHostProgram(std::string_view name) {
  if (name.empty()) return "";
  std::string host(name);
  if (host.find('/') == std::string::npos) {
    host = SearchPath(host, PathMatch::InstalledTool);
  } else if (!host.starts_with('/') || !IsExecutableHostFile(host)) {
    return "";
  }
  return host.empty() ? "" : HostToDos(host);
}

HostTools FindHostTools(bool cplusplus, std::string_view buildTool) {
  HostTools tools;
  tools.commandInterpreter = fromVariable("SHELL");
  if (!IsPosixShellName(DosToHost(tools.commandInterpreter))) tools.commandInterpreter.clear();
  if (tools.commandInterpreter.empty()) tools.commandInterpreter = FindHostProgram("/bin/sh");

  tools.editor = fromVariable("VISUAL");
  if (tools.editor.empty()) tools.editor = fromVariable("EDITOR");
  if (tools.editor.empty()) tools.editor = firstFound({"editor", "vi", "vim", "nano"});

  tools.compiler =
      cplusplus ? firstFound({"c++", "g++", "clang++"}) : firstFound({"cc", "gcc", "clang"});
  tools.linker = buildTool.empty() ? FindHostProgram("make") : std::string(buildTool);
  tools.debugger = firstFound({"gdb", "lldb"});
  return tools;
}

}  // namespace platform
