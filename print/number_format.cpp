#include "print/number_format.h"

#include <array>
#include <cstring>

namespace korvex::print {

namespace {

constexpr int kShownDigits = 12;
constexpr int kRoundDigit = 13;  // 1-based position of the rounding digit
constexpr uint16_t kExponentBias = 0xFC00;
constexpr int kLargestExponent = 999;
constexpr int kMantissaDigits = 14;

// The mantissa's digits d1 to d14 one a byte, d1 from the high nibble of
// byte 3 (digits above 9 are kept as the nibbles hold them).
using Digits = std::array<uint8_t, kMantissaDigits + 1>;  // [0] unused

void unpack(const uint8_t* real, Digits& d) {
    for (int i = 0; i < kMantissaDigits / 2; ++i) {
        const uint8_t byte = real[3 + i];
        d[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(byte >> 4);
        d[static_cast<size_t>(2 * i + 2)] = static_cast<uint8_t>(byte & 0x0F);
    }
}

// Adds 5 to digit 13 and carries towards d1, each digit kept to a nibble.
// True when the carry runs out of d1, in which case the digits are left as
// they came out of the addition.
bool roundAtDigit13(Digits& d) {
    // Below 5 nothing carries, and digit 13 itself is never shown.
    if (d[kRoundDigit] < 5) return false;
    uint8_t carry = 5;
    for (int position = kRoundDigit; position >= 1 && carry != 0; --position) {
        auto v = static_cast<uint8_t>(d[static_cast<size_t>(position)] + carry);
        carry = 0;
        if (v >= 10) {
            v = static_cast<uint8_t>(v - 10);
            carry = 1;
        }
        d[static_cast<size_t>(position)] = static_cast<uint8_t>(v & 0x0F);
    }
    return carry != 0;
}

// Characters written one after the other into a RealText.
struct TextOut {
    RealText& text;
    void put(char c) { text.chars[text.size++] = c; }
};

// The exponent mark, a negative sign for e < 0, and the digits of |e|.
void putExponent(TextOut out, int e) {
    out.put(kCalcExponent);
    if (e < 0) out.put(kCalcNegative);
    const int magnitude = e < 0 ? -e : e;
    if (magnitude >= 100) out.put(static_cast<char>('0' + magnitude / 100));
    if (magnitude >= 10) out.put(static_cast<char>('0' + magnitude / 10 % 10));
    out.put(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

void formatRealInto(const uint8_t* real, RealText& text) {
    text.size = 0;
    TextOut out{text};
    Digits d{};
    int savedExponent = 0;
    bool negative = false;
    // Anything whose first two digits are 0 is the canonical zero.
    if (real[3] != 0) {
        unpack(real, d);
        savedExponent =
            static_cast<int>(real[1] | (real[2] << 8)) - static_cast<int>(kExponentBias);
        negative = (real[0] & 0x80) != 0;
    }

    int e = savedExponent;
    bool scientific = false;
    int suffixExponent = 0;
    int integerDigits = 0;
    for (;;) {
        scientific = e <= -2 || e >= 12;
        if (scientific) {
            if (e >= 1000 || e <= -1000) {
                for (char c : {'N', 'A', 'N'}) out.put(c);
                return;
            }
            suffixExponent = e;
            integerDigits = 1;
        } else {
            integerDigits = e + 1;
        }
        if (!roundAtDigit13(d)) break;
        if (savedExponent == kLargestExponent) {
            // No room for the carry: show the digits cut after d12 instead.
            // The suffix and the digit count of this pass still hold.
            unpack(real, d);
            break;
        }
        // Every shown digit was 9: the value becomes 1 times 10^(e + 1).
        d.fill(0);
        d[1] = 1;
        e = savedExponent + 1;
    }

    if (negative) out.put(kCalcNegative);
    // Every integer digit is shown, and the fraction up to its last digit
    // that is not 0 (no point when there is none).
    int last = kShownDigits;
    while (last > integerDigits && d[static_cast<size_t>(last)] == 0) --last;
    for (int position = 1; position <= integerDigits; ++position)
        out.put(static_cast<char>('0' + d[static_cast<size_t>(position)]));
    if (last > integerDigits) {
        out.put('.');
        for (int position = integerDigits + 1; position <= last; ++position)
            out.put(static_cast<char>('0' + d[static_cast<size_t>(position)]));
    }
    if (scientific) putExponent(out, suffixExponent);
}

std::string formatReal(const uint8_t* real) {
    RealText text;
    formatRealInto(real, text);
    return std::string(text.view());
}

}  // namespace korvex::print
