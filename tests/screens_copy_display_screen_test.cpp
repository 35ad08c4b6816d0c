// The Copy Display screen, headless, against the simulated calculator on a
// virtual cable: the status list of many copies, saving over an existing
// file, Esc and a silent calculator during the request, and printing to a
// capturing printer read back by the stream interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "export/tiff_writer.h"
#include "link/line_driver.h"
#include "link/screen_image.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_stream.h"
#include "platform/terminal/keyboard.h"
#include "print/image_print.h"
#include "print/printer_driver.h"
#include "screens/copy_display_screen.h"
#include "sim/calc_faults.h"
#include "state/app_state.h"
#include "tests/support/send_fixture.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
using korvex::testing::operator+;
using korvex::testing::Snapshot;
using korvex::testing::typed;
namespace keys = platform::keys;

const uint16_t kSmall = keys::ch('S');
const uint16_t kLarge = keys::ch('L');
const uint16_t kTiff = keys::ch('T');
const uint16_t kEnter = keys::kEnter;
const uint16_t kEsc = keys::kEsc;
const uint16_t kCopy = keys::kF1;

// Empties the data directory, so that each case of a loop starts as a test
// does.
void emptyDirectory() {
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::error_code ignored;
        std::filesystem::remove_all(e.path(), ignored);
    }
}

class CopyDisplayTest : public korvex::send_test::SendTest {
  protected:
    void SetUp() override {
        emptyDirectory();
        SendTest::SetUp();
        calc_.display() = zq47::Calculator::defaultDisplay();
        calc_.display()[0] = 0xFF;
        original_ = calc_.display();
    }

    void addFault(const char* text) {
        zq47::Fault fault;
        std::string error;
        ASSERT_TRUE(zq47::parseFault(text, fault, error)) << error;
        calc_.faults().add(fault);
    }

    // A capturing printer in place of the one start-up chose.
    platform::CapturePrinter& capturePrinter() {
        auto capture = std::make_unique<platform::CapturePrinter>();
        platform::CapturePrinter& p = *capture;
        usePrinter(std::move(capture));
        return p;
    }

    // The TIFF file of a calculator display; by default of the one shown now.
    Bytes tiffOf(const zq47::DisplayImage& display) const {
        link::ScreenImage image;
        std::copy(display.begin(), display.end(), image.begin());
        const display_export::TiffFile tiff = display_export::buildTiff(image);
        return Bytes(tiff.begin(), tiff.end());
    }
    Bytes tiffOfTheDisplay() const { return tiffOf(calc_.display()); }

    zq47::DisplayImage original_{};
    Bytes questionSawFile_;
};

TEST_F(CopyDisplayTest, EighteenCopiesScrollSoThatTheLastSeventeenStayVisible) {
    // Each copy saved under a name of its own: PA to PR.
    std::vector<uint16_t> presses = {kTiff};
    for (char c = 'a'; c < 'a' + 18; ++c) {
        presses = presses + std::vector<uint16_t>{kCopy} + typed(std::string("p") + c + " ") +
                  std::vector<uint16_t>{kEnter};
    }
    presses.push_back(kEsc);
    startCalculator();
    script(presses);
    EXPECT_EQ(
        screens::copyDisplay(desktop(), line(), settings(), ScreenRig::printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), presses.size());

    const Snapshot& first = wait(1);
    EXPECT_TRUE(shows(first, "Copy Display to"));
    EXPECT_TRUE(shows(first, "TIFF file"));
    EXPECT_TRUE(shows(first, "F1-Copy Display"));
    EXPECT_EQ(first.text(25, 6, 23), "Name     Type    Status");

    // The name dialog of the first copy offers COPYDISP on a row that is
    // receiving no more.
    EXPECT_EQ(statusRow(wait(2), 0).substr(0, 13), "COPYDISP TIFF");

    // Before the last key: PB (the second copy) at the top, PR at the bottom.
    const Snapshot& last = wait(presses.size() - 1);
    for (int r = 0; r < 17; ++r) {
        SCOPED_TRACE(r);
        const std::string name = std::string("P") + static_cast<char>('B' + r);
        EXPECT_EQ(statusRow(last, r), name + "       TIFF    Done           ");
    }
    const Bytes expected = tiffOfTheDisplay();
    for (char c = 'A'; c < 'A' + 18; ++c) {
        EXPECT_EQ(korvex::testing::fileBytes(std::string("P") + c + ".TIF"), expected) << c;
    }
    EXPECT_EQ(desktop().StatusWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
}

TEST_F(CopyDisplayTest, AnExistingFileIsReplacedOrKeptOnlyAsTheUserSays) {
    startCalculator();
    // Three copies under the offered name: the first makes COPYDISP.TIF, the
    // second finds it and is renamed to NEW, the third overwrites it with
    // the display as it is then.
    const std::vector<uint16_t> keys =
        std::vector<uint16_t>{kTiff, kCopy, kEnter, kCopy, kEnter, keys::ch('R')} + typed("new") +
        std::vector<uint16_t>{kEnter, kCopy, kEnter, keys::ch('O'), kEsc};
    script(keys, [this](size_t i) {
        if (i == 10) calc_.display()[0] = 0x00;
        if (i == 12) questionSawFile_ = korvex::testing::fileBytes("COPYDISP.TIF");
    });
    EXPECT_EQ(
        screens::copyDisplay(desktop(), line(), settings(), ScreenRig::printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), keys.size());

    // The second copy: the question names the file; RENAME asks for a whole
    // new name in a blank field, so NEW is NEW and not NEWYDISP.
    EXPECT_TRUE(shows(wait(5), "File  COPYDISP.TIF  already exists."));
    EXPECT_TRUE(shows(wait(6), "Please enter the filename"));
    EXPECT_EQ(wait(6).text(30, 19, 8), "        ");

    const Snapshot& third = wait(12);
    EXPECT_EQ(statusRow(third, 0), "COPYDISP TIFF    Done           ");
    EXPECT_EQ(statusRow(third, 1), "NEW      TIFF    Done           ");
    EXPECT_EQ(statusRow(third, 2).substr(0, 26), "COPYDISP TIFF    Storing  ");
    EXPECT_EQ(questionSawFile_, tiffOf(original_)) << "replaced before the user said so";

    EXPECT_EQ(statusRow(wait(13), 2), "COPYDISP TIFF    Done           ");
    EXPECT_EQ(korvex::testing::fileBytes("COPYDISP.TIF"), tiffOfTheDisplay());
    EXPECT_NE(tiffOfTheDisplay(), tiffOf(original_));
    EXPECT_EQ(korvex::testing::fileBytes("NEW.tif"), tiffOf(original_));
}

TEST_F(CopyDisplayTest, AFailedRequestEndsOnlyThatCopy) {
    struct Case {
        const char* what;
        const char* fault;
        bool typeEsc;
        const char* word;
        const char* reason;  // the header box's free row after the copy
    };
    const Case cases[] = {
        {"Esc while the image is awaited", "pause:3000,on=data", true, "User Abort     ",
         "interrupted"},
        {"calculator silent after its acknowledgement", "silent:8", false, "Transmit Error ",
         "the calculator did not answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        addFault(c.fault);
        startCalculator();
        bool typedEsc = false;
        if (c.typeEsc) {
            headless().setPollFeeder([&](platform::HeadlessTerminal& t) {
                if (!typedEsc && keysTyped() == 2 && link::linkArmed()) {
                    typedEsc = true;
                    t.pushTypedKey(keys::kEsc);
                }
            });
        }
        script({kTiff, kCopy, kEsc});
        EXPECT_EQ(
            screens::copyDisplay(desktop(), line(), settings(), ScreenRig::printer(), remembered()),
            0);
        headless().setPollFeeder(nullptr);
        EXPECT_EQ(typedEsc, c.typeEsc);
        ASSERT_EQ(keysTyped(), 3u);
        // No name asked for, nothing saved, and the screen still open.
        EXPECT_EQ(statusRow(wait(2), 0), std::string("COPYDISP TIFF    ") + c.word);
        std::string reason = wait(2).text(2, 2, 77);
        reason.erase(reason.find_last_not_of(' ') + 1);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(shows(wait(2), "F1-Copy Display"));
        EXPECT_TRUE(korvex::testing::fileBytes("COPYDISP.TIF").empty());
    }
}

// Where the framed image lies on a printed page: the page dots per bitmap
// dot, and the dot of the page where the frame's top left corner is.
struct Placement {
    int across;
    int down;
};

// Compares a page with the framed display at the given scale; the frame's
// corner (framed dot (6, 2)) is found as the page's first dark dot.
void expectFramedDisplayOnPage(const platform::PrintedPage& page, const print::FramedImage& framed,
                               const Placement& p) {
    int top = -1, left = page.width;
    for (int y = 0; y < page.height && top < 0; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.dark(x, y)) {
                top = y;
                left = std::min(left, x);
            }
    ASSERT_GE(top, 0) << "nothing printed";
    const int originX = left - 6 * p.across;
    const int originY = top - 2 * p.down;
    int mismatches = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const int fx = x - originX, fy = y - originY;
            const bool expected = fx >= 0 && fy >= 0 && framed.dotDark(fx / p.across, fy / p.down);
            if (page.dark(x, y) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "dot " << x << "," << y;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(CopyDisplayTest, PrintsTheFramedDisplaySmallOnEpsonAndLargeOnLaserJet) {
    struct Case {
        const char* what;
        print::PrinterKind kind;
        uint16_t destination;
        const char* type;
        Placement placement;
    };
    const Case cases[] = {
        {"small on EPSON", print::kEpson, kSmall, "SMALL", {3, 2}},
        {"large on LASERJET", print::kLaserJet, kLarge, "LARGE", {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        platform::CapturePrinter& printer = capturePrinter();
        settings().printer = c.kind;
        startCalculator();
        script({c.destination, kCopy, kEsc});
        EXPECT_EQ(
            screens::copyDisplay(desktop(), line(), settings(), ScreenRig::printer(), remembered()),
            0);
        EXPECT_EQ(statusRow(wait(2), 0), std::string("COPYDISP ") + c.type + "   Done           ");

        ASSERT_EQ(printer.jobEnds.size(), 1u);
        const platform::PrintedStream printed =
            platform::interpretPrinterStream(printer.bytes.data(), printer.bytes.size());
        EXPECT_EQ(printed.laserJet, c.kind == print::kLaserJet);
        ASSERT_EQ(printed.pages.size(), 1u);
        // The display the calculator showed, framed as the printer got it.
        expectFramedDisplayOnPage(
            printed.pages[0],
            print::frameImage(calc_.display().data(), calc_.display().size(), true), c.placement);
        // A reset first (pending since start-up); LASERJET ends with its
        // page ejected.
        const Bytes reset = c.kind == print::kEpson ? Bytes{0x1B, 0x32} : Bytes{0x1B, 'E'};
        EXPECT_TRUE(std::equal(reset.begin(), reset.end(), printer.bytes.begin()));
        if (c.kind == print::kLaserJet) {
            EXPECT_EQ(printer.bytes.back(), 0x0C);
        }
    }
}

TEST_F(CopyDisplayTest, PrinterNotReadyOrFailingGivesPrinterErrorAndTheNextPrintResetsFirst) {
    platform::CapturePrinter& printer = capturePrinter();
    printer.readyStatus = platform::kPrinterIoError;
    startCalculator();
    // Copy 1: printer not ready, Esc in its box. Copy 2: refused in the
    // middle of the image. Copy 3: prints, starting with a reset.
    script({kSmall, kCopy, kEsc, kCopy, kCopy, kEsc}, [&printer](size_t i) {
        if (i == 2) {
            printer.readyStatus = platform::kPrinterReady;
            printer.refuseFrom = 200;
            printer.askGiveUp = false;
        }
        if (i == 4) printer.refuseFrom = SIZE_MAX;
    });
    EXPECT_EQ(
        screens::copyDisplay(desktop(), line(), settings(), ScreenRig::printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 6u);

    EXPECT_TRUE(shows(wait(2), "Printer"));
    EXPECT_EQ(statusRow(wait(3), 0), "COPYDISP SMALL   Printer Error  ");
    EXPECT_EQ(statusRow(wait(4), 1), "COPYDISP SMALL   Printer Error  ");
    EXPECT_EQ(statusRow(wait(5), 2), "COPYDISP SMALL   Done           ");

    // Nothing went to the printer that was not ready; two jobs followed.
    ASSERT_EQ(printer.jobEnds.size(), 2u);
    const size_t secondJob = printer.jobEnds[0];
    ASSERT_GT(printer.bytes.size(), secondJob + 2);
    EXPECT_EQ(printer.bytes[secondJob], 0x1B);
    EXPECT_EQ(printer.bytes[secondJob + 1], 0x32);
    const platform::PrintedStream printed = platform::interpretPrinterStream(
        printer.bytes.data() + secondJob, printer.bytes.size() - secondJob);
    ASSERT_EQ(printed.pages.size(), 1u);
    expectFramedDisplayOnPage(
        printed.pages[0], print::frameImage(calc_.display().data(), calc_.display().size(), true),
        {3, 2});
}

}  // namespace
