// Variables laid out as print items, decoded back into their character
// codes: every prefix, the element wraps, and entries whose counts or header
// do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/variable_layouts.h"
#include "support/print_items_text.h"
#include "support/var_file_bytes.h"
#include "tests/support/status_printing.h"

namespace {

using namespace korvex;
using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::Bytes;
using korvex::testing::bytesOf;
using korvex::testing::itemTexts;
using korvex::testing::realBytes;
using korvex::testing::varEntry;
using Lines = std::vector<std::string>;

// How itemTexts shows an empty line item. In these tests each variable that is not an image ends
// with one.
const std::string kBlank = "<blank>";

// The whole entry is offered as available bytes, so a failure through this helper comes from the
// entry's own contents.
Lines layout(const Bytes& entry, link::LinkStatus expected = link::status::kDone) {
    print::PrintItems items;
    EXPECT_EQ(print::layoutVariable(entry.data(), entry.size(), items), expected);
    return itemTexts(items);
}

// Values are simply joined, so a complex number is written as two texts, the real part first.
Bytes reals(const std::vector<std::string>& texts) {
    Bytes b;
    for (const auto& t : texts) appendBytes(b, realBytes(t));
    return b;
}

// The count is the number of texts. A complex list needs half of that, so tests build its data by
// hand.
Bytes listData(const std::vector<std::string>& elements) {
    Bytes d;
    appendWord(d, elements.size());
    appendBytes(d, reals(elements));
    return d;
}

Bytes matrixData(size_t rows, size_t columns, const std::vector<std::string>& elements) {
    // The column count is stored before the row count, the reverse of the parameter order. A swap
    // would still fit the data of a square matrix and show up only in the others.
    Bytes d{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
    appendBytes(d, reals(elements));
    return d;
}

// Strings, equations and programs share this form: a length word and then that many bytes.
Bytes counted(const Bytes& content) {
    Bytes d;
    appendWord(d, content.size());
    appendBytes(d, content);
    return d;
}

std::vector<std::string> repeat(const std::string& text, size_t count) {
    return std::vector<std::string>(count, text);
}

// Each element brings its own leading space, so count elements are 2 * count columns wide.
std::string ones(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += " 1";
    return s;
}

TEST(ScalarLayout, RealsAndComplexValues) {
    struct Case {
        const char* what;
        uint8_t type;
        std::string name;
        Bytes data;
        std::string line;
    };
    // The name is padded to 10 columns before the value. A minus sign prints as the character
    // 0x1A; its literal ends there because a digit behind it would be read as part of the hex
    // escape.
    const Case cases[] = {
        {"real 5", 0, "X", realBytes("5"), "X         5"},
        {"real constant", 8, "K", realBytes("-2.5"),
         "K         \x1A"
         "2.5"},
        {"complex (1,2)", 1, "Z", reals({"1", "2"}), "Z         (1,2)"},
        {"complex (1,-2)", 1, "Z", reals({"1", "-2"}),
         "Z         (1,\x1A"
         "2)"},
        {"complex constant", 9, "C", reals({"0", ".5"}), "C         (0,.5)"},
        {"eight-character name", 0, "ABCDEFGH", realBytes("1"), "ABCDEFGH  1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The constants, types 8 and 9, must give the same layout as the variables of types 0 and
        // 1.
        EXPECT_EQ(layout(varEntry(c.type, c.name, c.data)), (Lines{c.line, kBlank}));
    }
}

TEST(ListLayout, EmptyAndWrapped) {
    // 13 columns with its leading space. The opening of a list is 11 columns, so four of them
    // reach 63 and a fifth would reach 76, past the limit of 74.
    const std::string twelve = " 123456789012";
    struct Case {
        const char* what;
        std::vector<std::string> elements;
        Lines lines;
    };
    const Case cases[] = {
        {"empty list", {}, {"L1        { }", kBlank}},
        {"one line", {"1", "2", "3"}, {"L1        { 1 2 3 }", kBlank}},
        {"breaks before the element that would pass 74",
         repeat("123456789012", 6),
         {"L1        {" + twelve + twelve + twelve + twelve,
          std::string(12, ' ') + twelve + twelve + " }", kBlank}},
        // 61 columns, then 12 more: 73 fits for an inner element, not for the
        // last one, which must leave room for " }".
        {"the last element wraps at 72",
         [] {
             // The opening and 25 ones make 61 columns. The long element takes 12 more and is the
             // last one here.
             auto e = repeat("1", 25);
             e.push_back("12345678901");
             return e;
         }(),
         {"L1        {" + ones(25), std::string(12, ' ') + " 12345678901 }", kBlank}},
        {"an inner element fills to 73",
         [] {
             // The same 73 columns as in the case before, but another element follows. The long
             // one is now an inner element, needs no room for the bracket and stays on the line.
             auto e = repeat("1", 25);
             e.push_back("12345678901");
             e.push_back("1");
             return e;
         }(),
         {"L1        {" + ones(25) + " 12345678901", std::string(12, ' ') + " 1 }", kBlank}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = layout(varEntry(4, "L1", listData(c.elements)));
        EXPECT_EQ(lines, c.lines);
        // Holds for the closing bracket too, because the last element wraps early enough to leave
        // room for it.
        for (const auto& line : lines) EXPECT_LE(line.size(), 74u);
    }
}

TEST(ListLayout, ComplexElementsAndVectors) {
    Bytes complexList;
    // The count is of complex elements: 2, followed by four real values.
    appendWord(complexList, 2);
    appendBytes(complexList, reals({"1", "2", "3", "-4"}));
    EXPECT_EQ(layout(varEntry(5, "C", complexList)), (Lines{"C         { (1,2) (3,\x1A"
                                                            "4) }",
                                                            kBlank}));

    // A vector has the header of a matrix, columns first: one column and three rows. It is still
    // printed on one line in a single pair of brackets.
    Bytes vector{1, 3};
    appendBytes(vector, reals({"1", "2", "3"}));
    EXPECT_EQ(layout(varEntry(2, "V", vector)), (Lines{"V         [ 1 2 3 ]", kBlank}));
    // A vector without elements prints only its blank line.
    EXPECT_EQ(layout(varEntry(3, "V", Bytes{1, 0})), (Lines{kBlank}));
}

TEST(MatrixLayout, RowsAndWraps) {
    struct Case {
        const char* what;
        size_t rows;
        size_t columns;
        std::vector<std::string> elements;
        Lines lines;
    };
    // A row's last element needs 2 columns after it for " ]" and the last of the matrix needs 4
    // for " ] ]". Their limits are therefore 72 and 70, and both lead to lines of at most 74. A
    // matrix with no rows or no columns has no element to print and gives just the blank line.
    const Case cases[] = {
        {"2 by 2",
         2,
         2,
         {"1", "2", "3", "4"},
         {"M         [ [ 1 2 ]", "            [ 3 4 ] ]", kBlank}},
        {"no rows", 0, 3, {}, {kBlank}},
        {"no columns", 2, 0, {}, {kBlank}},
        // 59 columns, then 12 more: the very last element wraps at 70.
        {"the last element of the matrix wraps at 70",
         1,
         24,
         [] {
             // The two opening brackets end at column 13, and 23 ones add 46.
             auto e = repeat("1", 23);
             e.push_back("12345678901");
             return e;
         }(),
         {"M         [ [" + ones(23), std::string(13, ' ') + " 12345678901 ] ]", kBlank}},
        {"the last element of a row wraps at 72",
         2,
         25,
         [] {
             // 13 + 48 = 61 columns, and the long element would make 73. That is within the limit
             // of an inner element but past the 72 for the end of a row.
             auto e = repeat("1", 24);
             e.push_back("12345678901");
             // Elements are stored row by row, so these 25 form the second row. It ends at 13 + 50
             // + 4 = 67 columns and does not wrap.
             auto second = repeat("1", 25);
             e.insert(e.end(), second.begin(), second.end());
             return e;
         }(),
         {"M         [ [" + ones(24), std::string(13, ' ') + " 12345678901 ]",
          "            [" + ones(25) + " ] ]", kBlank}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = layout(varEntry(6, "M", matrixData(c.rows, c.columns, c.elements)));
        EXPECT_EQ(lines, c.lines);
        for (const auto& line : lines) EXPECT_LE(line.size(), 74u);
    }
}

TEST(StringLayout, QuotesAndWrap) {
    const std::string s65(65, 's');
    // The name field is 9 columns and the quote is the tenth, so 65 characters fill the line to
    // 75. The wrap has then already happened when the closing quote comes, and the quote stands
    // alone on the next line.
    EXPECT_EQ(layout(varEntry(12, "S", counted(bytesOf(s65)))),
              (Lines{"S        \"" + s65, std::string(9, ' ') + "\"", kBlank}));
    EXPECT_EQ(layout(varEntry(12, "S", counted(bytesOf("HI")))),
              (Lines{"S        \"HI\"", kBlank}));
    EXPECT_EQ(layout(varEntry(12, "S", counted({}))), (Lines{"S        \"\"", kBlank}));
    const std::string s66(66, 't');
    // One character more moves onto the continuation line together with the quote. The line starts
    // with 9 spaces, which puts it below the opening quote.
    EXPECT_EQ(layout(varEntry(12, "S", counted(bytesOf(s66)))),
              (Lines{"S        \"" + s66.substr(0, 65), std::string(9, ' ') + "t\"", kBlank}));
}

TEST(EquationLayout, PrefixAndTokens) {
    // The name is padded to 8 columns and "= " follows. An equation without content still prints
    // this prefix.
    EXPECT_EQ(layout(varEntry(10, "E", counted({}))), (Lines{"E       = ", kBlank}));
    // 2 * X
    EXPECT_EQ(layout(varEntry(10, "Y1", counted({0x32, 1, '2', 0x70, 0x33, 'X'}))),
              (Lines{"Y1      = 2*X", kBlank}));
    // A line break starts the next line with ":" over the name only.
    EXPECT_EQ(layout(varEntry(10, "E", counted({0x33, 'A', 0x6F, 0x33, 'B'}))),
              (Lines{"E       = A", ":       = B", kBlank}));
}

TEST(ImageLayout, PictureAndDisplayImage) {
    Bytes picture;
    // 63 rows of 16 bytes are 1008. The length word is part of the variable's data but not of the
    // image, which is why the last check skips two bytes.
    appendWord(picture, 1008);
    appendBytes(picture, korvex::testing::patternBytes(1008, 3));
    print::PrintItems items;
    const Bytes pictureEntry = varEntry(17, "Pic1", picture);
    ASSERT_EQ(print::layoutVariable(pictureEntry.data(), pictureEntry.size(), items),
              link::status::kDone);
    ASSERT_EQ(items.size(), 1u);  // the image's own line end ends it
    EXPECT_EQ(itemTexts(items)[0], "<image>Pic1    ");
    // The picture asks for room on the page and the display image below does not; the two flags
    // are opposite in both cases.
    EXPECT_TRUE(items[0].needsPageRoom);
    EXPECT_FALSE(items[0].fullScreen);
    EXPECT_EQ(items[0].imageRows(), 63u);
    EXPECT_EQ(items[0].image, Bytes(picture.begin() + 2, picture.end()));

    // A print-screen image arrives with H = 3: no name, data at offset 7.
    const Bytes screen = korvex::testing::patternBytes(1024, 7);
    Bytes entry;
    // H counts the bytes after the length word and D: here D is written first, then the type, then
    // D again after the header. The data starts at 2 + 3 + 2 = 7.
    appendWord(entry, 3);
    appendWord(entry, 1024);
    entry.push_back(20);
    appendWord(entry, 1024);
    appendBytes(entry, screen);
    // Emptied so that item 0 and the size check below belong to the display image alone.
    items.clear();
    ASSERT_EQ(print::layoutVariable(entry.data(), entry.size(), items), link::status::kDone);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(itemTexts(items)[0], "<image>PrtScrn");
    EXPECT_FALSE(items[0].needsPageRoom);
    EXPECT_TRUE(items[0].fullScreen);
    EXPECT_EQ(items[0].image, screen);
}

TEST(EntryHeader, NameIsReadOnlyInsideTheHeader) {
    // H = 4 + n normally; a header shorter than its name count limits it.
    Bytes shortHeader = varEntry(0, "AB", realBytes("5"));
    // Only the low byte of H is changed; the name count still says 2. The second name byte, at
    // offset 7, is removed so that the repeated D follows the shorter header directly.
    shortHeader[0] = 5;  // H = 5: one name byte inside the header
    shortHeader.erase(shortHeader.begin() + 7);
    EXPECT_EQ(layout(shortHeader), (Lines{"A         5", kBlank}));

    Bytes noName = varEntry(0, "AB", realBytes("5"));
    noName[0] = 4;  // H = 4: the count byte says 2, but no name byte is in the header
    noName.erase(noName.begin() + 6, noName.begin() + 8);
    // With no name to show, the name field is still 10 columns of spaces and the value keeps its
    // place.
    EXPECT_EQ(layout(noName), (Lines{"          5", kBlank}));

    // The header here really holds ten name bytes. Just eight are printed, but the data must be
    // found behind all ten.
    Bytes longName = varEntry(0, "ABCDEFGHIJ", realBytes("5"));
    EXPECT_EQ(layout(longName), (Lines{"ABCDEFGH  5", kBlank}));
}

TEST(EntryFit, CountsPastTheDataStopWithNothingLaidOut) {
    Bytes list = listData({"1", "2", "3"});
    // A real value is 10 bytes, so this takes away exactly the third element.
    list.resize(list.size() - 10);  // count 3, two elements
    Bytes vector{1, 3};
    appendBytes(vector, reals({"1", "2"}));
    Bytes matrix = matrixData(2, 2, {"1", "2", "3"});
    // The length word says 5 and four characters remain.
    Bytes string = counted(bytesOf("HELLO"));
    string.pop_back();
    Bytes equation = counted({0x33, 'X'});
    equation.pop_back();
    Bytes picture(2 + 1007, 0);
    Bytes screen(1023, 0);
    Bytes complexList;
    // One complex element needs 20 bytes and gets 10. With the same count a real list would fit.
    appendWord(complexList, 1);
    appendBytes(complexList, realBytes("1"));

    struct Case {
        const char* what;
        Bytes entry;
    };
    // varEntry sets D from the data it is given, so each entry is whole as an entry. What fails is
    // the count or size inside the data, or a type that has no layout.
    const Case cases[] = {
        {"real of 9 bytes", varEntry(0, "X", Bytes(9, 0))},
        {"complex of 10 bytes", varEntry(1, "Z", realBytes("1"))},
        {"list count past D", varEntry(4, "L", list)},
        {"complex list of real elements", varEntry(5, "L", complexList)},
        {"list without its count", varEntry(4, "L", Bytes{1})},
        {"vector count past D", varEntry(2, "V", vector)},
        {"matrix dimensions past D", varEntry(6, "M", matrix)},
        {"string length past D", varEntry(12, "S", string)},
        {"equation length past D", varEntry(10, "E", equation)},
        {"program without its length", varEntry(18, "P", Bytes{})},
        {"picture of 1009 bytes", varEntry(17, "I", picture)},
        {"display image of 1023 bytes", varEntry(20, "", screen)},
        {"type 11", varEntry(11, "Q", realBytes("1"))},
        {"type 28", varEntry(28, "Q", realBytes("1"))},
        {"backup", varEntry(29, "", Bytes(30, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An item that was there before must survive: a failed variable adds nothing and removes
        // nothing, so the caller can still print what it had.
        print::PrintItems items{print::lineItem({'o', 'l', 'd'})};
        EXPECT_EQ(print::layoutVariable(c.entry.data(), c.entry.size(), items),
                  link::status::kInvalidFile);
        EXPECT_EQ(itemTexts(items), (Lines{"old"}));
    }
}

TEST(EntryFit, HeaderOrDataPastTheAvailableBytes) {
    const Bytes good = varEntry(0, "X", realBytes("5"));
    struct Case {
        const char* what;
        Bytes entry;
        size_t available;
    };
    Bytes h2 = good;
    // The header must hold at least D and the type, 3 bytes, so 2 is refused even with all data
    // present.
    h2[0] = 2;
    // The entry of X has a header of 5 bytes, so the data begins at 2 + 5 + 2 = 9. With 8 bytes
    // available the second D is cut, and with one byte less than the whole the value is.
    const Case cases[] = {
        {"three bytes", good, 3},
        {"header past the end", good, 8},
        {"data past the end", good, good.size() - 1},
        {"header length 2", h2, h2.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        print::PrintItems items;
        // The buffer is complete in each case and only the count passed in is short, so the result
        // depends on the count.
        EXPECT_EQ(print::layoutVariable(c.entry.data(), c.available, items),
                  link::status::kInvalidFile);
        EXPECT_TRUE(items.empty());
    }
}

TEST(DataSection, EveryVariableInOrderAndTheNextEntryFromHAndD) {
    // The string's D holds more than its length word: the leftover bytes are
    // skipped by the entry chain, not read as the next entry.
    Bytes string = counted(bytesOf("AB"));
    // D becomes 7 while the string itself takes up 4. Stepping on by the string's own length would
    // land in these three bytes.
    appendBytes(string, Bytes{0x33, 0x33, 0x33});
    Bytes section = varEntry(0, "X", realBytes("5"));
    appendBytes(section, varEntry(12, "S", string));
    appendBytes(section, varEntry(4, "L1", listData({})));

    std::vector<print::VariableLayout> variables;
    ASSERT_EQ(print::layoutDataSection(section.data(), section.size(), variables),
              link::status::kDone);
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(itemTexts(variables[0].items), (Lines{"X         5", kBlank}));
    EXPECT_EQ(itemTexts(variables[1].items), (Lines{"S        \"AB\"", kBlank}));
    EXPECT_EQ(itemTexts(variables[2].items), (Lines{"L1        { }", kBlank}));
    // offset and size cover whole entries, headers included, so each entry begins where the one
    // before ends and the last ends with the section.
    EXPECT_EQ(variables[1].offset, variables[0].size);
    EXPECT_EQ(variables[2].offset + variables[2].size, section.size());
    EXPECT_EQ(variables[2].type, 4);
}

TEST(DataSection, AVariableWithoutALayoutStopsTheFileAndKeepsTheOnesBefore) {
    struct Case {
        const char* what;
        Bytes bad;
    };
    Bytes truncated = varEntry(0, "Y", realBytes("6"));
    // D still asks for 10 bytes, but the section ends after 9.
    truncated.pop_back();
    const Case cases[] = {
        {"type 11", varEntry(11, "Q", realBytes("1"))},
        {"list count past D", varEntry(4, "L", Bytes{9, 0})},
        {"entry cut by the end of the section", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes section = varEntry(0, "X", realBytes("5"));
        appendBytes(section, c.bad);
        // A good entry follows to show that the layout stops at the bad one and does not go on
        // after it. The cut entry has to stay last: bytes behind it would fill its gap, and it
        // would no longer be cut.
        if (c.bad != truncated) appendBytes(section, varEntry(0, "Y", realBytes("6")));
        std::vector<print::VariableLayout> variables;
        EXPECT_EQ(print::layoutDataSection(section.data(), section.size(), variables),
                  link::status::kInvalidFile);
        // The result is a failure, yet the variable in front of the bad one is kept with its items
        // complete.
        ASSERT_EQ(variables.size(), 1u);
        EXPECT_EQ(itemTexts(variables[0].items), (Lines{"X         5", kBlank}));
    }
}

}  // namespace
