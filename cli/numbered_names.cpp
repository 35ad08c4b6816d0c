/*
 * Formats the counter into a name; nameExists advances the counter before it answers Rename, so a
 * following newName gives the next number.
 */
#include "cli/numbered_names.h"

#include <cstdio>

namespace korvex::cli {

std::optional<std::string> NumberedNames::current() const {
    if (number_ > kHighest) return std::nullopt;
    char digits[12];
    std::snprintf(digits, sizeof digits, "%03d", number_);
    return prefix_ + digits;
}

varfile::ConflictChoice NumberedNames::nameExists(const std::string&) {
    ++number_;
    return number_ > kHighest ? varfile::ConflictChoice::Skip : varfile::ConflictChoice::Rename;
}

}  // namespace korvex::cli
