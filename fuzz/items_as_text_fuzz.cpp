// What show writes for arbitrary bytes taken as a group file's data section:
// well-formed UTF-8 in which no character but the line end is a control
// character, one text line per printed line and the lines of each image.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/items_as_text.h"
#include "print/variable_layouts.h"

namespace {

// Aborts on a malformed sequence or a C0/C1 control or DEL other than "\n";
// returns the number of line ends.
size_t checkText(const std::string& text) {
    size_t lines = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        uint32_t c = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            more = 3;
            c = lead & 0x07u;
        } else if (lead >= 0xE0) {
            more = 2;
            c = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            more = 1;
            c = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            std::abort();
        }
        if (text.size() - i - 1 < more) std::abort();
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) std::abort();
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c == '\n') {
            ++lines;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            std::abort();
        }
        i += more + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex::print;
    std::vector<VariableLayout> variables;
    layoutDataSection(data, size, variables);
    for (const VariableLayout& v : variables) {
        size_t expected = 0;
        for (const PrintItem& item : v.items) {
            // A line each; an image adds its frame and a line per two rows.
            expected += 1;
            if (item.kind == PrintItem::Kind::Image) expected += 2 + (item.imageRows() + 1) / 2;
        }
        if (checkText(itemsAsText(v.items)) != expected) std::abort();
    }
    return 0;
}
