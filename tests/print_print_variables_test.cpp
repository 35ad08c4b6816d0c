// Printing variables end to end: variables laid out, printed through the
// printer driver on a capturing printer, and read back from the interpreted
// pages; the group-file loop, the receive-buffer position, page room for
// pictures, and the failure step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "platform/printer/printer_map.h"
#include "print/print_variables.h"
#include "tests/support/print_items_text.h"
#include "tests/support/printed_lines.h"
#include "tests/support/printer_rig.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/var_file.h"

namespace korvex::print {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::Bytes;
using korvex::testing::realBytes;
using korvex::testing::varEntry;
using Lines = std::vector<std::string>;
using link::LinkStatus;
namespace st = link::status;

// The text the line reader gives for a blank line, so an expected list can show where blank lines
// fall.
const std::string kBlank = "<blank>";
// Printed after a job, so that the blank line that ends it shows.
const std::string kMarker = "#";

// Joins the encoded reals in the order given. A complex value is two of them, real part first, and
// a matrix or list is its elements one after another.
Bytes reals(std::initializer_list<const char*> values) {
    Bytes b;
    for (const char* v : values) appendBytes(b, realBytes(v));
    return b;
}

// Puts a word in front of the content holding its length in bytes, without the word itself, as
// strings, equations and programs need. Lists differ: their leading word counts elements.
Bytes counted(const Bytes& content) {
    Bytes b;
    appendWord(b, content.size());
    appendBytes(b, content);
    return b;
}

// Prints the variables of the file at path as the print job prints a file:
// the file read whole, then its entries from the first. kind is the file's:
// every variable of a group file prints, only the first of any other.
LinkStatus printVariables(const std::string& path, varfile::FileKind kind, Printer& printer) {
    const varfile::VarFileBytes file = varfile::readVarFile(path);
    if (file.status != st::kDone) return file.status;
    const uint8_t* image = file.image();
    size_t at = 0;
    return printEntries({varfile::varFileData(image), varfile::varFileDataLength(image)}, at, kind,
                        printer);
}

class PrintVariablesTest : public korvex::testing::PrinterRig {
  protected:
    // Prints a group file holding the entries, on EPSON, and reads the
    // lines back with the marker line behind them.
    LinkStatus printGroup(const Bytes& entries, PrinterKind kind = kEpson,
                          varfile::FileKind fileKind = varfile::kind::kGrouped) {
        EXPECT_TRUE(
            korvex::testing::writeBytes("TEST.47G", korvex::testing::varFileImage(entries)));
        return printVariables("TEST.47G", fileKind, printerOf(kind));
    }
    Lines linesWithMarker() {
        const uint8_t marker = static_cast<uint8_t>(kMarker[0]);
        EXPECT_EQ(printerOf(kEpson).printTextLine(&marker, 1), st::kDone);
        Lines lines = korvex::testing::epsonPrintedLines(printed());
        EXPECT_FALSE(lines.empty());
        if (!lines.empty() && lines.back() == kMarker) lines.pop_back();
        return lines;
    }
    // Entries as a receiver holds them, and where printing stands in them.
    struct Received {
        Bytes entries;
        size_t offset = 0;
    };
    static Received received(const Bytes& entries) { return Received{entries, 0}; }
    LinkStatus printReceived(Received& r, varfile::FileKind kind) {
        return printEntries(r.entries, r.offset, kind, printerOf(kEpson));
    }

    korvex::testing::ScratchDir dir_;
};

TEST_F(PrintVariablesTest, LayoutsPrintAndReadBack) {
    Bytes matrix{2, 2};
    appendBytes(matrix, reals({"1", "2", "3", "4"}));
    Bytes list;
    appendWord(list, 11);
    for (int i = 0; i < 11; ++i) appendBytes(list, realBytes("123456"));
    std::string element;
    for (int i = 0; i < 9; ++i) element += " 123456";
    struct Case {
        const char* what;
        Bytes entry;
        Lines lines;  // up to the first blank line
    };
    const Case cases[] = {
        {"real", varEntry(0, "X", realBytes("5")), {"X         5"}},
        {"complex", varEntry(1, "Z", reals({"1", "2"})), {"Z         (1,2)"}},
        {"negative imaginary part",
         varEntry(1, "Z", reals({"1", "-2"})),
         {"Z         (1,\x1A"
          "2)"}},
        {"empty list", varEntry(4, "L1", {0, 0}), {"L1        { }"}},
        {"list that wraps",
         varEntry(4, "L1", list),
         {"L1        {" + element, std::string(12, ' ') + " 123456 123456 }"}},
        {"matrix",
         varEntry(6, "M", matrix),
         {"M         [ [ 1 2 ]", std::string(12, ' ') + "[ 3 4 ] ]"}},
        {"65-character string",
         varEntry(12, "S", counted(Bytes(65, 'a'))),
         {"S        \"" + std::string(65, 'a'), std::string(9, ' ') + "\""}},
        {"empty equation", varEntry(10, "E", {0, 0}), {"E       = "}},
        {"program",
         varEntry(18, "P", counted({0xE9, 0x33, 'A', 0x6F, 0xE3})),
         {" PROGRAM: P", ":Disp A", ":Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer_->bytes.clear();
        printer_->setResetPending(false);
        ASSERT_EQ(printGroup(c.entry), st::kDone);
        Lines lines = linesWithMarker();
        ASSERT_GT(lines.size(), c.lines.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(c.lines.size())), c.lines);
        EXPECT_EQ(lines[c.lines.size()], kBlank);
    }
}

TEST_F(PrintVariablesTest, TheFunctionDatabaseMarksItsSelectedFunction) {
    // The last counted part is the function's expression. Its 0x33 introduces the one-letter name
    // X, as it does for A in the program case above, and 0x4A prints as character \x12.
    Bytes gdb{0x00, 0x00, 0x00};
    appendBytes(gdb, reals({"1", "2", "3", "4", "5", "6"}));
    appendBytes(gdb, Bytes{1, 0x81});
    appendBytes(gdb, counted({0x33, 'X', 0x4A}));
    ASSERT_EQ(printGroup(varEntry(13, "GD", gdb)), st::kDone);
    const Lines lines = linesWithMarker();
    ASSERT_GE(lines.size(), 4u);
    // The reset comes first; the inverse equals sign marks y1 as selected.
    EXPECT_EQ(lines[3], "         y1\x7FX\x12");
    EXPECT_EQ(lines.back(), kBlank);
}

// The file kind passed in decides how much is printed, not the file's content: the same three
// entries give three variables as a group and one as a real.
TEST_F(PrintVariablesTest, AGroupPrintsEveryVariableAndASingleFileOnlyItsFirst) {
    Bytes three = varEntry(0, "A", realBytes("1"));
    appendBytes(three, varEntry(0, "B", realBytes("2")));
    appendBytes(three, varEntry(12, "C", counted({'h', 'i'})));
    ASSERT_EQ(printGroup(three), st::kDone);
    EXPECT_EQ(linesWithMarker(),
              (Lines{"A         1", kBlank, "B         2", kBlank, "C        \"hi\"", kBlank}));

    printer_->bytes.clear();
    ASSERT_EQ(printGroup(three, kEpson, varfile::kind::kReal), st::kDone);
    EXPECT_EQ(linesWithMarker(), (Lines{"A         1", kBlank}));
}

// Type 11 has no layout. A is already on paper when Q fails, and B behind it must not appear,
// unlike the buffer route, where the next call goes on behind such a variable.
TEST_F(PrintVariablesTest, AVariableWithoutALayoutStopsTheFileAfterTheOnesBeforeIt) {
    Bytes entries = varEntry(0, "A", realBytes("1"));
    appendBytes(entries, varEntry(11, "Q", Bytes(4, 0)));
    appendBytes(entries, varEntry(0, "B", realBytes("2")));
    EXPECT_EQ(printGroup(entries), st::kInvalidFile);
    EXPECT_EQ(linesWithMarker(), (Lines{"A         1", kBlank}));
    // The failing path has to disarm the link just as a finished job does.
    EXPECT_FALSE(link::linkArmed());

    // A list whose count runs past its data prints nothing of itself.
    printer_->bytes.clear();
    entries = varEntry(0, "A", realBytes("1"));
    // The count says three elements but only two bytes follow. This is found before the first line
    // goes out, so not even the name L1 is printed.
    appendBytes(entries, varEntry(4, "L1", Bytes{3, 0, 1, 2}));
    EXPECT_EQ(printGroup(entries), st::kInvalidFile);
    EXPECT_EQ(linesWithMarker(), (Lines{"A         1", kBlank}));
}

TEST_F(PrintVariablesTest, FileFailuresComeFromTheReader) {
    EXPECT_EQ(printVariables("NOFILE.47G", varfile::kind::kGrouped, printerOf(kEpson)),
              st::kCantOpen);
    ASSERT_TRUE(korvex::testing::writeBytes("BAD.47G", Bytes(80, 'x')));
    EXPECT_EQ(printVariables("BAD.47G", varfile::kind::kGrouped, printerOf(kEpson)),
              st::kInvalidFile);
    EXPECT_TRUE(printer_->bytes.empty());
}

TEST_F(PrintVariablesTest, APictureAfter45LinesEjectsOnlyTheLaserJetPage) {
    Bytes picture{0xF8, 0x03};
    appendBytes(picture, Bytes(1008, 0x81));
    const uint8_t text[] = {'x', 'y'};
    for (PrinterKind kind : {kEpson, kLaserJet}) {
        SCOPED_TRACE(kind);
        printer_->bytes.clear();
        printer_->setResetPending(false);
        setPrintedLines(0);
        for (int i = 0; i < 45; ++i) ASSERT_EQ(printerOf(kind).printTextLine(text, 2), st::kDone);
        ASSERT_EQ(printGroup(varEntry(17, "PIC1", picture), kind), st::kDone);
        // The count starts again at 12; the caption and the image's line end
        // make 14.
        EXPECT_EQ(printedLines(), 14);
        const platform::PrintedStream out = printed();
        if (kind == kLaserJet) {
            const auto lines = korvex::testing::laserJetPrintedLines(out);
            ASSERT_EQ(lines.size(), 46u);
            EXPECT_EQ(lines[44], (korvex::testing::PageLine{0, "xy"}));
            EXPECT_EQ(lines[45], (korvex::testing::PageLine{1, "PIC1    "}));
        } else {
            EXPECT_EQ(out.pages.size(), 1u);
            const Lines lines = korvex::testing::epsonPrintedLines(out);
            EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"xy", "PIC1    ", "<image>"}));
        }
    }

    // With room left on the page (42 + 14 = 56 lines), nothing is ejected.
    printer_->bytes.clear();
    setPrintedLines(0);
    for (int i = 0; i < 42; ++i) ASSERT_EQ(printerOf(kLaserJet).printTextLine(text, 2), st::kDone);
    ASSERT_EQ(printGroup(varEntry(17, "PIC1", picture), kLaserJet), st::kDone);
    EXPECT_EQ(printedLines(), 56);
    const auto lines = korvex::testing::laserJetPrintedLines(printed());
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[42], (korvex::testing::PageLine{0, "PIC1    "}));
}

TEST_F(PrintVariablesTest, TheFirstVariableResetsThePrinter) {
    ASSERT_TRUE(printer_->resetPending());
    ASSERT_EQ(printGroup(varEntry(0, "X", realBytes("5"))), st::kDone);
    EXPECT_FALSE(printer_->resetPending());
    ASSERT_GE(printer_->bytes.size(), 4u);
    EXPECT_EQ(Bytes(printer_->bytes.begin(), printer_->bytes.begin() + 4),
              (Bytes{0x1B, '2', 0x0D, 0x0A}));
}

TEST_F(PrintVariablesTest, FromTheBufferThePositionMovesPastEachVariable) {
    Bytes entries = varEntry(0, "A", realBytes("1"));
    const size_t second = entries.size();
    appendBytes(entries, varEntry(11, "Q", Bytes(4, 0)));
    const size_t third = entries.size();
    appendBytes(entries, varEntry(12, "C", counted({'h', 'i'})));
    Received position = received(entries);

    EXPECT_EQ(printReceived(position, varfile::kind::kReal), st::kDone);
    EXPECT_EQ(position.offset, second);
    // The variable without a layout is passed over, so the one behind it prints.
    EXPECT_EQ(printReceived(position, varfile::kind::kNone), st::kInvalidFile);
    EXPECT_EQ(position.offset, third);
    EXPECT_EQ(printReceived(position, varfile::kind::kString), st::kDone);
    EXPECT_EQ(position.offset, entries.size());
    EXPECT_EQ(linesWithMarker(), (Lines{"A         1", kBlank, "C        \"hi\"", kBlank}));

    // A position at the end of what was received has nothing to print.
    EXPECT_EQ(printReceived(position, varfile::kind::kReal), st::kInvalidFile);
    EXPECT_EQ(position.offset, entries.size());
}

TEST_F(PrintVariablesTest, FromTheBufferAPrintScreenImagePrintsUnderPrtScrn) {
    // H = 3 and no name: the type, then D = 1024 and the data from offset 7.
    Bytes image{3, 0, 0x00, 0x04, 20, 0x00, 0x04};
    appendBytes(image, Bytes(1024, 0x18));
    Received position = received(image);
    printer_->setResetPending(false);
    EXPECT_EQ(printReceived(position, varfile::kind::kLcd), st::kDone);
    EXPECT_EQ(position.offset, image.size());
    EXPECT_EQ(korvex::testing::epsonPrintedLines(printed()), (Lines{"PrtScrn", "<image>"}));
}

TEST_F(PrintVariablesTest, APrinterFailureOrEscKeepsThePositionAndAsksForAReset) {
    const Bytes entries = varEntry(4, "L1", [] {
        Bytes list;
        appendWord(list, 2);
        appendBytes(list, reals({"1", "2"}));
        return list;
    }());
    struct Case {
        const char* what;
        uint8_t refusal;
        bool typeEsc;
        LinkStatus expected;
    };
    const Case cases[] = {
        {"paper end", platform::kPrinterSelected | platform::kPrinterOutOfPaper, false,
         st::kPrinterError},
        {"I/O error", platform::kPrinterSelected | platform::kPrinterIoError, false,
         st::kPrinterError},
        {"off line, then Esc", platform::kPrinterSelected | platform::kPrinterTimeOut, true,
         st::kUserAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer_->bytes.clear();
        printer_->setResetPending(false);
        printer_->refuseFrom = 40;
        printer_->refusal = c.refusal;
        printer_->onRefusal = c.typeEsc ? std::function<void()>([this] { typeEsc(); }) : nullptr;
        Received position = received(entries);
        EXPECT_EQ(printReceived(position, varfile::kind::kList), c.expected);
        EXPECT_EQ(position.offset, 0u);
        EXPECT_TRUE(printer_->resetPending());
        EXPECT_FALSE(link::linkArmed());

        // The retry resets the printer and prints the variable whole.
        printer_->refuseFrom = SIZE_MAX;
        printer_->onRefusal = nullptr;
        printer_->bytes.clear();
        EXPECT_EQ(printReceived(position, varfile::kind::kList), st::kDone);
        EXPECT_EQ(position.offset, entries.size());
        EXPECT_EQ(linesWithMarker(), (Lines{"L1        { 1 2 }", kBlank}));
        EXPECT_EQ(printer_->bytes[1], '2');  // ESC 2 first
    }
}

// A program of bare line breaks prints more pages than a preview ever kept
// at once: every page is written, and the job is done.
TEST_F(PrintVariablesTest, APreviewOfManyPagesWritesThemAll) {
    usePrinter(platform::openPrinterTarget("preview:pages"));
    printer_ = nullptr;
    const Bytes breaks(kLinesPerPage * 520, 0x6F);
    EXPECT_EQ(printGroup(varEntry(18, "P", counted(breaks)), kLaserJet), st::kDone);
    EXPECT_EQ(printerOf(kLaserJet).endPrintJob(), st::kDone);
    const std::string pages = "pages/print-0001-";
    EXPECT_TRUE(std::filesystem::exists(pages + "501.png"));
    EXPECT_TRUE(std::filesystem::exists(pages + "521.png"));
    EXPECT_FALSE(std::filesystem::exists(pages + "522.png"));
}

}  // namespace
}  // namespace korvex::print
