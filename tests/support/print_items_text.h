// Print items read back as byte strings, so that tests compare whole lines in
// calculator codes: a line is its codes, a blank line is "<blank>", an image
// is "<image>" followed by its caption line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_item.h"
#include "varfile/real_number.h"

namespace korvex::testing {

inline std::string itemText(const print::PrintItem& item) {
    const std::string codes(item.codes.begin(), item.codes.end());
    switch (item.kind) {
        case print::PrintItem::Kind::BlankLine:
            return "<blank>";
        case print::PrintItem::Kind::Image:
            return "<image>" + codes;
        case print::PrintItem::Kind::Line:
            break;
    }
    return codes;
}

inline std::vector<std::string> itemTexts(const print::PrintItems& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(itemText(item));
    return texts;
}

// The 10 bytes of a decimal number written as text.
inline std::vector<uint8_t> realBytes(std::string_view text) {
    const auto real = varfile::parseReal(text);
    if (!real) return std::vector<uint8_t>(10, 0xEE);
    return std::vector<uint8_t>(real->begin(), real->end());
}

inline std::vector<uint8_t> bytesOf(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace korvex::testing
