// Misc -> System Info in a real terminal: the real current directory, a
// clock that ticks, and the desktop as before once a key closed the box.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "temp_dir.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

bool rowHas(const PtySession& s, int row, const std::string& text) {
  return s.rowText(row).find(text) != std::string::npos;
}

// Characters of a row from column `from` to `to`, as code page 437 bytes.
std::string cells(const PtySession& s, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.cell(c, row).cp437);
  return text;
}

TEST(SystemInfoEndToEnd, RealDirectoryTickingClockAndTheDesktopBack) {
  testing_support::TempDir dir;
  // Long enough to run over the box's right frame to column 80.
  std::string deep = dir.path() + "/a-directory-whose-name-is-long";
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  char real[PATH_MAX];
  ASSERT_NE(realpath(deep.c_str(), real), nullptr);
  std::string dosDir = "C:" + std::string(real);
  for (char& c : dosDir)
    if (c == '/') c = '\\';
  ASSERT_GT(dosDir.size(), 37u);

  PtyOptions options;
  options.directory = deep;
  PtySession s(options);
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 1, "Quit") && rowHas(s, 25, "Tarveno"); }))
      << s.screenText();
  ASSERT_TRUE(s.waitQuiet());
  std::string desktop = s.screenText();

  s.type("m");
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "System Info..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] {
    return rowHas(s, 6, " System Information ") && rowHas(s, 17, " Press any key ") &&
           rowHas(s, 15, "Time of Day       : ");
  })) << s.screenText();
  EXPECT_EQ(cells(s, 10, 22, 43), "  Current Directory : ");
  EXPECT_EQ(cells(s, 10, 44, 80), dosDir.substr(0, 37));
  EXPECT_EQ(s.cell(1, 11).cp437, 0xB1);  // nothing wrapped onto the next row
  EXPECT_TRUE(rowHas(s, 14, "Printer Status    : O")) << s.screenText();

  std::string first = cells(s, 15, 44, 51);
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first[2], ':');
  EXPECT_EQ(first[5], ':');
  ASSERT_TRUE(s.waitFor([&] { return cells(s, 15, 44, 51) != first; }, 3000))
      << "the clock stood still at " << first;

  // A function key closes the box and is taken whole: nothing else happens.
  s.press(PtyKey::F5);
  ASSERT_TRUE(s.waitFor([&] { return !rowHas(s, 6, "System Information"); })) << s.screenText();
  ASSERT_TRUE(s.waitQuiet());
  EXPECT_EQ(s.screenText(), desktop);

  s.press(PtyKey::Esc);
  ASSERT_TRUE(s.waitFor([&] { return rowHas(s, 3, "Quit program"); })) << s.screenText();
  s.type("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_EQ(s.exitCode(), 0);
}

}  // namespace
