// The system information box: memory, current directory, disk, system
// version, printer status and a running clock, until a key is pressed.
#pragma once

#include <string>

namespace toolkit {

void ShowSystemInfo();
// The time of day as HH:MM:SS, 24-hour clock, leading zeros.
std::string TimeOfDayText();
// True when the printer (0: the first) counts as on.
bool PrinterOnline(int printer);

}  // namespace toolkit
