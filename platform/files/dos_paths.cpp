// DOS paths over the host file system: drive C: is "/", the current
// directory, and the names (expanding and splitting paths).
#include "platform/files/os_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/files/os_services_internal.h"

namespace platform {

namespace {

// The directory the host last reported as current, in DOS form. Kept for
// the time when the host cannot report it any more (it was removed).
std::string& lastKnownDir() {
  static std::string dir = "C:\\";
  return dir;
}

// The host's current directory, or "" when it cannot be told.
std::string hostCwd() {
  char* cwd = getcwd(nullptr, 0);  // allocates: no limit on the length
  if (!cwd) return {};
  std::string result = cwd;
  std::free(cwd);
  if (result.empty() || result[0] != '/') return {};  // "(unreachable)..." and the like
  return result;
}

// Each name of a host path as its text (HostNameToText), "/" as "\".
std::string toDos(std::string_view absoluteHost) {
  std::string dos = "C:";
  std::size_t i = 0;
  for (;;) {
    std::size_t j = absoluteHost.find('/', i);
    dos += HostNameToText(absoluteHost.substr(i, j == std::string_view::npos ? j : j - i));
    if (j == std::string_view::npos) break;
    dos += '\\';
    i = j + 1;
  }
  return dos;
}

}  // namespace

std::string HostTextOf(std::string_view text, bool slashes) {
  std::string out;
  std::string probe;  // the host path so far, to look names up in
  std::size_t i = 0;
  for (;;) {
    std::size_t j = i;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    std::string_view part = text.substr(i, j - i);
    std::string name = TextToHostName(part);
    if (name != part) {
      // A host name that is not UTF-8 shows as its own bytes; it is meant
      // when no name of the converted form exists but one of those bytes.
      struct stat st;
      if (lstat((probe + name).c_str(), &st) != 0 &&
          lstat((probe + std::string(part)).c_str(), &st) == 0)
        name = part;
    }
    out += name;
    probe += name;
    if (j >= text.size()) break;
    out += slashes ? '/' : text[j];
    probe += '/';
    i = j + 1;
  }
  return out;
}

namespace {

std::string toHostSeparators(std::string_view path) { return HostTextOf(path, true); }

}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view SplitDrive(std::string_view path, char& drive) {
  drive = 0;
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    drive = AsciiUpper(path[0]);
    path.remove_prefix(2);
  }
  return path;
}

bool HostPathOf(std::string_view dosPath, std::string& host) {
  char drive;
  std::string_view rest = SplitDrive(dosPath, drive);
  if (drive && drive != 'C') return false;
  if (dosPath.empty()) {
    host.clear();
    return true;
  }
  bool absolute = !rest.empty() && IsSeparator(rest[0]);
  if (!absolute && hostCwd().empty()) {
    host = toHostSeparators(SplitDrive(FExpand(dosPath), drive));
    return true;
  }
  host = rest.empty() ? std::string(".") : toHostSeparators(rest);
  return true;
}

std::size_t ExtensionDot(std::string_view name) {
  std::size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) return std::string_view::npos;
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > start ? dot : std::string_view::npos;
}

std::string DosToHost(std::string_view dosPath) {
  char drive;
  std::string_view rest = SplitDrive(dosPath, drive);
  if (drive && drive != 'C') return {};
  if (drive && rest.empty()) return ".";
  return toHostSeparators(rest);
}

std::string HostToDos(std::string_view hostPath) {
  if (!hostPath.empty() && hostPath[0] == '/') return toDos(hostPath);
  std::string base = hostCwd();
  if (base.empty()) base = DosToHost(lastKnownDir());
  if (hostPath.empty()) return toDos(base);
  if (base.back() != '/') base += '/';
  return toDos(base + std::string(hostPath));
}

std::string UserSettingsDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = std::string(home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return HostToDos(base == "/" ? "/tarveno" : base + "/tarveno");
}

std::string GetCurrentDir() {
  std::string cwd = hostCwd();
  if (!cwd.empty()) lastKnownDir() = toDos(cwd);
  return lastKnownDir();
}

int ChangeDir(std::string_view dosPath) {
  char drive;
  std::string_view rest = SplitDrive(dosPath, drive);
  if (drive && drive != 'C') return ErrInvalidDrive;
  if (rest.empty()) return drive ? 0 : ErrPathNotFound;  // a drive alone only selects it
  std::string host;
  if (!HostPathOf(dosPath, host)) return ErrInvalidDrive;
  if (chdir(host.c_str()) != 0) {
    return errno == EACCES ? ErrAccessDenied : ErrPathNotFound;
  }
  std::string cwd = hostCwd();
  lastKnownDir() = cwd.empty() ? FExpand(dosPath) : toDos(cwd);
  return 0;
}

std::string FExpand(std::string_view dosPath) {
  char drive;
  std::string_view rest = SplitDrive(dosPath, drive);
  if (!drive) drive = 'C';
  std::string full;
  if (rest.empty() || !IsSeparator(rest[0])) {
    // Relative: from the current directory of drive C; another drive has
    // no directory of its own, so its root is taken.
    if (drive == 'C') full = GetCurrentDir().substr(2);
    full += '\\';
  }
  full += rest;

  std::vector<std::string_view> parts;
  std::string_view text = full;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    std::string_view part = text.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }

  std::string result(1, drive);
  result += ":\\";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) result += '\\';
    result += parts[k];
  }
  if (!parts.empty() && !rest.empty() && IsSeparator(rest.back())) result += '\\';
  return result;
}

std::string DirectoryOnCurrentDrive(std::string_view directory) {
  std::string dir(directory);
  // The trailing backslash; a directory part that is only a drive ("C:"
  // of "C:X.EXE") has none and leaves nothing once the drive is dropped.
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  // Only a drive prefix is dropped: a path without one keeps its start.
  if (dir.size() >= 2 && dir[1] == ':') dir.erase(0, 2);
  if (dir.empty()) dir = "\\.";
  return dir;
}

void FSplit(std::string_view dosPath, std::string& dir, std::string& name, std::string& ext) {
  std::size_t cut = dosPath.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    char drive;
    cut = SplitDrive(dosPath, drive).size() == dosPath.size() ? 0 : 2;
  } else {
    ++cut;
  }
  dir = dosPath.substr(0, cut);
  std::string_view file = dosPath.substr(cut);
  std::size_t dot = ExtensionDot(file);
  if (dot == std::string_view::npos) {
    name = file;
    ext.clear();
  } else {
    name = file.substr(0, dot);
    ext = file.substr(dot);
  }
}

}  // namespace platform
