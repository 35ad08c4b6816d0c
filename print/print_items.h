// The printer step of the print layouts: the items of one variable printed
// with the printer driver, text lines as graphics in the calculator's font,
// blank lines, and images framed and printed small, a picture on a new page
// when the current one has no room for it.
#pragma once

#include "link/link_status.h"
#include "print/print_item.h"
#include "print/printer_driver.h"

namespace korvex::print {

// Prints the items in order. 0, or -1 at the first line or image that fails
// (the caller sets printerResetPending and reports -2 when the abort was
// asked for, -10 otherwise). The job around it (status, abort, reset, end of
// job) is the caller's.
link::LinkStatus printItems(const PrintItems& items, PrinterKind kind);

}  // namespace korvex::print
