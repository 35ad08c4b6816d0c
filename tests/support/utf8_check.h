// Strict UTF-8 decoding for tests that check text written for terminals.
#pragma once

#include <string>
#include <vector>

namespace korvex::testing {

// The characters of text; false for a malformed or cut-off sequence.
inline bool decodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        char32_t c = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            more = 3;
            c = lead & 0x07;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i - 1 < more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(c);
        i += more + 1;
    }
    return true;
}

// C0 and C1 controls and DEL, which a terminal would act on.
inline bool isControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace korvex::testing
