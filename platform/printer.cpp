#include "platform/printer.h"

namespace platform {

// Not built yet: no printer.
uint8_t PrinterStatus(int) { return 0x40; }

}  // namespace platform
