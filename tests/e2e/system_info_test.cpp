// Misc -> System Info in a real terminal: the real current directory, a
// clock that ticks, and the desktop as before once a key closed the box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {
using testing_support::PtyKey;
using testing_support::PtyOptions;
using testing_support::PtySession;

// Characters of a row from column `from` to `to`, as code page 437 bytes.
std::string cells(const PtySession& s, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.cell(c, row).cp437);
  return text;
}

class SystemInfoEndToEnd : public testing_support::EndToEndTest {};

TEST_F(SystemInfoEndToEnd, RealDirectoryTickingClockAndTheDesktopBack) {
  // Long enough to run over the box's right frame to column 80.
  std::string deep = dir.path() + "/a-directory-whose-name-is-long";
  std::filesystem::create_directory(deep);
  std::string dosDir = testing_support::DosPathOf(deep);
  ASSERT_GT(dosDir.size(), 37u);

  PtyOptions o = options();
  o.directory = deep;
  PtySession s(o);
  ASSERT_TRUE(testing_support::WaitForDesktop(s));
  ASSERT_TRUE(s.waitQuiet());
  std::string desktop = s.screenText();

  s.type("m");
  ASSERT_TRUE(s.waitFor([&] { return s.rowHas(3, "System Info..."); })) << s.screenText();
  s.press(PtyKey::Enter);
  ASSERT_TRUE(s.waitFor([&] {
    return s.rowHas(6, " System Information ") && s.rowHas(17, " Press any key ") &&
           s.rowHas(15, "Time of Day       : ");
  })) << s.screenText();
  EXPECT_EQ(cells(s, 10, 22, 43), "  Current Directory : ");
  EXPECT_EQ(cells(s, 10, 44, 80), dosDir.substr(0, 37));
  EXPECT_EQ(s.cell(1, 11).cp437, 0xB1);  // nothing wrapped onto the next row
  EXPECT_TRUE(s.rowHas(14, "Printer Status    : O")) << s.screenText();

  std::string first = cells(s, 15, 44, 51);
  EXPECT_EQ(first[2], ':');
  EXPECT_EQ(first[5], ':');
  ASSERT_TRUE(s.waitFor([&] { return cells(s, 15, 44, 51) != first; }, 3000))
      << "the clock stood still at " << first;

  // A function key closes the box and is taken whole: nothing else happens.
  s.press(PtyKey::F5);
  ASSERT_TRUE(s.waitFor([&] { return !s.rowHas(6, "System Information"); })) << s.screenText();
  ASSERT_TRUE(s.waitQuiet());
  EXPECT_EQ(s.screenText(), desktop);

  ASSERT_TRUE(testing_support::QuitThroughTheMenu(s));
  testing_support::ExpectTerminalGivenBack(s);
}

}  // namespace
