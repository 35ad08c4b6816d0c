// Calculator reals as the calculator shows them: up to twelve significant
// digits, rounded half up, no leading zero before the point, trailing zeros of
// the fraction removed, and scientific notation for exponents below -1 or
// above 11. The text is in calculator character codes.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::print {

// The calculator's negative sign and exponent mark.
constexpr char kCalcNegative = 0x1A;
constexpr char kCalcExponent = 0x1B;

constexpr size_t kMaxRealText = 19;

// The text of the 10-byte real at `real` (which is not changed): at most 19
// characters, or "NAN" for an exponent that needs four or more digits.
std::string formatReal(const uint8_t* real);

// The rectangular form of the 20-byte complex value at `value`:
// "(" real part "," imaginary part ")".
std::string formatComplex(const uint8_t* value);

}  // namespace korvex::print
