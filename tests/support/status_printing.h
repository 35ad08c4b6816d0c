// Codes and kinds printed by name when an assertion fails: a LinkStatus with
// its number and status word, a FileKind with its number and Type text, a
// PrinterKind with its name. A test that asserts on any of them includes
// this header, so that every test prints them the same way.
#pragma once

#include <ostream>

#include "types/link_status.h"
#include "types/printer_kind.h"
#include "types/var_types.h"

namespace korvex::link {

inline std::ostream& operator<<(std::ostream& out, LinkStatus code) {
    return out << statusValue(code) << " (" << statusWord(code) << ")";
}

}  // namespace korvex::link

namespace korvex::varfile {

inline std::ostream& operator<<(std::ostream& out, FileKind k) {
    return out << kindValue(k) << " (" << shortName(k) << ")";
}

}  // namespace korvex::varfile

namespace korvex::print {

inline std::ostream& operator<<(std::ostream& out, PrinterKind kind) {
    return out << (kind == PrinterKind::kLaserJet ? "LASERJET" : "EPSON");
}

}  // namespace korvex::print
