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
#include <string_view>

#include "print/print_item.h"
#include "print/printer_driver.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::print {

// The source that means the receive buffer (the shared file buffer) instead
// of a file.
inline constexpr std::string_view kFromBuffer = "frombuf";

// Where a kFromBuffer call reads: the entry at `offset` of the file buffer,
// whose received entries fill its first `end` bytes.
struct BufferPosition {
    size_t offset = 0;
    size_t end = 0;
};

// Prints the variables of `source`, a file name or kFromBuffer. kind is the
// source's FileKind: with kind::kGrouped every variable of the file prints,
// with any other kind only the first (a kFromBuffer caller passes the
// variable's own kind). position is used with kFromBuffer only.
//
// 0: printed; a kFromBuffer position then stands on the first byte behind the
// variable. -4, -7, 5: the file could not be opened, is not a valid variable
// file, or a disk error was cancelled (as readVarFile). -7 also: a variable
// with no layout or whose counts run past its data stops the source, the
// variables before it stay printed, and a kFromBuffer position moves on to
// the next entry all the same, so that the variables behind it can still be
// printed. The source's output is delivered before 0 is returned
// (deliverPrintOutput). -2: the user pressed Esc; -10: the printer failed,
// also when the output could not be delivered; after both the printer's
// resetPending is set and the position stays, so that a retry prints
// the same variable again.
link::LinkStatus printVariables(std::string_view source, varfile::FileKind kind,
                                BufferPosition& position, Printer& printer);

// printVariables over bytes held by the caller: the entries of data from
// offset at on, every entry with kind::kGrouped, else the one at `at`. The
// results and the moves of `at` are those of a kFromBuffer position.
link::LinkStatus printEntries(std::span<const uint8_t> data, size_t& at, varfile::FileKind kind,
                              Printer& printer);

// Prints laid-out items: lines, blank lines and images, a picture after
// making page room for it. 0, or -1 at the first failure.
link::LinkStatus printItems(const PrintItems& items, Printer& printer);

}  // namespace korvex::print
