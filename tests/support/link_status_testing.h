// Status codes in test assertions: a LinkStatus compared with the number
// the tables of cases hold, and printed with its word when an assertion
// fails. Only the tests see these; the program compares codes by name.
#pragma once

#include <ostream>

#include "types/link_status.h"

namespace korvex::link {

constexpr bool operator==(LinkStatus a, int b) {
    return statusValue(a) == b;
}
constexpr bool operator<(LinkStatus a, int b) {
    return statusValue(a) < b;
}
constexpr bool operator>(LinkStatus a, int b) {
    return statusValue(a) > b;
}
constexpr bool operator<=(LinkStatus a, int b) {
    return statusValue(a) <= b;
}
constexpr bool operator>=(LinkStatus a, int b) {
    return statusValue(a) >= b;
}
constexpr int operator+(LinkStatus a, int b) {
    return statusValue(a) + b;
}

inline std::ostream& operator<<(std::ostream& out, LinkStatus code) {
    return out << statusValue(code) << " (" << statusWord(code) << ")";
}

}  // namespace korvex::link
