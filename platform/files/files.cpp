// Files: text files read by lines, text and record files replaced whole
// and durably (through a temporary file, or in place where the file's owner,
// group or links must stay), opening probed, and deletion.
#include "platform/files/os_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/files/file_calls.h"
#include "platform/files/os_services_internal.h"

namespace platform {

namespace {

int hostOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

// Both tables are set before any code runs (constant initialisation).
#define TARVENO_HOST_FILE_CALLS \
  { hostOpen, ::read, ::write, ::fsync, ::fchmod, ::ftruncate, ::close, ::rename, ::unlink }
const FileCalls hostFileCalls = TARVENO_HOST_FILE_CALLS;
FileCalls fileCalls = TARVENO_HOST_FILE_CALLS;
#undef TARVENO_HOST_FILE_CALLS

namespace {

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

// --- replacing a file ----------------------------------------------------
//
// Every call goes through fileCalls (file_calls.h) so that the tests can
// make each one fail in turn. An interrupted call is made again, except
// close, which on Linux has closed the descriptor even when interrupted.

template <typename Call>
auto retrying(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

int openFile(const std::string& path, int flags, mode_t mode = 0) {
  return retrying([&] { return fileCalls.open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode); });
}

bool closeFile(int fd) { return fileCalls.close(fd) == 0 || errno == EINTR; }

// Closes a descriptor whose result no longer matters, keeping errno.
void discard(int fd) {
  int reason = errno;
  fileCalls.close(fd);
  errno = reason;
}

void removeQuietly(const std::string& path) {
  int reason = errno;
  retrying([&] { return fileCalls.unlink(path.c_str()); });
  errno = reason;
}

bool syncFile(int fd) { return retrying([&] { return fileCalls.fsync(fd); }) == 0; }

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = retrying([&] { return fileCalls.write(fd, data, size); });
    if (n < 0) return false;
    if (n == 0) {  // nothing written and no reason given: a full device
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t n = retrying([&] { return fileCalls.read(fd, buffer, sizeof buffer); });
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Makes the directory's entries (a rename, a new or removed file) durable:
// until then a power cut can bring back what the directory held before. A
// file system that cannot sync a directory says so (EINVAL and the like),
// which is no failure; nor is a directory this user may write in but not
// read, which cannot be opened to be synced.
bool syncDirectory(const std::string& dir) {
  int fd = openFile(dir.empty() ? std::string(".") : dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return errno == EACCES;
  bool ok = syncFile(fd) || errno == EINVAL || errno == EROFS || errno == ENOTSUP ||
            errno == EOPNOTSUPP;
  discard(fd);  // opened for reading: nothing depends on the close
  return ok;
}

// Creates a new file beside the target, ".<name><tag>" and six random
// letters, readable and writable by this user only.
int createBeside(const std::string& dir, const std::string& base, const char* tag,
                 std::string& path) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(static_cast<unsigned>(std::random_device{}()) ^
                                 static_cast<unsigned>(getpid()));
  // A long name leaves room for the tag and the letters within NAME_MAX.
  const std::string stem = dir + "." + base.substr(0, 200) + tag;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = stem;
    for (int i = 0; i < 6; ++i) path += letters[random() % (sizeof letters - 1)];
    int fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Writes a file made by createBeside: its bytes and mode, synced, then
// closed. The descriptor is closed whatever happens.
bool fillNewFile(int fd, const std::string& bytes, mode_t mode) {
  bool ok = writeAll(fd, bytes.data(), bytes.size()) &&
            retrying([&] { return fileCalls.fchmod(fd, mode); }) == 0 && syncFile(fd);
  if (!ok) {
    discard(fd);
    return false;
  }
  return closeFile(fd);
}

// The group a file made in dir gets: the directory's when it is set-group-ID,
// else this process's.
gid_t newFileGroup(const std::string& dir) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) == 0 && (st.st_mode & S_ISGID)) return st.st_gid;
  return getegid();
}

// A save that replaced nothing, with errno's reason.
SaveResult failed() { return {SaveResult::Failed, errno}; }

// The bytes go to a temporary file beside the target, which is synced and
// renamed over it; the directory is synced after. On a failure before the
// rename the temporary file goes and the old file is as it was.
SaveResult replaceByRename(const std::string& host, const std::string& dir, const std::string& base,
                           const std::string& bytes, mode_t mode) {
  std::string temp;
  int fd = createBeside(dir, base, ".tmp-", temp);
  if (fd < 0) return failed();
  bool ok = fillNewFile(fd, bytes, mode) &&
            retrying([&] { return fileCalls.rename(temp.c_str(), host.c_str()); }) == 0;
  if (!ok) {
    removeQuietly(temp);
    return failed();
  }
  // The new file is there, but only the synced directory keeps it there.
  if (!syncDirectory(dir)) return {SaveResult::NotDurable, errno};
  return {};
}

// The bytes are written into the file itself, which keeps its owner, group,
// mode and hard links. A synced backup of the old contents beside it holds
// a whole copy while the file is rewritten; it goes once the file is synced.
// A failure while rewriting puts the old contents back.
bool rewriteInPlace(int fd, const std::string& host, const std::string& dir,
                    const std::string& base, const std::string& bytes, mode_t mode) {
  std::string old;
  int in = openFile(host, O_RDONLY | O_NONBLOCK);
  bool ok = in >= 0 && readAll(in, old);
  if (in >= 0) discard(in);
  std::string backup;
  int copy = ok ? createBeside(dir, base, ".bak-", backup) : -1;
  if (copy < 0) {
    discard(fd);
    return false;
  }
  // The backup may be read by those who may read the file.
  ok = fillNewFile(copy, old, mode & 0666) && syncDirectory(dir);
  if (!ok) {
    removeQuietly(backup);
    discard(fd);
    return false;
  }

  const auto truncateTo = [&](std::size_t size) {
    return retrying([&] { return fileCalls.ftruncate(fd, static_cast<off_t>(size)); }) == 0;
  };
  ok = writeAll(fd, bytes.data(), bytes.size()) && truncateTo(bytes.size()) && syncFile(fd);
  if (!ok) {
    int reason = errno;
    bool restored = lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, old.data(), old.size()) &&
                    truncateTo(old.size()) && syncFile(fd);
    discard(fd);
    // Restored, the backup is not needed; otherwise it is the whole copy.
    if (restored) {
      removeQuietly(backup);
      syncDirectory(dir);
    }
    errno = reason;
    return false;
  }
  // Synced, the new contents are on the disk: the close and the removal of
  // the backup cannot take them away (a crash before the backup's removal
  // is durable leaves a spare copy, never a lost one).
  discard(fd);
  removeQuietly(backup);
  syncDirectory(dir);
  return true;
}

// Replaces a file by the bytes given. A file this user may not write is
// not replaced, whatever its directory allows (errno EACCES). A file whose
// owner, group or hard links a new file would not keep is rewritten in
// place; any other through a temporary file renamed over it. Either way a
// failure leaves the old file whole and nothing else behind (Failed), and
// Saved means the new contents are durably on the disk.
SaveResult replaceFile(std::string_view dosPath, const std::string& bytes) {
  std::string host;
  if (!HostPathOf(dosPath, host) || host.empty()) {
    errno = ENOENT;  // a drive that does not exist
    return failed();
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
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return failed();
  }

  std::size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  if (base.empty()) {
    errno = EISDIR;
    return failed();
  }
  if (!existed) {
    mode_t mask = umask(0);
    umask(mask);
    return replaceByRename(host, dir, base, bytes, 0666 & ~mask);
  }

  // Opening the file for writing asks what its permission bits, its ACL and
  // its file system allow; it changes nothing in it.
  int fd = openFile(host, O_WRONLY | O_NONBLOCK);
  if (fd < 0) return failed();
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    discard(fd);
    errno = EEXIST;  // replaced by something else meanwhile
    return failed();
  }
  if (st.st_uid != geteuid() || st.st_gid != newFileGroup(dir) || st.st_nlink > 1)
    return rewriteInPlace(fd, host, dir, base, bytes, st.st_mode) ? SaveResult{} : failed();
  discard(fd);
  return replaceByRename(host, dir, base, bytes, st.st_mode & 07777);
}

}  // namespace

int DeleteFile(std::string_view dosPath) {
  std::string host;
  if (!HostPathOf(dosPath, host)) return ErrPathNotFound;
  if (host.empty()) return ErrFileNotFound;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return dosErrorFor(errno, host);
  if (S_ISDIR(st.st_mode)) return ErrAccessDenied;
  if (unlink(host.c_str()) != 0) return dosErrorFor(errno, host);
  return 0;
}

int ProbeOpen(std::string_view dosPath) {
  std::string host;
  if (!HostPathOf(dosPath, host)) return ErrPathNotFound;
  if (host.empty()) return ErrFileNotFound;
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return dosErrorFor(errno, host);
  struct stat st;
  bool isDir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  return isDir ? ErrAccessDenied : 0;
}

TextReader::~TextReader() { close(); }

bool TextReader::open(std::string_view dosPath) {
  close();
  std::string host;
  if (!HostPathOf(dosPath, host) || host.empty()) return false;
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

SaveResult WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines) {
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
  if (!HostPathOf(dosPath, host) || host.empty()) return false;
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

SaveResult WriteRecord(std::string_view dosPath, const void* record, std::size_t size) {
  return replaceFile(dosPath, std::string(static_cast<const char*>(record), size));
}

}  // namespace platform
