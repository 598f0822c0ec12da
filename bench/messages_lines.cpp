// The message recogniser on hostile lines: one line of about 1 MB at a
// time, each built to stress one family of forms (a run of the character a
// form looks for, a form's opening repeated, a place followed by a huge
// message), in a project where the names the lines use exist. Each line is
// recognised alone; the figure is the median of the runs, in ms: with the
// built-in forms, and with three forms of a user's before them as well.
//
//   messages_lines [runs]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "platform/files/os_services.h"
#include "toolkit/messages/diagnostics.h"
#include "toolkit/messages/message_forms.h"

namespace {

constexpr std::size_t kSize = 1 << 20;

// `unit` repeated to about 1 MB, after `head`.
std::string repeated(const std::string& head, const std::string& unit) {
  std::string s = head;
  while (s.size() < kSize) s += unit;
  return s;
}

struct Hostile {
  const char* what;
  std::string line;
};

std::vector<Hostile> hostileLines() {
  return {
      {"':' x 1M", repeated("", ":")},
      {"digits", repeated("", "7")},
      {"'a:1:' repeated", repeated("", "a:1:")},
      {"'a.c:1:' repeated", repeated("", "a.c:1:")},
      {"blanks", repeated("", " ")},
      {"tabs and blanks", repeated("", " \t")},
      {"'\"' x 1M", repeated("", "\"")},
      {"'(' x 1M", repeated("", "(")},
      {"'a.c(1,' repeated", repeated("", "a.c(1,")},
      {"'[1,' repeated", repeated("a.c:", "[1,")},
      {"File \" then a name", repeated("File \"", "a")},
      {"' at ' repeated", repeated("", " at ")},
      {"' line ' repeated", repeated("", " line ")},
      {"' in ' and ' on line '", repeated("PHP Warning: ", " in a.c on line ")},
      {"e: ': (' repeated", repeated("e: ", ": (")},
      {"e: file:// ':1' repeated", repeated("e: file://", ":1")},
      {"'==1==' repeated", repeated("", "==1==")},
      {"'#1 0x in ' repeated", repeated("#1 0x1", " in a.c:1")},
      {"'a.c: line ' repeated", repeated("", "a.c: line ")},
      {"'Error E1 a.c ' repeated", repeated("Error E1 ", "a.c ")},
      {"'make: *** [' repeated", repeated("make: *** [", "a.c:1: [")},
      {"'] ' repeated", repeated("[", "a] ")},
      {"'a.c:1.1-1.1' repeated", repeated("a.c:", "1.1-1.1")},
      {"'-->' then colons", repeated("  --> ", "a.c:1")},
      {"'at a(' repeated", repeated("at ", "a(a.c:1")},
      {"'from a:1:in ' repeated", repeated("from ", "a:1:in ")},
      {"CMake at and '(' ", repeated("CMake Error at a.c:1 ", "(")},
      {"'In a.c line ' repeated", repeated("In ", "a.c line ")},
      {"' error in ' repeated", repeated("checker: ", "error in a.c at line 1, col ")},
      {"a place, 1 MB message", repeated("a.c:1:2: error: ", "x")},
  };
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  char dir[] = "/tmp/tarveno-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  for (const char* name : {"a", "a.c", "x.py"}) std::ofstream(std::string(dir) + "/" + name) << "\n";
  const std::string runDirectory = platform::HostToDos(dir);

  // A user's forms: a field at each end, one in the middle, and blanks.
  std::vector<toolkit::FormProblem> problems;
  const auto userForms = toolkit::ParseFormsFile(
      {"error checker: %m in %f at line %l, col %c", "warning %m at %f line %l", "note ^%* %f %l:%c %m"}, "bench",
      problems);
  if (userForms.size() != 3) return 1;

  double worst[2] = {0, 0};
  std::printf("%-28s %11s %16s\n", "line of about 1 MB", "built-in", "and the user's");
  for (const Hostile& h : hostileLines()) {
    std::deque<std::string> lines{h.line};
    double figures[2];
    std::size_t entries = 0;
    for (int withUser = 0; withUser < 2; ++withUser) {
      toolkit::userMessageForms = withUser ? userForms : std::vector<toolkit::MessageForm>{};
      std::vector<double> times;
      for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        entries = toolkit::RecogniseDiagnostics(lines, runDirectory).size();
        times.push_back(SecondsSince(start) * 1000);
      }
      figures[withUser] = Median(times);
      worst[withUser] = std::max(worst[withUser], figures[withUser]);
    }
    std::printf("%-28s %8.2f ms %13.2f ms  (%zu %s)\n", h.what, figures[0], figures[1], entries,
                entries == 1 ? "entry" : "entries");
  }
  std::printf("slowest line: %.2f ms, with the user's forms %.2f ms\n", worst[0], worst[1]);
  std::system(("rm -rf " + std::string(dir)).c_str());
  return 0;
}
