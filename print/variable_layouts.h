// The printed form of every variable type: bytes of a variable entry in,
// print items out. Nothing here prints; a printer step or a text view consumes
// the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "print/print_item.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::print {

// One variable entry as the layouts see it:
//   0  2  header length H
//   2  2  data length D (first copy)
//   4  1  type
//   5  1  name length n (only when H >= 4)
//   6  n  name
// 2+H 2  data length D (the copy the entry chain uses)
// 4+H D  data
// A print-screen image arrives with H = 3 and no name: its data start at 7.
struct EntryView {
    varfile::VarType type = 0;
    std::span<const uint8_t> name;  // at most min(n, 8, H - 4) characters
    std::span<const uint8_t> data;  // the D bytes of data
    size_t size = 0;                // H + D + 4: the next entry starts here
};

// The entry at `entry`, with `available` readable bytes from there to the end
// of its data section or buffer; nothing when the header (H of at least 3, and
// the second copy of D) or the D data bytes do not fit.
std::optional<EntryView> readEntry(const uint8_t* entry, size_t available);

// The printed items of one variable, followed by its blank line (graph
// databases end with their own; images with the image's line end).
// kDone: appended. kInvalidFile: the entry does not fit, its type has no
// layout (11, 19, 21, 22, 28 and above), or a count or size in its data runs
// past D; nothing of the variable is appended. Bytes left over inside D are ignored.
link::LinkStatus layoutVariable(const uint8_t* entry, size_t available, PrintItems& out);
link::LinkStatus layoutEntry(const EntryView& entry, PrintItems& out);

// One variable of a data section and its items.
struct VariableLayout {
    size_t offset = 0;  // of the entry inside the data section
    size_t size = 0;    // H + D + 4
    varfile::VarType type = 0;
    PrintItems items;
};

// Every variable of a group file's data section of n bytes, in order; the
// next entry is found from H and D, never from where a layout stopped.
// kDone: all laid out. kInvalidFile: the first entry that does not fit or has
// no layout stops the section; the variables before it are kept in `out`, nothing of
// it is.
link::LinkStatus layoutDataSection(const uint8_t* data, size_t n, std::vector<VariableLayout>& out);

// The single layouts, on a variable's data. kInvalidFile when a count runs
// past the data.
link::LinkStatus layoutScalar(varfile::VarType type, std::span<const uint8_t> name,
                              std::span<const uint8_t> data, PrintItems& out);
link::LinkStatus layoutList(varfile::VarType type, std::span<const uint8_t> name,
                            std::span<const uint8_t> data, PrintItems& out);
link::LinkStatus layoutVector(varfile::VarType type, std::span<const uint8_t> name,
                              std::span<const uint8_t> data, PrintItems& out);
link::LinkStatus layoutMatrix(varfile::VarType type, std::span<const uint8_t> name,
                              std::span<const uint8_t> data, PrintItems& out);
link::LinkStatus layoutString(std::span<const uint8_t> name, std::span<const uint8_t> data,
                              PrintItems& out);
link::LinkStatus layoutEquation(std::span<const uint8_t> name, std::span<const uint8_t> data,
                                PrintItems& out);
link::LinkStatus layoutPicture(std::span<const uint8_t> name, std::span<const uint8_t> data,
                               PrintItems& out);
link::LinkStatus layoutDisplayImage(std::span<const uint8_t> data, PrintItems& out);

}  // namespace korvex::print
