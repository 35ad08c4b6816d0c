// Variables as files for the PC's tools: the bytes of each export checked
// against entries built here from the file format, and the numbers read back
// by the ASCII import to the very bytes they came from.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "export/data_export.h"
#include "import/ascii_import.h"
#include "print/calc_unicode.h"
#include "print/items_as_text.h"
#include "print/variable_layouts.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/split_join.h"

namespace korvex {
namespace {

using display_export::ExportFormat;
using display_export::ExportOptions;
using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::Bytes;
using korvex::testing::varEntry;
using link::LinkStatus;
using link::status::kDone;
using link::status::kInvalidFile;
using link::status::kSkipped;

// A real from its parts: flags, the power of ten e and up to 14 digits.
Bytes real(uint8_t flags, int e, const std::string& digits) {
    // Ten bytes come out: the flags, a two-byte exponent and seven bytes of packed digits. Nothing
    // is validated here, so the tests can also build values that are not in normal form.
    Bytes r{flags};
    // The exponent is stored with 0xFC00 added, so a negative one still fits an unsigned word:
    // -999 becomes 0xF819 and 999 becomes 0xFFE7. The word lies low byte first, as the
    // hand-written 0x00, 0xFC for exponent 0 elsewhere in these tests shows.
    appendWord(r, static_cast<size_t>(0xFC00 + e));
    // Two digits go into a byte, the first in the high half: "12345" gives 0x12, 0x34, 0x50 and
    // four zero bytes. Missing digits count as 0, so "" is a zero mantissa, and digits after the
    // fourteenth are ignored.
    for (size_t i = 0; i < 14; i += 2) {
        const int high = i < digits.size() ? digits[i] - '0' : 0;
        const int low = i + 1 < digits.size() ? digits[i + 1] - '0' : 0;
        r.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) appendBytes(all, p);
    return all;
}

// The bytes are taken over unchanged, so expected texts that hold calculator characters must be
// given in UTF-8.
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// With default options the variable's kind decides the form: the tests below get commas for
// numbers and arrays, Txt for strings and programs, and Png for pictures.
display_export::ExportedVariable exported(const Bytes& entry, ExportOptions options = {}) {
    return display_export::exportVariable(entry.data(), entry.size(), options);
}

// The scale keeps its default; a test that needs another sets it on its own options.
ExportOptions as(ExportFormat format, bool column = false) {
    ExportOptions o;
    o.format = format;
    o.column = column;
    return o;
}

const Bytes kFive = real(0x00, 0, "5");
// The digits have the point after the first one, so exponent 2 makes this -123.45, written
// -1.2345E+2.
const Bytes kMinus12345 = real(0x80, 2, "12345");
// This value and the next stand at the two ends of the exponent range, -999 and 999; the second
// also fills all 14 digits.
const Bytes kTiny = real(0x00, -999, "1");
const Bytes kHuge = real(0x80, 999, "99999999999999");
const Bytes kZero = real(0x00, 0, "");
// Bit 0x80 of the flags is the sign. A zero that carries it is still written as a plain "0".
const Bytes kNegativeZero = real(0x80, 0, "");
// Bit 0x01 marks a part of a complex number and 0x80 is the sign, so 0x81 below is a negative
// complex part. The text of the number does not show the 0x01 bit.
const Bytes kC1 = real(0x01, 0, "1");
const Bytes kCm2 = real(0x81, 0, "2");
const std::string kFiveText = "5.0000000000000E+0";
const std::string kMinusText = "-1.2345000000000E+2";

// The text has one digit before the point and 13 after it, trailing zeros included, so no stored
// digit is lost. Zero is the exception and is the bare "0". The values here go straight to the
// number formatter; some of them, such as "0012" and the digit above 9, are refused when a whole
// variable is exported.
TEST(DataExport, NumberTextHasEveryDigitAndTheExponent) {
    struct Case {
        Bytes value;
        std::string text;
    } cases[] = {
        {kFive, kFiveText},
        {kMinus12345, kMinusText},
        {kTiny, "1.0000000000000E-999"},
        {kHuge, "-9.9999999999999E+999"},
        {real(0x00, 13, "12345678901234"), "1.2345678901234E+13"},
        {kZero, "0"},
        {kNegativeZero, "0"},
        // The first mantissa byte 0 is zero to every reader.
        {real(0x00, 5, "0012"), "0"},
        // A second digit alone is kept as it stands.
        {real(0x00, 0, "05"), "0.5000000000000E+0"},
        {kC1, "1.0000000000000E+0"},
        {Bytes{0x00, 0x00, 0xFC, 0x1A, 0, 0, 0, 0, 0, 0}, "NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(display_export::exportRealText(c.value.data()), c.text);
    }
}

// One element makes one field, and a complex element makes two neighbouring fields, real part
// first. The column option puts one element on a line, so a complex element keeps both its parts
// on that line. Matrices are written row by row whatever the option says.
TEST(DataExport, NumbersAndArraysAsDelimitedLines) {
    Bytes list3;
    appendWord(list3, 3);
    appendBytes(list3, cat({kFive, kMinus12345, kZero}));
    // A list without elements still yields one line end, not an empty file.
    Bytes emptyList;
    appendWord(emptyList, 0);
    // The two leading bytes are the column count, 1 for a vector, and then the number of elements.
    // Four reals follow because each of the two elements has two parts.
    const Bytes vector2 = cat({Bytes{1, 2}, kC1, kCm2, kCm2, kC1});
    // Columns come before rows: {3, 2} is two rows of three, stored row after row. The expected
    // text therefore breaks after the third value.
    const Bytes matrix = cat({Bytes{3, 2}, kFive, kZero, kFive, kZero, kMinus12345, kZero});
    // These are the same bytes as the complex vector's. The type given to varEntry, 7 instead of
    // 3, makes the export treat them as a matrix of two rows and one column.
    const Bytes cmatrix = cat({Bytes{1, 2}, kC1, kCm2, kCm2, kC1});
    const std::string one = "1.0000000000000E+0";
    const std::string m2 = "-2.0000000000000E+0";
    struct Case {
        const char* what;
        Bytes entry;
        ExportOptions options;
        std::string text;
    } cases[] = {
        {"real", varEntry(0, "A", kFive), {}, kFiveText + "\n"},
        {"constant", varEntry(8, "K", kMinus12345), {}, kMinusText + "\n"},
        {"complex", varEntry(1, "Z", cat({kC1, kCm2})), {}, one + "," + m2 + "\n"},
        {"list csv", varEntry(4, "L1", list3), {}, kFiveText + "," + kMinusText + ",0\n"},
        {"list tsv", varEntry(4, "L1", list3), as(ExportFormat::Tsv),
         kFiveText + "\t" + kMinusText + "\t0\n"},
        {"list txt", varEntry(4, "L1", list3), as(ExportFormat::Txt),
         kFiveText + " " + kMinusText + " 0\n"},
        {"list column", varEntry(4, "L1", list3), as(ExportFormat::Csv, true),
         kFiveText + "\n" + kMinusText + "\n0\n"},
        {"empty list", varEntry(4, "E", emptyList), {}, "\n"},
        {"complex vector",
         varEntry(3, "V", vector2),
         {},
         one + "," + m2 + "," + m2 + "," + one + "\n"},
        {"complex vector column", varEntry(3, "V", vector2), as(ExportFormat::Tsv, true),
         one + "\t" + m2 + "\n" + m2 + "\t" + one + "\n"},
        {"matrix 2x3",
         varEntry(6, "M", matrix),
         {},
         kFiveText + ",0," + kFiveText + "\n0," + kMinusText + ",0\n"},
        {"matrix ignores column", varEntry(6, "M", matrix), as(ExportFormat::Txt, true),
         kFiveText + " 0 " + kFiveText + "\n0 " + kMinusText + " 0\n"},
        {"complex matrix 2x1",
         varEntry(7, "C", cmatrix),
         {},
         one + "," + m2 + "\n" + m2 + "," + one + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = exported(c.entry, c.options);
        ASSERT_EQ(e.status, kDone);
        EXPECT_EQ(text(e.bytes), c.text);
    }
}

TEST(DataExport, TextsAsTheirLinesInUtf8) {
    Bytes string;
    appendWord(string, 4);
    appendBytes(string, Bytes{'H', 'I', ' ', 0xC4});
    // The leading 0x00 marks the content as plain characters and does not reach the text; 0xD6
    // separates program lines and becomes a line end.
    Bytes plainProgram;
    appendWord(plainProgram, 6);
    appendBytes(plainProgram, Bytes{0x00, 'A', '+', 'B', 0xD6, 'C'});
    // Tokenized content has no leading 0x00 and must be turned back into source text. Names carry
    // their length in the byte before them: 0x33 is followed by one character, 0x34 by two.
    const Bytes tokens{0xE9, 0x2D, 'H', 'I', 0x00, 0x6F, 0x33, 'A', 0x0B, 0x34, 'B', 'C'};
    Bytes program;
    appendWord(program, tokens.size());
    appendBytes(program, tokens);
    Bytes equation;
    appendWord(equation, 3);
    appendBytes(equation, Bytes{0x33, 'X', 0x0B});
    Bytes emptyProgram;
    appendWord(emptyProgram, 0);
    // The expected characters come from the same code table that printing uses, so this test
    // checks that a code is translated, not which Unicode character the table assigns to it.
    const std::string pi(print::calcCodeUtf8(0xC4));
    const std::string store(print::calcCodeUtf8(0x1C));
    struct Case {
        const char* what;
        Bytes entry;
        std::string text;
    } cases[] = {
        {"string", varEntry(12, "S", string), "HI " + pi + "\n"},
        {"plain program", varEntry(18, "P", plainProgram), "A+B\nC\n"},
        {"tokenized program", varEntry(18, "P", program), "Disp \"HI\"\nA" + store + "BC\n"},
        {"empty program", varEntry(18, "P", emptyProgram), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = exported(c.entry);
        ASSERT_EQ(e.status, kDone);
        EXPECT_EQ(e.format, ExportFormat::Txt);
        EXPECT_EQ(text(e.bytes), c.text);
    }
    // An equation is the characters show writes behind "NAME = ".
    print::PrintItems items;
    const Bytes eq = varEntry(10, "Y1", equation);
    ASSERT_EQ(print::layoutVariable(eq.data(), eq.size(), items), kDone);
    // Only the first item of the layout is turned into text, and everything up to and including "=
    // " is cut off. What remains, with its line end, must equal the export.
    std::string shown = print::itemsAsText({items.front()});
    shown = shown.substr(shown.find("= ") + 2);
    EXPECT_EQ(text(exported(eq).bytes), shown);
}

TEST(DataExport, ProgramLinesAreShowsLinesWithoutTheColonOrWrapping) {
    Bytes content{0x00};
    for (int line = 0; line < 3; ++line) {
        for (int i = 0; i < 100; ++i)
            content.push_back(static_cast<uint8_t>('A' + (i + line) % 26));
        // The separator stands between lines and not after the last one. The third line end that
        // the count below relies on is thus added by the export.
        if (line < 2) content.push_back(0xD6);
    }
    Bytes data;
    appendWord(data, content.size());
    appendBytes(data, content);
    const std::string exportedText = text(exported(varEntry(18, "LONG", data)).bytes);
    size_t lines = 0;
    size_t start = 0;
    // Each pass measures from the character after the previous line end to the next one. Text
    // after the last line end would not be counted.
    for (size_t end; (end = exportedText.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_EQ(end - start, 100u);
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
}

// The nine settings hold the values 1 to 9 in stored order, so two exchanged fields would show up
// in the text. The labels are padded to a fixed width, and the mode name stands only on the first
// line.
TEST(DataExport, RangesAsTheLabelledSettings) {
    Bytes polar{0, 0, 0};
    for (int i = 1; i <= 9; ++i) appendBytes(polar, real(0x00, 0, std::to_string(i)));
    const std::string theta(print::calcCodeUtf8(0xC1));
    const auto e = exported(varEntry(24, "", polar));
    ASSERT_EQ(e.status, kDone);
    EXPECT_EQ(text(e.bytes), "Pol      " + theta + "Min   1\n         " + theta +
                                 "Max   2\n         " + theta +
                                 "Step  3\n         xMin   4\n         xMax   5\n"
                                 "         xScl   6\n         yMin   7\n         yMax   8\n"
                                 "         yScl   9\n");
}

// The result of decoding a PNG. The size stays 0 and ok stays false unless both reading steps
// succeed, so ok must be checked before the pixels are used.
struct Decoded {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    Bytes grey;
};

Decoded decodePng(const Bytes& file) {
    Decoded d;
    png_image image;
    // libpng's simplified interface requires a cleared structure with the version filled in before
    // the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
    // The format is set after the header is read and before the buffer is sized, because
    // PNG_IMAGE_SIZE depends on it. Grey without alpha gives one byte a pixel, whatever depth the
    // file itself uses.
    image.format = PNG_FORMAT_GRAY;
    d.grey.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which the index y * width + x in
    // expectPixels needs. This call also releases what libpng holds for the image.
    if (!png_image_finish_read(&image, nullptr, d.grey.data(), 0, nullptr)) return d;
    d.width = image.width;
    d.height = image.height;
    d.ok = true;
    return d;
}

// Checks a decoded picture against a bitmap of 16 bytes a row, each bitmap pixel drawn as a square
// of scale by scale. The size is asserted first, since the loops index the bitmap by it.
void expectPixels(const Decoded& d, const Bytes& bitmap, png_uint_32 rows, png_uint_32 scale) {
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 128 * scale);
    ASSERT_EQ(d.height, rows * scale);
    for (size_t y = 0; y < d.height; ++y) {
        for (size_t x = 0; x < d.width; ++x) {
            const size_t sx = x / scale;
            const size_t sy = y / scale;
            // The leftmost pixel is the highest bit, and a set bit is black. At scale 3, the pixel
            // x = 25, y = 4 comes from column 8 of row 1: byte 17, mask 0x80.
            const bool dark = (bitmap[sy * 16 + sx / 8] & (0x80 >> (sx % 8))) != 0;
            // An assertion stops at the first wrong pixel; a shifted picture would otherwise
            // report thousands of them.
            ASSERT_EQ(d.grey[y * d.width + x], dark ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(DataExport, PicturesAndDisplayImagesAsPng) {
    // 63 rows of 16 bytes make the 1008 bytes of a picture; the display image below has 64 rows
    // and so 1024 bytes.
    const Bytes bitmap = korvex::testing::patternBytes(1008, 3);
    Bytes picture;
    appendWord(picture, 1008);
    appendBytes(picture, bitmap);
    const auto pic = exported(varEntry(17, "Pic1", picture));
    ASSERT_EQ(pic.status, kDone);
    EXPECT_EQ(pic.format, ExportFormat::Png);
    expectPixels(decodePng(pic.bytes), bitmap, 63, 1);

    const Bytes screen = korvex::testing::patternBytes(1024, 7);
    // This entry is put together by hand because it has no name field, which varEntry would add.
    // The data length stands in it twice, before and after the byte 20.
    Bytes entry;
    appendWord(entry, 3);
    appendWord(entry, screen.size());
    entry.push_back(20);
    appendWord(entry, screen.size());
    appendBytes(entry, screen);
    ExportOptions scaled;
    scaled.scale = 3;
    const auto lcd = exported(entry, scaled);
    ASSERT_EQ(lcd.status, kDone);
    expectPixels(decodePng(lcd.bytes), screen, 64, 3);
}

// Two kinds of refusal are kept apart: kSkipped when the data cannot be written in the wanted form
// or at all, kInvalidFile when a count inside the data promises more than follows. In both cases
// no bytes may come back.
TEST(DataExport, RefusesFormatsThatDoNotFitAndDataThatDoNotHold) {
    Bytes picture;
    appendWord(picture, 1008);
    appendBytes(picture, Bytes(1008, 0));
    Bytes list;
    appendWord(list, 1);
    appendBytes(list, kFive);
    Bytes string{1, 0, 'X'};
    // The count says two elements, which need 20 bytes, but only one real of 10 bytes follows.
    Bytes longCount;
    appendWord(longCount, 2);
    appendBytes(longCount, kFive);
    Bytes shortPicture;
    appendWord(shortPicture, 1008);
    appendBytes(shortPicture, Bytes(1000, 0));
    const std::array<Bytes, 3> parts = {Bytes{1}, Bytes{2}, Bytes{3}};
    struct Case {
        const char* what;
        Bytes entry;
        ExportOptions options;
        LinkStatus status;
    } cases[] = {
        {"picture as csv", varEntry(17, "P", picture), as(ExportFormat::Csv), kSkipped},
        {"list as png", varEntry(4, "L", list), as(ExportFormat::Png), kSkipped},
        {"string as csv", varEntry(12, "S", string), as(ExportFormat::Csv), kSkipped},
        {"backup", korvex::testing::backupEntry(parts), {}, kSkipped},
        {"type without a kind", varEntry(11, "X", list), {}, kSkipped},
        {"list count past its data", varEntry(4, "L", longCount), {}, kInvalidFile},
        {"picture cut short", varEntry(17, "P", shortPicture), {}, kInvalidFile},
        {"string length past its data", varEntry(12, "S", Bytes{5, 0, 'X'}), {}, kInvalidFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = exported(c.entry, c.options);
        EXPECT_EQ(e.status, c.status);
        EXPECT_TRUE(e.bytes.empty());
    }
}

// A variable is written only when the import gives its bytes back: a number
// it would read as another, or bytes behind the elements, refuse the whole
// variable with a reason. Flag bits other than the sign and the sign of a
// zero are let through.
TEST(DataExport, NumbersImportWouldNotGiveBackRefuseTheVariable) {
    // The byte 0x1A holds the digits 1 and 10. In the next value 0x3F puts a 15 in fourth place,
    // so a check of the leading digits alone would miss it.
    const Bytes digitA{0x00, 0x00, 0xFC, 0x1A, 0, 0, 0, 0, 0, 0};
    const Bytes lateDigitF{0x00, 0x00, 0xFC, 0x12, 0x3F, 0, 0, 0, 0, 0};
    const Bytes hiddenDigits = real(0x00, 5, "0012");
    const Bytes secondDigitFirst = real(0x00, 0, "05");
    // The exponent word is 0xFC05, a zero with exponent 5. The import writes zeros with exponent
    // 0, so these bytes would not come back.
    const Bytes oddZero{0x00, 0x05, 0xFC, 0, 0, 0, 0, 0, 0, 0};
    // An exponent word of 0 means 0 - 0xFC00, or -64512, far below the -999 that a number may
    // have.
    const Bytes farExponent{0x00, 0x00, 0x00, 0x12, 0, 0, 0, 0, 0, 0};
    // The count is given apart from the values, so a list can claim fewer elements than the bytes
    // it holds; tail adds bytes that are no whole element.
    auto listOf = [](std::initializer_list<Bytes> values, size_t count, const Bytes& tail = {}) {
        Bytes list;
        appendWord(list, count);
        for (const Bytes& v : values) appendBytes(list, v);
        appendBytes(list, tail);
        return list;
    };
    struct Case {
        const char* what;
        Bytes entry;
        const char* reason;  // a part of it; null: written
    } cases[] = {
        {"digit above 9", varEntry(0, "A", digitA), "digit above 9"},
        {"a later digit above 9", varEntry(4, "L1", listOf({kFive, lateDigitF}, 2)),
         "digit above 9"},
        {"first digit 0, later digits", varEntry(0, "A", hiddenDigits), "first digit is 0"},
        {"first digit 0, second digit", varEntry(0, "A", secondDigitFirst), "first digit is 0"},
        {"zero of another exponent", varEntry(0, "A", oddZero), "a zero"},
        {"exponent beyond 999", varEntry(0, "A", farExponent), "beyond 999"},
        {"empty list holding bytes", varEntry(4, "L1", listOf({}, 0, kFive)),
         "behind its elements"},
        {"list with bytes behind", varEntry(4, "L1", listOf({kFive}, 1, Bytes{7})),
         "behind its elements"},
        {"matrix element", varEntry(6, "M", cat({Bytes{1, 2}, kFive, digitA})), "digit above 9"},
        {"complex part", varEntry(1, "Z", cat({kC1, digitA})), "digit above 9"},
        {"negative zero", varEntry(0, "A", kNegativeZero), nullptr},
        {"complex value without its flag", varEntry(1, "Z", cat({kFive, kMinus12345})), nullptr},
        {"real with the complex flag", varEntry(0, "A", kC1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = exported(c.entry);
        // A null reason in the table means the variable is written, and then the export must
        // report no reason either.
        if (c.reason == nullptr) {
            EXPECT_EQ(e.status, kDone);
            EXPECT_EQ(e.reason, nullptr);
            EXPECT_FALSE(e.bytes.empty());
            continue;
        }
        EXPECT_EQ(e.status, kSkipped);
        EXPECT_TRUE(e.bytes.empty());
        // This has to be an assertion, because the next line builds a std::string from the
        // pointer, which must not be null.
        ASSERT_NE(e.reason, nullptr);
        EXPECT_NE(std::string(e.reason).find(c.reason), std::string::npos) << e.reason;
    }
}

// Every real, complex list, vector and matrix, exported in every delimited
// form and imported again with its shape, is its own bytes, name included.
// Numbers are in the calculator's normal form (the only form the import
// writes): a negative zero comes back as the one zero.
TEST(DataExport, ImportReadsEveryExportBackToTheSameBytes) {
    // The fixed seed makes the rounds repeat from run to run, so a failing round named by the
    // trace can be run again.
    std::mt19937 random(4711);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Appends one number to both byte strings: original is what gets exported, expected what the
    // import should return. They differ only for a negative zero.
    auto randomReal = [&](bool complex, Bytes& original, Bytes& expected) {
        const uint8_t flag = complex ? 0x01 : 0x00;
        // Two kinds in ten are zeros, one is a number of a single digit and one has an exponent at
        // either limit; the rest have 14 random digits and any exponent in range.
        const int kind = pick(0, 9);
        if (kind == 0 || kind == 1) {  // zero, or a negative zero
            appendBytes(original, real(static_cast<uint8_t>(flag | (kind == 1 ? 0x80 : 0)), 0, ""));
            appendBytes(expected, real(flag, 0, ""));
            return;
        }
        // The first digit is never 0, since such a number is not in normal form and its variable
        // would be refused.
        std::string digits(1, static_cast<char>('0' + pick(1, 9)));
        const int count = kind == 2 ? 1 : 14;
        while (digits.size() < static_cast<size_t>(count))
            digits += static_cast<char>('0' + pick(0, 9));
        const int e = kind == 3 ? (pick(0, 1) ? 999 : -999) : pick(-999, 999);
        const Bytes r = real(static_cast<uint8_t>(flag | (pick(0, 1) ? 0x80 : 0)), e, digits);
        appendBytes(original, r);
        appendBytes(expected, r);
    };
    const ExportFormat formats[] = {ExportFormat::Csv, ExportFormat::Tsv, ExportFormat::Txt};
    for (int round = 0; round < 300; ++round) {
        ascii_import::ImportChoice choice;
        choice.shape = static_cast<ascii_import::ImportShape>(pick(0, 2));
        choice.complex = pick(0, 1) == 1;
        // Reals per element: a complex element is stored as two.
        const size_t per = choice.complex ? 2 : 1;
        size_t elements = 0;
        Bytes head;
        switch (choice.shape) {
            case ascii_import::ImportShape::List:
                // One list in ten is long, with 2800 reals in all, which is 1400 elements if
                // complex. The others have 0 to 300 elements, so the empty list is covered too.
                elements = static_cast<size_t>(pick(0, 9) == 0 ? 2800 / static_cast<int>(per)
                                                               : pick(0, 300));
                appendWord(head, elements);
                break;
            case ascii_import::ImportShape::Vector:
                // The element count is stored in one byte, which limits a vector to 255.
                elements = static_cast<size_t>(pick(0, 9) == 0 ? 255 : pick(1, 255));
                head = {1, static_cast<uint8_t>(elements)};
                break;
            case ascii_import::ImportShape::Matrix:
                // Either side may now and then reach 255, so sizes are drawn again until the
                // importer's own limit accepts them.
                do {
                    choice.rows = pick(0, 9) == 0 ? pick(1, 255) : pick(1, 20);
                    choice.columns = pick(0, 9) == 0 ? pick(1, 255) : pick(1, 20);
                } while (ascii_import::matrixTooLarge(choice.rows, choice.columns, choice.complex));
                elements = static_cast<size_t>(choice.rows * choice.columns);
                head = {static_cast<uint8_t>(choice.columns), static_cast<uint8_t>(choice.rows)};
                break;
        }
        // The counts at the head are the same in both; randomReal then appends the numbers to each
        // in step.
        Bytes original = head;
        Bytes expected = head;
        for (size_t i = 0; i < elements * per; ++i) randomReal(choice.complex, original, expected);
        // Names have one to eight characters and begin with a letter; the rest are capitals or
        // digits.
        std::string name(1, static_cast<char>('A' + pick(0, 25)));
        for (int i = pick(0, 7); i > 0; --i)
            name += static_cast<char>(pick(0, 1) ? 'A' + pick(0, 25) : '0' + pick(0, 9));
        const varfile::VarType type = ascii_import::importVarType(choice);
        ExportOptions options = as(formats[pick(0, 2)], pick(0, 1) == 1);
        SCOPED_TRACE("round " + std::to_string(round) + " type " + std::to_string(type) + " " +
                     std::to_string(elements) + " elements");

        const auto e = exported(varEntry(type, name, original), options);
        ASSERT_EQ(e.status, kDone);
        const auto* codes = reinterpret_cast<const uint8_t*>(name.data());
        // The name takes the way it would take through a file: made into a file name with the
        // extension of the export, then read back from it. The comparison at the end therefore
        // covers this conversion as well.
        const auto variable = ascii_import::importVariableName(
            varfile::fileBaseForName({codes, name.size()}) +
            std::string(display_export::exportExtension(e.format)));
        ASSERT_TRUE(variable);
        // The shape, the complex flag and the matrix size are handed over in choice, because the
        // text does not state them: a list written as a column looks the same as a vector.
        const ascii_import::ImportResult back =
            ascii_import::parseAsciiImport(e.bytes.data(), e.bytes.size(), choice, *variable);
        ASSERT_EQ(back.status, kDone) << "line " << back.line;
        // Whole entries are compared, so type, name and counts must match as well as the numbers.
        ASSERT_EQ(back.entry, varEntry(type, name, expected));
    }
}

}  // namespace
}  // namespace korvex
