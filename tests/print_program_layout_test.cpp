// Detokenized text laid out in printed lines, and whole programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/print_line.h"
#include "print/program_layout.h"
#include "support/print_items_text.h"
#include "tests/support/status_printing.h"

namespace {

using namespace korvex;
using korvex::testing::bytesOf;
using korvex::testing::itemTexts;
using print::calcLine;
using print::PrintItems;

// Kept apart from the text after it on purpose: a hex escape takes in all hex digits that follow,
// so "\xD6C" would not be a break and a C.
const std::string kBreak = "\xD6";

// The prefix becomes the first line, still open, and the text is printed on from its end. That is
// why the prefix takes part in the 75-column width.
std::vector<std::string> laidOut(const std::string& prefix, const std::string& text) {
    PrintItems items;
    print::printTokenText(calcLine(prefix), bytesOf(text), items);
    return itemTexts(items);
}

// A program variable's data: the length word, then the bytes.
std::vector<uint8_t> programData(const std::vector<uint8_t>& content) {
    // Low byte first: five bytes of content get the length word 05 00.
    std::vector<uint8_t> data{static_cast<uint8_t>(content.size() & 0xFF),
                              static_cast<uint8_t>(content.size() >> 8)};
    data.insert(data.end(), content.begin(), content.end());
    return data;
}

// The texts are returned on failure too, so a test can check that a refused program left nothing
// behind.
std::vector<std::string> program(const std::string& name, const std::vector<uint8_t>& data,
                                 link::LinkStatus expected = link::status::kDone) {
    PrintItems items;
    EXPECT_EQ(print::printProgram(bytesOf(name), data, items), expected);
    return itemTexts(items);
}

TEST(PrintTokenText, LinesBreaksAndWraps) {
    // With the colon this fills a line to exactly 75 columns.
    const std::string a74(74, 'a');
    const std::string b70(70, 'b');
    struct Case {
        const char* what;
        std::string prefix;
        std::string text;
        std::vector<std::string> lines;
    };
    // A line wraps as soon as column 75 is filled, not when the next character comes, so full text
    // leaves an open continuation line. The continuation starts with as many spaces as the prefix
    // is wide. A break right after the wrap uses up that open line instead of adding one, and it
    // puts a colon over the first column of the current prefix or of those spaces.
    const Case cases[] = {
        {"empty text prints the prefix", ":", "", {":"}},
        {"one break", ":", "AB" + kBreak + "C", {":AB", ":C"}},
        {"an empty line between", ":", "A" + kBreak + kBreak + "C", {":A", ":", ":C"}},
        {"a 74-character line wraps and its break prints nothing",
         ":",
         a74 + kBreak + "Stop",
         {":" + a74, ":Stop"}},
        {"a second break after the wrap prints its empty line",
         ":",
         a74 + kBreak + kBreak + "Stop",
         {":" + a74, ":", ":Stop"}},
        {"a wrap at the very end leaves an empty continuation", ":", a74, {":" + a74, " "}},
        {"continuation lines are indented like the prefix",
         "         y1=",
         b70,
         {"         y1=" + b70.substr(0, 63), std::string(12, ' ') + b70.substr(63)}},
        {"a break in an equation keeps the prefix behind the colon",
         "E       = ",
         "A" + kBreak + "B",
         {"E       = A", ":       = B"}},
        {"a break in a function keeps its number and mark",
         "         y1=",
         "A" + kBreak + "B" + kBreak + kBreak + "C",
         {"         y1=A", ":        y1=B", ":        y1=", ":        y1=C"}},
        {"a break after a continuation line keeps the spaces of the wrap",
         "E       = ",
         std::string(65, 'a') + "C" + kBreak + "D",
         {"E       = " + std::string(65, 'a'), std::string(10, ' ') + "C", ":         D"}},
        {"a break right after a wrap starts its line over the wrap's spaces",
         "E       = ",
         std::string(65, 'a') + kBreak + "D",
         {"E       = " + std::string(65, 'a'), ":         D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(laidOut(c.prefix, c.text), c.lines);
    }
}

TEST(PrintTokenText, NoLineIsLongerThan75) {
    const std::string text = std::string(300, 'x') + kBreak + std::string(80, 'y');
    // The prefix takes 13 columns, leaving 62 a line: the 300 characters need five lines and the
    // 80 after the break need two, so both parts wrap.
    for (const std::string& line : laidOut("         xt3=", text)) EXPECT_LE(line.size(), 75u);
}

TEST(PrintProgram, DispAAndStop) {
    // 0xE9 prints as Disp, 0x33 brings in the letter after it, 0x6F breaks the line and 0xE3
    // prints as Stop.
    EXPECT_EQ(program("P", programData({0xE9, 0x33, 'A', 0x6F, 0xE3})),
              (std::vector<std::string>{" PROGRAM: P", ":Disp A", ":Stop"}));
}

TEST(PrintProgram, TokensPlainTextAndEmpty) {
    // A first byte of 0x00 marks content stored as text. It is not printed itself, and 0xD6 is the
    // line break in what follows.
    std::vector<uint8_t> plain{0x00, 'A', '+', 'B', 0xD6, 'C'};
    std::vector<uint8_t> longLine{0x00};
    // 74 characters behind the colon fill the line, so the break that follows must not add an
    // empty one.
    for (int i = 0; i < 74; ++i) longLine.push_back('x');
    longLine.push_back(0xD6);
    longLine.push_back(0xE3);  // plain text: copied, not decoded
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty program", programData({}), {" PROGRAM: PRG", ":"}},
        {"stored as text", programData(plain), {" PROGRAM: PRG", ":A+B", ":C"}},
        {"a full plain line",
         programData(longLine),
         {" PROGRAM: PRG", ":" + std::string(74, 'x'), ":\xE3"}},
        {"leftover data behind m are not read",
         [] {
             // The length word says 1, so the 0xE9 added after it lies outside the program.
             auto d = programData({0xE3});
             d.push_back(0xE9);
             return d;
         }(),
         {" PROGRAM: PRG", ":Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(program("PRG", c.data), c.lines);
    }
}

TEST(PrintProgram, LengthPastTheDataIsRefusedWithNothingPrinted) {
    auto data = programData({0xE3, 0xE3});
    // The length word still says 2 while one byte is left.
    data.pop_back();
    EXPECT_TRUE(program("P", data, link::status::kInvalidFile).empty());
    // A single byte cannot hold the length word. Neither case prints the title line, so the length
    // is checked before anything is laid out.
    EXPECT_TRUE(program("P", {0x00}, link::status::kInvalidFile).empty());
}

TEST(PrintProgram, NameIsCutAtEightCharacters) {
    // Only the name is cut; the title text in front of it does not count towards the eight.
    EXPECT_EQ(program("ABCDEFGHIJ", programData({}))[0], " PROGRAM: ABCDEFGH");
}

}  // namespace
