// Files: text files read by lines, text and record files written whole
// through a temporary file, opening probed, and deletion.
#include "platform/os_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os_services_internal.h"

namespace platform {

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
// the temporary file is removed and the old file is left as it was.
bool replaceFile(std::string_view dosPath, const std::string& bytes) {
  std::string host;
  if (!HostPathOf(dosPath, host) || host.empty()) {
    errno = ENOENT;  // a drive that does not exist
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
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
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

  bool ok = writeAll(fd, bytes.data(), bytes.size());
  if (ok) {
    if (existed) {
      if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only possible for a privileged user; the file then belongs to us.
      }
      ok = fchmod(fd, st.st_mode & 07777) == 0;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      ok = fchmod(fd, 0666 & ~mask) == 0;
    }
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), host.c_str()) == 0;
  if (!ok) {
    int reason = errno;  // the caller may tell the user why
    unlink(temp.c_str());
    errno = reason;
  }
  return ok;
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

bool WriteRecord(std::string_view dosPath, const void* record, std::size_t size) {
  return replaceFile(dosPath, std::string(static_cast<const char*>(record), size));
}

}  // namespace platform
