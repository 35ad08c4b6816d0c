// Token streams decoded into calculator text: special codes, owed spaces,
// and streams that end inside an operand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/detokenizer.h"

namespace {

using korvex::print::detokenize;

// Runs token streams through detokenize and compares the resulting text byte for byte, with
// calculator glyphs written as hex escapes. A token is either a fixed piece of text or a code
// followed by operand bytes such as a name, a string or an index. A name does not write the space
// after it but owes it, and the next token decides whether that space appears. The tables go
// through runCases, which labels each failure with the case's description.
std::string decode(const std::vector<uint8_t>& stream) {
    const auto text = detokenize(stream.data(), stream.data() + stream.size());
    return std::string(text.begin(), text.end());
}

struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    std::string text;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.stream), c.text);
    }
}

// Short names carry their length in the code: 0x33 takes one character and 0x34 two, while 0x2D
// runs to a zero byte. The expected text is split after an escape because a C++ hex escape
// swallows every hex digit behind it, and A, B and C are hex digits.
TEST(Detokenize, WorkedExample) {
    // Disp "HI" line break A -> BC
    EXPECT_EQ(decode({0xE9, 0x2D, 0x48, 0x49, 0x00, 0x6F, 0x33, 0x41, 0x0B, 0x34, 0x42, 0x43}),
              "Disp \"HI\"\xD6"
              "A\x1C"
              "BC");
}

// One name after another writes the owed space, while + drops it. Raw text goes out at once and
// passes the debt on, so the space lands after the q in "Aq B".
TEST(Detokenize, OwedSpaces) {
    runCases({
        {"two short names", {0x33, 'A', 0x33, 'B'}, "A B"},
        {"a name then +", {0x33, 'A', 0x60, 0x33, 'B'}, "A+B"},
        {"sin then a name", {0xAA, 0x33, 'A'}, "sin A"},
        {"a name then a row with both flags", {0x33, 'A', 0x12, 0x33, 'B'}, "A round B"},
        {"a row with space before only", {0x33, 'A', 0xD8, 0x33, 'B'}, "A If B"},
        {"a row starting with an arrow", {0x33, 'A', 0x01, 0x33, 'B'}, "A\x05Rec B"},
        {"string literal drops the owed space", {0x33, 'A', 0x2D, 'H', 0x00, 0x33, 'B'}, "A\"H\"B"},
        {"inline text writes it and owes nothing",
         {0x33, 'A', 0x44, 'x', 'y', 0x00, 0x33, 'B'},
         "A xyB"},
        {"raw text keeps the owed space", {0x33, 'A', 0xFF, 'q', 0x00, 0x33, 'B'}, "Aq B"},
        {"system value", {0x33, 'A', 0x3D, 0x04, 0x33, 'B'}, "A xMin B"},
        {"system value with theta", {0x3D, 0x0B}, "\xC1Step"},
        {"counted name", {0x33, 'A', 0x32, 3, 'L', 'S', 'T', 0x33, 'B'}, "A LST B"},
        {"eight-character short name",
         {0x3A, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x60},
         "ABCDEFGH+"},
    });
}

// 0x3E writes one space, absorbing an owed one, and holds back the arrow \x05 until a short name
// has been written. After the arrow no space is owed, so CD follows directly. A counted name
// passes without releasing the arrow, which then waits for B.
TEST(Detokenize, ConversionArrowAfterTheNextShortName) {
    runCases({
        {"0x3E before a short name",
         {0x3E, 0x33, 'B', 0x34, 'C', 'D'},
         " B\x05"
         "CD"},
        {"0x3E takes the owed space", {0x33, 'A', 0x3E, 0x33, 'B'}, "A B\x05"},
        {"counted names do not take the arrow", {0x3E, 0x32, 1, 'X', 0x33, 'B'}, " X B\x05"},
    });
}

// The two bytes after 0xE1 are skipped whatever they hold, so zeros there do not end the name.
// Label text owes no space, hence "ZStop".
TEST(Detokenize, LabelsAndGotos) {
    runCases({
        {"label with 0xFF", {0xE0, 0xFF, 'A', 0x00, 0x6F}, "Lbl A\xD6"},
        {"label without 0xFF", {0xE0, 'A', 'B', 0x00}, "Lbl AB"},
        {"goto skips two bytes", {0xE1, 0x12, 0x34, 0xFF, 'A', 0x00}, "Goto A"},
        {"goto without 0xFF", {0xE1, 0x00, 0x00, 'Z', 0x00, 0xE3}, "Goto ZStop"},
    });
}

// An operand cut off by the end of the stream gives the characters that are there: a count of 5
// with two left yields "AB". Operands that select nothing, such as index 53 or count 0, write
// nothing and decoding goes on.
TEST(Detokenize, DamagedStreams) {
    runCases({
        {"empty", {}, ""},
        {"code 0 writes nothing and keeps the owed space", {0x33, 'A', 0x00, 0x33, 'B'}, "A B"},
        {"index above 52", {0x33, 'A', 0x3D, 53, 0x33, 'B'}, "A B"},
        {"count byte 0", {0x33, 'A', 0x32, 0, 0x33, 'B'}, "A B"},
        {"string literal cut short", {0x2D, 'H', 'I'}, "\"HI"},
        {"short name cut short", {0x35, 'A'}, "A"},
        {"counted name cut short", {0x3B, 5, 'A', 'B'}, "AB"},
        {"count byte missing", {0x3C}, ""},
        {"index missing", {0x3D}, ""},
        {"goto cut inside its two bytes", {0xE1, 0x12}, "Goto "},
        {"label text without its NUL", {0xE0, 0xFF, 'A'}, "Lbl A"},
    });
}

// An empty counted name writes nothing and leaves the spacing as it was: the
// space owed before it is still owed to whatever follows, which may drop it,
// and it owes no space of its own. Checked where the next token does not
// take the owed space anyway.
TEST(Detokenize, EmptyCountedNameLeavesTheSpacingAlone) {
    for (const uint8_t code : {uint8_t{0x32}, uint8_t{0x3B}, uint8_t{0x3C}}) {
        SCOPED_TRACE(static_cast<int>(code));
        runCases({
            {"before +", {0x33, 'A', code, 0, 0x60, 0x33, 'B'}, "A+B"},
            {"before a string literal", {0x33, 'A', code, 0, 0x2D, 'H', 0x00}, "A\"H\""},
            {"at the end of the stream", {0x33, 'A', code, 0}, "A"},
            {"before a row without space before",
             {0x33, 'A', code, 0, 0x0B, 0x33, 'B'},
             "A\x1C"
             "B"},
            {"after +, before a name", {0x60, code, 0, 0x33, 'B'}, "+B"},
            {"two in a row before +", {0x33, 'A', code, 0, code, 0, 0x60}, "A+"},
            {"before a name, which takes the owed space", {0x33, 'A', code, 0, 0x33, 'B'}, "A B"},
        });
    }
}

TEST(Detokenize, NeverMoreThanTheCapacityOfTheStream) {
    // The densest stream: long rows, each owing and taking a space.
    std::vector<uint8_t> stream;
    // Each round turns three bytes into ten characters: A, the space it owes, and the eight of
    // "Scatter ", whose last space belongs to its own text. A hundred rounds make 1000.
    for (int i = 0; i < 100; ++i) {
        stream.push_back(0x33);
        stream.push_back('A');
        stream.push_back(0xFB);  // "Scatter "
    }
    const auto text = detokenize(stream.data(), stream.data() + stream.size());
    EXPECT_LE(text.size(), korvex::print::detokenizedCapacity(stream.size()));
    EXPECT_EQ(text.size(), 1000u);
}

}  // namespace
