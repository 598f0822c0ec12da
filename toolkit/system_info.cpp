#include "toolkit/system_info.h"

#include <cstdio>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "toolkit/drawing.h"
#include "toolkit/help.h"
#include "toolkit/screen_state.h"

namespace toolkit {
namespace {

constexpr int InfoSlot = 3;
constexpr int PrinterRow = 8;
constexpr int ClockRow = 9;
// The wait for the next second ends this much after it has begun, so the
// clock reads the new second rather than the end of the old one.
constexpr int SecondMarginMs = 2;

std::string decimal(int64_t value) { return std::to_string(value); }

void writeLabel(int row, std::string_view text) {
  WriteInWindow(row, AlignLeft, colors.mainForeground, colors.mainBackground, text);
}

void writeValue(int row, std::string_view text) {
  WriteInWindow(row, AlignRight, colors.mainHighlight, colors.mainBackground, text);
}

std::string versionText() {
  int major = -1, minor = -1;
  systemInfoSources.systemVersion(major, minor);
  if (major < 0) return "-1";
  return decimal(major) + "." + decimal(minor);
}

std::string timeText(const platform::DateTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%2d:%2d", now.hour, now.minute, now.second);
  std::string result = text;
  for (char& c : result)
    if (c == ' ') c = '0';
  return result;
}

}  // namespace

std::string TimeOfDayText() { return timeText(systemInfoSources.now()); }

bool PrinterOnline(int printer) {
  return (platform::PrinterStatus(printer) & platform::PrinterAcknowledge) == 0;
}

void ShowSystemInfo() {
  HelpPlace help("System Info");
  OpenWindow(0, 0, 40, 12, true, true, InfoSlot, ' ');
  WriteInWindow(0, AlignCentre, colors.mainHighlight, colors.mainBackground,
                " System Information ");
  writeLabel(2, "  Usable Memory     : " + decimal(systemInfoSources.memoryTotalKB()) + " KB");
  writeLabel(3, "  Free Memory       : " + decimal(systemInfoSources.memoryAvailable()) + " Bytes");
  // A long directory runs over the right frame; the row ends at column 80.
  writeLabel(4, "  Current Directory : " + platform::ShownText(platform::GetCurrentDir()));
  writeLabel(5, "  Disk Capacity     : " + decimal(systemInfoSources.diskSize()) + " Bytes");
  writeLabel(6, "  Disk Free Space   : " + decimal(systemInfoSources.diskFree()) + " Bytes");
  writeLabel(7, "  DOS Version       : " + versionText());
  WriteInWindow(11, AlignCentre, colors.mainHighlight, colors.mainBackground, " Press any key ");
  writeLabel(PrinterRow, "  Printer Status    :");
  writeLabel(ClockRow, "  Time of Day       :");

  // Each pass draws what changed and then sleeps in the key wait until the
  // next second begins, so the clock ticks every second without polling.
  std::string shownPrinter, shownClock;
  for (;;) {
    std::string printer = PrinterOnline(0) ? "On              " : "Off             ";
    if (printer != shownPrinter) writeValue(PrinterRow, shownPrinter = printer);
    platform::DateTime now = systemInfoSources.now();
    std::string clock = timeText(now) + "        ";
    if (clock != shownClock) writeValue(ClockRow, shownClock = clock);
    int untilNextSecond = 1000 - now.millisecond;
    if (untilNextSecond < 1 || untilNextSecond > 1000) untilNextSecond = 1000;
    if (platform::WaitForKey(untilNextSecond + SecondMarginMs)) break;
  }
  platform::OneKeyPress();
  RestoreScreen(InfoSlot);
}

}  // namespace toolkit
