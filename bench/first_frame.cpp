// The first frame of the real program in a pseudo-terminal
// (xterm-256color), at 80x25 and at 200x60 side by side, in a terminal
// that does not say what it is (no repeats) and in one that answers as
// xterm does (repeats of any character): time from the
// start of the process to the arrival of the last byte of the first
// complete desktop (menu bar, the shaded rows, status line with the
// directory), the bytes the terminal received up to then, and the peak
// resident memory of the process. Median, minimum and maximum over the
// runs; the runs of the two sizes take turns.
//
// When dialog is on the PATH, each run of Tarveno is followed by one of
// `dialog --menu` (a nine-entry menu) in the same kind of terminal, timed to
// its complete menu the same way, and the two are compared run by run: the
// pairs see the same state of the machine.
//
//   first_frame [runs [program]]     30 runs of the built tarveno by default
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_session.h"
#include "platform/programs/launch_plan.h"
#include "pty_session.h"
#include "temp_dir.h"

using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

namespace {

// The desktop is complete when the rows between the bar and the status
// line are all shading, with the colours where each row starts and ends.
// The figure is the time its last byte arrived, whatever the check costs.
bool completeDesktop(const PtySession& s, const std::string& dirText, int columns, int rows) {
  if (s.rowText(1).find("Quit") == std::string::npos) return false;
  std::string status = s.rowText(rows);
  if (status.find("Tarveno") == std::string::npos) return false;
  if (status.find(dirText) == std::string::npos) return false;
  std::string shading;
  for (int col = 1; col <= columns; ++col) shading += "\u2592";
  for (int row = 2; row < rows; ++row) {
    if (s.rowText(row) != shading) return false;
    for (int col : {1, columns}) {
      auto c = s.cell(col, row);
      if (c.fg != 14 || c.bg != 1) return false;
    }
  }
  return true;
}

// The dialog menu is complete when its bottom frame, its buttons and its
// last entry are on the screen: the 18-row box is centred on rows 4-21.
// Only those rows are read, so that checking costs about what checking the
// desktop does.
bool completeDialog(const PtySession& s) {
  return s.rowHas(21, "\u2514\u2500\u2500") && s.rowHas(20, "<Cancel>") && s.rowHas(15, "Q  Quit");
}

PtyOptions dialogMenu(const std::string& program, const std::string& directory) {
  PtyOptions options = InDirectory(directory);
  options.program = program;
  options.args = {"--title", "Tarveno", "--menu", "Choose a command", "18", "50", "9",
                  "F", "File", "E", "Exec", "D", "Edit", "C", "Comp", "L", "Link",
                  "B", "Debug", "M", "Misc", "S", "DOS", "Q", "Quit"};
  // Its own settings file would make the runs differ from machine to machine.
  options.env = {{"DIALOGRC", "/dev/null"}};
  return options;
}

// A program on the PATH, "" when there is none.
std::string onPath(const std::string& name) {
  for (const std::string& candidate : platform::PathCandidates(name))
    if (platform::IsExecutableHostFile(candidate)) return candidate;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  if (runs < 1) runs = 1;
  std::string program = argc > 2 ? argv[2] : "";
  std::string dialog = onPath("dialog");
  testing_support::TempDir dir;
  // The status line shows the start of the directory; a short piece is
  // enough to know the line is complete.
  std::string dirText = "C:\\";
  struct Figures {
    int columns, rows;
    const char* version;
    std::vector<double> ms, bytes, rssKb;
  } sizes[] = {{80, 25, "", {}, {}, {}}, {200, 60, "", {}, {}, {}},
               {80, 25, "XTerm(390)", {}, {}, {}}, {200, 60, "XTerm(390)", {}, {}, {}}};
  std::vector<double> dialogMs, ratios;
  for (int run = 0; run < runs; ++run) {
    for (Figures& f : sizes) {
      PtyOptions options = InDirectory(dir.path());
      options.program = program;
      options.columns = f.columns;
      options.rows = f.rows;
      options.terminalVersion = f.version;
      PtySession s(options);
      if (!Started(s)) return 1;
      if (!s.waitFor([&] { return completeDesktop(s, dirText, f.columns, f.rows); }, 5000)) {
        std::fprintf(stderr, "no complete desktop within 5 s:\n%s", s.screenText().c_str());
        return 1;
      }
      // The frame was complete when its last byte arrived: the time the
      // check took to tell does not count.
      f.ms.push_back(s.lastOutputMs());
      f.bytes.push_back(static_cast<double>(s.bytesReceived()));
      s.press(PtyKey::Esc);
      s.waitFor([&] { return s.rowText(3).find("Quit program") != std::string::npos; });
      s.type("q");
      if (!s.waitExit(5000) || s.exitCode() != 0) {
        std::fprintf(stderr, "the program did not end cleanly\n");
        return 1;
      }
      f.rssKb.push_back(static_cast<double>(s.usage().ru_maxrss));
    }
    if (dialog.empty()) continue;
    PtySession d(dialogMenu(dialog, dir.path()));
    if (!Started(d)) return 1;
    if (!d.waitFor([&] { return completeDialog(d); }, 5000)) {
      std::fprintf(stderr, "no complete dialog menu within 5 s:\n%s", d.screenText().c_str());
      return 1;
    }
    dialogMs.push_back(d.lastOutputMs());
    ratios.push_back(sizes[0].ms.back() / dialogMs.back());
    d.press(PtyKey::Esc);
    d.waitExit(5000);
  }
  std::printf("first frame of tarveno, %d runs\n", runs);
  for (const Figures& f : sizes) {
    std::printf("at %dx%d, %s\n", f.columns, f.rows, *f.version ? "a terminal that answers as xterm (repeats)"
                                                               : "a terminal that does not say (no repeats)");
    ReportRuns("time to the first complete frame", f.ms, "ms");
    ReportRuns("bytes received for it", f.bytes, "B ");
    ReportRuns("peak resident memory", f.rssKb, "KB");
  }
  std::printf("%-34s        %10.2f x\n", "200x60 / 80x25, time",
              Median(sizes[1].ms) / Median(sizes[0].ms));
  std::printf("%-34s        %10.2f x\n", "200x60 / 80x25, bytes",
              Median(sizes[1].bytes) / Median(sizes[0].bytes));
  if (dialog.empty()) {
    std::printf("dialog is not on the PATH: no comparison\n");
    return 0;
  }
  ReportRuns("dialog --menu (80x25), whole menu", dialogMs, "ms");
  ReportRuns("tarveno / dialog, run by run", ratios, "x ");
  std::printf("%-34s        %10.2f x\n", "ratio of the medians", Median(sizes[0].ms) / Median(dialogMs));
  return 0;
}
