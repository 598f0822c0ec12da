// The recogniser of a project's files (platform/project) on directories a
// user may start Tarveno in: a directory of 100,000 C sources (or the
// count given) with a Makefile, and one whose main.c is a 1 GB file (sparse,
// made with ftruncate: it costs no disk). Time of RecogniseProject and
// FindHostTools together, as the settings are loaded; median, minimum and
// maximum over the runs, caches warm; and the peak resident memory.
//
//   project_recogniser [runs] [files]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "platform/project/host_tools.h"
#include "platform/project/project_recogniser.h"
#include "temp_dir.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, text.data(), text.size()) < 0) std::perror(path.c_str());
  ::close(fd);
}

// count sources in a scrambled order, so that the directory's own order is
// not the sorted one; none of them defines main but the one named last.
void makeSources(const std::string& dir, int count) {
  char name[64];
  for (long long i = 0; i < count; ++i) {
    long long k = i * 7919 % count;
    std::snprintf(name, sizeof name, "/unit%06lld.c", k);
    writeFile(dir + name, "int f(void) { return 0; }\n");
  }
  writeFile(dir + "/Makefile", "all:\n");
}

// main.c of size bytes: main first, then zeros the file system does not store.
bool makeLargeSource(const std::string& dir, long long size) {
  const std::string path = dir + "/main.c";
  writeFile(path, "#include \"main.h\"\nint main(void) { return 0; }\n");
  writeFile(dir + "/main.h", "\n");
  return ::truncate(path.c_str(), size) == 0;
}

void measure(const char* what, int runs, const char* expectMain) {
  std::vector<double> ms;
  std::string found;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    platform::ProjectProposal p = platform::RecogniseProject();
    platform::HostTools t = platform::FindHostTools(p.language, p.buildCommand);
    ms.push_back(SecondsSince(start) * 1000);
    found = p.mainFile;
    (void)t;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-30s median %8.2f ms   (min %.2f, max %.2f)   peak resident %ld KB   main file %s%s\n",
              what, ms[ms.size() / 2], ms.front(), ms.back(), PeakResidentKb(),
              found.empty() ? "(none)" : found.c_str(), found == expectMain ? "" : "  UNEXPECTED");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs < 1) runs = 1;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100000;
  std::printf("project recogniser and host tools (%d runs each, warm caches)\n", runs);
  {
    testing_support::TempDir dir;  // also the current directory
    measure("empty directory", runs, "");
  }
  {
    testing_support::TempDir dir;
    makeSources(dir.path(), files);
    char what[64];
    std::snprintf(what, sizeof what, "%d C sources", files);
    measure(what, runs, "");
    writeFile(dir.path() + "/main.c", "int main(void) { return 0; }\n");
    std::snprintf(what, sizeof what, "%d C sources + main.c", files);
    measure(what, runs, "main.c");
  }
  {
    testing_support::TempDir dir;
    if (!makeLargeSource(dir.path(), 1LL << 30)) {
      std::perror("truncate");
      return 1;
    }
    measure("a 1 GB main.c (sparse)", runs, "main.c");
  }
  return 0;
}
