// Reports how many bytes the terminal receives when the highlight of a
// pop-up menu moves one entry (Down in the File pop-up), for the real
// program in a pseudo-terminal. Median of several runs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_session.h"
#include "pty_session.h"
#include "temp_dir.h"

using testing_support::PtyKey;
using testing_support::PtySession;

int main() {
  testing_support::TempDir dir;
  std::vector<std::size_t> downBytes, openBytes;
  for (int run = 0; run < 9; ++run) {
    PtySession s(InDirectory(dir.path()));
    if (!Started(s)) return 1;
    s.waitFor([&] { return s.rowText(25).find("Tarveno") != std::string::npos; });
    s.waitQuiet(100);
    std::size_t before = s.bytesReceived();
    s.type("f");
    s.waitFor([&] { return s.rowText(3).find("File Names...") != std::string::npos; });
    s.waitQuiet(100);
    openBytes.push_back(s.bytesReceived() - before);
    before = s.bytesReceived();
    s.press(PtyKey::Down);
    s.waitFor([&] { return s.cell(3, 4).bg == 0; });
    s.waitQuiet(100);
    downBytes.push_back(s.bytesReceived() - before);
    s.press(PtyKey::Esc);
    s.press(PtyKey::Esc);
    s.type("q");
    s.waitExit();
  }
  std::sort(downBytes.begin(), downBytes.end());
  std::sort(openBytes.begin(), openBytes.end());
  std::printf("bytes for one Down in the File pop-up: median %zu (min %zu, max %zu)\n",
              downBytes[downBytes.size() / 2], downBytes.front(), downBytes.back());
  std::printf("bytes for opening the File pop-up:     median %zu\n", openBytes[openBytes.size() / 2]);
  return 0;
}
