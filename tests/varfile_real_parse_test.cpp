// Decimal text to the calculator's 10-byte real.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "varfile/real_number.h"

namespace {

using korvex::varfile::parseReal;
using korvex::varfile::Real;

// Checks parseReal against ten-byte results written as hex text. Expected bytes pass through
// fromHex and both sides through toHex, so a mismatch prints as two readable strings. One table
// lists texts with their exact bytes, another texts that must give no value, and the single tests
// build long or unusual strings. In a result byte 0 carries the sign, bytes 1 and 2 the exponent
// plus 0xFC00, low byte first, and the other seven bytes fourteen decimal digits.
Real fromHex(const std::string& hex) {
    Real r{};
    std::istringstream in(hex);
    for (auto& b : r) {
        // Read as an unsigned because extracting into a uint8_t would take a single character, not
        // a hex number. Once the text runs out, value stays 0, so missing trailing bytes become
        // 00.
        unsigned value = 0;
        in >> std::hex >> value;
        b = static_cast<uint8_t>(value);
    }
    return r;
}

std::string toHex(const Real& r) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < r.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", r[i]);
        out += buf;
    }
    return out;
}

struct ParseCase {
    const char* text;
    const char* bytes;
};

class ParseRealExamples : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRealExamples, GivesTheTenBytes) {
    const ParseCase& c = GetParam();
    const auto result = parseReal(c.text);
    // This has to be an ASSERT, since the next line dereferences the optional and must not run
    // without a value.
    ASSERT_TRUE(result.has_value()) << c.text;
    EXPECT_EQ(toHex(*result), toHex(fromHex(c.bytes))) << c.text;
}

// For example, -123.45 is -1.2345 times 10^2: 80 for the sign, 0xFC02 stored as 02 FC, then the
// digits 12 34 50. 0.05 has exponent -2, so 0xFBFE is stored as FE FB. A missing mantissa before E
// counts as 1, which makes E5 equal to 1E5.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseRealExamples,
    ::testing::Values(ParseCase{"5", "00 00 FC 50 00 00 00 00 00 00"},
                      ParseCase{"-123.45", "80 02 FC 12 34 50 00 00 00 00"},
                      ParseCase{"0.05", "00 FE FB 50 00 00 00 00 00 00"},
                      ParseCase{".05", "00 FE FB 50 00 00 00 00 00 00"},
                      ParseCase{"+.5E-2", "00 FD FB 50 00 00 00 00 00 00"},
                      ParseCase{"007.50", "00 00 FC 75 00 00 00 00 00 00"},
                      ParseCase{"100", "00 02 FC 10 00 00 00 00 00 00"},
                      ParseCase{"1E5", "00 05 FC 10 00 00 00 00 00 00"},
                      ParseCase{"E5", "00 05 FC 10 00 00 00 00 00 00"},
                      ParseCase{"-E5", "80 05 FC 10 00 00 00 00 00 00"},
                      ParseCase{"-E2", "80 02 FC 10 00 00 00 00 00 00"},
                      ParseCase{"12.5e+3", "00 04 FC 12 50 00 00 00 00 00"},
                      ParseCase{"12345678901234567", "00 10 FC 12 34 56 78 90 12 34"},
                      ParseCase{"9.99E999", "00 E7 FF 99 90 00 00 00 00 00"},
                      ParseCase{"1e-999", "00 19 F8 10 00 00 00 00 00 00"},
                      // Cut, not rounded, after the fourteenth digit.
                      ParseCase{"1.99999999999999999", "00 00 FC 19 99 99 99 99 99 99"},
                      // Leading zeros on either side of the point only move the exponent.
                      ParseCase{"0.000123", "00 FC FB 12 30 00 00 00 00 00"},
                      ParseCase{"000.000123", "00 FC FB 12 30 00 00 00 00 00"},
                      // Zeros inside and behind the digits are digits.
                      ParseCase{"1000.0001", "00 03 FC 10 00 00 01 00 00 00"},
                      ParseCase{"5.", "00 00 FC 50 00 00 00 00 00 00"},
                      ParseCase{"5.e2", "00 02 FC 50 00 00 00 00 00 00"},
                      ParseCase{"1E005", "00 05 FC 10 00 00 00 00 00 00"},
                      ParseCase{"e-3", "00 FD FB 10 00 00 00 00 00 00"},
                      ParseCase{"2E-0", "00 00 FC 20 00 00 00 00 00 00"},
                      // The exponent may bring a long mantissa back into range.
                      ParseCase{"123456789012345678901234567890e-29",
                                "00 00 FC 12 34 56 78 90 12 34"},
                      // Zero in every spelling, with the sign bit cleared; underflow is zero.
                      ParseCase{"0", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"-0", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"0.0", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"-0.000", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"0E5", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"0e65535", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"0.", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"1E-1000", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"-1E-65535", "00 00 FC 00 00 00 00 00 00 00"},
                      ParseCase{"0.1e-999", "00 00 FC 00 00 00 00 00 00 00"}));

class ParseRealSyntaxErrors : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseRealSyntaxErrors, AreRefused) {
    EXPECT_FALSE(parseReal(GetParam()).has_value()) << '"' << GetParam() << '"';
}

// E5 parses but .E5 does not, because a lone point is no mantissa. 99.9E999 is 9.99 times 10^1000
// and too large, whereas a number that is too small, such as 1E-1000, gives zero and no error.
INSTANTIATE_TEST_SUITE_P(Texts, ParseRealSyntaxErrors,
                         ::testing::Values("1E1000", "1E40000", "1E", ".", "-", "1.5.3", "5-",
                                           "--5", "", "+", "E", "-E", ".E5", "-.", "+.e1", "1E+",
                                           "1E-", "1e65536", "1E99999999999999999999", "99.9E999",
                                           "1 ", " 1", "1,5", "1.2E3.4", "1E3E4", "0x10", "+-1",
                                           "5e+-3", "1d5", "١"));

TEST(ParseReal, EmbeddedNulIsNotTheEndOfTheText) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL within the string's length; a plain literal would end at it, and
    // 5 alone would parse.
    EXPECT_FALSE(parseReal("5\0"s).has_value());
    EXPECT_FALSE(parseReal("E\0"s).has_value());
    EXPECT_FALSE(parseReal("\0"s).has_value());
}

TEST(ParseReal, ExponentBoundsAreInclusive) {
    // 10^999 and 10^-999 are the extremes; 9.99...E999 is still in range.
    EXPECT_EQ(toHex(*parseReal("99999999999999999999e980")), "00 E7 FF 99 99 99 99 99 99 99");
    // Twenty nines are 9.99... times 10^19, so e980 reaches exactly 999 and e981 goes one past it.
    EXPECT_FALSE(parseReal("99999999999999999999e981").has_value());
    EXPECT_EQ(toHex(*parseReal("1e-999")), "00 19 F8 10 00 00 00 00 00 00");
    // The limit applies to the normalised exponent, not the written one: 0.99e-998 is 9.9 times
    // 10^-999 and still fits.
    EXPECT_EQ(toHex(*parseReal("0.99e-998")), "00 19 F8 99 00 00 00 00 00 00");
}

TEST(ParseReal, LongRunsOfZerosOnlyMoveTheExponent) {
    // 10^-41 written out, brought back by the exponent.
    const std::string tiny = "0." + std::string(40, '0') + "1e40";
    EXPECT_EQ(toHex(*parseReal(tiny)), "00 FF FB 10 00 00 00 00 00 00");
    // 10^-1000 written out underflows to zero; a thousand-digit integer overflows.
    EXPECT_EQ(toHex(*parseReal("." + std::string(999, '0') + "1")),
              "00 00 FC 00 00 00 00 00 00 00");
    EXPECT_EQ(toHex(*parseReal("." + std::string(998, '0') + "1")),
              "00 19 F8 10 00 00 00 00 00 00");
    EXPECT_FALSE(parseReal("1" + std::string(1000, '0')).has_value());
    // A 1 with 999 zeros is 10^999 and fits; one more zero makes it 10^1000, which is refused.
    EXPECT_EQ(toHex(*parseReal("1" + std::string(999, '0'))), "00 E7 FF 10 00 00 00 00 00 00");
}

TEST(ParseReal, NeverSetsTheComplexFlag) {
    for (const char* text : {"5", "-5", "0", "-0", "E5", "-1e-5"}) {
        // The mask drops the sign in bit 7, so negative numbers pass while any other bit set in
        // byte 0 fails.
        EXPECT_EQ((*parseReal(text))[0] & 0x7F, 0) << text;
    }
}

}  // namespace
