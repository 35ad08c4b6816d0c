// Graph databases and ranges laid out as labelled settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print/graph_layouts.h"
#include "print/variable_layouts.h"
#include "support/print_items_text.h"
#include "support/var_file_bytes.h"
#include "tests/support/status_printing.h"

namespace {

using namespace korvex;
using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::Bytes;
using korvex::testing::itemTexts;
using korvex::testing::realBytes;
using korvex::testing::varEntry;
using Lines = std::vector<std::string>;

// Builds variable entries byte by byte, lays them out and compares the resulting lines of text. A
// database is three leading bytes with the flags last, then its settings as reals, then a count
// and the functions, each a number byte followed by tokens behind their length. The settings are
// simply numbered in stored order, so a printed value tells which stored real it was read from.
// Ranges carry settings without functions, and entries that end too early must give an error
// status and no lines.
const std::string kBlank = "<blank>";
const std::string kTheta = "\xC1";

// The status is checked with EXPECT, so the lines still come back when it is wrong and the
// caller's comparison shows what was laid out. Callers that expect a failure pass the status
// themselves.
Lines layout(const Bytes& entry, link::LinkStatus expected = link::status::kDone) {
    print::PrintItems items;
    EXPECT_EQ(print::layoutVariable(entry.data(), entry.size(), items), expected);
    return itemTexts(items);
}

// The reals 1, 2, ... count, so that every setting shows where it came from.
Bytes numberedReals(int count) {
    Bytes b;
    for (int i = 1; i <= count; ++i) appendBytes(b, realBytes(std::to_string(i)));
    return b;
}

void appendTokens(Bytes& b, const Bytes& tokens) {
    // The length goes in even when there are no tokens: an empty function is a zero length, not an
    // absent one.
    appendWord(b, tokens.size());
    appendBytes(b, tokens);
}

// The caller goes on from the end of the settings, so the count given here must be the one the
// type needs: 6 for a function database, 9 for polar and parametric, 11 for differential
// equations.
Bytes gdbStart(uint8_t flags, int settings) {
    Bytes d{0x00, 0x00, flags};
    appendBytes(d, numberedReals(settings));
    return d;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Function settings are printed in the order they are stored, so the values run 1 to 6. The
// differential equation settings are not.
const Lines kFunctionRanges = {"         xMin   1", "         xMax   2", "         xScl   3",
                               "         yMin   4", "         yMax   5", "         yScl   6"};

TEST(GraphDatabaseLayout, FunctionDatabaseWithY1Selected) {
    Bytes d = gdbStart(0x00, 6);
    d.push_back(2);
    // The low bits are the function's number and the top bit says it is selected. A selected
    // function shows character 0x7F where an unselected one has its equals sign.
    d.push_back(0x81);  // y1, selected
    appendTokens(d, {0x33, 'X', 0x4A});
    d.push_back(0x02);  // y2
    appendTokens(d, {0xAA, 0x33, 'X'});
    const Lines expected = concat({
        {"GD       Func Graph Database", kBlank, "         Equations", "         y1\x7FX\x12",
         "         y2=sin X", kBlank, "         Ranges"},
        kFunctionRanges,
        {kBlank, "         Format Settings", "         RectGC", "         CoordOn",
         "         DrawLine", "         SeqG", "         GridOff", "         AxesOn",
         "         LabelOff", kBlank},
    });
    EXPECT_EQ(layout(varEntry(13, "GD", d)), expected);
}

TEST(GraphDatabaseLayout, LineBreakInAFunctionKeepsItsPrefix) {
    Bytes d = gdbStart(0x00, 6);
    d.push_back(2);
    d.push_back(0x01);  // y1 holding A and B
    // Token 0x6F breaks the line. What follows starts a new line with a colon in the first column
    // and the function's name again.
    appendTokens(d, {0x33, 'A', 0x6F, 0x33, 'B'});
    d.push_back(0x82);  // y2, selected
    // A break as the very first token leaves the first line with the name alone, and the C comes
    // on the second.
    appendTokens(d, {0x6F, 0x33, 'C'});
    const Lines lines = layout(varEntry(13, "GD", d));
    ASSERT_GE(lines.size(), 7u);
    // The first three lines are the title, a blank and the Equations heading. The last text is
    // written as two literals because C is a hex digit and would otherwise be taken into the \x7F
    // escape.
    EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 7),
              (Lines{"         y1=A", ":        y1=B", "         y2\x7F",
                     ":        y2\x7F"
                     "C"}));
}

TEST(GraphDatabaseLayout, EmptyFunctionsAndLongOnes) {
    // All seven low bits are set, so each of the seven format settings shows the opposite of what
    // flags of zero give.
    Bytes d = gdbStart(0x7F, 6);
    d.push_back(2);
    d.push_back(0x0A);  // y10, empty
    appendTokens(d, {});
    d.push_back(0x03);
    Bytes tokens;
    // The line holds 75 characters: nine of margin, three for "y3=" and 63 plus signs. The other
    // seven go on the next line, indented by 12 so that they stand under the first ones.
    for (int i = 0; i < 70; ++i) tokens.push_back(0x60);  // 70 plus signs
    appendTokens(d, tokens);
    const Lines lines = layout(varEntry(13, "G", d));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "         y10=");
    EXPECT_EQ(lines[4], "         y3=" + std::string(63, '+'));
    EXPECT_EQ(lines[5], std::string(12, ' ') + std::string(7, '+'));
    // The last nine lines are the heading, the seven settings and the closing blank.
    const Lines tail(lines.end() - 9, lines.end());
    EXPECT_EQ(tail, (Lines{"         Format Settings", "         PolarGC", "         CoordOff",
                           "         DrawDot", "         SimulG", "         GridOn",
                           "         AxesOff", "         LabelOn", kBlank}));
}

TEST(GraphDatabaseLayout, PolarAndParametric) {
    Bytes polar = gdbStart(0x00, 9);
    polar.push_back(1);
    polar.push_back(0x81);
    appendTokens(polar, {0x42});
    const Lines p = layout(varEntry(14, "P", polar));
    ASSERT_GE(p.size(), 8u);
    EXPECT_EQ(p[0], "P        Pol Graph Database");
    EXPECT_EQ(p[3], "         r1\x7F\xC4");
    EXPECT_EQ(p[6], "         " + kTheta + "Min   1");
    EXPECT_EQ(p[14], "         yScl   9");

    Bytes param = gdbStart(0x00, 9);
    param.push_back(1);
    // One number byte serves the pair: x(t) and y(t) follow as two token lists, and both show the
    // selected mark.
    param.push_back(0x82);
    appendTokens(param, {0x33, 'T'});
    appendTokens(param, {0x32, 1, '2'});
    const Lines q = layout(varEntry(15, "Q", param));
    ASSERT_GE(q.size(), 8u);
    EXPECT_EQ(q[0], "Q        Param Graph Database");
    EXPECT_EQ(q[3], "         xt2\x7FT");
    EXPECT_EQ(q[4],
              "         yt2\x7F"
              "2");
    EXPECT_EQ(q[7], "         tMin   1");
}

TEST(GraphDatabaseLayout, DifferentialEquationDatabase) {
    Bytes d = gdbStart(0x24, 11);  // grid on, axes off
    d.push_back(0x13);             // x axis Q3
    d.push_back(0x30);             // y axis without a name
    d.push_back(2);
    d.push_back(0x81);
    appendTokens(d, {0x33, 'Q'});
    // Each equation's tokens are followed by a ten-byte real, its initial value.
    appendBytes(d, realBytes("5"));
    d.push_back(0x02);
    appendTokens(d, {});
    Bytes none(10, 0);
    // A first byte of 0xFF means there is no initial value. The equation keeps its line, with
    // nothing after the equals sign.
    none[0] = 0xFF;
    appendBytes(d, none);
    // The ranges are not in stored order: real 1 is difTol and is printed last, and real 2 is
    // tPlot and comes after reals 3 to 5. Only four format settings are shown for this type.
    const Lines expected = {
        "DE       DifEq Graph Database",
        kBlank,
        "         Equations",
        "         Q'1\x7FQ",
        "         Q'2=",
        kBlank,
        "         Initial Conditions",
        "         Q'1=5",
        "         Q'2=",
        kBlank,
        "         Axes",
        "         x=Q3",
        "         y=",
        kBlank,
        "         Ranges",
        "         tMin   3",
        "         tMax   4",
        "         tStep  5",
        "         tPlot  2",
        "         xMin   6",
        "         xMax   7",
        "         xScl   8",
        "         yMin   9",
        "         yMax   10",
        "         yScl   11",
        "         difTol 1",
        kBlank,
        "         Format Settings",
        "         CoordOn",
        "         AxesOff",
        "         GridOn",
        "         LabelOff",
        kBlank,
    };
    EXPECT_EQ(layout(varEntry(16, "DE", d)), expected);
}

TEST(GraphDatabaseLayout, MoreThanNineDifferentialEquationsAllKeepTheirInitialValues) {
    Bytes d = gdbStart(0x00, 11);
    d.push_back(0x00);
    d.push_back(0x21);
    d.push_back(12);
    // Numbers 10 to 12 need two digits in the name. Giving each equation ten times its number as
    // initial value shows when a value lands beside the wrong one.
    for (int i = 1; i <= 12; ++i) {
        d.push_back(static_cast<uint8_t>(i));
        appendTokens(d, {});
        appendBytes(d, realBytes(std::to_string(i * 10)));
    }
    const Lines lines = layout(varEntry(16, "DE", d));
    const auto start = std::find(lines.begin(), lines.end(), "         Initial Conditions");
    ASSERT_NE(start, lines.end());
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*(start + i), "         Q'" + std::to_string(i) + "=" + std::to_string(i * 10));
    }
    // The heading is at start and the twelve values follow it, then a blank and the Axes heading,
    // so the axes are at 15 and 16. Codes 0x00 and 0x21 were stored for them.
    EXPECT_EQ(*(start + 15), "         x=t");
    EXPECT_EQ(*(start + 16), "         y=Q'1");
}

TEST(AxisNames, EveryNamedCodeAndTheGaps) {
    struct Case {
        uint8_t code;
        std::string name;
    };
    // The high digit picks t, Q or Q' and the low digit is the number, with 0 for none. Numbers
    // stop at 9, so 0x1A has no name, and t takes no number, so 0x01 has none either.
    const Case cases[] = {{0x00, "t"},  {0x10, "Q"},   {0x20, "Q'"},  {0x11, "Q1"},
                          {0x19, "Q9"}, {0x21, "Q'1"}, {0x29, "Q'9"}, {0x1A, ""},
                          {0x2A, ""},   {0x30, ""},    {0x01, ""},    {0xFF, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::string(print::axisName(c.code)), c.name);
    }
}

// A range has no title line: its label fills the nine-character margin of the first setting, and
// the remaining lines keep the margin blank.
TEST(RangeLayout, LabelOverTheFirstSettingLine) {
    Bytes polar{0, 0, 0};
    appendBytes(polar, numberedReals(9));
    EXPECT_EQ(layout(varEntry(24, "", polar)),
              (Lines{"Pol      " + kTheta + "Min   1", "         " + kTheta + "Max   2",
                     "         " + kTheta + "Step  3", "         xMin   4", "         xMax   5",
                     "         xScl   6", "         yMin   7", "         yMax   8",
                     "         yScl   9", kBlank}));

    Bytes func{0, 0, 0};
    appendBytes(func, numberedReals(6));
    // A function range goes on for 20 bytes after its six settings. They must not show up as
    // further lines.
    appendBytes(func, Bytes(20, 0));
    EXPECT_EQ(layout(varEntry(23, "", func)),
              concat({{"Func     xMin   1"},
                      {kFunctionRanges.begin() + 1, kFunctionRanges.end()},
                      {kBlank}}));

    // A zoom range has two leading bytes instead of three, so its 13 reals end at byte 132.
    Bytes zoom{0, 0};
    appendBytes(zoom, numberedReals(13));
    const Lines z = layout(varEntry(27, "", zoom));
    ASSERT_EQ(z.size(), 14u);
    EXPECT_EQ(z[0], "ZRCL     " + kTheta + "Min   1");
    EXPECT_EQ(z[3], "         tMin   5");
    // tPlot is stored fourth, before tMin, but printed after tStep.
    EXPECT_EQ(z[6], "         tPlot  4");
    EXPECT_EQ(z[12], "         yScl   13");

    Bytes diff{0, 0, 0};
    appendBytes(diff, numberedReals(11));
    // The two bytes for the axes follow the settings and are not printed: eleven settings and a
    // blank make the twelve lines.
    appendBytes(diff, Bytes{0, 0});
    const Lines e = layout(varEntry(26, "", diff));
    ASSERT_EQ(e.size(), 12u);
    EXPECT_EQ(e[0], "DifEq    tMin   3");
    EXPECT_EQ(e[3], "         tPlot  2");
    EXPECT_EQ(e[10], "         difTol 1");
}

TEST(GraphFit, CountsAndSizesPastTheDataStopWithNothingLaidOut) {
    // The count says two functions and only one follows.
    Bytes countPast = gdbStart(0, 6);
    countPast.push_back(2);
    countPast.push_back(1);
    appendTokens(countPast, {0x33, 'X'});
    Bytes tokensPast = gdbStart(0, 6);
    tokensPast.push_back(1);
    tokensPast.push_back(1);
    // Five bytes of tokens are announced and one is there.
    appendWord(tokensPast, 5);
    tokensPast.push_back(0x33);
    Bytes secondPast = gdbStart(0, 9);
    secondPast.push_back(1);
    secondPast.push_back(1);
    appendTokens(secondPast, {0x33, 'T'});
    // The first token list is whole. The second announces two bytes and the entry ends.
    appendWord(secondPast, 2);
    Bytes initialPast = gdbStart(0, 11);
    appendBytes(initialPast, Bytes{0, 0, 1, 1});
    appendTokens(initialPast, {});
    // Nine bytes where the initial value needs ten.
    appendBytes(initialPast, Bytes(9, 0));
    Bytes polarRange{0, 0, 0};
    appendBytes(polarRange, numberedReals(9));
    // Three leading bytes and nine reals are 93 bytes, so this leaves 92.
    polarRange.pop_back();

    struct Case {
        const char* what;
        Bytes entry;
    };
    const Case cases[] = {
        {"settings past D", varEntry(13, "G", gdbStart(0, 5))},
        {"count byte missing", varEntry(14, "G", gdbStart(0, 9))},
        {"more functions than data", varEntry(13, "G", countPast)},
        {"token length past D", varEntry(13, "G", tokensPast)},
        {"y(t) tokens past D", varEntry(15, "G", secondPast)},
        {"initial value past D", varEntry(16, "G", initialPast)},
        {"polar range of 92 bytes", varEntry(24, "", polarRange)},
        {"zoom range of 131 bytes", varEntry(27, "", Bytes(131, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parts before the break are well formed, yet none of them may be left in the items.
        EXPECT_TRUE(layout(c.entry, link::status::kInvalidFile).empty());
    }
}

}  // namespace
