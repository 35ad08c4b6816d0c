// Calculator reals as the calculator shows them: up to twelve significant
// digits, rounded half up, no leading zero before the point, trailing zeros of
// the fraction removed, and scientific notation for exponents below -1 or
// above 11. The text is in calculator character codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::print {

// The calculator's negative sign and exponent mark.
constexpr char kCalcNegative = 0x1A;
constexpr char kCalcExponent = 0x1B;

constexpr size_t kMaxRealText = 19;

// The text of a real, held in place.
struct RealText {
    char chars[kMaxRealText];
    uint8_t size = 0;
    std::string_view view() const { return {chars, size}; }
};

// The text of the 10-byte real at `real` (which is not changed): at most 19
// characters, or "NAN" for an exponent that needs four or more digits.
std::string formatReal(const uint8_t* real);
// The same into text, which it replaces, without taking any memory: for
// the many numbers of a list or a matrix.
void formatRealInto(const uint8_t* real, RealText& text);

}  // namespace korvex::print
