// The printer driver's byte streams on both printer kinds, the page count,
// the reset before the first job, the retry of a byte the printer does not
// take, Esc, and text read back from the printed pages through the font.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "platform/printer/printer_stream.h"
#include "print/calc_font.h"
#include "print/printer_driver.h"
#include "tests/support/printer_rig.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::print {
namespace {

using Bytes = std::vector<uint8_t>;
using link::status::kDone;
using link::status::kTimeout;

// The escape sequences are PCL: raster resolution 75 dots per inch, then the start of raster
// graphics. At that resolution an eight-dot character cell is exactly one byte of a row. The
// driver sends these 11 bytes once per text line, ahead of the first row.
const Bytes kRasterStart = {0x1B, '*', 't', '7', '5', 'R', 0x1B, '*', 'r', '0', 'A'};
// Every raster row, drawn or blank, closes with these four bytes; they are the 4 in the row length
// sums below.
const Bytes kEndRaster = {0x1B, '*', 'r', 'B'};
// A blank row still carries one zero byte of data, so it is 10 bytes long whatever the length of
// the text line.
const Bytes kBlankRasterRow = {0x1B, '*', 'b', '1', 'W', 0x00, 0x1B, '*', 'r', 'B'};

// No range check: from + n must not pass the end of b, so a test that cuts at fixed offsets
// asserts the total size first.
Bytes slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// Zero times gives an empty stream.
Bytes repeated(const Bytes& b, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// One byte per column from left to right, the top dot in 0x80. These are the font's five columns
// only; the blank sixth column of an EPSON cell has to be added by the caller.
Bytes glyph(uint8_t code) {
    return Bytes(glyphColumns(code), glyphColumns(code) + kGlyphColumns);
}

// Expected streams are mostly built from a line the driver itself printed a moment earlier, so the
// tests of pages and jobs depend only on the order of the pieces. The two tests of line contents
// check the pieces against the font.
class PrinterDriverTest : public korvex::testing::PrinterRig {
  protected:
    // The bytes of one line printed on its own, the capture emptied after.
    Bytes lineBytes(PrinterKind kind, const Bytes& text) {
        // Only what comes after this mark belongs to the line, so bytes captured earlier survive
        // the call. The driver's line count is not put back: each call adds one to printedLines(),
        // and tests that care set it to 0 afterwards.
        const size_t before = printer_->bytes.size();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(printerOf(kind).printTextLine(text.data(), static_cast<uint16_t>(text.size())),
                  kDone);
        Bytes out = slice(printer_->bytes, before, printer_->bytes.size() - before);
        printer_->bytes.resize(before);
        return out;
    }

    // A job as the screens run it.
    link::LinkStatus job(PrinterKind kind, const Bytes& text, int lines) {
        link::armAbort();
        link::LinkStatus result = kDone;
        // The reset goes out only while it is pending. If it fails, the loop below is never
        // entered, as it runs only while result is kDone.
        if (printer_->resetPending()) result = printerOf(kind).resetPrinter();
        for (int i = 0; i < lines && result == kDone; ++i) {
            result = printerOf(kind).printTextLine(text.data(), static_cast<uint16_t>(text.size()));
        }
        // The job is ended even after a failed line, so the driver can close its page. A failure
        // here turns a good result into kTimeout, but a good end does not hide an earlier failure.
        if (printerOf(kind).endPrintJob() != kDone) result = kTimeout;
        // After a failure the printer may have stopped in the middle of a command, so the next job
        // has to begin with a reset again.
        if (result != kDone) printer_->setResetPending(true);
        link::disarmAbort();
        return result;
    }
};

TEST_F(PrinterDriverTest, EpsonLineIsOneBitImageOfSixColumnsPerCharacter) {
    Bytes text(75, 'A');
    // The last character has the code of ESC, the byte that starts printer commands. It must come
    // out as its glyph, which the check of the last cell proves.
    text[74] = 0x1B;
    const Bytes out = lineBytes(kEpson, text);
    ASSERT_EQ(out.size(), 4u + 450u + 2u);
    // The column count follows the two command bytes low byte first: 75 characters of 6 columns
    // are 450 = 0x01C2, sent as C2 01.
    EXPECT_EQ(slice(out, 0, 4), (Bytes{0x1B, 0x4B, 0xC2, 0x01}));
    // The sixth column is the gap between characters, so the cell is the five glyph columns and a
    // zero.
    Bytes firstCell = glyph('A');
    firstCell.push_back(0x00);
    EXPECT_EQ(slice(out, 4, 6), firstCell);
    Bytes lastCell = glyph(0x1B);
    lastCell.push_back(0x00);
    // The last cell starts at 4 + 74 * 6 = 448 and ends at 454, where the carriage return and line
    // feed follow.
    EXPECT_EQ(slice(out, 4 + 74 * 6, 6), lastCell);
    EXPECT_EQ(slice(out, 454, 2), (Bytes{0x0D, 0x0A}));

    // An empty line still sends its header, with a count of 0, and the line end, so the paper
    // moves on by one line.
    EXPECT_EQ(lineBytes(kEpson, {}), (Bytes{0x1B, 0x4B, 0x00, 0x00, 0x0D, 0x0A}));
    // Both lines are counted although their bytes were dropped from the capture.
    EXPECT_EQ(printedLines(), 2);
}

TEST_F(PrinterDriverTest, LaserJetLineIsEightRasterRowsAndFiveBlankOnes) {
    struct Case {
        const char* what;
        size_t count;
        // The byte count goes into the command as decimal text, so its length varies: two digits
        // for 75, one for 7 and for 0.
        std::string digits;
    };
    const Case cases[] = {{"75 characters", 75, "75"}, {"7 characters", 7, "7"}, {"empty", 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes text(c.count, '0');
        const Bytes out = lineBytes(kLaserJet, text);
        // For 7 characters this is 11 + 8 * (3 + 1 + 1 + 7 + 4) + 5 * 10 = 189 bytes; for 75 it is
        // 11 + 8 * 85 + 50 = 741.
        ASSERT_EQ(out.size(), kRasterStart.size() + 8 * (3 + c.digits.size() + 1 + c.count + 4) +
                                  5 * kBlankRasterRow.size());
        EXPECT_EQ(slice(out, 0, kRasterStart.size()), kRasterStart);
        size_t at = kRasterStart.size();
        Bytes command = {0x1B, '*', 'b'};
        command.insert(command.end(), c.digits.begin(), c.digits.end());
        command.push_back('W');
        // The mask walks from the top dot down and becomes 0 after the eighth shift, which ends
        // the loop.
        for (uint8_t rowMask = 0x80; rowMask != 0; rowMask >>= 1) {
            SCOPED_TRACE(rowMask);
            EXPECT_EQ(slice(out, at, command.size()), command);
            at += command.size();
            // The zero, a row at a time: three blank dots, then its five columns.
            uint8_t bits = 0;
            // Five shifts leave bits 7 to 5 at zero and put the first column in bit 4, the last in
            // bit 0. A row with only its outer two columns dark gives 0x11.
            for (uint8_t column : glyph('0'))
                bits = static_cast<uint8_t>((bits << 1) | ((column & rowMask) != 0));
            EXPECT_EQ(slice(out, at, c.count), Bytes(c.count, bits));
            at += c.count;
            EXPECT_EQ(slice(out, at, kEndRaster.size()), kEndRaster);
            at += kEndRaster.size();
        }
        // Comparing all that is left also shows that nothing follows the five blank rows. With
        // them a line is 13 rows high.
        EXPECT_EQ(slice(out, at, out.size() - at), repeated(kBlankRasterRow, 5));
    }
}

// Lines of different characters, of lengths around the eight characters a
// LASERJET line builds at once and the cell an EPSON line copies whole: each
// character's dots where a character at a time would put them.
TEST_F(PrinterDriverTest, EveryCharacterOfALineIsDrawnInItsOwnPlace) {
    // 8 and 16 fill whole groups of eight; the others leave a rest, such as 75, which is nine
    // groups and 3 characters.
    for (size_t count : std::vector<size_t>{1, 7, 8, 9, 15, 16, 17, 63, 75}) {
        SCOPED_TRACE(count);
        Bytes text(count);
        // 37 and 200 have no common factor, so up to 200 positions get different codes, here
        // between 0x21 and 0xE8. For i = 6, 222 % 200 = 22 gives code 0x37.
        for (size_t i = 0; i < count; ++i) text[i] = static_cast<uint8_t>(0x21 + (i * 37) % 200);

        const Bytes epson = lineBytes(kEpson, text);
        ASSERT_EQ(epson.size(), 4 + 6 * count + 2);
        for (size_t i = 0; i < count; ++i) {
            Bytes cell = glyph(text[i]);
            cell.push_back(0x00);
            EXPECT_EQ(slice(epson, 4 + 6 * i, 6), cell) << "character " << i;
        }
        EXPECT_EQ(slice(epson, 4 + 6 * count, 2), (Bytes{0x0D, 0x0A}));

        const Bytes laserJet = lineBytes(kLaserJet, text);
        const std::string digits = std::to_string(count);
        const size_t rowBytes = 3 + digits.size() + 1 + count + 4;
        ASSERT_EQ(laserJet.size(), kRasterStart.size() + 8 * rowBytes + 5 * kBlankRasterRow.size());
        for (size_t row = 0; row < 8; ++row) {
            // Offset of the row's first data byte, past its own command. For 9 characters a row is
            // 3 + 1 + 1 + 9 + 4 = 18 bytes, so row 2 has its dots at 11 + 36 + 5 = 52.
            const size_t dots = kRasterStart.size() + row * rowBytes + 3 + digits.size() + 1;
            Bytes expected;
            for (uint8_t code : text) {
                uint8_t bits = 0;
                for (uint8_t column : glyph(code))
                    bits = static_cast<uint8_t>((bits << 1) | ((column & (0x80 >> row)) != 0));
                expected.push_back(bits);
            }
            EXPECT_EQ(slice(laserJet, dots, count), expected) << "row " << row;
            EXPECT_EQ(slice(laserJet, dots + count, 4), kEndRaster) << "row " << row;
        }
        EXPECT_EQ(slice(laserJet, laserJet.size() - 5 * kBlankRasterRow.size(),
                        5 * kBlankRasterRow.size()),
                  repeated(kBlankRasterRow, 5));
    }
}

TEST_F(PrinterDriverTest, FiftySevenLinesMakeOnePageAndOnlyLaserJetEjectsIt) {
    const Bytes text = {'P', 'A', 'G', 'E'};
    for (PrinterKind kind : {kEpson, kLaserJet}) {
        SCOPED_TRACE(kind);
        const Bytes one = lineBytes(kind, text);
        // Measuring the sample line has already counted one line. Without this the page would be
        // full after 56 more and the form feed would come too early.
        setPrintedLines(0);
        printer_->bytes.clear();
        for (int i = 0; i < 57; ++i) {
            ASSERT_EQ(
                printerOf(kind).printTextLine(text.data(), static_cast<uint16_t>(text.size())),
                kDone);
        }
        Bytes expected = repeated(one, 57);
        // The form feed comes straight after the 57th line, with no call to end the job.
        if (kind == kLaserJet) expected.push_back(0x0C);
        EXPECT_EQ(printer_->bytes, expected);
        EXPECT_EQ(printedLines(), 0);
        EXPECT_EQ(printerOf(kind).printBlankLine(), kDone);
        EXPECT_EQ(printedLines(), 1);
    }
}

TEST_F(PrinterDriverTest, TheFirstJobResetsThePrinterAndEveryJobEndsItsPage) {
    const Bytes text = {'O', 'K'};
    struct Case {
        PrinterKind kind;
        Bytes reset;
        Bytes pageEnd;
    };
    const Case cases[] = {
        {kEpson, {0x1B, 0x32, 0x0D, 0x0A}, {}},
        {kLaserJet, {0x1B, 0x45}, {0x0C}},
        {static_cast<PrinterKind>(7), {0x1B, 0x32, 0x0D, 0x0A}, {}}};  // any other kind is EPSON
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        printer_->setResetPending(true);
        setPrintedLines(0);
        // The sample is taken while the reset is still pending. Only job() sends the reset, so the
        // sample must not contain its bytes.
        const Bytes line = lineBytes(c.kind, text);
        setPrintedLines(0);
        printer_->bytes.clear();
        printer_->jobEnds.clear();

        ASSERT_EQ(job(c.kind, text, 2), kDone);
        EXPECT_FALSE(printer_->resetPending());
        Bytes first = c.reset;
        const Bytes lines = repeated(line, 2);
        first.insert(first.end(), lines.begin(), lines.end());
        first.insert(first.end(), c.pageEnd.begin(), c.pageEnd.end());
        EXPECT_EQ(printer_->bytes, first);
        EXPECT_EQ(printedLines(), 0);
        // The job end is reported once, at the position after the last byte, so a form feed still
        // belongs to the job it closes.
        EXPECT_EQ(printer_->jobEnds, (std::vector<size_t>{first.size()}));

        ASSERT_EQ(job(c.kind, text, 2), kDone);
        Bytes second = lines;
        second.insert(second.end(), c.pageEnd.begin(), c.pageEnd.end());
        // The good first job cleared the pending reset, so the second job starts directly with its
        // text.
        EXPECT_EQ(slice(printer_->bytes, first.size(), printer_->bytes.size() - first.size()),
                  second);

        // A job that fills its page exactly ejects it once, and a job that
        // printed nothing ejects nothing.
        printer_->bytes.clear();
        // The last line has already ejected the page and set the count to 0, so ending the job
        // must not send a second form feed.
        ASSERT_EQ(job(c.kind, text, kLinesPerPage), kDone);
        Bytes full = repeated(line, kLinesPerPage);
        full.insert(full.end(), c.pageEnd.begin(), c.pageEnd.end());
        EXPECT_EQ(printer_->bytes, full);
        printer_->bytes.clear();
        ASSERT_EQ(job(c.kind, text, 0), kDone);
        EXPECT_TRUE(printer_->bytes.empty());
    }
}

TEST_F(PrinterDriverTest, APrinterOffLineHoldsTheLineUntilEsc) {
    const Bytes text = {'W', 'A', 'I', 'T'};
    link::armAbort();
    // The printer takes bytes until 10 have been captured and refuses the eleventh, and each
    // repeat of it.
    printer_->refuseFrom = 10;
    // The driver keeps offering the refused byte, so something has to stop it: Esc is typed on the
    // 30th refusal, from inside the send itself.
    printer_->onRefusal = [this] {
        if (printer_->refusals == 30) typeEsc();
    };
    EXPECT_EQ(printerOf(kLaserJet).printTextLine(text.data(), 4), kTimeout);
    EXPECT_TRUE(link::abortRequested());
    EXPECT_GE(printer_->refusals, 30u);
    // The refused byte was never captured, and after Esc nothing more of the line was sent.
    EXPECT_EQ(printer_->bytes.size(), 10u);
    EXPECT_EQ(printedLines(), 1) << "a failed line is counted too";
    EXPECT_EQ(platform::keyAvailable(), 0) << "Esc was taken by the abort watch";
}

TEST_F(PrinterDriverTest, AByteNotTakenInTimeIsSentAgainWhenThePrinterComesBack) {
    const Bytes text = {'B', 'A', 'C', 'K'};
    for (PrinterKind kind : {kEpson, kLaserJet}) {
        SCOPED_TRACE(kind);
        const Bytes clean = lineBytes(kind, text);
        printer_->refuseFrom = 10;
        printer_->refusals = 0;
        printer_->onRefusal = [this] {
            // The fifth refusal lifts the limit, so the sixth try goes through. The limit also
            // stays lifted for the clean sample of the next printer kind.
            if (printer_->refusals == 5) printer_->refuseFrom = SIZE_MAX;
        };
        // Equal streams mean the refused byte was neither lost nor sent twice.
        EXPECT_EQ(lineBytes(kind, text), clean);
        EXPECT_EQ(printer_->refusals, 5u);
    }
}

TEST_F(PrinterDriverTest, AnErrorOrThePaperEndFailsAtOnce) {
    const Bytes text = {'E'};
    // 0x18 and 0x30 each add one bit to 0x10, and 0x38 has both. Either bit alone must end the
    // line.
    for (uint8_t refusal : {uint8_t{0x18}, uint8_t{0x30}, uint8_t{0x38}}) {
        SCOPED_TRACE(refusal);
        printer_->bytes.clear();
        printer_->refusals = 0;
        printer_->refuseFrom = 3;
        printer_->refusal = refusal;
        EXPECT_EQ(printerOf(kEpson).printTextLine(text.data(), 1), kTimeout);
        // A single refusal means there was no second try and no wait for Esc.
        EXPECT_EQ(printer_->refusals, 1u);
        // For one character the header is 1B 4B 06 00, so the line stops inside it, with its last
        // byte refused.
        EXPECT_EQ(printer_->bytes.size(), 3u);
    }
}

TEST_F(PrinterDriverTest, EscTypedBeforeALineSendsNothing) {
    const Bytes text = {'N', 'O'};
    link::armAbort();
    typeEsc();
    EXPECT_EQ(printerOf(kEpson).printTextLine(text.data(), 2), kTimeout);
    // The abort is noticed before the first byte, so not even part of a header reaches the
    // printer. The line is counted all the same.
    EXPECT_TRUE(printer_->bytes.empty());
    EXPECT_EQ(printedLines(), 1);
}

TEST_F(PrinterDriverTest, StatusIsMaskedToTheBitsThatMatter) {
    printer_->readyStatus = 0xD0;  // not busy and acknowledge are ignored
    EXPECT_EQ(printerStatus(backend()), 0x10);
    printer_->readyStatus = 0x37;
    // 0x37 loses 0x06 and keeps 0x31; together with the value above, 0xC0 and 0x06 are seen to be
    // dropped.
    EXPECT_EQ(printerStatus(backend()), 0x31);
}

// The codes a printed line shows, found by matching each cell's dots against
// the font; codes drawn alike read as the first of them.
class FontReader {
  public:
    FontReader() {
        // Counting down lets a lower code overwrite a higher one with the same dots, which is how
        // the first of them wins. Code 0 is left out because codeOf returns it for no match.
        for (int code = kGlyphCount; code >= 1; --code) {
            std::array<uint8_t, 5> key{};
            for (int i = 0; i < 5; ++i)
                key[static_cast<size_t>(i)] = glyphColumns(static_cast<uint8_t>(code))[i];
            codes_[key] = static_cast<uint8_t>(code);
        }
    }
    // 0 when no glyph has these dots.
    uint8_t codeOf(const std::array<uint8_t, 5>& cell) const {
        auto it = codes_.find(cell);
        return it == codes_.end() ? 0 : it->second;
    }

  private:
    std::map<std::array<uint8_t, 5>, uint8_t> codes_;
};

// The reader can only name one code of a group with equal dots, so the page test needs this to
// accept the others.
bool drawnAlike(uint8_t a, uint8_t b) {
    return glyph(a) == glyph(b);
}

TEST_F(PrinterDriverTest, EveryCodeReadsBackFromThePrintedPage) {
    std::vector<Bytes> lines(1);
    for (int code = 1; code <= kGlyphCount; ++code) {
        // A new line is opened only when another code is waiting, so the last line is never empty.
        if (lines.back().size() == 75) lines.emplace_back();
        lines.back().push_back(static_cast<uint8_t>(code));
    }
    const FontReader reader;
    for (PrinterKind kind : {kEpson, kLaserJet}) {
        SCOPED_TRACE(kind);
        printer_->bytes.clear();
        for (const Bytes& line : lines) {
            ASSERT_EQ(
                printerOf(kind).printTextLine(line.data(), static_cast<uint16_t>(line.size())),
                kDone);
        }
        // The local variable hides the member function of the same name within its own
        // initializer, so the call needs this->.
        const platform::PrintedStream printed = this->printed();
        ASSERT_EQ(printed.pages.size(), 1u);
        EXPECT_EQ(printed.laserJet, kind == kLaserJet);
        const platform::PrintedPage& page = printed.pages[0];
        const auto& runs = printed.runs;
        // EPSON: one bit image a line. LASERJET: eight rows a line, then five blank rows.
        const size_t runsPerLine = kind == kLaserJet ? 13 : 1;
        // The indexes into runs below rely on this count, hence ASSERT.
        ASSERT_EQ(runs.size(), lines.size() * runsPerLine);
        for (size_t l = 0; l < lines.size(); ++l) {
            for (size_t i = 0; i < lines[l].size(); ++i) {
                std::array<uint8_t, 5> cell{};
                for (int c = 0; c < 5; ++c) {
                    for (int r = 0; r < 8; ++r) {
                        bool dark = false;
                        if (kind == kLaserJet) {
                            const platform::PrintedRun& row =
                                runs[l * runsPerLine + static_cast<size_t>(r)];
                            // Each character is 8 dots wide with 3 blank dots first: column 4 of
                            // character 2 is at 16 + 3 + 4 = 23. Each row is a run of its own and
                            // brings its own y.
                            dark = page.dark(row.x + 8 * static_cast<int>(i) + 3 + c, row.y);
                        } else {
                            // A single-density column is two dots of the page wide.
                            const platform::PrintedRun& image = runs[l];
                            // Here the cell is 6 columns of two dots, so column 4 of character 2
                            // starts at 2 * (12 + 4) = 32. The eight rows lie below each other in
                            // one run.
                            dark =
                                page.dark(image.x + 2 * (6 * static_cast<int>(i) + c), image.y + r);
                        }
                        // Rebuilds the font's column byte, top dot in 0x80, so that the cell can
                        // be looked up as it is.
                        if (dark) cell[static_cast<size_t>(c)] |= static_cast<uint8_t>(0x80 >> r);
                    }
                }
                const uint8_t printed_code = reader.codeOf(cell);
                const uint8_t code = lines[l][i];
                EXPECT_TRUE(printed_code == code ||
                            (printed_code != 0 && drawnAlike(printed_code, code)))
                    << "code " << int(code) << " read as " << int(printed_code);
            }
        }
    }
}

}  // namespace
}  // namespace korvex::print
