// Throughput of a started program's output: 200,000 lines of seq through
// the pseudo-terminal into the screen image (headless backend), against
// the same command in a detached tmux session of the same size.
//
//   run_throughput [lines] [runs]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace {

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double runOurs(const std::string& tail) {
  platform::UseHeadless();
  platform::ClrScr();
  auto start = std::chrono::steady_clock::now();
  int rc = platform::RunProcess("/bin/sh", tail);
  double t = seconds(start);
  if (rc != 0) std::fprintf(stderr, "run failed: %d\n", rc);
  return t;
}

// Time from creating a detached 80x25 session running `command` until the
// command has signalled that it is done (the session's server included).
// Each session has a server of its own: a server that is still shutting
// down must not be met by the next one.
double runTmux(const std::string& dir, const std::string& command) {
  static int serial = 0;
  std::string socket = dir + "/tmux" + std::to_string(++serial) + ".sock";
  // The session stays until it is killed, so the server is still there
  // when the waiting client connects.
  std::string inner = command + "; tmux -S " + socket + " wait-for -S done; sleep 10";
  std::string cmd = "tmux -S " + socket + " -f /dev/null new-session -d -x 80 -y 25 '" + inner +
                    "' && tmux -S " + socket + " wait-for done";
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(cmd.c_str());
  double t = seconds(start);
  std::system(("tmux -S " + socket + " kill-server 2>/dev/null").c_str());
  unlink(socket.c_str());
  if (rc != 0) std::fprintf(stderr, "tmux failed: %d\n", rc);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string seq = "seq " + std::to_string(lines);

  char dir[] = "/tmp/tarveno-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  bool haveTmux = std::system("command -v tmux >/dev/null 2>&1") == 0;

  std::vector<double> ours, oursEmpty, tmux, tmuxEmpty;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(runOurs(" /c " + seq));
    oursEmpty.push_back(runOurs(" /c true"));
    if (haveTmux) {
      tmux.push_back(runTmux(dir, seq));
      tmuxEmpty.push_back(runTmux(dir, "true"));
    }
  }
  for (int i = 0; i < 20 && rmdir(dir) != 0; ++i) usleep(50000);  // servers still closing

  double o = median(ours), oe = median(oursEmpty);
  std::printf("%ld lines of seq, median of %d runs\n", lines, runs);
  std::printf("tarveno (pty + libvterm -> image): %.3f s  (empty run %.3f s)\n", o, oe);
  if (!haveTmux) {
    std::printf("tmux not installed: no comparison\n");
    return 0;
  }
  double t = median(tmux), te = median(tmuxEmpty);
  std::printf("tmux detached 80x25 session:       %.3f s  (empty session %.3f s)\n", t, te);
  std::printf("ratio tarveno/tmux: %.2f  (start-up subtracted: %.2f)\n", o / t,
              (o - oe) / std::max(t - te, 1e-6));
  return 0;
}
