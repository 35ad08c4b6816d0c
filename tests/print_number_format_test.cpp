// Calculator reals turned into the text the calculator shows.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "print/number_format.h"
#include "tests/support/complex_text.h"
#include "varfile/real_number.h"

namespace {

using korvex::print::formatReal;
using korvex::testing::formatComplex;
using korvex::varfile::parseReal;
using korvex::varfile::Real;

// A real from its parts: digits "d1d2..." (up to 14, padded with zeros) and
// the raw exponent word.
Real realOf(bool negative, uint16_t exponentWord, const std::string& digits) {
    // The digits are put in with |=, so the bytes must start at zero. That also pads a short digit
    // string.
    Real r{};
    // Byte 0 holds the sign in its top bit, bytes 1 and 2 the exponent with the low byte first,
    // and bytes 3 to 9 fourteen decimal digits.
    r[0] = negative ? 0x80 : 0x00;
    r[1] = static_cast<uint8_t>(exponentWord & 0xFF);
    r[2] = static_cast<uint8_t>(exponentWord >> 8);
    for (size_t i = 0; i < digits.size() && i < 14; ++i) {
        const uint8_t d = static_cast<uint8_t>(digits[i] - '0');
        // Two digits share a byte, the earlier one in the high half: "25" makes byte 3 equal to
        // 0x25.
        r[3 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? d << 4 : d);
    }
    return r;
}

// The type of the argument picks the overload. An int is a power of ten, stored with 0xFC00 added,
// so -1 becomes 0xFBFF. Cases that need a raw word must therefore write uint16_t.
Real realOf(bool negative, int e, const std::string& digits) {
    return realOf(negative, static_cast<uint16_t>(0xFC00 + e), digits);
}

// The calculator's sign and exponent mark written as '~' and 'E' for
// readable expectations.
std::string readable(const std::string& calcText) {
    std::string out;
    for (char c : calcText) {
        if (c == 0x1A) {
            out += '~';
        } else if (c == 0x1B) {
            out += 'E';
        } else {
            out += c;
        }
    }
    return out;
}

struct FormatCase {
    Real value;
    const char* text;  // '~' negative sign, 'E' exponent mark
};

class FormatRealExamples : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRealExamples, GiveTheCalculatorText) {
    const FormatCase& c = GetParam();
    // The formatter gets a pointer into the value, so a copy is kept to show that rounding did not
    // happen in place.
    const Real before = c.value;
    EXPECT_EQ(readable(formatReal(c.value.data())), c.text);
    EXPECT_EQ(c.value, before);
}

// The value is rounded to twelve digits before the notation is chosen. Twelve nines and a 9 behind
// them at exponent 0 carry to 1 at exponent 1, shown as 10. The same carry at exponent 11 reaches
// 12 and turns plain digits into 1E12, and at exponent -2 it reaches -1 and gives .1. A first
// digit of zero is not yet zero: "051234" has 0x05 in its first byte and prints, while "00123" has
// 0x00 and is 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatRealExamples,
    ::testing::Values(FormatCase{realOf(false, 0, ""), "0"}, FormatCase{realOf(true, 0, ""), "0"},
                      FormatCase{realOf(false, 0, "1"), "1"},
                      FormatCase{realOf(true, 0, "25"), "~2.5"},
                      FormatCase{realOf(false, -1, "5"), ".5"},
                      FormatCase{realOf(false, -2, "5"), "5E~2"},
                      FormatCase{realOf(false, -3, "123"), "1.23E~3"},
                      FormatCase{realOf(false, 2, "123456"), "123.456"},
                      FormatCase{realOf(false, 5, "1"), "100000"},
                      FormatCase{realOf(false, 11, "12345678901234"), "123456789012"},
                      FormatCase{realOf(false, 12, "1"), "1E12"},
                      FormatCase{realOf(false, 100, "314159265358979"), "3.14159265359E100"},
                      FormatCase{realOf(true, -100, "2718281828459"), "~2.71828182846E~100"},
                      FormatCase{realOf(false, 0, "12345678901249"), "1.23456789012"},
                      FormatCase{realOf(false, 0, "1234567890125"), "1.23456789013"},
                      FormatCase{realOf(false, 0, "99999999999999"), "10"},
                      FormatCase{realOf(false, -999, "1"), "1E~999"},
                      // Sign twice; twelve integer digits; twelve digits behind the point.
                      FormatCase{realOf(true, -5, "123"), "~1.23E~5"},
                      FormatCase{realOf(false, 11, "12345678901256"), "123456789013"},
                      FormatCase{realOf(false, -1, "12345678901256"), ".123456789013"},
                      FormatCase{realOf(false, -1, "10000000000001"), ".1"},
                      FormatCase{realOf(false, 11, "1"), "100000000000"},
                      FormatCase{realOf(false, 1, "10000000000009"), "10"},
                      // A carry into a new digit re-classifies the notation.
                      FormatCase{realOf(false, 11, "9999999999995"), "1E12"},
                      FormatCase{realOf(true, 11, "9999999999995"), "~1E12"},
                      FormatCase{realOf(false, -2, "999999999999950"), ".1"},
                      FormatCase{realOf(false, -1, "999999999999950"), "1"},
                      FormatCase{realOf(false, 10, "9999999999995"), "100000000000"},
                      FormatCase{realOf(false, 998, "9999999999995"), "1E999"},
                      FormatCase{realOf(false, -1000 + 1, "99999999999951"), "1E~998"},
                      FormatCase{realOf(false, 0, "9999999999994"), "9.99999999999"},
                      // No room for the carry at the largest exponent: cut, not rounded.
                      FormatCase{realOf(false, 999, "99999999999999"), "9.99999999999E999"},
                      FormatCase{realOf(true, 999, "99999999999999"), "~9.99999999999E999"},
                      FormatCase{realOf(false, 999, "12345678901299"), "1.23456789013E999"},
                      // Exponents that do not fit three digits.
                      FormatCase{realOf(false, uint16_t{0xFC00 + 1000}, "1"), "NAN"},
                      FormatCase{realOf(false, uint16_t{0x0000}, "1"), "NAN"},
                      FormatCase{realOf(false, uint16_t{0xF818}, "1"), "NAN"},
                      FormatCase{realOf(true, uint16_t{0xFFFF}, "5"), "NAN"},
                      // Only the first mantissa byte decides zero; the exponent is then
                      // irrelevant.
                      FormatCase{realOf(false, 0, "051234"), "0.51234"},
                      FormatCase{realOf(true, 3, "00123"), "0"},
                      FormatCase{realOf(false, uint16_t{0x0000}, "0099"), "0"},
                      // The longest text: 19 characters.
                      FormatCase{realOf(true, -100, "123456789012"), "~1.23456789012E~100"}));

TEST(FormatReal, IgnoresFlagBitsOtherThanTheSign) {
    Real value = realOf(false, 0, "25");
    // All bits but the sign are set, then the sign together with the lowest bit.
    value[0] = 0x7F;
    EXPECT_EQ(readable(formatReal(value.data())), "2.5");
    value[0] = 0x81;
    EXPECT_EQ(readable(formatReal(value.data())), "~2.5");
}

TEST(FormatReal, UsesTheCalculatorCodes) {
    const Real value = realOf(true, -5, "123");
    // The literal is split after each \x1A because the digit that follows would be read as part of
    // the escape.
    EXPECT_EQ(formatReal(value.data()),
              "\x1A"
              "1.23\x1B\x1A"
              "5");
}

TEST(FormatComplex, IsTheRectangularForm) {
    uint8_t value[20];
    const Real re = realOf(true, 0, "15");
    Real im = realOf(false, -2, "25");
    // The lowest flag bit is set on the imaginary part, and the text must come out as if it were
    // clear.
    im[0] |= 0x01;
    std::copy(re.begin(), re.end(), value);
    std::copy(im.begin(), im.end(), value + 10);
    EXPECT_EQ(readable(formatComplex(value)), "(~1.5,2.5E~2)");
}

// ---------------------------------------------------------------------------
// Round trip: random decimal text, parsed and formatted, must show the text's
// own digits cut after fourteen and rounded half up to twelve. The expected
// text is worked out on the digit string alone.

struct Expected {
    // Set for an exponent above 999, which the parser must refuse. One below -999 is no error and
    // reads as zero.
    bool syntaxError = false;
    std::string text;
};

// Adds one to a string of decimal digits; false when it overflows.
bool incrementDigits(std::string& digits) {
    // The index is tested before it is lowered, so the loop ends after digit 0 without wrapping.
    // When every digit was 9 they are all left as 0, which is why the caller works on a copy.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

std::string trimFraction(std::string s) {
    // Without a point the zeros at the end belong to the number: 100000000000 must stay as it is.
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // When the whole fraction was zeros the point goes too, so "10.0000000000" ends as "10".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

Expected expectedText(bool negative, const std::string& intPart, const std::string& fracPart,
                      bool noMantissa, long exponent) {
    // A text such as E5 with no digits before it counts as 1E5.
    std::string all = noMantissa ? "1" : intPart + fracPart;
    const long pointAt = noMantissa ? 1 : static_cast<long>(intPart.size());
    const size_t first = all.find_first_not_of('0');
    // Zero is settled before the exponent is looked at, so zero digits with an exponent of 5000
    // are 0 and no error, and a minus sign is dropped.
    if (first == std::string::npos) return {false, "0"};
    // The exponent is that of the first digit other than zero. For 0012.5 the point is at 4 and
    // that digit at 2, so e = 4 - 1 - 2 = 1, which is 12.5 again.
    long e = pointAt - 1 - static_cast<long>(first) + exponent;
    // Digits past the fourteenth are cut, not rounded, since the real has no room for them. A
    // short string is filled up so that digit 13 can be read.
    std::string sig = all.substr(first, 14);
    sig.resize(14, '0');
    if (e < -999) return {false, "0"};
    if (e > 999) return {true, ""};

    std::string shown = sig.substr(0, 12);
    // Only digit 13 decides. Digit 14 is kept in the real but has no say in the rounding.
    if (sig[12] >= '5') {
        std::string rounded = shown;
        if (incrementDigits(rounded)) {
            // Twelve nines become 1 and eleven zeros with the exponent one higher. At 999 there is
            // no higher exponent, so the digits stay cut.
            shown = rounded;
        } else if (e != 999) {
            shown = "1" + std::string(11, '0');
            ++e;
        }
    }
    std::string text = negative ? "~" : "";
    // This comes after the carry on purpose, because e may just have moved from 11 to 12 or from
    // -2 to -1 and so changed the notation.
    if (e <= -2 || e >= 12) {
        text += trimFraction(shown.substr(0, 1) + "." + shown.substr(1));
        text += "E";
        if (e < 0) text += "~";
        text += std::to_string(e < 0 ? -e : e);
    } else if (e == -1) {
        text += trimFraction("." + shown);
    } else {
        // k is the number of digits before the point. With e = 2 and 123456000000, k = 3 gives
        // 123.456000000, trimmed to 123.456. With k = 12 no digit is left for a fraction.
        const size_t k = static_cast<size_t>(e + 1);
        text += trimFraction(k == 12 ? shown : shown.substr(0, k) + "." + shown.substr(k));
    }
    return {false, text};
}

TEST(FormatReal, RoundTripOfGeneratedDecimalText) {
    // The seed is fixed, so a text that fails comes up again on the next run with the same
    // library.
    std::mt19937 rng(20240613u);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto digitRun = [&](int length) {
        std::string s;
        // Evenly drawn digits would almost never give twelve nines in a row, so two of the styles
        // favour nines to reach the carry, and one favours zeros to reach the trimming.
        const int style = pick(0, 3);  // plain, zeros, nines, mixed nines
        for (int i = 0; i < length; ++i) {
            char c = static_cast<char>('0' + pick(0, 9));
            if (style == 1 && pick(0, 1)) c = '0';
            if (style == 2) c = '9';
            if (style == 3 && pick(0, 3)) c = '9';
            s += c;
        }
        return s;
    };

    for (int iteration = 0; iteration < 50000; ++iteration) {
        const int signChoice = pick(0, 2);
        std::string text = signChoice == 0 ? "" : (signChoice == 1 ? "+" : "-");
        const bool noMantissa = pick(0, 15) == 0;
        std::string intPart;
        std::string fracPart;
        bool hasPoint = false;
        if (!noMantissa) {
            intPart = std::string(static_cast<size_t>(pick(0, 1) ? pick(0, 3) : 0), '0') +
                      digitRun(pick(0, 18));
            // Without integer digits the point is required, and the fraction then gets at least
            // one digit, so a lone point is never generated.
            hasPoint = intPart.empty() || pick(0, 1);
            if (hasPoint) {
                fracPart = std::string(static_cast<size_t>(pick(0, 2) ? 0 : pick(0, 30)), '0') +
                           digitRun(pick(intPart.empty() ? 1 : 0, 18));
            }
            text += intPart;
            if (hasPoint) text += "." + fracPart;
        }
        long exponent = 0;
        // Digits or an exponent must be present, so a text without a mantissa always gets one.
        if (noMantissa || pick(0, 1)) {
            const int range = pick(0, 3);
            // One range lies close around 999, where results turn into zero, a refusal or a cut
            // instead of a carry. Leading zeros in the mantissa move the true exponent across that
            // limit as well.
            const long magnitude = range == 0   ? pick(0, 20)
                                   : range == 1 ? pick(980, 1020)
                                   : range == 2 ? pick(0, 999)
                                                : pick(1000, 65535);
            const bool negativeExponent = pick(0, 1);
            exponent = negativeExponent ? -magnitude : magnitude;
            text += pick(0, 1) ? "E" : "e";
            if (negativeExponent) {
                text += "-";
            } else if (pick(0, 1)) {
                text += "+";
            }
            // One exponent in six gets up to three leading zeros, which must not change its value.
            text += std::string(static_cast<size_t>(pick(0, 5) ? 0 : pick(1, 3)), '0');
            text += std::to_string(magnitude);
        }

        const Expected want =
            expectedText(signChoice == 2, intPart, fracPart, noMantissa, exponent);
        const auto parsed = parseReal(text);
        if (want.syntaxError) {
            EXPECT_FALSE(parsed.has_value()) << text;
            // There is no number to format after a refusal, so the rest of the pass is skipped.
            continue;
        }
        // This has to be an ASSERT, as the next line reads the parsed value.
        ASSERT_TRUE(parsed.has_value()) << text;
        ASSERT_EQ(readable(formatReal(parsed->data())), want.text) << text;
    }
}

// What is printed reads back as the same number: the formatted digits need no
// further rounding.
TEST(FormatReal, FormattedTextParsesBackToTheSameText) {
    std::mt19937 rng(7u);
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::string digits;
        for (int i = 0; i < 14; ++i) {
            digits += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng));
        }
        // The first digit must not be zero, or the value could count as zero. The remainder of the
        // character code plus one is always 1 to 9: '0' is 48, 48 % 9 = 3, which gives '4'.
        digits[0] = static_cast<char>('1' + digits[0] % 9);
        const int e = std::uniform_int_distribution<int>(-999, 999)(rng);
        const Real value = realOf(iteration % 2 == 1, e, digits);
        const std::string shown = formatReal(value.data());
        std::string asText;
        // The parser reads ordinary text, so the calculator's own sign and exponent codes are
        // turned back into '-' and 'E' first.
        for (char c : shown) asText += c == 0x1A ? '-' : (c == 0x1B ? 'E' : c);
        const auto again = parseReal(asText);
        ASSERT_TRUE(again.has_value()) << asText;
        // The texts are compared, not the reals: digits 13 and 14 were lost in the first
        // formatting, so the bytes may well differ.
        ASSERT_EQ(formatReal(again->data()), shown) << asText;
    }
}

}  // namespace
