// Codes and kinds in test assertions: a LinkStatus, a FileKind or a
// PrinterKind compared with the number the tables of cases hold, and printed
// with its word or Type text when an assertion fails. Only the tests see
// these; the program compares codes and kinds by name.
#pragma once

#include <ostream>

#include "types/link_status.h"
#include "types/printer_kind.h"
#include "types/var_types.h"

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

namespace korvex::varfile {

constexpr bool operator==(FileKind a, int b) {
    return kindValue(a) == b;
}
constexpr bool operator<(FileKind a, int b) {
    return kindValue(a) < b;
}
constexpr bool operator>(FileKind a, int b) {
    return kindValue(a) > b;
}
constexpr bool operator<=(FileKind a, int b) {
    return kindValue(a) <= b;
}
constexpr bool operator>=(FileKind a, int b) {
    return kindValue(a) >= b;
}

inline std::ostream& operator<<(std::ostream& out, FileKind k) {
    return out << kindValue(k) << " (" << shortName(k) << ")";
}

}  // namespace korvex::varfile

namespace korvex::print {

constexpr bool operator==(PrinterKind a, int b) {
    return static_cast<int>(a) == b;
}

inline std::ostream& operator<<(std::ostream& out, PrinterKind kind) {
    return out << static_cast<int>(kind);
}

}  // namespace korvex::print
