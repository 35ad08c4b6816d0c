// The print layouts on arbitrary bytes taken as a group file's data section.
// Every variable laid out lies inside the section, the variables tile it in
// order up to the one that stopped it, no line is longer than 75 characters,
// and images carry exactly their 63 or 64 rows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "print/print_item.h"
#include "print/variable_layouts.h"

namespace {

using namespace korvex::print;

void checkItems(const PrintItems& items) {
    for (const PrintItem& item : items) {
        if (item.codes.size() > 75) std::abort();
        if (item.kind == PrintItem::Kind::Image) {
            const size_t rows = item.fullScreen ? kScreenImageRows : kPictureRows;
            if (item.imageRows() != rows || item.image.size() != rows * kImageRowBytes)
                std::abort();
        } else if (!item.image.empty()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<VariableLayout> variables;
    const auto result = layoutDataSection(data, size, variables);
    if (result != korvex::link::status::kDone && result != korvex::link::status::kInvalidFile)
        std::abort();
    size_t offset = 0;
    for (const VariableLayout& v : variables) {
        if (v.offset != offset || v.size > size - offset) std::abort();
        checkItems(v.items);
        offset += v.size;
    }
    if (result == korvex::link::status::kDone && offset != size) std::abort();

    // The first entry alone, as the receive buffer hands it over.
    PrintItems first;
    const auto single = layoutVariable(data, size, first);
    if (single != korvex::link::status::kDone && single != korvex::link::status::kInvalidFile)
        std::abort();
    if (single != korvex::link::status::kDone && !first.empty()) std::abort();
    checkItems(first);
    return 0;
}
