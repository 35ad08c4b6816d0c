// The rectangular text of a 20-byte complex value, "(" real "," imaginary
// ")", from the program's real formatting: the tests' own composition, which
// the program does not need.
#pragma once

#include <cstdint>
#include <string>

#include "print/number_format.h"

namespace korvex::testing {

inline std::string formatComplex(const uint8_t* value) {
    return "(" + print::formatReal(value) + "," + print::formatReal(value + 10) + ")";
}

}  // namespace korvex::testing
