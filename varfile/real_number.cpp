/*
 * Turns decimal text into a calculator real. parseReal reads the token once from left to right:
 * sign, mantissa, exponent. MantissaBuilder packs the digits while position holds the power of ten
 * of the first stored digit; at the end position and the written exponent add up to the exponent
 * word. Leading zeros are not stored, so a result other than zero has a nonzero first digit.
 */
#include "varfile/real_number.h"

#include <cstdint>

namespace korvex::varfile {

namespace {

constexpr int kMantissaDigits = 14;
constexpr uint32_t kMaxExponentText = 65535;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Builds the mantissa digit by digit into the packed BCD bytes 3 to 9.
struct MantissaBuilder {
    Real& real;
    int stored = 0;
    bool nonZeroSeen = false;

    void add(char c) {
        const uint8_t digit = static_cast<uint8_t>(c - '0');
        if (digit != 0) nonZeroSeen = true;
        if (stored >= kMantissaDigits) return;  // dropped without rounding
        // Two digits share a byte: an even count sets the high half and clears the low one, an odd
        // count fills the low half. The digits 1, 2, 5 give 0x12 0x50 in bytes 3 and 4.
        uint8_t& byte = real[3 + static_cast<size_t>(stored / 2)];
        byte = static_cast<uint8_t>(stored % 2 == 0 ? (digit << 4) : (byte | digit));
        ++stored;
    }
};

}  // namespace

std::optional<Real> parseReal(std::string_view text) {
    Real real = kZeroReal;
    MantissaBuilder mantissa{real};
    int64_t position = -1;  // power of ten of the first stored digit
    bool negative = false;
    size_t i = 0;
    const size_t n = text.size();
    // Past the end this yields a zero byte, which is no digit, sign, point or E, so the scans
    // below stop there by themselves.
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };

    if (at(i) == '-') negative = true;
    if (at(i) == '+' || at(i) == '-') ++i;

    if (at(i) == 'E' || at(i) == 'e') {
        // No mantissa: the value is 1 times the power of ten that follows.
        mantissa.add('1');
        position = 0;
    } else {
        if (!isDigit(at(i)) && at(i) != '.') return std::nullopt;

        bool digitBeforePoint = false;
        while (at(i) == '0') {
            digitBeforePoint = true;
            ++i;
        }
        while (isDigit(at(i))) {
            digitBeforePoint = true;
            ++position;
            mantissa.add(at(i));
            ++i;
        }
        if (at(i) == '.') {
            ++i;
            if (!isDigit(at(i)) && !digitBeforePoint) return std::nullopt;
            if (!mantissa.nonZeroSeen) {
                int64_t zeros = 0;
                while (at(i) == '0') {
                    ++zeros;
                    ++i;
                }
                // For .05 one zero is skipped and position goes from -1 to -2, the power of ten of
                // the 5.
                if (isDigit(at(i))) position -= zeros;
            }
            while (isDigit(at(i))) {
                mantissa.add(at(i));
                ++i;
            }
        }
    }

    int64_t exponent = 0;
    if (i < n) {
        if (at(i) != 'E' && at(i) != 'e') return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (at(i) == '-') negativeExponent = true;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (!isDigit(at(i))) return std::nullopt;
        uint32_t value = 0;
        while (isDigit(at(i))) {
            value = value * 10 + static_cast<uint32_t>(at(i) - '0');
            // Tested after each digit, so value is at most 65535 before the next multiplication
            // and cannot wrap, however many digits follow.
            if (value > kMaxExponentText) return std::nullopt;
            ++i;
        }
        if (i < n) return std::nullopt;
        exponent = negativeExponent ? -static_cast<int64_t>(value) : value;
    }

    // Comes before the range tests, so 0E5000 is zero and not an error, and -0 loses its sign.
    if (!mantissa.nonZeroSeen) return kZeroReal;

    const int64_t e = position + exponent;
    if (e < kMinExponent) return kZeroReal;
    if (e > kMaxExponent) return std::nullopt;
    // -12.5E3 has position 1 and exponent 3, so e is 4, the word is 0xFC04 and the bytes begin 80
    // 04 FC 12 50.
    const uint16_t word = static_cast<uint16_t>(kExponentBias + e);
    real[0] = negative ? kNegativeFlag : 0;
    real[1] = static_cast<uint8_t>(word & 0xFF);
    real[2] = static_cast<uint8_t>(word >> 8);
    return real;
}

}  // namespace korvex::varfile
