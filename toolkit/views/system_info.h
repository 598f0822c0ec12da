// The system information box: memory, current directory, disk, system
// version, printer status and a running clock, until a key is pressed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/os_services.h"

namespace toolkit {

// A centred 40x12 box (columns 21-60, rows 6-17) over slot 3. Every value
// stays inside its right frame: a figure too wide is given in a larger unit
// (FigureText), the directory keeps its end after "...". The printer
// status and the clock are kept up to date while it waits for a key, which
// it consumes whole; then the screen beneath comes back. Between two
// updates it sleeps in the key wait until the next second begins.
void ShowSystemInfo();
// A memory or disk figure as the box shows it in the 16 columns after its
// label: "640 KB", "123456 Bytes" as the host gives it when that fits;
// otherwise in the unit of 1024 in which it is below 1024 (KB, MB, GB, up
// to TB), with one decimal cut off rather than rounded: "251.9 GB".
enum class FigureUnit { Bytes, KB };
std::string FigureText(int64_t value, FigureUnit unit);
// The time of day as HH:MM:SS, 24-hour clock, leading zeros.
std::string TimeOfDayText();
// True when the printer (0: the first) counts as on: bit 6 of its status
// byte is clear.
bool PrinterOnline(int printer);

// Where the box takes its figures from. Tests put fixed figures here; the
// printer status has its own setting in platform/printer/printer.h.
struct SystemInfoSources {
  int64_t (*memoryTotalKB)() = platform::MemoryTotalKB;
  int64_t (*memoryAvailable)() = platform::MemoryAvailable;
  int64_t (*diskSize)() = platform::DiskSize;
  int64_t (*diskFree)() = platform::DiskFree;
  void (*systemVersion)(int& major, int& minor) = platform::SystemVersion;
  platform::DateTime (*now)() = platform::Now;
};
inline SystemInfoSources systemInfoSources{};

}  // namespace toolkit
