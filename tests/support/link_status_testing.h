// Codes in test assertions: a LinkStatus or a PrinterKind compared with the
// number the tables of cases hold, and printed when an assertion fails. Only
// the tests see these; the program compares codes by name.
#pragma once

#include <ostream>

#include "types/link_status.h"
#include "types/printer_kind.h"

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

namespace korvex::print {

constexpr bool operator==(PrinterKind a, int b) {
    return static_cast<int>(a) == b;
}

inline std::ostream& operator<<(std::ostream& out, PrinterKind kind) {
    return out << static_cast<int>(kind);
}

}  // namespace korvex::print
