// Throughput of a started program's output: lines of seq, and as many
// lines of a compiler's coloured messages (gcc's colours and erases, with
// source excerpts and carets), through the pseudo-terminal into the tool
// screen (headless backend, a terminal of the given size) with the capture
// of every line that every run has and without it; each also against a bare
// pseudo-terminal reader (the same terminal settings, the output read and
// thrown away) and against the same command in a detached tmux session of
// the same size.
//
//   run_throughput [lines] [runs]            80x25 and 200x60 side by side
//   run_throughput ours|captured|bare|tmux COLSxROWS [lines] [seq|colour|wide]
//                                            one run of one of them, to be
//                                            timed from outside; ours and
//                                            captured say their peak memory
//                                            (wide: lines of 1,000
//                                            characters, a full capture)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "platform/terminal/headless.h"
#include "platform/programs/process.h"
#include "platform/terminal/screen.h"

namespace {

struct Size {
  int columns = 80, rows = 25;
};

std::string sizeName(Size s) { return std::to_string(s.columns) + "x" + std::to_string(s.rows); }

bool parseSize(const char* text, Size* size) {
  return std::sscanf(text, "%dx%d", &size->columns, &size->rows) == 2 && size->columns > 0 &&
         size->rows > 0 && size->columns <= 1000 && size->rows <= 1000;
}

// The compiler's coloured output, `lines` lines of it: per message a
// place and kind in colour, the source line with the token in colour and
// the caret line, as gcc writes them under -fdiagnostics-color.
std::string colouredCommand(long lines) {
  return "awk 'BEGIN { for (i = 1; i <= " + std::to_string(lines) + R"(; i++) { k = i % 3;
    if (k == 1) printf "\033[01m\033[Ksrc%d.c:%d:5:\033[m\033[K \033[01;31m\033[Kerror: \033[m\033[Kexpected \047\033[01m\033[K;\033[m\033[K\047 before \047\033[01m\033[K}\033[m\033[K\047 token\n", i % 50, i;
    else if (k == 2) printf "%5d |   return x\033[01;31m\033[K}\033[m\033[K\n", i;
    else printf "      |           \033[01;31m\033[K^\033[m\033[K\n" } }')";
}

std::string commandFor(const std::string& kind, long lines) {
  if (kind == "colour") return colouredCommand(lines);
  if (kind == "wide")
    return "awk 'BEGIN { s = sprintf(\"%1000s\", \"\"); gsub(/ /, \"w\", s); for (i = 1; i <= " +
           std::to_string(lines) + "; i++) print i s }'";
  return "seq " + std::to_string(lines);
}

platform::RunCapture kept;  // of the last captured run

// Tarveno: the program on the tool screen of a terminal of that size, its
// lines captured as every run's are, or not.
double runOurs(Size size, const std::string& command, bool capture = false) {
  auto& backend = platform::UseHeadless();
  backend.setTerminalSize(size.rows, size.columns);
  platform::BeginToolScreen();
  auto start = std::chrono::steady_clock::now();
  int rc = platform::RunProcess("/bin/sh", " /c " + command, nullptr, capture ? &kept : nullptr).code;
  double t = SecondsSince(start);
  platform::EndToolScreen();
  if (rc != 0) std::fprintf(stderr, "run failed: %d\n", rc);
  return t;
}

// The least a terminal must do: a pseudo-terminal of that size with the
// usual output settings, the command on it, its output read until the
// terminal hangs up.
double runBare(Size size, const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  termios tio{};
  cfmakeraw(&tio);
  tio.c_oflag = OPOST | ONLCR;
  tio.c_lflag = ISIG | ICANON | IEXTEN | ECHO;
  tio.c_iflag |= IUTF8;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.columns);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, &tio, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 0;
  }
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  static char buffer[256 * 1024];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO: the command and everyone else let go of the terminal
  }
  int status;
  waitpid(pid, &status, 0);
  close(master);
  return SecondsSince(start);
}

// Time from creating a detached session of that size running `command`
// until the command has signalled that it is done (the session's server
// included). Each session has a server of its own: a server that is still
// shutting down must not be met by the next one. The command goes in a
// script that sh runs, as ours does, so that no quoting of it is needed
// (the coloured one holds quotes of its own).
double runTmux(const std::string& dir, Size size, const std::string& command) {
  static int serial = 0;
  const std::string base = dir + "/tmux" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  const std::string socket = base + ".sock", script = base + ".sh";
  // The session stays until it is killed, so the server is still there
  // when the waiting client connects.
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fprintf(f, "%s\ntmux -S %s wait-for -S done\nsleep 10\n", command.c_str(), socket.c_str());
    std::fclose(f);
  }
  std::string cmd = "tmux -S " + socket + " -f /dev/null new-session -d -x " +
                    std::to_string(size.columns) + " -y " + std::to_string(size.rows) + " 'sh " + script +
                    "' && tmux -S " + socket + " wait-for done";
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(cmd.c_str());
  double t = SecondsSince(start);
  std::system(("tmux -S " + socket + " kill-server 2>/dev/null").c_str());
  unlink(socket.c_str());
  unlink(script.c_str());
  if (rc != 0) std::fprintf(stderr, "tmux failed: %d\n", rc);
  return t;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

int usage() {
  std::fprintf(stderr,
               "usage: run_throughput [lines] [runs]\n"
               "       run_throughput ours|captured|bare|tmux COLSxROWS [lines] [seq|colour|wide]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const auto is = [&](const char* word) { return argc > 1 && std::strcmp(argv[1], word) == 0; };
  if (is("ours") || is("captured") || is("bare") || is("tmux")) {
    Size size;
    if (argc < 3 || !parseSize(argv[2], &size)) return usage();
    const std::string command = commandFor(argc > 4 ? argv[4] : "seq", argc > 3 ? std::atol(argv[3]) : 200000);
    if (is("ours") || is("captured")) {
      runOurs(size, command, is("captured"));
      struct rusage self {};
      getrusage(RUSAGE_SELF, &self);
      const double cpu = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                         double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
      std::printf("%zu lines kept (%zu bytes), %zu dropped; peak resident %ld KB; processor %.3f s\n",
                  kept.lines.size(), kept.textBytes, kept.droppedLines, PeakResidentKb(), cpu);
      if (!kept.lines.empty()) std::printf("last line: %.60s\n", kept.lines.back().c_str());
    }
    if (is("bare")) runBare(size, command);
    if (is("tmux")) {
      if (!haveTmux()) return 1;
      runTmux("/tmp", size, command);
    }
    return 0;
  }

  long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (lines <= 0 || runs <= 0) return usage();
  const std::string seq = commandFor("seq", lines), coloured = commandFor("colour", lines);
  char dir[] = "/tmp/tarveno-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const bool tmuxThere = haveTmux();

  const Size sizes[] = {{80, 25}, {200, 60}};
  struct Row {
    double ours, captured, colour, colourCaptured, bare, tmux, colourBare, colourTmux;
  } rows[2] = {};
  for (int s = 0; s < 2; ++s) {
    std::vector<double> ours, captured, colour, colourCaptured, bare, tmux, colourBare, colourTmux;
    // Each kind in turn within a round, so that a slower spell of the
    // machine meets all of them alike.
    for (int i = 0; i < runs; ++i) {
      ours.push_back(runOurs(sizes[s], seq));
      captured.push_back(runOurs(sizes[s], seq, true));
      colour.push_back(runOurs(sizes[s], coloured));
      colourCaptured.push_back(runOurs(sizes[s], coloured, true));
      bare.push_back(runBare(sizes[s], seq));
      colourBare.push_back(runBare(sizes[s], coloured));
      if (tmuxThere) {
        tmux.push_back(runTmux(dir, sizes[s], seq));
        colourTmux.push_back(runTmux(dir, sizes[s], coloured));
      }
    }
    rows[s] = {Median(ours),   Median(captured),  Median(colour),
               Median(colourCaptured), Median(bare), tmuxThere ? Median(tmux) : 0,
               Median(colourBare), tmuxThere ? Median(colourTmux) : 0};
  }
  for (int i = 0; i < 20 && rmdir(dir) != 0; ++i) usleep(50000);  // servers still closing

  std::printf("%ld lines, median of %d runs, seconds\n", lines, runs);
  std::printf("%-8s %-7s %9s %9s %9s %9s %9s %12s %12s\n", "size", "output", "tarveno", "captured", "ratio",
              "bare pty", "tmux", "tarveno/bare", "tarveno/tmux");
  for (int s = 0; s < 2; ++s) {
    const Row& r = rows[s];
    const struct {
      const char* name;
      double ours, captured, bare, tmux;
    } kinds[] = {{"seq", r.ours, r.captured, r.bare, r.tmux}, {"colour", r.colour, r.colourCaptured, r.colourBare, r.colourTmux}};
    for (const auto& k : kinds) {
      std::printf("%-8s %-7s %9.3f %9.3f %9.3f %9.3f ", sizeName(sizes[s]).c_str(), k.name, k.ours, k.captured,
                  k.captured / k.ours, k.bare);
      if (tmuxThere) {
        std::printf("%9.3f %12.2f %12.2f\n", k.tmux, k.ours / k.bare, k.ours / k.tmux);
      } else {
        std::printf("%9s %12.2f %12s\n", "-", k.ours / k.bare, "-");
      }
    }
  }
  return 0;
}
