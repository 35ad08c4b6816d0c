// parseReal on arbitrary text, and formatReal on what it gives and on
// arbitrary ten-byte values. A parsed number is always well formed, and its
// printed text reads back as the same printed text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "print/number_format.h"
#include "varfile/real_number.h"

namespace {

using namespace korvex;
using varfile::Real;

void checkWellFormed(const Real& r) {
    if (r[0] != 0 && r[0] != varfile::kNegativeFlag) std::abort();
    if (r[3] == 0) {
        if (r != varfile::kZeroReal) std::abort();
        return;
    }
    if ((r[3] >> 4) == 0) std::abort();  // normalised
    const unsigned word = static_cast<unsigned>(r[1] | (r[2] << 8));
    if (word < 0xF819 || word > 0xFFE7) std::abort();
    for (size_t i = 3; i < r.size(); ++i) {
        if ((r[i] >> 4) > 9 || (r[i] & 0x0F) > 9) std::abort();
    }
}

std::string asDecimalText(const std::string& calcText) {
    std::string out;
    for (char c : calcText) {
        out += c == print::kCalcNegative ? '-' : (c == print::kCalcExponent ? 'E' : c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parsed = varfile::parseReal(text)) {
        checkWellFormed(*parsed);
        const std::string shown = print::formatReal(parsed->data());
        if (shown.size() > print::kMaxRealText || shown == "NAN") std::abort();
        const auto again = varfile::parseReal(asDecimalText(shown));
        if (!again || print::formatReal(again->data()) != shown) std::abort();
    }
    if (size >= varfile::kRealSize) {
        const std::string shown = print::formatReal(data);
        if (shown.size() > print::kMaxRealText || shown.empty()) std::abort();
    }
    return 0;
}
