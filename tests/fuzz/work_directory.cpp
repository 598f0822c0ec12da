// The work directory of the targets that read files. Only those targets
// call into this file, so only they get its LLVMFuzzerInitialize.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/files/os_services.h"

namespace fuzz {
namespace {

std::string workDirectory;

void removeWorkDirectory() {
  if (workDirectory.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(workDirectory, ignored);
}

// The command line's rewritten arguments, kept for the whole run.
std::deque<std::string> arguments;

// A path made absolute, as long as the starting directory is still the
// current one.
std::string absolute(const char* path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? std::string(path) : full.string();
}

char* keep(std::string argument) { return arguments.emplace_back(std::move(argument)).data(); }

}  // namespace

void EnterWorkDirectory() {
  if (!workDirectory.empty()) return;
  // Memory-backed when the host has it: every save ends in an fsync.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base && *base ? base : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/tarveno-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("tarveno fuzz: no work directory");
    std::abort();
  }
  workDirectory = pattern;
  std::atexit(removeWorkDirectory);
  FUZZ_CHECK(platform::ChangeDir(platform::HostToDos(workDirectory)) == 0);
}

void WriteInput(const char* name, const uint8_t* data, std::size_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    FUZZ_CHECK(n > 0);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  FUZZ_CHECK(close(fd) == 0);
}

}  // namespace fuzz

// libFuzzer reads and writes the corpus directories and artifacts named on
// its command line after this has changed the current directory: relative
// names are made absolute first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    char*& arg = (*argv)[i];
    if (arg[0] != '-') {
      arg = fuzz::keep(fuzz::absolute(arg));
      continue;
    }
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      const std::size_t n = std::strlen(flag);
      if (std::strncmp(arg, flag, n) != 0 || arg[n] == '/' || arg[n] == 0) continue;
      std::string path = fuzz::absolute(arg + n);
      // A prefix that ends in a separator must keep it.
      if (arg[std::strlen(arg) - 1] == '/') path += '/';
      arg = fuzz::keep(flag + path);
    }
  }
  fuzz::EnterWorkDirectory();
  return 0;
}
