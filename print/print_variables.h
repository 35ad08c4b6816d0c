// Printing variables: every variable of a group file, the first variable of
// any other variable file, or one variable of the receive buffer. Each
// variable is laid out whole first (print/variable_layouts.h), so that one
// that does not fit its own data prints nothing, then its lines and images
// go to the printer driver.
//
// The caller has checked that the printer is ready. Each variable arms the
// abort and resets the printer first when a reset is pending; the abort is
// disarmed again on return. The page is not ejected here: the caller ends the
// job (Printer::endPrintJob) after its last call. Everything prints on the
// job's Printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/print_item.h"
#include "print/printer_driver.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::print {

// Prints the variables of bytes held by the caller (a variable file's data,
// or the entries a receiver holds): the entries of data from offset at on,
// every entry with kind::kGrouped, else the one at `at` (the caller passes
// the variable's own kind). kDone: printed, the output delivered
// (deliverPrintOutput), and at stands on the first byte behind the variable.
// kInvalidFile: the variable has no layout or its counts run past its data;
// at moves on to the next entry all the same, so that the variables behind
// it can still be printed. kUserAbort: the user pressed Esc; kPrinterError:
// the printer failed, also when the output could not be delivered; after
// both the printer's resetPending is set, and at stays, so that a retry
// prints the same variable again.
link::LinkStatus printEntries(std::span<const uint8_t> data, size_t& at, varfile::FileKind kind,
                              Printer& printer);

// Prints laid-out items: lines, blank lines and images, a picture after
// making page room for it. kDone, or kTimeout (the printer's failure) at the
// first failure.
link::LinkStatus printItems(const PrintItems& items, Printer& printer);

}  // namespace korvex::print
