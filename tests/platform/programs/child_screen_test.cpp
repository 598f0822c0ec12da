// The child screen's plain-text path: lines that scroll off unseen are left
// out of the emulator, colour changes and erases in the line included,
// and the screen is what the emulator shows for the whole output.
#include "platform/programs/child_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "support/screen_text.h"

namespace {

// The image after the output in one write, copied once.
std::string imageAfter(const std::string& output) {
  platform::UseHeadless();
  platform::SetVideoMode(platform::ColorMode);
  std::string input;
  input.reserve(1024);
  platform::ChildScreen screen(&input);
  EXPECT_TRUE(screen.open());
  screen.write(output.data(), output.size());
  screen.copyToImage();
  return testing_support::Snapshot() + std::to_string(platform::WhereX()) + "," + std::to_string(platform::WhereY());
}

TEST(ChildScreenPlainText, LinesLeftOutLeaveTheColoursTheyWouldHaveSet) {
  struct Case {
    const char* what;
    std::string output;
  } cases[] = {
      // A background colour set among the lines left out colours the last
      // lines and the rows they scroll in.
      {"set", [] {
         std::string s;
         for (int i = 0; i < 90; ++i) s += "line " + std::to_string(i) + (i == 40 ? "\033[1;44;33m" : "") + "\r\n";
         return s;
       }()},
      // A reset there is kept, with what follows it.
      {"reset", [] {
         std::string s = "\033[45m";
         for (int i = 0; i < 90; ++i) s += "x" + std::to_string(i) + (i == 40 ? "\033[0m\033[K\033[31m" : "") + "\r\n";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Shown from the start, the output is read as it comes: nothing is
    // left out.
    EXPECT_EQ(imageAfter(c.output), imageAfter("\033[?25h" + c.output));
  }
}

}  // namespace
