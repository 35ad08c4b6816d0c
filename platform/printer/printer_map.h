// Which printer stands behind the program's printer. The environment
// variable KORVEX_PRINTER names it:
//   a device path (/dev/usb/lp0, /dev/lp0)  the lp device; its status is the port's
//                                           (any path under /dev/ is taken as a device)
//   any other path                          a file the bytes are appended to
//   |command                                a command the bytes are piped to, one run a job
//   preview:DIR                             PNG pages in the directory DIR
// Without it, the first of /dev/usb/lp0 and /dev/lp0 that exists, else no
// printer at all, which is never ready. Whoever prints opens the printer and
// owns it: the run of the program opens one at start-up and hands it to the
// screens that print; a command word opens its own; a test hands in a double.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"

namespace korvex::platform {

constexpr char kPrinterVariable[] = "KORVEX_PRINTER";
// The lp devices looked for, in order, when KORVEX_PRINTER is not set.
constexpr const char* kDefaultPrinterDevices[] = {"/dev/usb/lp0", "/dev/lp0"};
constexpr char kPreviewPrefix[] = "preview:";
constexpr char kCommandPrefix = '|';

// What the printer stands for: KORVEX_PRINTER when set and not empty, else
// the first lp device that exists, else "" (no printer).
std::string printerTarget();

// A backend for a target as printerTarget gives it; never null ("" and
// "preview:" without a directory give the printer that is never ready; for
// "" it says that none is configured).
std::unique_ptr<PrinterBackend> openPrinterTarget(const std::string& target);

// The printer that is never ready: status 0x08 (I/O error, not selected),
// and every byte refused with that status.
std::unique_ptr<PrinterBackend> openNoPrinter();

// The printer printerTarget names, opened.
std::unique_ptr<PrinterBackend> openConfiguredPrinter();

}  // namespace korvex::platform
