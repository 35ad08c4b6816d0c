// The detokenizer and the text layout on arbitrary token bytes: decoding
// stays within the stream and its capacity, and no printed line is longer
// than 75 characters, whatever the prefix. The same bytes as a program
// variable's data lay out the same way or are refused.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "print/detokenizer.h"
#include "print/print_line.h"
#include "print/program_layout.h"

namespace {

using namespace korvex::print;

void checkLines(const PrintItems& items) {
    for (const PrintItem& item : items) {
        if (item.kind != PrintItem::Kind::Line) std::abort();
        if (item.codes.size() > kTextLineWidth) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = detokenize(data, data + size);
    if (text.size() > detokenizedCapacity(size)) std::abort();

    for (const char* prefix : {":", "X       = ", "         yt127="}) {
        PrintItems items;
        printTokenText(calcLine(prefix), text, items);
        if (items.empty()) std::abort();
        checkLines(items);
    }

    PrintItems program;
    const std::span<const uint8_t> bytes(data, size);
    const auto result = printProgram(bytes.first(size < 10 ? size : 10), bytes, program);
    if (result == korvex::link::status::kDone) {
        if (program.size() < 2) std::abort();
        checkLines(program);
    } else if (result != korvex::link::status::kInvalidFile || !program.empty()) {
        std::abort();
    }
    return 0;
}
