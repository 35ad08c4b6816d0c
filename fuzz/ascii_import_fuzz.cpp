// parseAsciiImport on arbitrary text. The first input byte chooses the shape
// (bits 0-1: 0 list, 1 vector, 2 matrix, 3 list), bit 2 makes it complex, bits
// 3-7 choose a block size; a matrix takes its rows and columns from the next
// two bytes. The rest is the text. Whatever comes back must be a well-formed
// entry or a clean error, and reading the text in blocks (of one byte, of a
// few, of the chosen size and of a file block), stopping when the reader
// wants no more, must give exactly the result of the whole text at once; a
// number after the shape's limit is noticed, however the text is cut.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "import/ascii_import.h"
#include "types/link_status.h"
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

bool sameResult(const ImportResult& a, const ImportResult& b) {
    return a.status == b.status && a.line == b.line && a.numbers == b.numbers &&
           a.moreNumbers == b.moreNumbers && a.entry == b.entry;
}

// The reading done the plain way, over the whole text at once, with CR LF
// joined into one line feed first: the status, the line of a syntax error,
// the numbers taken (before a complex variable drops an odd one) and their
// bytes.
struct Plain {
    link::LinkStatus status = link::status::kDone;
    int line = 0;
    std::vector<uint8_t> numbers;
    size_t count = 0;
    bool more = false;  // a token character follows the limit
};

Plain plainReading(const uint8_t* text, size_t length, size_t limit, bool complex) {
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < length && text[i] != 26; ++i) {
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;
        joined.push_back(text[i]);
    }
    Plain p;
    int line = 1;
    std::string token;
    auto take = [&] {
        const auto value = varfile::parseReal(token);
        token.clear();
        if (!value) return false;
        varfile::Real r = *value;
        if (complex) r[0] |= varfile::kComplexFlag;
        p.numbers.insert(p.numbers.end(), r.begin(), r.end());
        ++p.count;
        return true;
    };
    auto fail = [&] {
        p.status = link::status::kSyntaxError;
        p.line = line;
        return p;
    };
    const std::string tokens = "0123456789+-.Ee";
    const std::string delimiters = "\t\n\f\r \"$'(),/[\\]{}";
    size_t i = 0;
    for (; i < joined.size() && p.count < limit; ++i) {
        const char c = static_cast<char>(joined[i]);
        if (joined[i] != 0 && tokens.find(c) != std::string::npos) {
            if (token.size() == 1000) return fail();
            token += c;
        } else if (joined[i] != 0 && delimiters.find(c) != std::string::npos) {
            if (!token.empty() && !take()) return fail();
            if (c == '\n') ++line;
        } else {
            return fail();
        }
    }
    if (p.count < limit && !token.empty() && !take()) return fail();
    if (p.count == limit) {
        while (i < joined.size() && joined[i] != 0 &&
               delimiters.find(static_cast<char>(joined[i])) != std::string::npos)
            ++i;
        p.more = i < joined.size() && joined[i] != 0 &&
                 tokens.find(static_cast<char>(joined[i])) != std::string::npos;
    }
    return p;
}

// The text fed block by block, as the import reads its file.
ImportResult inBlocks(const uint8_t* text, size_t length, const ImportChoice& choice,
                      size_t block) {
    AsciiImportReader reader(choice, "FUZZ");
    for (size_t at = 0; at < length && reader.wantsMore(); at += block) {
        const size_t n = length - at < block ? length - at : block;
        reader.feed(text + at, n);
    }
    return reader.finish();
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
    const size_t chosen = static_cast<size_t>(data[0] >> 3) + 1;
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, chosen, size_t{4096}})
        check(sameResult(inBlocks(text, length, choice, block), r));
    const size_t limit = importNumberLimit(choice);
    const bool refused = choice.shape == ImportShape::Matrix &&
                         (choice.rows < 1 || choice.columns < 1 ||
                          matrixTooLarge(choice.rows, choice.columns, choice.complex));
    if (!refused) {
        const Plain p = plainReading(text, length, limit, choice.complex);
        check(p.status ==
              (r.status == link::status::kSyntaxError ? r.status : link::status::kDone));
        check(p.line == r.line);
        if (r.status == link::status::kDone) {
            const size_t kept = choice.complex ? p.count & ~size_t{1} : p.count;
            check(r.numbers == kept);
            check(r.moreNumbers == p.more);
            check(std::equal(r.entry.begin() + 14, r.entry.end(), p.numbers.begin()));
        }
    }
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
