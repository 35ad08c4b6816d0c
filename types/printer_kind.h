// The printer kinds the program drives: the escape sequences of an EPSON or
// a LASERJET compatible printer. The configuration record stores the value.
#pragma once

#include <cstdint>

namespace korvex::print {

enum class PrinterKind : int16_t {
    kEpson = 0,
    kLaserJet = 1,
};

constexpr PrinterKind kEpson = PrinterKind::kEpson;
constexpr PrinterKind kLaserJet = PrinterKind::kLaserJet;

// The value a configuration record holds for a kind.
constexpr uint8_t printerKindValue(PrinterKind kind) {
    return static_cast<uint8_t>(kind);
}

}  // namespace korvex::print
