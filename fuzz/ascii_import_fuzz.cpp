// parseAsciiImport on arbitrary text. The first input byte chooses the shape
// (bits 0-1: 0 list, 1 vector, 2 matrix, 3 list), bit 2 makes it complex; a
// matrix takes its rows and columns from the next two bytes. The rest is the
// text. Whatever comes back must be a well-formed entry or a clean error.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "import/ascii_import.h"
#include "link/link_status.h"
#include "varfile/real_number.h"

namespace {

using namespace korvex;
using namespace korvex::ascii_import;

size_t word(const std::vector<uint8_t>& e, size_t at) {
    return static_cast<size_t>(e[at] | (e[at + 1] << 8));
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ImportChoice choice;
    const int shape = data[0] & 3;
    choice.shape = shape == 1   ? ImportShape::Vector
                   : shape == 2 ? ImportShape::Matrix
                                : ImportShape::List;
    choice.complex = (data[0] & 4) != 0;
    size_t skip = 1;
    if (choice.shape == ImportShape::Matrix) {
        if (size < 3) return 0;
        choice.rows = data[1];
        choice.columns = data[2];
        skip = 3;
    }
    const uint8_t* text = data + skip;
    const size_t length = size - skip;

    const ImportResult r = parseAsciiImport(text, length, choice, "FUZZ");
    const size_t limit = importNumberLimit(choice);
    if (r.status == link::status::kSyntaxError) {
        size_t lineEnds = 0;
        for (size_t i = 0; i < length; ++i) lineEnds += text[i] == '\n' ? 1 : 0;
        check(r.line >= 1 && static_cast<size_t>(r.line) <= lineEnds + 1);
        check(r.entry.empty());
        return 0;
    }
    if (r.status == link::status::kDimensionError) {
        check(r.entry.empty());
        return 0;
    }
    check(r.status == link::status::kDone);
    const std::vector<uint8_t>& e = r.entry;
    check(r.numbers <= limit && r.numbers <= kMaxImportNumbers);
    check(e.size() == 14 + varfile::kRealSize * r.numbers);
    check(word(e, 0) == 8 && e[4] == importVarType(choice) && e[5] == 4);
    check(word(e, 2) == 2 + varfile::kRealSize * r.numbers && word(e, 10) == word(e, 2));
    if (choice.complex) check(r.numbers % 2 == 0);
    const size_t elements = choice.complex ? r.numbers / 2 : r.numbers;
    switch (choice.shape) {
        case ImportShape::List:
            check(word(e, 12) == elements);
            break;
        case ImportShape::Vector:
            check(e[12] == 1 && e[13] == elements && elements >= 1);
            break;
        case ImportShape::Matrix:
            check(r.numbers == limit && e[12] == choice.columns && e[13] == choice.rows);
            break;
    }
    for (size_t i = 0; i < r.numbers; ++i) {
        const uint8_t flags = e[14 + varfile::kRealSize * i];
        check(((flags & varfile::kComplexFlag) != 0) == choice.complex);
    }
    return 0;
}
