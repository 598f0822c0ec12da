/*
 * Checks how a start picks the adapter, its colour scheme and its colours file, and how that
 * scheme is saved, loaded and defaulted. A test first puts files into a temporary directory, then
 * starts the toolkit, which reads the file for its adapter, and then looks at the global scheme.
 * Calling the start again in the same test acts as a restart that finds the files left so far. The
 * expected file texts double as templates, which two tests alter to feed in other values.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "temp_dir.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;

// One number per line, each ended by CR LF, in field order: the tenth line, 15, is mainForeground
// and the eleventh, 1, is mainBackground. Tests below search this text for byte patterns, so a
// changed value can leave a search without a match, and replace then throws.
const char* ColorDefaultsFile =
    "0\r\n7\r\n4\r\n0\r\n11\r\n0\r\n7\r\n10\r\n0\r\n15\r\n1\r\n14\r\n14\r\n8\r\n0\r\n0\r\n7\r\n"
    "4\r\n0\r\n0\r\n8\r\n8\r\n7\r\n0\r\n0\r\n0\r\n";
const char* MonoDefaultsFile =
    "7\r\n0\r\n15\r\n15\r\n0\r\n0\r\n7\r\n0\r\n7\r\n7\r\n0\r\n15\r\n15\r\n7\r\n0\r\n7\r\n0\r\n"
    "15\r\n15\r\n0\r\n0\r\n0\r\n7\r\n0\r\n0\r\n0\r\n";

class ScreenStateTest : public ::testing::Test {
 protected:
  // Files meant to be loaded must be written before this call, because StartScreen reads them.
  void start(int mode = platform::ColorMode) {
    platform::UseHeadless(mode);
    InitToolkit();
    StartScreen();
  }
  testing_support::TempDir dir;
};

TEST_F(ScreenStateTest, AdapterModeDefaultsAndFileName) {
  start(platform::ColorMode);
  EXPECT_EQ(screenAdapter, ScreenAdapter::Color);
  EXPECT_EQ(platform::VideoMode(), platform::ColorMode);
  EXPECT_EQ(colorFileName, "colors.dat");
  EXPECT_EQ(colors.mainBackground, 1);
  EXPECT_EQ(colors.mainBorder, 14);
  EXPECT_EQ(colors.menuHighlight, 4);

  start(platform::MonoMode | platform::TallScreenFlag);
  EXPECT_EQ(screenAdapter, ScreenAdapter::Mono);
  EXPECT_EQ(platform::VideoMode(), platform::MonoMode);
  EXPECT_EQ(colorFileName, "mono.dat");
  // Mono defaults: disabled entries and the select bar's hot letter vanish.
  EXPECT_EQ(colors.menuDisable, colors.menuBackground);
  EXPECT_EQ(colors.selectBarHighlight, colors.selectBarForeground);
  // The tall-screen flag survives only here; VideoMode above reports the mode without it.
  EXPECT_EQ(startupVideoMode, platform::MonoMode | platform::TallScreenFlag);
  EXPECT_FALSE(dir.exists("mono.dat"));
}

TEST_F(ScreenStateTest, SavingTheDefaultsWritesTheListedLines) {
  start(platform::ColorMode);
  SaveColorFile();
  EXPECT_EQ(dir.read("colors.dat"), ColorDefaultsFile);
  EXPECT_FALSE(dir.exists("mono.dat"));

  start(platform::MonoMode);
  SaveColorFile();
  EXPECT_EQ(dir.read("mono.dat"), MonoDefaultsFile);
  EXPECT_EQ(dir.read("colors.dat"), ColorDefaultsFile);
}

TEST_F(ScreenStateTest, RoundTripAndOtherAdapterFileIgnored) {
  start(platform::ColorMode);
  // Counting up from -3 gives each field its own value, so two swapped fields would show. It also
  // proves that negative numbers survive the file.
  int16_t v = -3;
  for (auto field : ColorFileOrder) colors.*field = v++;
  ColorScheme written = colors;
  SaveColorFile();
  // Overwrites the scheme in memory; otherwise the comparison would pass even if LoadColorFile did
  // nothing.
  LoadDefaultColors();
  LoadColorFile();
  for (auto field : ColorFileOrder) EXPECT_EQ(colors.*field, written.*field);
  // A monochrome start ignores colors.dat.
  start(platform::MonoMode);
  // The tenth field was saved to colors.dat as -3 + 9 = 6, so 7 can only be the monochrome
  // default.
  EXPECT_EQ(colors.mainForeground, 7);
}

TEST_F(ScreenStateTest, StartLoadsTheColoursFile) {
  std::string file = ColorDefaultsFile;
  // The 5 characters replaced are the 1 with the line ends around it; the 14 matched after them
  // stays and is checked as mainHighlight.
  file.replace(file.find("\r\n1\r\n14"), 5, "\r\n4\r\n");  // mainBackground red
  dir.write("colors.dat", file);
  start(platform::ColorMode);
  EXPECT_EQ(colors.mainBackground, 4);
  EXPECT_EQ(colors.mainHighlight, 14);
}

TEST_F(ScreenStateTest, BadColoursFilesGiveAUsableScheme) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"too few lines", "0\r\n7\r\n"},
      {"words", "red\r\nblue\r\n\r\n  12 trailing\r\n"},
      {"binary", std::string("\0\xff\x1b[2J\n\x80\x81", 10)},
      {"huge line", std::string(10000, '9') + "\r\n5\r\n"},
      {"bare LF", "1\n2\n3\n"},
      {"border type out of range", std::string(ColorDefaultsFile).replace(
                                       std::string(ColorDefaultsFile).find("\r\n0\r\n8\r\n8"), 5,
                                       "\r\n77\r\n")},
  };
  for (const auto& c : cases) {
    dir.write("colors.dat", c.bytes);
    start(platform::ColorMode);
    // The scheme is complete: fields the file did not give keep their defaults.
    EXPECT_EQ(colors.helpKeyWords, 0) << c.name;
    // An out-of-range border type may fall back to the single-line corner 0xDA or be masked: 77 &
    // 7 gives style 5.
    uint8_t ch = BorderChar(topLeft);
    EXPECT_TRUE(ch == 0xDA || ch == BorderStyles[topLeft][colors.borderType & 7]) << c.name;
  }
  // Leading blanks and text after the number are skipped, and -5 is kept without clamping to the
  // colour range.
  dir.write("colors.dat", "  12 trailing\r\n-5\r\n");
  start(platform::ColorMode);
  EXPECT_EQ(colors.errorForeground, 12);
  EXPECT_EQ(colors.errorBackground, -5);
  EXPECT_EQ(colors.errorHighlight, 4);  // not in the file: default
}

TEST_F(ScreenStateTest, FileExists) {
  start();
  dir.write("colors.dat", "1\r\n");
  mkdir(dir.file("sub").c_str(), 0755);
  // A read-only file must still count as existing, so the check cannot depend on write permission.
  chmod(dir.file("colors.dat").c_str(), 0444);
  EXPECT_TRUE(FileExists("colors.dat"));
  EXPECT_FALSE(FileExists("sub"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("missing.dat"));
}

}  // namespace
