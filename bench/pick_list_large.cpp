// The file pick list on large directories: time from the call to the first
// drawn list (the box, its rows and the bar, the moment the list waits for
// its first key) and the peak resident memory of the process, for
// directories of 2, 1,000, 10,000 and 100,000 files (or the sizes given on
// the command line). Median, minimum and maximum over the runs; the caches
// are warm, as they are when a user opens the same directory again.
//
//   pick_list_large [runs] [size ...]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/files/os_services.h"
#include "temp_dir.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {

// count empty files with names of the kind a build directory holds, made in
// a scrambled order (k = i * 7919 mod count, a permutation while count is
// no multiple of 7919) so that the directory's own order is not the sorted
// one, and without a table that would itself count as memory.
void makeFiles(const std::string& dir, int count) {
  char name[64];
  for (long long i = 0; i < count; ++i) {
    long long k = i * 7919 % count;
    std::snprintf(name, sizeof name, "/obj%06lld.o", k);
    int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs < 1) runs = 1;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {2, 1000, 10000, 100000};

  platform::HeadlessBackend& keys = platform::UseHeadless();
  toolkit::InitToolkit();
  toolkit::StartScreen();
  std::printf("pick list, first drawn list (%d runs each, warm caches)\n", runs);
  for (int size : sizes) {
    testing_support::TempDir dir;  // also the current directory
    makeFiles(dir.path(), size);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
      // Esc is the first key: the pick returns the moment its list is drawn.
      keys.key(platform::keys::Esc);
      auto start = std::chrono::steady_clock::now();
      toolkit::PickFile(10, 2, "*", ".*", false, "");
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                       .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%7d files: median %8.2f ms   (min %.2f, max %.2f)   peak resident %ld KB\n", size,
                ms[ms.size() / 2], ms.front(), ms.back(), PeakResidentKb());
  }
  return 0;
}
