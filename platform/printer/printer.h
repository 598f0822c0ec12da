// platform/printer: the printer LPT1. Its interface: this header.
// May include: platform/programs, platform/terminal.
//
// The printer LPT1. Where it goes is decided afresh for every status read
// and every print job, in this order:
//
//  1. the parallel printer device (printerDevice, normally /dev/lp0) when
//     it can be opened for writing; its status comes from the LPGETSTATUS
//     ioctl, and the lines are written to it raw;
//  2. otherwise the host's print spooler: the first name of printerSpoolers
//     ("lp", then "lpr") found as an executable file in PATH. It is started
//     directly (no shell, no arguments) once per print job and gets the
//     lines on its standard input; its standard output is discarded, and
//     the first line of its error output explains a failure. It runs in a
//     process group of its own, which an ending signal or exit of ours
//     ends with us, as it ends a started program (NoteRunningChild);
//  3. otherwise there is no printer: the status says off and a print job
//     fails.
//
// A print job:
//
//   std::string error;
//   if (!platform::BeginPrintJob(&error)) { show error; return; }
//   for (each line)
//     if (!platform::PrintLine(line, &error)) { show error; return; }
//   if (!platform::EndPrintJob(&error)) show error;
//
// Error texts are short (at most 60 characters of printable ASCII) and fit
// an error box line: "No printer found", "Printer not ready", or the host's
// reason. A failed PrintLine has already ended the job; EndPrintJob after
// it (or without a job) does nothing and returns true.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Status bits as the PC's printer service reports them.
inline constexpr uint8_t PrinterNotBusy = 0x80;
inline constexpr uint8_t PrinterAcknowledge = 0x40;
inline constexpr uint8_t PrinterOutOfPaper = 0x20;
inline constexpr uint8_t PrinterSelected = 0x10;
inline constexpr uint8_t PrinterIoError = 0x08;

// The status byte of a printer (0: LPT1, the only one). Bit 6 (0x40,
// acknowledge) clear means the printer counts as on.
//  - device: the ioctl's status register turned into the PC's form (the
//    register has the acknowledge and error lines active low; the PC's
//    byte has them active high). A device that takes data but has no such
//    register (not a parallel port) reads 0x90, not busy and selected.
//  - spooler: 0x90; the spooler takes the job whatever the printer does.
//  - no printer, or a printer number other than 0: 0x40, the acknowledge
//    bit alone: off.
uint8_t PrinterStatus(int printer);
// A parallel port's status register (as LPGETSTATUS gives it) in the PC's
// form: acknowledge (0x40) and error (0x08) inverted, bits 0-2 cleared.
uint8_t PcPrinterStatus(int statusRegister);

// Starts a print job on LPT1. False with *error when there is no printer,
// the device cannot be opened or the spooler cannot be started. A job
// still open is ended first.
bool BeginPrintJob(std::string* error);
// Sends the bytes unchanged, followed by CR LF. A device or a spooler that
// takes nothing for printerWaitMs is "Printer not ready" (the spooler is
// then ended).
bool PrintLine(std::string_view bytes, std::string* error);
// Ends the job: closes the device, or closes the spooler's input and waits
// for it to end; a spooler that ends with a non-zero code or by a signal
// is an error, and one that has not ended after printerWaitMs (an lp that
// hangs) is ended with its process group and is "Printer not ready".
bool EndPrintJob(std::string* error);

// Where LPT1 goes. Tests point printerDevice at a file of their own (it
// must exist: it is opened for writing and appended to, never created),
// give printerSpoolers other names, and set printerStatusOverride (0-255)
// to choose the byte PrinterStatus returns; -1 reads the printer.
inline std::string printerDevice = "/dev/lp0";
inline std::vector<std::string> printerSpoolers = {"lp", "lpr"};
inline int printerStatusOverride = -1;
// How long a device or a spooler may take no data, and a spooler may take
// to finish after its last line, before the job fails: a printer's time
// to answer. Tests shorten it.
inline int printerWaitMs = 10000;

}  // namespace platform
