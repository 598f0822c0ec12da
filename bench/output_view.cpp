// The user screen in the real program in a terminal of 80x25: Link runs a
// program that prints 12,000 lines (the last 10,000 are kept), then, at
// the desktop, the time from F5 to the drawn view of its last screen, and
// from Enter in the find prompt to the line found, a text that only the
// last line holds (the search goes through all 10,000 lines).
//
//   output_view [runs]     medians and the largest of each (20 runs)
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_session.h"
#include "platform/files/os_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::PtyKey;

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  if (runs <= 0) return 2;
  char dir[] = "/tmp/tarveno-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string d = dir;
  std::ofstream(d + "/gen.sh") << "#!/bin/sh\nawk 'BEGIN { for (i = 1; i < 12000; i++) printf \"line %d of the "
                                  "output, nothing to find here\\n\", i; print \"line 12000 the needle\" }'\n";
  chmod((d + "/gen.sh").c_str(), 0755);
  std::ofstream(d + "/tea.cnf", std::ios::binary)
      << "\r\n\r\n\r\n\r\n\r\n\r\n\r\nC:\\usr\\bin\\vi\r\n" << platform::HostToDos(d + "/gen.sh")
      << "\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n";

  testing_support::PtySession s(InDirectory(d));
  if (!Started(s) || !s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) return 1;
  s.type("l");
  if (!s.waitFor([&] { return s.shows("Execute Linker"); })) return 1;
  s.press(PtyKey::Enter);
  if (!s.waitFor([&] { return s.shows("Press any key to return to Tarveno"); }, 60000)) return 1;
  s.type(" ");
  if (!s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) return 1;
  s.waitQuiet(200, 5000);

  std::vector<double> open, find;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    s.press(PtyKey::F5);
    if (!s.waitFor([&] { return s.rowHas(24, "line 12000 the needle"); }, 5000)) return 1;
    open.push_back(SecondsSince(start));
    s.waitQuiet(50, 2000);
    s.type("/needle");
    if (!s.waitFor([&] { return s.shows("needle") && s.shows("Find text"); })) return 1;
    s.waitQuiet(50, 2000);
    start = Clock::now();
    s.press(PtyKey::Enter);
    if (!s.waitFor([&] { return s.rowHas(25, " lines ") && s.rowHas(25, "of 12000"); }, 5000)) return 1;
    find.push_back(SecondsSince(start));
    s.press(PtyKey::Esc);
    if (!s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) return 1;
    s.waitQuiet(50, 2000);
  }
  s.press(PtyKey::Esc);
  std::system(("rm -rf " + d).c_str());

  std::printf("12,000 lines, 10,000 kept, %d runs\n", runs);
  std::printf("F5 -> the last screen drawn:       %.1f ms (max %.1f ms)\n", Median(open) * 1000,
              *std::max_element(open.begin(), open.end()) * 1000);
  std::printf("Enter -> the last line found:      %.1f ms (max %.1f ms)\n", Median(find) * 1000,
              *std::max_element(find.begin(), find.end()) * 1000);
  return 0;
}
