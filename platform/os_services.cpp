// Operating-system services: the DOS name space of drive C: over the host
// file system, text and record files, and the machine figures.
#include "platform/os_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Splits off a leading drive ("C:"). drive is 0 when there is none.
std::string_view splitDrive(std::string_view path, char& drive) {
  drive = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    drive = upper(path[0]);
    path.remove_prefix(2);
  }
  return path;
}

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

std::string toDos(std::string_view absoluteHost) {
  std::string dos = "C:";
  for (char c : absoluteHost) dos += c == '/' ? '\\' : c;
  return dos;
}

std::string toHostSeparators(std::string_view path) {
  std::string host(path);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

// The host path to use for a DOS path. Relative paths stay relative while
// the host knows its current directory; when it does not, they are taken
// from the last directory known. False for a drive that does not exist.
bool hostPathOf(std::string_view dosPath, std::string& host) {
  char drive;
  std::string_view rest = splitDrive(dosPath, drive);
  if (drive && drive != 'C') return false;
  if (dosPath.empty()) {
    host.clear();
    return true;
  }
  bool absolute = !rest.empty() && isSeparator(rest[0]);
  if (!absolute && hostCwd().empty()) {
    host = toHostSeparators(splitDrive(FExpand(dosPath), drive));
    return true;
  }
  host = rest.empty() ? std::string(".") : toHostSeparators(rest);
  return true;
}

// DOS error for a failed lookup of host path: a missing directory on the
// way is 3, a missing last name 2.
int notFoundCode(const std::string& host) {
  std::size_t slash = host.find_last_of('/');
  std::string parent = slash == std::string::npos ? std::string(".")
                       : slash == 0              ? std::string("/")
                                                 : host.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ErrFileNotFound : ErrPathNotFound;
}

int dosErrorFor(int error, const std::string& host) {
  switch (error) {
    case ENOENT: return notFoundCode(host);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ErrPathNotFound;
    case ENOMEM: return ErrNotEnoughMemory;
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    default: return ErrAccessDenied;
  }
}

uint8_t attributeOf(const struct stat& st, bool writable) {
  if (S_ISDIR(st.st_mode)) return AttrDirectory;
  uint8_t attr = AttrArchive;
  if (!S_ISREG(st.st_mode)) attr |= AttrSystem;
  if (!writable) attr |= AttrReadOnly;
  return attr;
}

// Attributes of an entry of an open directory (dirFd) or, with AT_FDCWD, of
// a path. A link that leads nowhere is still a name: it counts as a file of
// another kind.
bool entryAttr(int dirFd, const char* name, uint8_t& attr, int64_t& size) {
  struct stat st;
  if (fstatat(dirFd, name, &st, 0) == 0) {
    bool writable = S_ISDIR(st.st_mode) || faccessat(dirFd, name, W_OK, 0) == 0;
    attr = attributeOf(st, writable);
    size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    return true;
  }
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    attr = AttrArchive | AttrSystem;
    size = 0;
    return true;
  }
  return false;
}

// Name part and extension of a name, for FSplit and the wildcard match.
// Leading dots belong to the name, so ".profile", "." and ".." have no
// extension; otherwise the extension starts at the last dot.
std::size_t extensionDot(std::string_view name) {
  std::size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) return std::string_view::npos;
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > start ? dot : std::string_view::npos;
}

bool sameLetter(char a, char b) { return upper(a) == upper(b); }

// One part (name or extension) against its pattern: "*" any run, "?" one
// character, or none once the text has ended.
bool matchPart(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

void splitNameExt(std::string_view s, std::string_view& name, std::string_view& ext) {
  std::size_t dot = extensionDot(s);
  if (dot == std::string_view::npos) {
    name = s;
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

// Opens a host file for reading without blocking on a pipe, and only when
// it is a regular file. -1 and errno on failure.
int openRegularForReading(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    int error = known && S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    errno = error;
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces a file by the bytes given: written to a temporary file in the
// same directory, flushed, then renamed over the old name. On any failure
// the temporary file is removed, the old file is left as it was and errno
// holds the reason of the first step that failed.
bool replaceFile(std::string_view dosPath, const std::string& bytes) {
  std::string host;
  if (!hostPathOf(dosPath, host)) {
    errno = ENODEV;  // a drive that does not exist
    return false;
  }
  if (host.empty()) {
    errno = ENOENT;
    return false;
  }

  // Write through a symbolic link to the file it names, so the link stays.
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(host.c_str(), nullptr)) {
      host = real;
      std::free(real);
    }
  }
  bool existed = stat(host.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) {  // never replace a directory or device
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return false;
  }

  std::size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  if (base.empty()) {
    errno = EISDIR;
    return false;
  }
  std::string temp = dir + "." + base + ".tmp-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;

  int error = 0;
  auto step = [&error](bool ok) {
    if (!ok && error == 0) error = errno ? errno : EIO;
    return ok;
  };
  errno = 0;
  bool ok = step(writeAll(fd, bytes.data(), bytes.size()));
  if (ok) {
    if (existed) {
      if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only possible for a privileged user; the file then belongs to us.
      }
      ok = step(fchmod(fd, st.st_mode & 07777) == 0);
    } else {
      mode_t mask = umask(0);
      umask(mask);
      ok = step(fchmod(fd, 0666 & ~mask) == 0);
    }
  }
  ok = ok && step(fsync(fd) == 0);
  ok = step(close(fd) == 0) && ok;
  ok = ok && step(rename(temp.c_str(), host.c_str()) == 0);
  if (!ok) {
    unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace

// --- names -------------------------------------------------------------

std::string DosToHost(std::string_view dosPath) {
  char drive;
  std::string_view rest = splitDrive(dosPath, drive);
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

std::string GetCurrentDir() {
  std::string cwd = hostCwd();
  if (!cwd.empty()) lastKnownDir() = toDos(cwd);
  return lastKnownDir();
}

int ChangeDir(std::string_view dosPath) {
  char drive;
  std::string_view rest = splitDrive(dosPath, drive);
  if (drive && drive != 'C') return ErrInvalidDrive;
  if (rest.empty()) return drive ? 0 : ErrPathNotFound;  // a drive alone only selects it
  std::string host;
  if (!hostPathOf(dosPath, host)) return ErrInvalidDrive;
  if (chdir(host.c_str()) != 0) {
    return errno == EACCES ? ErrAccessDenied : ErrPathNotFound;
  }
  std::string cwd = hostCwd();
  lastKnownDir() = cwd.empty() ? FExpand(dosPath) : toDos(cwd);
  return 0;
}

std::string FExpand(std::string_view dosPath) {
  char drive;
  std::string_view rest = splitDrive(dosPath, drive);
  if (!drive) drive = 'C';
  std::string full;
  if (rest.empty() || !isSeparator(rest[0])) {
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
    while (j < text.size() && !isSeparator(text[j])) ++j;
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
  if (!parts.empty() && !rest.empty() && isSeparator(rest.back())) result += '\\';
  return result;
}

void FSplit(std::string_view dosPath, std::string& dir, std::string& name, std::string& ext) {
  std::size_t cut = dosPath.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    char drive;
    cut = splitDrive(dosPath, drive).size() == dosPath.size() ? 0 : 2;
  } else {
    ++cut;
  }
  dir = dosPath.substr(0, cut);
  std::string_view file = dosPath.substr(cut);
  std::size_t dot = extensionDot(file);
  if (dot == std::string_view::npos) {
    name = file;
    ext.clear();
  } else {
    name = file.substr(0, dot);
    ext = file.substr(dot);
  }
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view patName, patExt, fileName, fileExt;
  splitNameExt(pattern, patName, patExt);
  splitNameExt(name, fileName, fileExt);
  return matchPart(patName, fileName) && matchPart(patExt, fileExt);
}

// --- files and directories ---------------------------------------------

bool GetFileAttr(std::string_view dosPath, uint8_t& attr) {
  std::string host;
  if (!hostPathOf(dosPath, host) || host.empty()) return false;
  int64_t size;
  return entryAttr(AT_FDCWD, host.c_str(), attr, size);
}

struct DirSearch::State {
  DIR* dir = nullptr;
  std::string pattern;
  uint8_t mask = 0;
  int dots = 0;  // how many of ".", ".." are still to be reported
  ~State() {
    if (dir) closedir(dir);
  }
};

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() = default;

int DirSearch::findFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
  state_.reset();
  std::size_t cut = pattern.find_last_of("\\/");
  std::string dosDir, wild;
  if (cut == std::string_view::npos) {
    char drive;
    std::size_t nameStart = splitDrive(pattern, drive).size() == pattern.size() ? 0 : 2;
    dosDir = pattern.substr(0, nameStart);
    wild = pattern.substr(nameStart);
  } else {
    dosDir = pattern.substr(0, cut + 1);
    wild = pattern.substr(cut + 1);
  }
  std::string host;
  if (!hostPathOf(dosDir.empty() ? std::string_view(".") : std::string_view(dosDir), host)) {
    return ErrPathNotFound;
  }

  auto state = std::make_unique<State>();
  state->dir = opendir(host.c_str());
  if (!state->dir) return errno == EACCES ? ErrAccessDenied : ErrPathNotFound;
  struct stat here, root;
  bool isRoot = fstat(dirfd(state->dir), &here) == 0 && stat("/", &root) == 0 &&
                here.st_dev == root.st_dev && here.st_ino == root.st_ino;
  state->pattern = std::move(wild);
  state->mask = attrMask;
  state->dots = isRoot ? 0 : 2;
  state_ = std::move(state);
  return findNext(rec);
}

int DirSearch::findNext(SearchRec& rec) {
  if (!state_) return ErrNoMoreFiles;
  State& s = *state_;
  // Bits that keep an entry out unless the mask asks for them.
  const uint8_t excluded = (AttrHidden | AttrSystem | AttrDirectory | AttrVolumeLabel) & ~s.mask;
  for (;;) {
    std::string name;
    if (s.dots > 0) {
      name = s.dots == 2 ? "." : "..";
      --s.dots;
    } else {
      errno = 0;
      struct dirent* entry = readdir(s.dir);
      if (!entry) {
        state_.reset();
        return ErrNoMoreFiles;
      }
      name = entry->d_name;
      if (name == "." || name == "..") continue;  // reported first, or not at all at the root
      if (name.find('\\') != std::string::npos) continue;  // no DOS path can name it
    }
    if (!WildcardMatch(s.pattern, name)) continue;
    uint8_t attr;
    int64_t size;
    if (!entryAttr(dirfd(s.dir), name.c_str(), attr, size)) continue;  // gone meanwhile
    if (attr & excluded) continue;
    rec.name = std::move(name);
    rec.attr = attr;
    rec.size = size;
    return 0;
  }
}

int DeleteFile(std::string_view dosPath) {
  std::string host;
  if (!hostPathOf(dosPath, host)) return ErrPathNotFound;
  if (host.empty()) return ErrFileNotFound;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return dosErrorFor(errno, host);
  if (S_ISDIR(st.st_mode)) return ErrAccessDenied;
  if (unlink(host.c_str()) != 0) return dosErrorFor(errno, host);
  return 0;
}

int ProbeOpen(std::string_view dosPath) {
  std::string host;
  if (!hostPathOf(dosPath, host)) return ErrPathNotFound;
  if (host.empty()) return ErrFileNotFound;
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return dosErrorFor(errno, host);
  struct stat st;
  bool isDir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  return isDir ? ErrAccessDenied : 0;
}

// --- text and record files ---------------------------------------------

TextReader::~TextReader() { close(); }

bool TextReader::open(std::string_view dosPath) {
  close();
  std::string host;
  if (!hostPathOf(dosPath, host) || host.empty()) return false;
  int fd = openRegularForReading(host);
  if (fd < 0) return false;
  file_ = fdopen(fd, "rb");
  if (!file_) {
    ::close(fd);
    return false;
  }
  return true;
}

bool TextReader::eof() {
  if (!file_) return true;
  int c = getc(file_);
  if (c == EOF) return true;
  ungetc(c, file_);
  return c == 0x1A;
}

bool TextReader::readLine(std::string& line, std::size_t capacity) {
  line.clear();
  if (eof()) return false;
  // One byte more than the capacity is kept, so that the CR of a CR LF
  // right after a full line can be told from data.
  std::size_t total = 0;
  int c;
  while ((c = getc_unlocked(file_)) != EOF && c != '\n') {
    if (total <= capacity) line += static_cast<char>(c);
    ++total;
  }
  if (total == line.size() && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (line.size() > capacity) line.resize(capacity);
  return true;
}

void TextReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return replaceFile(dosPath, bytes);
}

bool ReadRecordPrefix(std::string_view dosPath, void* record, std::size_t size,
                      std::size_t& got) {
  got = 0;
  std::string host;
  if (!hostPathOf(dosPath, host) || host.empty()) return false;
  int fd = openRegularForReading(host);
  if (fd < 0) return false;
  char* bytes = static_cast<char*>(record);
  bool ok = true;
  while (got < size) {
    ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return ok;
}

bool ReadRecord(std::string_view dosPath, void* record, std::size_t size) {
  std::string buffer(size, '\0');
  std::size_t got = 0;
  if (!ReadRecordPrefix(dosPath, buffer.data(), size, got) || got != size) return false;
  if (size) std::memcpy(record, buffer.data(), size);
  return true;
}

bool WriteRecord(std::string_view dosPath, const void* record, std::size_t size) {
  return replaceFile(dosPath, std::string(static_cast<const char*>(record), size));
}

// --- machine figures -----------------------------------------------------

namespace {

int64_t clampedBytes(unsigned long long blocks, unsigned long long unit) {
  if (unit && blocks > static_cast<unsigned long long>(INT64_MAX) / unit) return INT64_MAX;
  return static_cast<int64_t>(blocks * unit);
}

}  // namespace

int64_t DiskSize() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return -1;
  return clampedBytes(fs.f_blocks, fs.f_frsize ? fs.f_frsize : fs.f_bsize);
}

int64_t DiskFree() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return -1;
  return clampedBytes(fs.f_bavail, fs.f_frsize ? fs.f_frsize : fs.f_bsize);
}

void SystemVersion(int& major, int& minor) {
  major = minor = 0;
  struct utsname names;
  if (uname(&names) != 0) return;
  char* end = nullptr;
  long a = std::strtol(names.release, &end, 10);
  if (end == names.release || a < 0 || a > INT_MAX) return;
  major = static_cast<int>(a);
  if (*end == '.') {
    char* start = end + 1;
    long b = std::strtol(start, &end, 10);
    if (end != start && b >= 0 && b <= INT_MAX) minor = static_cast<int>(b);
  }
}

DateTime Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {1980, 1, 1, 0, 0, 0};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour, local.tm_min, local.tm_sec};
}

int64_t MemoryTotalKB() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  return clampedBytes(info.totalram, info.mem_unit ? info.mem_unit : 1) / 1024;
}

int64_t MemoryAvailable() {
  // MemAvailable counts what can be had without swapping (free memory plus
  // reclaimable caches); older kernels lack it, and then free memory is used.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kb;
  std::string unit;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return clampedBytes(static_cast<unsigned long long>(kb), 1024);
  }
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  return clampedBytes(info.freeram, info.mem_unit ? info.mem_unit : 1);
}

}  // namespace platform
