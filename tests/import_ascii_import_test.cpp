// The ASCII import's parser: text in, a list, vector or matrix entry or a
// syntax or dimension error out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "import/ascii_import.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::ascii_import {
namespace {

using Bytes = std::vector<uint8_t>;

// The text in blocks of the given size, fed until the reader wants no more.
ImportResult parseInBlocks(const std::string& text, ImportChoice choice, const std::string& name,
                           size_t block) {
    // One reader takes the whole text, so a token or a CR LF pair cut by a block edge has to be
    // carried over from one feed call to the next.
    AsciiImportReader reader(choice, name);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Empty text never reaches feed, so finish alone gives that result. The last block is cut to
    // what is left: 8 bytes in blocks of 7 are fed as 7 and 1.
    for (size_t at = 0; at < text.size() && reader.wantsMore(); at += block)
        reader.feed(bytes + at, std::min(block, text.size() - at));
    return reader.finish();
}

// The text in one block; read in blocks of 1, 2 and 7 bytes, it must give
// the same result.
ImportResult parse(const std::string& text, ImportChoice choice, const std::string& name = "NAME") {
    // This result is the reference for the block runs below and the one the tests check against
    // their tables.
    const ImportResult whole =
        parseAsciiImport(reinterpret_cast<const uint8_t*>(text.data()), text.size(), choice, name);
    // Blocks of 1 byte cut every longer token and each CR LF pair; blocks of 2 and 7 put the cuts
    // at other places.
    for (size_t block : {size_t{1}, size_t{2}, size_t{7}}) {
        SCOPED_TRACE("in blocks of " + std::to_string(block));
        // These checks do not stop the run, so one call can report several block sizes. A failure
        // here means that the result depends on how the text was cut, even if the expected value
        // in the table is met.
        const ImportResult r = parseInBlocks(text, choice, name, block);
        EXPECT_EQ(r.status, whole.status);
        EXPECT_EQ(r.line, whole.line);
        EXPECT_EQ(r.numbers, whole.numbers);
        EXPECT_EQ(r.moreNumbers, whole.moreNumbers);
        EXPECT_EQ(r.entry, whole.entry);
    }
    return whole;
}

const ImportChoice kRealList{ImportShape::List, false};
const ImportChoice kComplexList{ImportShape::List, true};
const ImportChoice kRealVector{ImportShape::Vector, false};
const ImportChoice kComplexVector{ImportShape::Vector, true};
// Rows come first here, while the entry holds the columns first: matrix(2, 3) is expected with the
// shape bytes 3, 2.
ImportChoice matrix(int rows, int columns, bool complex = false) {
    return {ImportShape::Matrix, complex, rows, columns};
}

// A one-digit whole number as the calculator holds it: flags, exponent word
// 0xFC00 (little-endian), the digit in the first half of the first mantissa
// byte.
Bytes real(int digit, bool negative = false, bool complex = false) {
    // The sign is bit 7 and the complex mark bit 0. Both halves of a complex number carry the
    // mark, so real(4, true, true) starts with 0x81.
    const uint8_t flags = static_cast<uint8_t>((negative ? 0x80 : 0) | (complex ? 0x01 : 0));
    // Ten bytes: the flags, two of exponent and seven of mantissa. The digit must be 0 to 9 to fit
    // its half byte; 3 becomes 0x30.
    return {flags, 0x00, 0xFC, static_cast<uint8_t>(digit << 4), 0, 0, 0, 0, 0, 0};
}

// An entry named NAME: its header and the two shape bytes, then the numbers.
Bytes entry(uint8_t type, uint8_t shape0, uint8_t shape1, const std::vector<Bytes>& numbers) {
    // The data length counts the two shape bytes and ten bytes for each number: three numbers give
    // 32. It is written twice, at offsets 2 and 10, low byte first, and the numbers start at
    // offset 14.
    const size_t d = 2 + 10 * numbers.size();
    Bytes e = {8,
               0,
               static_cast<uint8_t>(d & 0xFF),
               static_cast<uint8_t>(d >> 8),
               type,
               4,
               'N',
               'A',
               'M',
               'E',
               static_cast<uint8_t>(d & 0xFF),
               static_cast<uint8_t>(d >> 8),
               shape0,
               shape1};
    for (const Bytes& n : numbers) e.insert(e.end(), n.begin(), n.end());
    return e;
}

// Numbers 1 to n, separated by blanks.
std::string countTo(int n) {
    // Only the last digit of each count is written, so every number takes two characters and the
    // tenth is 0. The blank behind the last number ends it, so text appended by a test starts a
    // token of its own.
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i % 10) + " ";
    return s;
}

TEST(AsciiImport, BuildsListsVectorsAndMatricesAsTheCalculatorHoldsThem) {
    // Each case compares the whole entry byte for byte, so the type, both lengths, the shape bytes
    // and the number flags are all covered.
    struct Case {
        const char* what;
        std::string text;
        ImportChoice choice;
        Bytes expected;
    };
    // A list's shape bytes are its element count, low byte first; a vector's are 1 and the count;
    // a matrix's are columns and rows. Complex elements count once for two numbers, so four
    // numbers make a list of 2. Line ends do not set the rows: the same six numbers fill a 2 by 3
    // or a 3 by 2 matrix. The Ctrl-Z text is split into two literals because "\x1a3" would be read
    // as one longer hex escape.
    const Case cases[] = {
        {"real list", "1, 2, 3\r\n", kRealList, entry(4, 3, 0, {real(1), real(2), real(3)})},
        {"complex vector", "(1,2) (3,-4)\r\n", kComplexVector,
         entry(3, 1, 2,
               {real(1, false, true), real(2, false, true), real(3, false, true),
                real(4, true, true)})},
        {"complex vector, odd last number dropped", "(1,2) (3)\r\n", kComplexVector,
         entry(3, 1, 1, {real(1, false, true), real(2, false, true)})},
        {"complex list", "[1 2 3 4]", kComplexList,
         entry(5, 2, 0,
               {real(1, false, true), real(2, false, true), real(3, false, true),
                real(4, false, true)})},
        {"2 by 3 matrix: columns 3, rows 2", "1 2 3\n4 5 6\n", matrix(2, 3),
         entry(6, 3, 2, {real(1), real(2), real(3), real(4), real(5), real(6)})},
        {"3 by 2 matrix from the same text", "1 2 3\n4 5 6\n", matrix(3, 2),
         entry(6, 2, 3, {real(1), real(2), real(3), real(4), real(5), real(6)})},
        {"extra numbers behind a matrix not read", "1 2 3\n4 5 6\nA", matrix(2, 2),
         entry(6, 2, 2, {real(1), real(2), real(3), real(4)})},
        {"complex 1 by 1 matrix", "{1 2}", matrix(1, 1, true),
         entry(7, 1, 1, {real(1, false, true), real(2, false, true)})},
        {"every delimiter", "1\t2\f3\r4\"5$6'7/8\\9{1}", kRealList,
         entry(4, 10, 0,
               {real(1), real(2), real(3), real(4), real(5), real(6), real(7), real(8), real(9),
                real(1)})},
        {"last number without a line end", "1, 2, 3", kRealList,
         entry(4, 3, 0, {real(1), real(2), real(3)})},
        {"Ctrl-Z ends the text",
         "1\r\n2\x1a"
         "3\r\n",
         kRealList, entry(4, 2, 0, {real(1), real(2)})},
        {"empty text as a list", "", kRealList, entry(4, 0, 0, {})},
        {"only delimiters as a list", " ,\r\n()\r\n", kRealList, entry(4, 0, 0, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = parse(c.text, c.choice);
        ASSERT_EQ(r.status, link::status::kDone);
        EXPECT_EQ(r.entry, c.expected);
        // The count is of numbers stored, not elements or numbers read: "(1,2) (3)" gives 34 bytes
        // and so 2. An empty list has 14 bytes and gives 0.
        EXPECT_EQ(r.numbers, (c.expected.size() - 14) / 10);
    }
}

// The limits are counted in numbers; what follows the limit is not read, but
// a number there is noticed: the text holds more than the shape takes.
TEST(AsciiImport, StopsAtTheLimitOfTheShape) {
    struct Case {
        const char* what;
        std::string text;
        ImportChoice choice;
        // Each half of a complex element counts, so a full complex vector of 255 elements has 510
        // numbers.
        size_t numbers;
        uint8_t shape0;  // the first two bytes behind the second data length
        uint8_t shape1;
        bool more;  // a number follows the limit
    };
    // A list's count needs both shape bytes: 2800 is 0x0AF0, so 0xF0 then 0x0A, and 1400 complex
    // elements are 0x78 then 0x05. Behind the limit, delimiters and line ends are passed over to
    // look for one more number. A letter there is neither an error nor a number, and a Ctrl-Z ends
    // the search.
    const Case cases[] = {
        {"300 numbers as a real vector", countTo(300), kRealVector, 255, 1, 255, true},
        {"600 numbers as a complex vector", countTo(600), kComplexVector, 510, 1, 255, true},
        {"a syntax error behind the limit", countTo(255) + "X", kRealVector, 255, 1, 255, false},
        {"2801 numbers as a real list", countTo(2801), kRealList, 2800, 2800 & 0xFF, 2800 >> 8,
         true},
        {"2801 numbers as a complex list", countTo(2801), kComplexList, 2800, 1400 & 0xFF,
         1400 >> 8, true},
        {"3000 numbers as a real list", countTo(3000), kRealList, 2800, 2800 & 0xFF, 2800 >> 8,
         true},
        {"exactly 2800 numbers, delimiters behind", countTo(2800) + " ,\r\n]\r\n", kRealList, 2800,
         2800 & 0xFF, 2800 >> 8, false},
        {"exactly 255 numbers, the last without a delimiter", countTo(254) + "7", kRealVector, 255,
         1, 255, false},
        {"a number after a line end behind the limit", countTo(255) + "\r\n\r\n-1.5", kRealVector,
         255, 1, 255, true},
        {"a number after a Ctrl-Z is not text",
         countTo(255) + "\x1a"
                        "9",
         kRealVector, 255, 1, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = parse(c.text, c.choice);
        ASSERT_EQ(r.status, link::status::kDone);
        EXPECT_EQ(r.numbers, c.numbers);
        EXPECT_EQ(r.moreNumbers, c.more);
        // The size must be right before the fixed offsets below are read, hence the ASSERT. 2800
        // numbers make 28014 bytes.
        ASSERT_EQ(r.entry.size(), 4 + 10 + 10 * c.numbers);
        EXPECT_EQ(r.entry[12], c.shape0);
        EXPECT_EQ(r.entry[13], c.shape1);
        // With 2800 numbers this is 28002, or 0x6D62, which shows a lost high byte in either copy
        // of the length.
        const size_t d = 2 + 10 * c.numbers;
        EXPECT_EQ(r.entry[2] | (r.entry[3] << 8), d);
        EXPECT_EQ(r.entry[10] | (r.entry[11] << 8), d);
    }
}

TEST(AsciiImport, ErrorsNameTheLineOrTheCount) {
    struct Case {
        const char* what;
        std::string text;
        ImportChoice choice;
        link::LinkStatus status;
        // Lines count from 1. A dimension error belongs to no single line and leaves 0.
        int line;  // of a syntax error; 0 for none
    };
    // parseReal takes each of these: only their length makes them wrong.
    const std::string tooLong(1001, '1');
    const std::string zeros1001(1001, '0');
    // The "0." counts towards the token length, so this is 1001 characters, one more than allowed.
    const std::string point999 = "0." + std::string(999, '5');
    // Runs of blanks and line ends longer than the blocks they are passed
    // over in, each with line feeds at odd places: 37 lines.
    std::string blankRun;
    for (int i = 0; i < 37; ++i)
        blankRun += std::string(static_cast<size_t>(i % 19), ' ') + "\t\r\n";
    // A bad token is reported on its own line even when the line feed behind it is what ends it:
    // 1.2.3 gives 4, not 5. A lone CR separates numbers but does not advance the count. An empty
    // list is valid, but a vector needs at least one whole element, so a single complex half
    // fails. The last two matrices have enough numbers and fail by size alone: 60 by 50 needs
    // 3000, and 256 is too long for a side.
    const Case cases[] = {
        {"line ends inside long runs of blanks", "1" + blankRun + "2 " + blankRun + "A", kRealList,
         link::status::kSyntaxError, 75},
        {"a run of blanks up to a bad byte", "1\n" + std::string(40, ' ') + "\x07", kRealList,
         link::status::kSyntaxError, 2},
        {"a letter on line 4", "1\n2\n3\n4 A 5\n", kRealList, link::status::kSyntaxError, 4},
        {"1.2.3 ending on line 4", "1\n2\n3\n1.2.3\n6\n", kRealList, link::status::kSyntaxError, 4},
        {"CR LF is one line end", "1\r\n2\r\n3\r\nA", kRealList, link::status::kSyntaxError, 4},
        {"a lone CR is no line end", "1\r2\r3\rA", kRealList, link::status::kSyntaxError, 1},
        {"a bad last token without a line end", "1\n2\n1.2.3", kRealList,
         link::status::kSyntaxError, 3},
        {"a byte of 128 or more", "1 \x80", kRealList, link::status::kSyntaxError, 1},
        {"a control character", "1\n\x07", kRealList, link::status::kSyntaxError, 2},
        {"1001 token characters", "1\n" + tooLong, kRealList, link::status::kSyntaxError, 2},
        {"1001 zeros", "1\n" + zeros1001 + "\n", kRealList, link::status::kSyntaxError, 2},
        {"1001 zeros at the end of the text", "1\n2\n" + zeros1001, kRealList,
         link::status::kSyntaxError, 3},
        {"0. and 999 digits", "1 2\r\n" + point999 + ",3\r\n", kRealList,
         link::status::kSyntaxError, 2},
        {"1001 zeros in a complex vector", "(1,2)\n(" + zeros1001 + ",1)", kComplexVector,
         link::status::kSyntaxError, 2},
        {"an exponent too large", "1e1000", kRealList, link::status::kSyntaxError, 1},
        {"empty text as a vector", "", kRealVector, link::status::kDimensionError, 0},
        {"one complex half as a vector", "7", kComplexVector, link::status::kDimensionError, 0},
        {"too few numbers for a matrix", "1 2 3 4 5", matrix(2, 3), link::status::kDimensionError,
         0},
        {"60 by 50 matrix", countTo(3000), matrix(60, 50), link::status::kDimensionError, 0},
        {"a side of 256", countTo(256), matrix(1, 256), link::status::kDimensionError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = parse(c.text, c.choice);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.line, c.line);
        // No partial entry comes back with an error, not even when good numbers were read before
        // it.
        EXPECT_TRUE(r.entry.empty());
    }

    // The longest tokens there may be.
    for (const std::string& longest :
         {std::string(999, '0') + "5", std::string(1000, '0'), "0." + std::string(998, '5')}) {
        // The label is cut to four characters to keep a failure message short; both zero tokens
        // therefore show as 0000.
        SCOPED_TRACE(longest.substr(0, 4));
        // All three tokens are exactly 1000 characters, the last as 2 + 998, and each must be read
        // as one number.
        const ImportResult r = parse(longest + "\n", kRealList);
        ASSERT_EQ(r.status, link::status::kDone);
        EXPECT_EQ(r.numbers, 1u);
    }
}

TEST(AsciiImport, MatrixSizeAndNameChecksBeforeTheFileIsRead) {
    // The limit is 2800 numbers, and a complex element takes two: 50 by 50 is 2500 when real and
    // passes, but 5000 when complex. In the last check both sides are within 255 and the product
    // is what fails.
    EXPECT_TRUE(matrixTooLarge(60, 50, false));
    EXPECT_FALSE(matrixTooLarge(50, 50, false));
    EXPECT_TRUE(matrixTooLarge(50, 50, true));
    EXPECT_FALSE(matrixTooLarge(40, 35, true));  // exactly 2800
    EXPECT_TRUE(matrixTooLarge(255, 255, false));

    // The name is what stands before the dot, in upper case and cut to 8 characters. With nothing
    // before the dot there is no name, and the result is empty rather than an empty string.
    EXPECT_EQ(importVariableName("name.txt"), "NAME");
    EXPECT_EQ(importVariableName("Data"), "DATA");
    EXPECT_EQ(importVariableName("longername.txt"), "LONGERNA");
    EXPECT_EQ(importVariableName(".txt"), std::nullopt);
    EXPECT_EQ(importVariableName(""), std::nullopt);

    EXPECT_EQ(importVarType(kRealList), 4);
    EXPECT_EQ(importVarType(kComplexVector), 3);
    EXPECT_EQ(importVarType(matrix(2, 2, true)), 7);
    // The limit of a matrix is its exact size in numbers: 3 * 4 elements of two halves each.
    EXPECT_EQ(importNumberLimit(matrix(3, 4, true)), 24u);
}

}  // namespace
}  // namespace korvex::ascii_import
