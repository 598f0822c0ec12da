// The printer LPT1: the first parallel printer device when there is one,
// otherwise the host's print spooler, otherwise no printer.
#pragma once

#include <cstdint>

namespace platform {

// The printer's status byte as the PC's printer service gives it. Bit 6
// (0x40, acknowledge) clear means the printer counts as on.
uint8_t PrinterStatus(int printer);

}  // namespace platform
