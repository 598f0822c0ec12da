#include "platform/programs/launch_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/programs/command_tail.h"
#include "platform/text/cp437.h"
#include "platform/files/os_services.h"
#include "platform/files/os_services_internal.h"
#include "platform/programs/process.h"

namespace platform {

std::vector<std::string> PathCandidates(const std::string& name) {
  const char* pathEnv = getenv("PATH");
  std::string_view dirs = pathEnv ? pathEnv : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    candidates.push_back((dir.empty() ? std::string(".") : dir) + "/" + name);
    start = end + 1;
  }
  return candidates;
}

std::string SearchPath(const std::string& name, PathMatch match) {
  struct stat st{};
  std::string firstFound;
  for (std::string& candidate : PathCandidates(name)) {
    if (match == PathMatch::InstalledTool && !candidate.starts_with('/')) continue;
    if (IsExecutableHostFile(candidate)) return candidate;
    if (match == PathMatch::AsExec && firstFound.empty() && stat(candidate.c_str(), &st) == 0 &&
        !S_ISDIR(st.st_mode))
      firstFound = std::move(candidate);  // exists but may not be run: exec reports that
  }
  return firstFound;
}

bool IsPosixShellName(std::string_view hostPath) {
  std::string_view name = hostPath;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  for (std::string_view shell : {"sh", "bash", "dash", "ksh", "mksh", "zsh", "ash"})
    if (name == shell) return true;
  return false;
}

bool IsExecutableHostFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string MissingInterpreterReason(const std::string& hostPath) {
  // A file that cannot be read, or an executable whose loader is missing.
  static constexpr const char* NoLoader = "Its interpreter or loader was not found";
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    struct stat st{};
    return stat(hostPath.c_str(), &st) == 0 ? NoLoader : "";
  }
  // The "#!" line as the kernel reads it: within its first 256 bytes, the
  // interpreter is the word after "#!" and any blanks, up to a blank, the
  // line's end or a NUL; a CR is part of the name.
  char head[256];
  ssize_t n;
  while ((n = read(fd, head, sizeof head)) < 0 && errno == EINTR) {
  }
  close(fd);
  std::string_view text(head, n > 0 ? static_cast<size_t>(n) : 0);
  if (!text.starts_with("#!")) return NoLoader;
  size_t start = 2;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  size_t end = start;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
         text[end] != '\0')
    ++end;
  std::string name;
  for (char c : text.substr(start, end - start)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      name += '^';
      name += static_cast<char>(c ^ 0x40);
    } else {
      name += c;
    }
  }
  return "Interpreter " + ShownText(HostNameToText(name)) + " not found";
}

namespace {

// Host path of the program to run, or "" when there is no such file.
std::string findProgram(const std::string& host) {
  if (host.empty()) return "";
  struct stat st{};
  if (host.find('/') != std::string::npos) {
    if (stat(host.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP))
      return "";
    return host;  // whatever else is wrong, exec tells
  }
  // A bare name: the file in the current directory, else a PATH search as
  // execvp does it (an empty PATH entry is the current directory).
  if (stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return "./" + host;
  return SearchPath(host, PathMatch::AsExec);
}

// "/C" or "/c" followed by a blank or the end: the text after it, or
// nothing when the tail does not start with the switch.
bool commandSwitch(std::string_view tail, std::string_view& rest) {
  size_t i = 0;
  while (i < tail.size() && IsTailBlank(tail[i])) ++i;
  if (tail.size() - i < 2 || tail[i] != '/' || !SameIgnoringCase(tail[i + 1], 'C'))
    return false;
  if (i + 2 < tail.size() && !IsTailBlank(tail[i + 2])) return false;
  i += 2;
  while (i < tail.size() && IsTailBlank(tail[i])) ++i;
  rest = tail.substr(i);
  return true;
}

bool endsWithBat(std::string_view word) {
  return word.size() >= 4 && SameIgnoringCase(word.substr(word.size() - 4), ".BAT");
}

// A batch file run by a POSIX shell: the script is the file with its CR
// characters removed. The file's name is $0 and its arguments $1 ...; they
// are passed as arguments, never put into the script text, and the file is
// read through a redirection so that the script's commands keep the
// terminal as their standard input.
constexpr const char* BatchRunner = "eval \"$(tr -d '\\r' < \"$0\")\"";

}  // namespace

bool IsExecutableFile(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  std::string host = DosToHost(dosPath);
  return !host.empty() && IsExecutableHostFile(host);
}

ToolCall SplitToolPath(std::string_view value, std::string_view commandText) {
  if (IsFile(value)) return {std::string(value), std::string(commandText)};
  std::string_view rest;
  ToolCall call{FirstTailWord(value, &rest), ""};
  // Only blanks after the word: the command text as it was, so that a
  // tool's tail is the same whether its path was a name or a line.
  if (rest.find_first_not_of(" \t") != std::string_view::npos) call.tail = std::string(rest);
  call.tail += commandText;
  return call;
}

bool ProgramFound(std::string_view programPath) {
  return !programPath.empty() && !findProgram(DosToHost(programPath)).empty();
}

std::string ProgramFileName(std::string_view programPath) {
  std::string host = DosToHost(programPath);
  std::string found = findProgram(host);
  char* resolved = found.empty() ? nullptr : realpath(found.c_str(), nullptr);
  std::string path = resolved ? resolved : host;
  std::free(resolved);
  if (auto slash = path.rfind('/'); slash != std::string::npos) path.erase(0, slash + 1);
  return path;
}

int PrepareLaunch(std::string_view programPath, std::string_view tail, LaunchPlan& plan) {
  if (programPath.empty()) return ErrFileNotFound;
  std::string host = DosToHost(programPath);
  plan.path = findProgram(host);
  if (plan.path.empty()) return ErrFileNotFound;
  plan.argv.clear();
  plan.argv.push_back(host);

  std::string_view rest;
  if (IsPosixShellName(plan.path) && commandSwitch(tail, rest)) {
    std::vector<std::string> words = SplitTailWords(rest);
    if (!words.empty() && endsWithBat(words[0])) {
      std::string batch = DosToHost(words[0]);
      struct stat st{};
      if (stat(batch.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return ErrFileNotFound;
      plan.argv.push_back("-c");
      plan.argv.push_back(BatchRunner);
      plan.argv.push_back(batch);
      for (size_t i = 1; i < words.size(); ++i) plan.argv.push_back(HostArgument(words[i]));
    } else {
      plan.argv.push_back("-c");
      plan.argv.push_back(HostTextOf(rest, false));
    }
    return 0;
  }
  for (std::string& arg : SplitCommandTail(tail)) plan.argv.push_back(std::move(arg));
  return 0;
}

}  // namespace platform
