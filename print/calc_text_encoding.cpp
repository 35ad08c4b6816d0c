/*
 * Builds tables of finished strings for the calculator codes and image pieces, so that writing
 * text is only lookup and copying. Both constructors begin with the UTF-8 tables, and the charset
 * one then replaces entries. The plain marks depend on the code strings, so they must be worked
 * out again whenever those change.
 */
#include "print/calc_text_encoding.h"

#include <optional>

#include "print/calc_unicode.h"

namespace korvex::print {

namespace {

// The index is the cell's dark bits: upper left and lower left dark give 1 + 4 = 5, the left half
// block.
constexpr std::array<std::string_view, 16> kQuadrantsUtf8 = {
    " ", "▘", "▝", "▀", "▖", "▌", "▞", "▛", "▗", "▚", "▐", "▜", "▄", "▙", "▟", "█",
};
constexpr std::array<std::string_view, 16> kQuadrantsAscii = {
    " ", "'", "'", "\"", ".", ":", "/", "#", ".", "\\", ":", "#", "_", "#", "#", "#",
};
// Same order as CalcTextEncoding::Frame, whose values index it.
constexpr std::array<std::string_view, 6> kFrameUtf8 = {"┌", "┐", "└", "┘", "─", "│"};
constexpr std::array<std::string_view, 6> kFrameAscii = {"+", "+", "+", "+", "-", "|"};

// Every piece of a set in the charset, or nothing when one is missing: an
// image drawn half in blocks and half in ASCII would be no picture at all.
template <size_t N>
std::optional<std::array<std::string, N>> encodeAll(const platform::LocaleCharset& charset,
                                                    const std::array<std::string_view, N>& utf8) {
    std::array<std::string, N> out;
    for (size_t i = 0; i < N; ++i) {
        std::optional<std::string> encoded = charset.encode(utf8[i]);
        if (!encoded) return std::nullopt;
        out[i] = std::move(*encoded);
    }
    return out;
}

template <size_t N>
std::array<std::string, N> copyOf(const std::array<std::string_view, N>& pieces) {
    std::array<std::string, N> out;
    for (size_t i = 0; i < N; ++i) out[i] = std::string(pieces[i]);
    return out;
}

}  // namespace

CalcTextEncoding::CalcTextEncoding()
    : quadrants_(copyOf(kQuadrantsUtf8)), frame_(copyOf(kFrameUtf8)) {
    for (size_t c = 0; c < codes_.size(); ++c) {
        codes_[c] = std::string(calcCodeUtf8(static_cast<uint8_t>(c)));
    }
    markPlainCodes();
}

CalcTextEncoding::CalcTextEncoding(const platform::LocaleCharset& charset) : CalcTextEncoding() {
    if (charset.isUtf8()) return;
    for (size_t c = 0; c < codes_.size(); ++c) {
        // codes_[c] still holds the UTF-8 text from the delegated constructor, which is what
        // encode needs here.
        std::optional<std::string> encoded = charset.encode(codes_[c]);
        codes_[c] =
            encoded ? std::move(*encoded) : std::string(calcCodeAscii(static_cast<uint8_t>(c)));
    }
    auto quadrants = encodeAll(charset, kQuadrantsUtf8);
    quadrants_ = quadrants ? std::move(*quadrants) : copyOf(kQuadrantsAscii);
    auto frame = encodeAll(charset, kFrameUtf8);
    frame_ = frame ? std::move(*frame) : copyOf(kFrameAscii);
    markPlainCodes();
}

void CalcTextEncoding::markPlainCodes() {
    // The byte must equal the code too: 0x0A spelled "A" is one byte long but not plain.
    for (size_t c = 0; c < codes_.size(); ++c)
        plain_[c] = codes_[c].size() == 1 && static_cast<uint8_t>(codes_[c][0]) == c;
}

const CalcTextEncoding& CalcTextEncoding::utf8() {
    static const CalcTextEncoding encoding;
    return encoding;
}

void CalcTextEncoding::append(std::string& out, const uint8_t* codes, size_t count) const {
    size_t i = 0;
    while (i < count) {
        // For 'A', 'B', 0x1C the run stops at 2 and both letters are copied at once; the next pass
        // finds no run and appends the arrow's string, so i advances every time.
        size_t run = i;
        while (run < count && plain_[codes[run]]) ++run;
        if (run > i) {
            out.append(reinterpret_cast<const char*>(codes + i), run - i);
            i = run;
        } else {
            out += codes_[codes[i++]];
        }
    }
}

}  // namespace korvex::print
