// The system calls by which a file is replaced (files.cpp: WriteTextFile,
// WriteRecord), gathered in one table. In the program the table holds the
// host's own calls; a test puts its own functions in, so that any one call
// of a save can be made to fail, be interrupted or write short, and the
// test can check that no such fault loses a file or goes untold.
//
// open serves the file, its temporary and backup files and the directory
// (opened to be synced); fsync the files and the directory alike. Only the
// replace goes through the table: reading and searching call the host.
#pragma once

#include <sys/types.h>

namespace platform {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*ftruncate)(int fd, off_t size);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The host's calls, and the table the replace uses (set to them).
extern const FileCalls hostFileCalls;
extern FileCalls fileCalls;

}  // namespace platform
