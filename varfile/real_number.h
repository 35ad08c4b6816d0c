// The calculator's numbers: a real is 10 bytes (flags, a little-endian
// exponent word 0xFC00 + e, and 14 packed BCD digits d1.d2...d14); a complex
// value is two reals. Numbers are converted digit by digit, never through the
// machine's floating point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvex::varfile {

constexpr size_t kRealSize = 10;
constexpr size_t kComplexSize = 20;
constexpr uint16_t kExponentBias = 0xFC00;
constexpr int kMaxExponent = 999;
constexpr int kMinExponent = -999;

constexpr uint8_t kNegativeFlag = 0x80;
// Set in both halves of a complex value built by the program.
constexpr uint8_t kComplexFlag = 0x01;

using Real = std::array<uint8_t, kRealSize>;

// The one form of zero: flags 0, exponent word 0xFC00, all digits 0.
constexpr Real kZeroReal = {0x00, 0x00, 0xFC, 0, 0, 0, 0, 0, 0, 0};

// Converts one number written in decimal text (a whole token: optional sign,
// mantissa, optional exponent "E"/"e" with optional sign and up to 65535) into
// a real. More than 14 significant digits are cut, not rounded; a value below
// 10^-999 becomes zero; nullopt is a syntax error, including an exponent above
// 999. The complex flag is never set.
std::optional<Real> parseReal(std::string_view text);

}  // namespace korvex::varfile
