// The check of a base name the user types for a new variable file: the
// calculator's command words and the names Q'1 to Q'9 are reserved, and the
// apostrophe belongs only in the name Q'.
#pragma once

#include <cstdint>
#include <string_view>

#include "types/name_check.h"

namespace korvex::varfile {

// Results of checkFileName: varfile/name_check.h.

// The calculator's command words, sorted in byte order.
constexpr int kReservedWordCount = 181;
extern const char* const kReservedWords[kReservedWordCount];

// In this order: 1 when name is one of the command words (compared exactly,
// case and all); else, for a name without an apostrophe, 3 when it begins with
// a digit and 0 otherwise; else 0 for exactly Q', 1 for Q'1 to Q'9, and 2 for
// any other name with an apostrophe.
int16_t checkFileName(std::string_view name);

}  // namespace korvex::varfile
