// The system information box left open: processor time the real program
// uses while the box shows its clock for 5 s, as a share of the wall time,
// and the bytes the terminal receives meanwhile (per second and per clock
// update). The program runs in a pseudo-terminal; its processor time is
// read from /proc (schedstat, in nanoseconds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_session.h"
#include "pty_session.h"
#include "temp_dir.h"

using testing_support::PtyKey;
using testing_support::PtySession;

namespace {

// Processor time of the process in nanoseconds, -1 when /proc cannot tell.
long long cpuNs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (schedstat >> ns) return ns;
  return -1;
}

std::string clockText(const PtySession& s) {
  std::string text;
  for (int c = 44; c <= 51; ++c) text += static_cast<char>(s.cell(c, 15).cp437);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  const int openMs = 5000;
  testing_support::TempDir dir;
  std::vector<double> cpuShare, bytesPerSecond, bytesPerUpdate, updatesPerSecond;
  for (int run = 0; run < runs; ++run) {
    PtySession s(InDirectory(dir.path()));
    if (!Started(s)) return 1;
    s.waitFor([&] { return s.rowText(25).find("Tarveno") != std::string::npos; });
    s.type("m");
    s.waitFor([&] { return s.rowText(3).find("System Info...") != std::string::npos; });
    s.press(PtyKey::Enter);
    if (!s.waitFor([&] { return s.rowText(6).find("System Information") != std::string::npos; })) {
      std::fprintf(stderr, "the box did not open:\n%s", s.screenText().c_str());
      return 1;
    }
    s.waitQuiet(100);

    // Measure from one clock update to the fifth after it: whole seconds.
    std::string shown = clockText(s);
    s.waitFor([&] { return clockText(s) != shown; }, 2000);
    shown = clockText(s);
    std::size_t bytesBefore = s.bytesReceived();
    long long cpuBefore = cpuNs(s.pid());
    auto start = std::chrono::steady_clock::now();
    std::size_t updates = 0;
    std::size_t lastBytes = bytesBefore;
    std::vector<double> sizes;
    s.waitFor(
        [&] {
          std::string now = clockText(s);
          if (now != shown) {
            shown = now;
            ++updates;
            sizes.push_back(static_cast<double>(s.bytesReceived() - lastBytes));
            lastBytes = s.bytesReceived();
          }
          return updates == static_cast<std::size_t>(openMs / 1000);
        },
        openMs + 1000);
    double wallNs = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
    long long cpuAfter = cpuNs(s.pid());
    std::size_t bytes = s.bytesReceived() - bytesBefore;

    if (cpuBefore >= 0 && cpuAfter >= 0)
      cpuShare.push_back(100.0 * static_cast<double>(cpuAfter - cpuBefore) / wallNs);
    bytesPerSecond.push_back(static_cast<double>(bytes) / (wallNs / 1e9));
    updatesPerSecond.push_back(static_cast<double>(updates) / (wallNs / 1e9));
    for (double size : sizes) bytesPerUpdate.push_back(size);

    s.press(PtyKey::Esc);  // closes the box
    s.waitFor([&] { return s.rowText(6).find("System Information") == std::string::npos; });
    s.press(PtyKey::Esc);
    s.waitFor([&] { return s.rowText(3).find("Quit program") != std::string::npos; });
    s.type("q");
    s.waitExit();
  }

  auto report = [](const char* what, std::vector<double> values, const char* unit) {
    if (values.empty()) {
      std::printf("%-40s not measured\n", what);
      return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-40s median %8.3f %s  (min %.3f, max %.3f)\n", what, values[values.size() / 2],
                unit, values.front(), values.back());
  };
  std::printf("system information box open for %d s, %d runs\n", openMs / 1000, runs);
  report("processor time / wall time", cpuShare, "%");
  report("bytes to the terminal per second", bytesPerSecond, "B");
  report("clock updates per second", updatesPerSecond, " ");
  report("bytes per clock update", bytesPerUpdate, "B");
  return 0;
}
