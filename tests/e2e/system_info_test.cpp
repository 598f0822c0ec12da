// Misc -> System Info in a real terminal: the real current directory and
// disk figures inside the box, a clock that ticks, and the desktop as
// before once a key closed the box.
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
  // Longer than the 16 columns after its label: it keeps its end.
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
  EXPECT_EQ(cells(s, 10, 44, 59), "..." + dosDir.substr(dosDir.size() - 13));
  // The real disk figures too: nothing of any row runs past the right frame
  // (the shadow beside it keeps the desktop's characters).
  for (int row = 7; row <= 16; ++row)
    EXPECT_EQ(cells(s, row, 61, 80), std::string(20, '\xB1')) << row;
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
