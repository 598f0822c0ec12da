// The system information box: its rows and colours, the figures as the
// host gives them, the clock and printer status kept up to date while it
// sleeps in the key wait, the closing key consumed whole and the screen
// given back.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "platform/terminal/keyboard.h"
#include "platform/printer/printer.h"
#include "screen_recorder.h"
#include "screen_text.h"
#include "script_run.h"
#include "temp_dir.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/views/system_info.h"
#include "toolkit/widgets/widgets.h"

namespace {
using namespace toolkit;
namespace keys = platform::keys;
using testing_support::Attr;
using testing_support::AttrAt;
using testing_support::RowText;

platform::DateTime fakeNow{2026, 12, 22, 9, 5, 7, 250};

// The recording keyboard, which also tells the timeouts it was asked to
// wait and lets a number of waits run out before its keys come; each wait
// that runs out is a second gone by.
class ClockBackend : public testing_support::RecordingBackend {
 public:
  bool waitKey(int timeoutMs) override {
    if (timeoutMs >= 0) timeouts.push_back(timeoutMs);
    if (timeoutMs >= 0 && emptyWaits > 0) {
      --emptyWaits;
      if (++fakeNow.second == 60) {
        fakeNow.second = 0;
        ++fakeNow.minute;
      }
      if (onWait) onWait();
      return false;
    }
    return RecordingBackend::waitKey(timeoutMs);
  }
  int emptyWaits = 0;
  void (*onWait)() = nullptr;
  std::vector<int> timeouts;
};

class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ClockBackend>();
    keys_ = backend.get();
    platform::InstallBackend(std::move(backend));
    InitToolkit();
    StartScreen();
    // Something beneath the box to come back.
    for (int row = 1; row <= 25; ++row) FillCells(1, row, 80, 0xB1, 1);
    fakeNow = {2026, 12, 22, 9, 5, 7, 250};
    systemInfoSources.memoryTotalKB = [] { return int64_t{640}; };
    systemInfoSources.memoryAvailable = [] { return int64_t{123456}; };
    systemInfoSources.diskSize = [] { return int64_t{1000000}; };
    systemInfoSources.diskFree = [] { return int64_t{500}; };
    systemInfoSources.systemVersion = [](int& major, int& minor) { major = 5, minor = 0; };
    systemInfoSources.now = [] { return fakeNow; };
    platform::printerStatusOverride = 0x90;
  }
  void TearDown() override {
    systemInfoSources = SystemInfoSources{};
    platform::printerStatusOverride = -1;
  }
  void show() {
    if (!testing_support::RunUntilScriptEnds(ShowSystemInfo)) ADD_FAILURE() << "the box read more keys than the script held";
  }
  // The text of a box row (0: top frame) as shown while the box waited.
  std::string shownRow(int boxRow, int from = 22, int to = 59) const {
    return keys_->shots.back().row(6 + boxRow, from, to);
  }
  testing_support::TempDir dir_;
  ClockBackend* keys_ = nullptr;
};

TEST_F(SystemInfoTest, RowsColoursAndTheScreenGivenBack) {
  std::string before = testing_support::Snapshot();
  keys_->press(keys::PgDn);  // an extended key: both codes are taken
  show();
  ASSERT_FALSE(keys_->shots.empty());
  std::string directory = platform::GetCurrentDir();
  auto padded = [](std::string s) { return s + std::string(38 - s.size(), ' '); };
  EXPECT_EQ(shownRow(0, 21, 60).substr(10, 20), " System Information ");
  EXPECT_EQ(shownRow(1), std::string(38, ' '));
  EXPECT_EQ(shownRow(2), padded("  Usable Memory     : 640 KB"));
  EXPECT_EQ(shownRow(3), padded("  Free Memory       : 123456 Bytes"));
  EXPECT_EQ(shownRow(4), padded("  Current Directory : " + CutFromLeft(directory, 16)));
  EXPECT_EQ(shownRow(5), padded("  Disk Capacity     : 1000000 Bytes"));
  EXPECT_EQ(shownRow(6), padded("  Disk Free Space   : 500 Bytes"));
  EXPECT_EQ(shownRow(7), padded("  DOS Version       : 5.0"));
  EXPECT_EQ(shownRow(8), "  Printer Status    : On              ");
  EXPECT_EQ(shownRow(9), "  Time of Day       : 09:05:07        ");
  EXPECT_EQ(shownRow(10), std::string(38, ' '));
  EXPECT_EQ(shownRow(11, 21, 60).substr(12, 15), " Press any key ");

  // Geometry and colours, from the image the box waited on.
  const testing_support::Shot& shot = keys_->shots.back();
  auto attrAt = [&](int column, int row) { return shot.attr(column, row); };
  auto charAt = [&](int column, int row) {
    return static_cast<uint8_t>(shot.row(row, column, column)[0]);
  };
  const uint8_t label = Attr(colors.mainForeground, colors.mainBackground);
  const uint8_t value = Attr(colors.mainHighlight, colors.mainBackground);
  EXPECT_EQ(charAt(21, 6), BorderChar(topLeft));
  EXPECT_EQ(charAt(60, 17), BorderChar(bottomRight));
  EXPECT_EQ(charAt(20, 6), 0xB1);
  EXPECT_EQ(charAt(21, 18), 0xB1);
  EXPECT_EQ(attrAt(21, 6), Attr(colors.mainBorder, colors.mainBackground));
  EXPECT_EQ(attrAt(62, 7), Attr(colors.shadowForeground, colors.shadowBackground));
  EXPECT_EQ(attrAt(31, 6), value);   // title
  EXPECT_EQ(attrAt(33, 17), value);  // " Press any key "
  EXPECT_EQ(attrAt(22, 8), label);
  EXPECT_EQ(attrAt(42, 14), label);  // the labels' colon
  EXPECT_EQ(charAt(43, 14), ' ');
  EXPECT_EQ(attrAt(44, 14), value);  // "On" begins in column 44
  EXPECT_EQ(attrAt(44, 15), value);
  EXPECT_EQ(attrAt(59, 15), value);

  // The key is gone whole and the screen is as before.
  EXPECT_EQ(keys_->keysLeft(), 0u);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(testing_support::Snapshot(), before);
}

TEST_F(SystemInfoTest, VersionsAndFiguresTheHostCannotGive) {
  struct Case {
    int major, minor;
    const char* shown;
  } cases[] = {{5, 0, "5.0"}, {3, 30, "3.30"}, {6, 8, "6.8"}, {-1, -1, "-1"}};
  systemInfoSources.memoryTotalKB = [] { return int64_t{-1}; };
  systemInfoSources.memoryAvailable = [] { return int64_t{-1}; };
  systemInfoSources.diskSize = [] { return int64_t{-1}; };
  systemInfoSources.diskFree = [] { return int64_t{-1}; };
  for (const Case& c : cases) {
    static int major, minor;
    major = c.major, minor = c.minor;
    systemInfoSources.systemVersion = [](int& a, int& b) { a = major, b = minor; };
    keys_->type("x");
    show();
    EXPECT_EQ(shownRow(7, 22, 44 + static_cast<int>(std::string(c.shown).size())),
              std::string("  DOS Version       : ") + c.shown + " ");
  }
  EXPECT_EQ(shownRow(2, 22, 45), "  Usable Memory     : -1");
  EXPECT_EQ(shownRow(3, 22, 51), "  Free Memory       : -1 Bytes");
  EXPECT_EQ(shownRow(5, 22, 51), "  Disk Capacity     : -1 Bytes");
  EXPECT_EQ(shownRow(6, 22, 51), "  Disk Free Space   : -1 Bytes");
}

TEST_F(SystemInfoTest, TimeOfDayText) {
  struct Case {
    int hour, minute, second;
    const char* text;
  } cases[] = {{0, 0, 1, "00:00:01"}, {9, 5, 7, "09:05:07"}, {23, 59, 59, "23:59:59"},
               {12, 0, 0, "12:00:00"}};
  for (const Case& c : cases) {
    fakeNow.hour = c.hour, fakeNow.minute = c.minute, fakeNow.second = c.second;
    EXPECT_EQ(TimeOfDayText(), c.text);
  }
}

TEST_F(SystemInfoTest, PrinterStatusBit6) {
  struct Case {
    int status;
    bool online;
    const char* shown;
  } cases[] = {{0x90, true, "On              "},
               {0xD0, false, "Off             "},
               {0x00, true, "On              "},
               {0x40, false, "Off             "},
               {0xBF, true, "On              "}};
  for (const Case& c : cases) {
    platform::printerStatusOverride = c.status;
    EXPECT_EQ(PrinterOnline(0), c.online) << c.status;
    keys_->type("x");
    show();
    EXPECT_EQ(shownRow(8, 44, 59), c.shown) << c.status;
  }
}

TEST_F(SystemInfoTest, ClockAndPrinterChangeEverySecondWhileTheBoxSleeps) {
  keys_->emptyWaits = 3;
  // The printer goes off during the second wait.
  keys_->onWait = [] {
    if (fakeNow.second == 0) platform::printerStatusOverride = 0xD0;
  };
  fakeNow.second = 58;  // and the minute turns
  keys_->type("x");
  show();
  // One image per second: each wait sleeps until the next second begins
  // (the fake clock stands 250 ms into its second), never polls. The fifth
  // image is the one the closing key is read on.
  ASSERT_EQ(keys_->shots.size(), 5u);
  std::vector<std::string> clocks, printers;
  for (std::size_t i = 0; i < 4; ++i) {
    clocks.push_back(keys_->shots[i].row(15, 44, 51));
    printers.push_back(keys_->shots[i].row(14, 44, 46));
  }
  EXPECT_EQ(clocks, (std::vector<std::string>{"09:05:58", "09:05:59", "09:06:00", "09:06:01"}));
  EXPECT_EQ(printers, (std::vector<std::string>{"On ", "On ", "Off", "Off"}));
  ASSERT_EQ(keys_->timeouts.size(), 4u);
  for (int timeout : keys_->timeouts) {
    EXPECT_GE(timeout, 750);
    EXPECT_LE(timeout, 760);
  }
}

TEST(FigureText, ATooWideFigureTakesALargerUnitWithOneDecimal) {
  struct Case {
    int64_t value;
    FigureUnit unit;
    const char* shown;
  } cases[] = {
      {123456, FigureUnit::Bytes, "123456 Bytes"},
      {9999999999, FigureUnit::Bytes, "9999999999 Bytes"},  // 16 columns: fits
      {10000000000, FigureUnit::Bytes, "9.3 GB"},
      {270553174016, FigureUnit::Bytes, "251.9 GB"},        // 251.97: cut, not rounded
      {3 * (int64_t{1} << 40), FigureUnit::Bytes, "3.0 TB"},
      {1023 * (int64_t{1} << 40), FigureUnit::Bytes, "1023.0 TB"},
      {INT64_MAX, FigureUnit::Bytes, "8388607.9 TB"},       // TB is the largest unit
      {-1, FigureUnit::Bytes, "-1 Bytes"},
      {640, FigureUnit::KB, "640 KB"},
      {9999999999999, FigureUnit::KB, "9999999999999 KB"},
      {100000000000000, FigureUnit::KB, "93132.2 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FigureText(c.value, c.unit), c.shown) << c.value;
}

// Host-sized values: terabytes, a 200-character directory, a version of
// two ten-digit numbers. Each stays inside the right frame, and no cell
// outside the box and its shadow changes.
TEST_F(SystemInfoTest, EveryValueStaysInsideTheRightFrame) {
  std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e');
  std::filesystem::create_directories(dir_.file(deep));
  ASSERT_EQ(chdir(dir_.file(deep).c_str()), 0);
  const std::string directory = platform::GetCurrentDir();
  ASSERT_GE(directory.size(), 200u);
  systemInfoSources.memoryTotalKB = [] { return int64_t{100000000000000}; };
  systemInfoSources.memoryAvailable = [] { return int64_t{68719476736}; };
  systemInfoSources.diskSize = [] { return int64_t{270553174016}; };
  systemInfoSources.diskFree = [] { return 3 * (int64_t{1} << 40); };
  systemInfoSources.systemVersion = [](int& major, int& minor) { major = minor = 2147483647; };
  const std::string before = testing_support::Snapshot();
  keys_->type("x");
  show();
  auto padded = [](std::string s) { return s + std::string(38 - s.size(), ' '); };
  EXPECT_EQ(shownRow(2), padded("  Usable Memory     : 93132.2 TB"));
  EXPECT_EQ(shownRow(3), padded("  Free Memory       : 64.0 GB"));
  EXPECT_EQ(shownRow(4), "  Current Directory : ..." + directory.substr(directory.size() - 13));
  EXPECT_EQ(shownRow(5), padded("  Disk Capacity     : 251.9 GB"));
  EXPECT_EQ(shownRow(6), padded("  Disk Free Space   : 3.0 TB"));
  EXPECT_EQ(shownRow(7), "  DOS Version       : ...47.2147483647");
  const testing_support::Shot& shot = keys_->shots.back();
  for (int row = 7; row <= 16; ++row)  // the right frame, whole
    EXPECT_EQ(static_cast<uint8_t>(shot.row(row, 60, 60)[0]), BorderChar(vertical)) << row;
  for (int row = 1; row <= platform::ScreenRows; ++row)
    for (int column = 1; column <= platform::ScreenColumns; ++column) {
      if (row >= 6 && row <= 18 && column >= 21 && column <= 62) continue;
      const std::size_t at = static_cast<std::size_t>((row - 1) * 80 + column - 1) * 2;
      ASSERT_EQ(static_cast<uint8_t>(shot.row(row, column, column)[0]),
                static_cast<uint8_t>(before[at])) << column << "," << row;
      ASSERT_EQ(shot.attr(column, row), static_cast<uint8_t>(before[at + 1]))
          << column << "," << row;
    }
}

}  // namespace
