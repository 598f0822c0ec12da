// A resize with a dialog open, in a pseudo-terminal (xterm-256color): the
// File Names dialog at 80x25, the terminal made 200x60 and back, again and
// again; each time the figure is the time from the size change to the
// complete new frame (the desktop's status line on the new last row, the
// dialog's title at its centred place). Then the peak resident memory of
// runs at 80x25 and at 500x200 with the desktop and the same dialog.
//
//   resize_frame [runs [program]]     20 resizes each way by default
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_session.h"
#include "pty_session.h"
#include "temp_dir.h"

using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

namespace {

constexpr const char* Title = "SET FILE NAMES";

// The dialog's title on its row at a size: row 3 on 80x25, moved down by
// the centring offset.
bool dialogAt(const PtySession& s, int columns, int rows) {
  return s.rowHas(rows, "Tarveno") && s.rowHas(3 + (rows - 25) / 2, Title) &&
         s.cell(columns, rows - 1).cp437 == 0xB1;
}

bool openDialog(PtySession& s, int columns, int rows) {
  if (!s.waitFor([&] { return s.rowHas(rows, "Tarveno"); }, 5000)) return false;
  s.type("f");
  if (!s.waitFor([&] { return s.shows("File Names..."); }, 5000)) return false;
  s.press(PtyKey::Enter);
  return s.waitFor([&] { return dialogAt(s, columns, rows); }, 5000);
}

bool quit(PtySession& s) {
  s.press(PtyKey::Esc);
  s.waitQuiet(50, 2000);
  s.press(PtyKey::Esc);
  if (!s.waitFor([&] { return s.shows("Quit program"); }, 5000)) return false;
  s.type("q");
  return s.waitExit(5000) && s.exitCode() == 0;
}

// The peak resident memory of the running program (VmHWM), in KB: the
// figure of the process itself, not of the fork before the program's exec
// (which is the benchmark's own size; a child's ru_maxrss counts it).
long peakResidentKb(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  if (runs < 1) runs = 1;
  std::string program = argc > 2 ? argv[2] : "";
  testing_support::TempDir dir;

  PtyOptions options = InDirectory(dir.path());
  options.program = program;
  std::vector<double> grow, shrink;
  {
    PtySession s(options);
    if (!Started(s) || !openDialog(s, 80, 25)) {
      std::fprintf(stderr, "no dialog:\n%s", s.screenText().c_str());
      return 1;
    }
    for (int run = 0; run < runs; ++run) {
      for (bool larger : {true, false}) {
        const int columns = larger ? 200 : 80, rows = larger ? 60 : 25;
        const auto start = std::chrono::steady_clock::now();
        s.resize(columns, rows);
        if (!s.waitFor([&] { return dialogAt(s, columns, rows); }, 5000)) {
          std::fprintf(stderr, "no new frame at %dx%d:\n%s", columns, rows, s.screenText().c_str());
          return 1;
        }
        (larger ? grow : shrink).push_back(SecondsSince(start) * 1000);
      }
    }
    if (!quit(s)) {
      std::fprintf(stderr, "the program did not end cleanly\n");
      return 1;
    }
  }
  std::printf("a resize with the File Names dialog open, %d each way\n", runs);
  ReportRuns("80x25 to 200x60, to the new frame", grow, "ms", 38);
  ReportRuns("200x60 to 80x25, to the new frame", shrink, "ms", 38);

  options.columns = 500;
  options.rows = 200;
  for (const int columns : {80, 500}) {
    options.columns = columns;
    options.rows = columns == 80 ? 25 : 200;
    PtySession big(options);
    if (!Started(big) || !openDialog(big, options.columns, options.rows)) {
      std::fprintf(stderr, "no dialog at %dx%d:\n%s", options.columns, options.rows,
                   big.screenText().c_str());
      return 1;
    }
    const long kb = peakResidentKb(big.pid());
    if (!quit(big)) return 1;
    std::printf("peak resident memory at %dx%d %*s%9ld KB\n", options.columns, options.rows,
                columns == 80 ? 14 : 12, "", kb);
  }
  return 0;
}
