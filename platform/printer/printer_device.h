// A printer device of the Linux lp drivers (/dev/lp0 on a parallel port,
// /dev/usb/lp0 on USB). The device is opened when first needed and let go at
// the end of each job, so a printer switched on or plugged in during the run
// is found at the next job.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"

namespace korvex::platform {

std::unique_ptr<PrinterBackend> openPrinterDevice(const std::string& path);

// The BIOS form of the port's status register as the lp drivers report it
// (LPGETSTATUS). The register carries the printer's error and acknowledge
// lines low-active, while the BIOS reports "I/O error" and "acknowledge" as
// set bits; its busy bit already reads 1 for "not busy", as the BIOS has it.
// The three low bits, unused in the register, are cleared.
uint8_t biosStatusFromLp(int lpStatus);

}  // namespace korvex::platform
