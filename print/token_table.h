// The texts of the calculator's program tokens, and the names of its system
// values. Texts are in calculator character codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvex::print {

struct TokenRow {
    std::string_view text;  // empty for codes that have no row
    // A space owed by the previous token is written before this one: the text
    // begins with a letter.
    bool spaceBefore = false;
    // A space is owed after this token: the text ends with a letter or digit.
    bool spaceAfter = false;

    bool present() const { return !text.empty(); }
};

// One row per code; codes 0x00, 0x2D, 0x32-0x3E, 0x44 and 0xFF are decoded
// specially and have no row.
extern const std::array<TokenRow, 256> tokenTable;

constexpr size_t kSystemValueCount = 53;

// The names of token 0x3D's operand, index 0 to 52.
extern const std::array<std::string_view, kSystemValueCount> systemValueTable;

// The two spacing rules, as the table applies them to every text.
constexpr bool isAsciiLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool beginsWithLetter(std::string_view text) {
    return !text.empty() && isAsciiLetter(static_cast<uint8_t>(text.front()));
}
constexpr bool endsWithLetterOrDigit(std::string_view text) {
    if (text.empty()) return false;
    const auto c = static_cast<uint8_t>(text.back());
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

}  // namespace korvex::print
