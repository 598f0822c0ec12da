// The messages of a run: a program printing 100,000 lines, 20,000 of them
// compiler messages on files that exist, through the pseudo-terminal into
// the screen image (headless backend), with the capture and the
// recognition and without them; and in the real program in a terminal,
// the time from the key that ends the return pause to the drawn messages
// box.
//
//   messages_capture [runs] [lines]       both runs in turn, medians, and
//                                         the box time
//   messages_capture --one capture|plain [lines]
//                                         one run of one kind and its peak
//                                         memory, to be timed from outside
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_session.h"
#include "platform/terminal/headless.h"
#include "platform/files/os_services.h"
#include "platform/programs/process.h"
#include "platform/terminal/screen.h"
#include "toolkit/messages/diagnostics.h"

namespace {

using Clock = std::chrono::steady_clock;

// src0.c .. src49.c and gen.sh, which prints `lines` lines, every fifth a
// message on one of the files.
void makeProject(const std::string& dir, long lines) {
  for (int i = 0; i < 50; ++i) std::ofstream(dir + "/src" + std::to_string(i) + ".c") << "\n";
  std::ofstream(dir + "/gen.sh")
      << "#!/bin/sh\nexec awk 'BEGIN { for (i = 1; i <= " << lines
      << "; i++) if (i % 5 == 0) printf \"src%d.c:%d:5: error: expected \\047;\\047 before \\047}\\047 token\\n\", "
         "i % 50, i; else printf \"  ordinary output of the build, line %d of it\\n\", i }'\n";
  chmod((dir + "/gen.sh").c_str(), 0755);
}

// One run; with capture the lines are also recognised. The number of
// entries, or -1 when the run failed.
long runOnce(const std::string& dir, bool capture) {
  platform::UseHeadless();
  platform::ClrScr();
  platform::RunCapture kept;
  int rc = platform::RunProcess(platform::HostToDos(dir + "/gen.sh"), "", nullptr, capture ? &kept : nullptr).code;
  if (rc != 0) return -1;
  if (!capture) return 0;
  return static_cast<long>(toolkit::RecogniseDiagnostics(kept.lines, kept.runDirectory).size());
}

// The real program: Link runs gen.sh; the time from the key that ends the
// pause until the box's title is on the terminal.
double boxTime(const std::string& dir) {
  std::ofstream(dir + "/tea.cnf", std::ios::binary)
      << "\r\n\r\n\r\n\r\n\r\n\r\n\r\nC:\\usr\\bin\\vi\r\n" << platform::HostToDos(dir + "/gen.sh")
      << "\r\nC:\\bin\\sh\r\nC:\\usr\\bin\\cc\r\n.c\r\nC:\\usr\\bin\\gdb\r\n";
  testing_support::PtySession s(InDirectory(dir));
  if (!Started(s) || !s.waitFor([&] { return s.rowHas(25, "Tarveno"); })) return -1;
  s.type("l");
  if (!s.waitFor([&] { return s.shows("Execute Linker"); })) return -1;
  s.press(testing_support::PtyKey::Enter);
  if (!s.waitFor([&] { return s.shows("Press any key to return to Tarveno"); }, 60000)) return -1;
  s.waitQuiet(200, 5000);
  auto start = Clock::now();
  s.type(" ");
  if (!s.waitFor([&] { return s.shows("errors") && s.shows("lines were dropped"); }, 5000)) return -1;
  double t = SecondsSince(start);
  s.press(testing_support::PtyKey::Esc);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/tarveno-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;  // the program runs there

  if (argc > 2 && std::strcmp(argv[1], "--one") == 0) {
    bool capture = std::strcmp(argv[2], "capture") == 0;
    long lines = argc > 3 ? std::atol(argv[3]) : 100000;
    makeProject(dir, lines);
    long entries = runOnce(dir, capture);
    std::printf("%s run of %ld lines: %ld entries, peak resident %ld KB\n", capture ? "capture" : "plain",
                lines, entries, PeakResidentKb());
    std::system(("rm -rf " + std::string(dir)).c_str());
    return entries < 0 ? 1 : 0;
  }

  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  long lines = argc > 2 ? std::atol(argv[2]) : 100000;
  makeProject(dir, lines);
  std::vector<double> with, without, box;
  long entries = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    entries = runOnce(dir, true);
    with.push_back(SecondsSince(start));
    start = Clock::now();
    runOnce(dir, false);
    without.push_back(SecondsSince(start));
  }
  for (int i = 0; i < runs; ++i) box.push_back(boxTime(dir));
  std::system(("rm -rf " + std::string(dir)).c_str());

  std::printf("%ld lines, %ld of them messages (the last 10,000 lines kept: %ld entries), median of %d runs\n",
              lines, lines / 5, entries, runs);
  std::printf("without capture:                %.3f s\n", Median(without));
  std::printf("with capture and recognition:   %.3f s   ratio %.3f\n", Median(with), Median(with) / Median(without));
  std::printf("key ending the pause -> box:    %.1f ms (max %.1f ms)\n", Median(box) * 1000,
              *std::max_element(box.begin(), box.end()) * 1000);
  return 0;
}
