#include "toolkit/system_info.h"

namespace toolkit {

// Not built yet.
void ShowSystemInfo() {}
std::string TimeOfDayText() { return "00:00:00"; }
bool PrinterOnline(int) { return false; }

}  // namespace toolkit
