// Calculator character codes that the print layouts write themselves. Codes
// 0x20 to 0x7E are ASCII; the others are the calculator's own symbols, drawn
// by the printer font.
#pragma once

#include <cstdint>

namespace korvex::print::calc {

constexpr uint8_t kConvertArrow = 0x05;  // small right-pointing triangle
constexpr uint8_t kSquareRoot = 0x10;
constexpr uint8_t kInverse = 0x11;  // raised -1, one character
constexpr uint8_t kSquared = 0x12;
constexpr uint8_t kAngle = 0x13;
constexpr uint8_t kDegree = 0x14;
constexpr uint8_t kRadian = 0x15;     // raised r
constexpr uint8_t kTranspose = 0x16;  // raised T
constexpr uint8_t kLessEqual = 0x17;
constexpr uint8_t kNotEqual = 0x18;
constexpr uint8_t kGreaterEqual = 0x19;
constexpr uint8_t kNegative = 0x1A;  // short raised minus
constexpr uint8_t kExponent = 0x1B;  // small capital E
constexpr uint8_t kStoreArrow = 0x1C;
constexpr uint8_t kTen = 0x1D;  // a small "10", one character
constexpr uint8_t kInverseEquals = 0x7F;
constexpr uint8_t kCapitalDelta = 0xBE;
constexpr uint8_t kSmallDelta = 0xBF;
constexpr uint8_t kEpsilon = 0xC0;
constexpr uint8_t kTheta = 0xC1;
constexpr uint8_t kMu = 0xC3;
constexpr uint8_t kPi = 0xC4;
constexpr uint8_t kRaisedX = 0xCD;
constexpr uint8_t kLineBreak = 0xD6;  // ends a program line; never printed

}  // namespace korvex::print::calc
