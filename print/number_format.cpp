#include "print/number_format.h"

#include <array>
#include <cstring>

namespace korvex::print {

namespace {

constexpr int kShownDigits = 12;
constexpr int kRoundDigit = 13;  // 1-based position of the rounding digit
constexpr uint16_t kExponentBias = 0xFC00;
constexpr int kLargestExponent = 999;

// A real with one guard byte (digits 15 and 16) behind the mantissa.
struct Working {
    std::array<uint8_t, 11> bytes{};

    bool negative() const { return (bytes[0] & 0x80) != 0; }
    int exponent() const {
        return static_cast<int>(bytes[1] | (bytes[2] << 8)) - static_cast<int>(kExponentBias);
    }
    void setExponent(int e) {
        const uint16_t word = static_cast<uint16_t>(kExponentBias + e);
        bytes[1] = static_cast<uint8_t>(word & 0xFF);
        bytes[2] = static_cast<uint8_t>(word >> 8);
    }
    // Digit d1 is position 1, in the high nibble of byte 3.
    uint8_t digit(int position) const {
        const uint8_t byte = bytes[3 + static_cast<size_t>((position - 1) / 2)];
        return (position % 2 == 1) ? static_cast<uint8_t>(byte >> 4)
                                   : static_cast<uint8_t>(byte & 0x0F);
    }
    void setDigit(int position, uint8_t value) {
        uint8_t& byte = bytes[3 + static_cast<size_t>((position - 1) / 2)];
        byte = (position % 2 == 1) ? static_cast<uint8_t>((byte & 0x0F) | (value << 4))
                                   : static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
    }
    void clearMantissa() {
        for (size_t i = 3; i < bytes.size(); ++i) bytes[i] = 0;
    }
};

// Adds 5 to digit 13 and carries towards d1. True when the carry runs out of
// d1, in which case the digits are left as they came out of the addition.
bool roundAtDigit13(Working& w) {
    uint8_t carry = 5;
    for (int position = kRoundDigit; position >= 1 && carry != 0; --position) {
        uint8_t d = static_cast<uint8_t>(w.digit(position) + carry);
        carry = 0;
        if (d >= 10) {
            d = static_cast<uint8_t>(d - 10);
            carry = 1;
        }
        w.setDigit(position, d);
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
    Working w;
    std::memcpy(w.bytes.data(), real, 10);
    w.bytes[10] = 0;  // guard byte
    if (w.bytes[3] == 0) {
        // Anything whose first two digits are 0 is the canonical zero.
        w.bytes = {};
        w.setExponent(0);
    }
    const Working saved = w;

    int suffixExponent = 0;
    bool scientific = false;
    int integerDigits = 0;
    for (;;) {
        const int e = w.exponent();
        scientific = e <= -2 || e >= 12;
        if (scientific) {
            if (e >= 1000 || e <= -1000) {
                for (char c : {'N', 'A', 'N'}) out.put(c);
                return;
            }
            suffixExponent = e;
            w.setExponent(0);
            integerDigits = 1;
        } else {
            integerDigits = e + 1;
        }
        if (!roundAtDigit13(w)) break;
        if (saved.exponent() == kLargestExponent) {
            // No room for the carry: show the digits cut after d12 instead.
            // The suffix and the digit count of this pass still hold.
            w = saved;
            break;
        }
        // Every shown digit was 9: the value becomes 1 times 10^(e + 1).
        w.clearMantissa();
        w.setDigit(1, 1);
        w.setExponent(saved.exponent() + 1);
    }

    if (saved.negative()) out.put(kCalcNegative);
    uint8_t keep = text.size;  // length of the text that survives trimming
    for (int position = 1; position <= kShownDigits; ++position) {
        if (position == integerDigits + 1) out.put('.');
        const uint8_t d = w.digit(position);
        out.put(static_cast<char>('0' + d));
        if (position <= integerDigits || d != 0) keep = text.size;
    }
    text.size = keep;
    if (scientific) putExponent(out, suffixExponent);
}

std::string formatReal(const uint8_t* real) {
    RealText text;
    formatRealInto(real, text);
    return std::string(text.view());
}

std::string formatComplex(const uint8_t* value) {
    return "(" + formatReal(value) + "," + formatReal(value + 10) + ")";
}

}  // namespace korvex::print
