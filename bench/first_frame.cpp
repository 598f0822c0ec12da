// The first frame of the real program in a pseudo-terminal (80x25,
// xterm-256color): time from the start of the process to the first complete
// desktop (menu bar, rows 2-24, status line with the directory), the bytes
// the terminal received up to then, and the peak resident memory of the
// process. Median, minimum and maximum over the runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_session.h"
#include "pty_session.h"
#include "temp_dir.h"

using testing_support::PtyKey;
using testing_support::PtySession;

namespace {

bool completeDesktop(const PtySession& s, const std::string& dirText) {
  if (s.rowText(1).find("Quit") == std::string::npos) return false;
  std::string status = s.rowText(25);
  if (status.find("Tarveno") == std::string::npos) return false;
  if (status.find(dirText) == std::string::npos) return false;
  for (int row = 2; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) {
      auto c = s.cell(col, row);
      if (c.cp437 != 0xB1 || c.fg != 14 || c.bg != 1) return false;
    }
  return true;
}

template <typename T>
void report(const char* what, std::vector<T> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("%-34s median %10.2f %s   (min %.2f, max %.2f)\n", what,
              static_cast<double>(values[values.size() / 2]), unit,
              static_cast<double>(values.front()), static_cast<double>(values.back()));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  if (runs < 1) runs = 1;
  testing_support::TempDir dir;
  // The status line shows the start of the directory; a short piece is
  // enough to know the line is complete.
  std::string dirText = "C:\\";
  std::vector<double> ms;
  std::vector<double> bytes;
  std::vector<double> rssKb;
  for (int run = 0; run < runs; ++run) {
    PtySession s(InDirectory(dir.path()));
    if (!Started(s)) return 1;
    if (!s.waitFor([&] { return completeDesktop(s, dirText); }, 5000)) {
      std::fprintf(stderr, "no complete desktop within 5 s:\n%s", s.screenText().c_str());
      return 1;
    }
    ms.push_back(s.elapsedMs());
    bytes.push_back(static_cast<double>(s.bytesReceived()));
    s.press(PtyKey::Esc);
    s.waitFor([&] { return s.rowText(3).find("Quit program") != std::string::npos; });
    s.type("q");
    if (!s.waitExit(5000) || s.exitCode() != 0) {
      std::fprintf(stderr, "the program did not end cleanly\n");
      return 1;
    }
    rssKb.push_back(static_cast<double>(s.usage().ru_maxrss));
  }
  std::printf("first frame of tarveno, %d runs\n", runs);
  report("time to the first complete frame", ms, "ms");
  report("bytes received for it", bytes, "B ");
  report("peak resident memory", rssKb, "KB");
  return 0;
}
