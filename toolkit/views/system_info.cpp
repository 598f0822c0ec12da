#include "toolkit/views/system_info.h"

#include <cstdio>
#include <string_view>

#include "platform/terminal/keyboard.h"
#include "platform/printer/printer.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

constexpr int InfoSlot = 3;
constexpr int PrinterRow = 8;
constexpr int ClockRow = 9;
// The wait for the next second ends this much after it has begun, so the
// clock reads the new second rather than the end of the old one.
constexpr int SecondMarginMs = 2;
// Every label is 22 columns ("  Usable Memory     : "); its value has the
// other 16 of the 38-column text area.
constexpr std::size_t LabelColumns = 22;
constexpr std::size_t ValueColumns = 38 - LabelColumns;

std::string decimal(int64_t value) { return std::to_string(value); }

void writeLabel(int row, std::string_view text) {
  WriteInWindow(row, AlignLeft, colors.mainForeground, colors.mainBackground, text);
}

// A label and its value, which stays inside the right frame: a longer one
// keeps its end.
void writeLine(int row, std::string_view label, std::string_view value) {
  writeLabel(row, std::string(label) + CutFromLeft(value, ValueColumns));
}

constexpr const char* Units[] = {"Bytes", "KB", "MB", "GB", "TB"};
constexpr int UnitCount = sizeof Units / sizeof Units[0];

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

std::string FigureText(int64_t value, FigureUnit given) {
  int unit = static_cast<int>(given);
  std::string exact = decimal(value) + " " + Units[unit];
  if (exact.size() <= ValueColumns || value < 0) return exact;
  // In 1024s, as the KB of the memory figure: the unit in which the figure
  // is below 1024 (or terabytes), with one decimal cut, never rounded up,
  // so a free space is not shown larger than it is.
  int64_t divisor = 1;
  while (unit + 1 < UnitCount && value / divisor >= 1024) {
    divisor *= 1024;
    ++unit;
  }
  const int64_t tenths = value % divisor * 10 / divisor;
  return decimal(value / divisor) + "." + decimal(tenths) + " " + Units[unit];
}

std::string TimeOfDayText() { return timeText(systemInfoSources.now()); }

bool PrinterOnline(int printer) {
  return (platform::PrinterStatus(printer) & platform::PrinterAcknowledge) == 0;
}

void ShowSystemInfo() {
  HelpPlace help("System Info");
  OpenWindow(0, 0, 40, 12, true, true, InfoSlot, ' ');
  WriteInWindow(0, AlignCentre, colors.mainHighlight, colors.mainBackground,
                " System Information ");
  const SystemInfoSources& from = systemInfoSources;
  writeLine(2, "  Usable Memory     : ", FigureText(from.memoryTotalKB(), FigureUnit::KB));
  writeLine(3, "  Free Memory       : ", FigureText(from.memoryAvailable(), FigureUnit::Bytes));
  writeLine(4, "  Current Directory : ", FitName(platform::GetCurrentDir(), ValueColumns));
  writeLine(5, "  Disk Capacity     : ", FigureText(from.diskSize(), FigureUnit::Bytes));
  writeLine(6, "  Disk Free Space   : ", FigureText(from.diskFree(), FigureUnit::Bytes));
  writeLine(7, "  DOS Version       : ", versionText());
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
