#include "print/program_layout.h"

#include <algorithm>

#include "print/calc_codes.h"
#include "print/detokenizer.h"
#include "print/print_line.h"

namespace korvex::print {

void printTokenText(CalcLine prefix, std::span<const uint8_t> text, PrintItems& out) {
    const size_t indent = std::min(prefix.size(), kTextLineWidth - 1);
    CalcLine line = std::move(prefix);
    line.resize(kTextLineWidth, ' ');
    size_t col = indent;
    bool wrapped = false;
    auto emit = [&](size_t count) {
        out.push_back(
            lineItem(CalcLine(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(count))));
    };

    for (const uint8_t ch : text) {
        if (ch == calc::kLineBreak) {
            // The line that just wrapped already went out; its break prints
            // nothing, but only once, so that an empty line after it stays.
            if (!wrapped) emit(col);
            wrapped = false;
            // Only column 0 changes: the rest of the prefix stays as it is,
            // the first line's text (a name's "=", a function's "y1=") or the
            // spaces a wrap left.
            line[0] = ':';
            col = indent;
            continue;
        }
        line[col++] = ch;
        wrapped = false;
        if (col == kTextLineWidth) {
            emit(kTextLineWidth);
            std::fill(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(indent), ' ');
            col = indent;
            wrapped = true;
        }
    }
    emit(col);
}

link::LinkStatus printProgram(std::span<const uint8_t> name, std::span<const uint8_t> data,
                              PrintItems& out) {
    if (data.size() < 2) return link::status::kInvalidFile;
    const size_t m = static_cast<size_t>(data[0] | (data[1] << 8));
    if (m > data.size() - 2) return link::status::kInvalidFile;
    const std::span<const uint8_t> content = data.subspan(2, m);

    std::vector<uint8_t> text;
    if (!content.empty()) {
        if (content[0] != 0) {
            text = detokenize(content.data(), content.data() + content.size());
        } else {
            text.assign(content.begin() + 1, content.end());
        }
    }

    CalcLine header = calcLine(" PROGRAM: ");
    appendName(header, name);
    out.push_back(lineItem(std::move(header)));
    printTokenText(calcLine(":"), text, out);
    return link::status::kDone;
}

}  // namespace korvex::print
