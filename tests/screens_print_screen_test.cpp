// The Print Data Files screen, headless, with a capturing printer: marking
// group files and printing them into the status list, a damaged file ending
// the job, a printer error answered with a retry, and a printer not ready.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_stream.h"
#include "platform/terminal/keyboard.h"
#include "print/printer_driver.h"
#include "screens/print_screen.h"
#include "state/app_state.h"
#include "tests/support/print_items_text.h"
#include "tests/support/printed_lines.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
using korvex::testing::PageLine;
using korvex::testing::Snapshot;
using korvex::testing::varEntry;
namespace keys = platform::keys;

const uint16_t kGrouped = keys::ch('G');

class PrintScreenTest : public korvex::testing::ScreenRig {
  protected:
    void SetUp() override {
        ScreenRig::SetUp();
        auto capture = std::make_unique<platform::CapturePrinter>();
        printer_ = capture.get();
        usePrinter(std::move(capture));
    }
    void TearDown() override { ScreenRig::TearDown(); }

    static std::string statusRow(const Snapshot& s, int r) { return s.text(25, 7 + r, 32); }
    static std::string listMark(const Snapshot& s, int r) { return s.text(5, 7 + r, 1); }
    // The header box's free row: the reason of the highlighted status row.
    static std::string reasonLine(const Snapshot& s) {
        std::string text = s.text(2, 2, 77);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // A group file holding one real.
    static void writeGroup(const std::string& name, const std::string& variable, bool damaged) {
        Bytes image =
            korvex::testing::varFileImage(varEntry(0, variable, korvex::testing::realBytes("7")));
        if (damaged) image.back() ^= 0x01;
        ASSERT_TRUE(korvex::testing::writeBytes(name, image)) << name;
    }

    platform::PrintedStream printed() const {
        return platform::interpretPrinterStream(printer_->bytes.data(), printer_->bytes.size());
    }

    platform::CapturePrinter* printer_ = nullptr;
};

TEST_F(PrintScreenTest, ADamagedFileEndsTheJobAfterTheFilesBeforeIt) {
    writeGroup("AAA.47G", "A", false);
    writeGroup("BBB.47G", "B", true);
    writeGroup("CCC.47G", "C", false);
    settings().printer = print::kLaserJet;
    script({kGrouped, keys::kF3, keys::kF1, keys::kUp, keys::kDown, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
    ASSERT_EQ(keysTyped(), 7u);

    const Snapshot& list = wait(1);
    EXPECT_TRUE(list.shows("Print Data Files"));
    EXPECT_TRUE(list.shows("F1-Print"));
    EXPECT_TRUE(list.shows("F4-All-"));
    EXPECT_EQ(listMark(wait(2), 0), "\xFE");
    EXPECT_EQ(listMark(wait(2), 2), "\xFE");

    const Snapshot& result = wait(3);
    EXPECT_EQ(result.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(statusRow(result, 0), "AAA      GROUP   Done           ");
    EXPECT_EQ(statusRow(result, 1), "BBB      GROUP   Invalid File   ");
    EXPECT_EQ(statusRow(result, 2), std::string(32, ' '));
    // The reason follows the highlight: the damaged file's, none for the
    // file printed, the damaged file's again.
    EXPECT_EQ(reasonLine(result), "BBB: not a valid variable file");
    EXPECT_EQ(reasonLine(wait(4)), "");
    EXPECT_EQ(reasonLine(wait(5)), "BBB: not a valid variable file");

    // Back in the list with the marks kept, and no reason left.
    EXPECT_TRUE(wait(6).shows("F1-Print"));
    EXPECT_EQ(listMark(wait(6), 1), "\xFE");
    EXPECT_EQ(reasonLine(wait(6)), "");

    // Only the first file printed, and its page was ejected at the end.
    const platform::PrintedStream out = printed();
    EXPECT_EQ(korvex::testing::laserJetPrintedLines(out),
              (std::vector<PageLine>{{0, "A         7"}}));
    ASSERT_FALSE(printer_->bytes.empty());
    EXPECT_EQ(printer_->bytes.back(), 0x0C);
}

TEST_F(PrintScreenTest, APrinterErrorAnsweredWithRetryLeavesOneRow) {
    // The file's name is lower case on disk: it is opened by that name.
    writeGroup("aaa.47g", "A", false);
    printer_->refuseFrom = 20;
    printer_->refusal = platform::kPrinterSelected | platform::kPrinterIoError;
    // The printer comes back while the error box waits for the answer.
    script({kGrouped, keys::kF1, keys::kEnter, keys::kEsc, keys::kEsc}, [this](size_t wait) {
        if (wait == 2) {
            printer_->refuseFrom = SIZE_MAX;
            printer_->bytes.clear();
        }
    });
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
    ASSERT_EQ(keysTyped(), 5u);

    EXPECT_EQ(statusRow(wait(2), 0), "aaa      GROUP   Printer Error  ");
    const Snapshot& result = wait(3);
    EXPECT_EQ(statusRow(result, 0), "aaa      GROUP   Done           ");
    EXPECT_EQ(statusRow(result, 1), std::string(32, ' '));
    // F1 with nothing marked printed the current file and marked it.
    EXPECT_EQ(listMark(wait(4), 0), "\xFE");

    // The retry reset the printer and printed the file from its start.
    ASSERT_GE(printer_->bytes.size(), 2u);
    EXPECT_EQ(printer_->bytes[0], 0x1B);
    EXPECT_EQ(printer_->bytes[1], '2');
    EXPECT_EQ(korvex::testing::epsonPrintedLines(printed()),
              (std::vector<std::string>{"A         7"}));
}

// Output the printer cannot deliver at the end of a file fails that file's
// row with the error box.
TEST_F(PrintScreenTest, OutputNotDeliveredAtTheEndOfAFileIsAPrinterError) {
    writeGroup("AAA.47G", "A", false);
    printer_->deliverStatus = platform::kPrinterReady | platform::kPrinterIoError;
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
    ASSERT_EQ(keysTyped(), 5u);
    EXPECT_TRUE(wait(2).shows("PRINTER ERROR."));
    EXPECT_EQ(statusRow(wait(2), 0), "AAA      GROUP   Printer Error  ");
    EXPECT_EQ(statusRow(wait(3), 0), "AAA      GROUP   Printer Error  ");
    EXPECT_TRUE(printer_->resetPending());
}

// A job that cannot be delivered at its end (a print command that fails)
// fails the last row printed, with the error box.
TEST_F(PrintScreenTest, AJobNotDeliveredAtItsEndFailsTheLastRow) {
    writeGroup("AAA.47G", "A", false);
    writeGroup("BBB.47G", "B", false);
    printer_->endJobStatus = platform::kPrinterReady | platform::kPrinterIoError;
    script({kGrouped, keys::kF3, keys::kF1, keys::kEnter, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
    ASSERT_EQ(keysTyped(), 6u);
    EXPECT_TRUE(wait(3).shows("PRINTER ERROR."));
    const Snapshot& result = wait(4);
    EXPECT_EQ(statusRow(result, 0), "AAA      GROUP   Done           ");
    EXPECT_EQ(statusRow(result, 1), "BBB      GROUP   Printer Error  ");
    EXPECT_EQ(reasonLine(result), "BBB: the printer failed");
    EXPECT_EQ(printer_->jobEnds.size(), 1u);
    EXPECT_TRUE(printer_->resetPending());
}

// Esc in the PrinterNotReadyBox prints nothing. The box's free last row
// says how to give a printer when none is configured at all, and nothing
// for a printer that is there but not ready.
TEST_F(PrintScreenTest, EscWhileThePrinterIsNotReadyPrintsNothing) {
    struct Case {
        const char* what;
        bool noneConfigured;
        std::string lastRow;  // the box's row 5, inside its border
    };
    const Case cases[] = {
        {"out of paper", false, std::string(38, ' ')},
        {"no printer at all", true, "  No printer set: KORVEX_PRINTER=DEST "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeGroup("AAA.47G", "A", false);
        printer_->readyStatus = platform::kPrinterSelected | platform::kPrinterOutOfPaper;
        if (c.noneConfigured) {
            // The capture goes: the stand-in takes no byte at all.
            usePrinter(platform::openPrinterTarget(""));
            printer_ = nullptr;
        }
        script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
        EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
        ASSERT_EQ(keysTyped(), 4u);
        const Snapshot& box = wait(2);
        EXPECT_EQ(box.text(24, 15, 29), "ERROR.  Printer is not ready.");
        EXPECT_EQ(box.text(24, 18, 9), "is ready.");
        EXPECT_EQ(box.text(21, 19, 38), c.lastRow);
        EXPECT_TRUE(wait(3).shows("F1-Print"));
        EXPECT_EQ(listMark(wait(3), 0), " ");
        if (printer_ != nullptr) {
            EXPECT_TRUE(printer_->bytes.empty());
        }
    }
}

TEST_F(PrintScreenTest, LeftInThePullDownComesBackAsTheKey) {
    script({keys::kLeft});
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), keys::kLeft);
}

}  // namespace
