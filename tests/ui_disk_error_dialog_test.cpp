// The disk error dialog: its texts from the recorded critical error, its two
// forms and its keys, read back from the screen model.
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/critical_error.h"
#include "state/app_state.h"
#include "tests/support/dialog_fixture.h"
#include "ui/disk_error_dialog.h"

namespace korvex::ui {
namespace {

using dialog_test::DialogTest;
using dialog_test::Snapshot;
using dialog_test::typed;
using dialog_test::operator+;
namespace keys = platform::keys;
using Keys = std::vector<uint16_t>;

// Records a critical error, scripts keys and opens the disk error dialog, then checks its answer
// and the screens it showed. The dialog takes no error as an argument: its texts come from what
// was recorded last, so a test records before it opens. The second argument picks the form, 0 with
// Retry and Cancel and 1 with Cancel alone. The answer is 0 to retry and 1 to cancel.
const Keys kUp = {keys::kUp};
const Keys kDown = {keys::kDown};
const Keys kEnter = {keys::kEnter};
const Keys kEsc = {keys::kEsc};

// Both options are padded to 23 characters, so the highlight has the same width on either.
const std::string kRetry = " Retry the operation.  ";
const std::string kCancel = " Cancel the operation. ";

class DiskErrorTest : public DialogTest {
  protected:
    void record(int16_t deviceError, uint16_t errorCode) {
        platform::raiseCriticalError(deviceError, errorCode, nullptr);
    }

    // The option at (28, row): highlighted RED on LIGHTGRAY, or LIGHTGRAY on
    // RED with its letter RED on LIGHTGRAY.
    void expectOption(const Snapshot& s, int row, const std::string& text, bool highlighted) {
        // RED is read from the desktop's colours and not from a constant, so the comparison uses
        // the value the desktop holds.
        EXPECT_EQ(s.text(28, row, static_cast<int>(text.size())), text);
        for (int c = 0; c < static_cast<int>(text.size()); ++c) {
            // The condition groups as (highlighted || c == 1): a highlighted option has these
            // colours in every cell, a plain one only at index 1, its letter.
            const uint8_t want = highlighted || c == 1 ? attr(desktop().colours.RED, LIGHTGRAY)
                                                       : attr(LIGHTGRAY, desktop().colours.RED);
            EXPECT_EQ(s.attr(28 + c, row), want) << text << " at " << c;
        }
    }
};

TEST_F(DiskErrorTest, WriteProtectedDriveAOffersRetryFirst) {
    // Device 0 names drive A and code 0 the write protection text.
    record(0, 0);
    script(kEnter);
    EXPECT_EQ(DiskErrorDialog(desktop(), 0), 0);
    EXPECT_EQ(headless().bells(), 1);
    const Snapshot& s = wait(0);
    EXPECT_EQ(s.text(20, 14, 1), "\xC9");
    EXPECT_EQ(s.attr(20, 14), attr(WHITE, desktop().colours.RED));
    EXPECT_EQ(s.text(24, 15, 33), "A Disk ERROR Occurred on Drive A:");
    // The 38 cells from column 21 to 58 are the whole inside of the box, so the blanks beside the
    // text must be white on red too.
    EXPECT_TRUE(s.attrRun(21, 15, 38, attr(WHITE, desktop().colours.RED)));
    EXPECT_EQ(s.text(26, 16, 22), "Write Protected Disk. ");
    EXPECT_TRUE(s.attrRun(26, 16, 22, attr(WHITE, desktop().colours.RED)));
    expectOption(s, 18, kRetry, true);
    expectOption(s, 19, kCancel, false);
    EXPECT_EQ(desktop().ErrorBoxWindow->level, 0);
    EXPECT_TRUE(desktopShown(20, 14, 40, 7));
}

TEST_F(DiskErrorTest, RetryAndCancelKeys) {
    struct KeyCase {
        const char* name;
        Keys keys;
        int16_t answer;
    };
    // The r case first moves the highlight to Cancel, so that its 0 can come only from the letter.
    // With two options, Up from the first and Down from the last both wrap.
    const KeyCase cases[] = {
        {"enter takes retry", kEnter, 0},
        {"esc cancels", kEsc, 1},
        {"c cancels", typed("c"), 1},
        {"C cancels", typed("C"), 1},
        {"r retries", kDown + typed("r"), 0},
        {"down then enter", kDown + kEnter, 1},
        {"up wraps to cancel", kUp + kEnter, 1},
        {"down twice back to retry", kDown + kDown + kEnter, 0},
        {"other keys ignored", typed("x ") + Keys{keys::kF1, keys::kLeft} + kEnter, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        record(1, 2);
        script(c.keys);
        EXPECT_EQ(DiskErrorDialog(desktop(), 0), c.answer);
        // The dialog must close on the last key of the case, neither earlier nor later.
        EXPECT_EQ(keysTyped(), c.keys.size());
    }
}

TEST_F(DiskErrorTest, MovingTheHighlightRedrawsBothOptions) {
    record(2, 11);
    script(kDown + kUp + kEnter);
    EXPECT_EQ(DiskErrorDialog(desktop(), 0), 0);
    EXPECT_EQ(wait(0).text(24, 15, 33), "A Disk ERROR Occurred on Drive C:");
    EXPECT_EQ(wait(0).text(26, 16, 22), "Disk Read Error.      ");
    // wait(1) is the screen after Down and wait(2) the one after Up. Each move must repaint the
    // option that lost the highlight as well as the one that gained it.
    expectOption(wait(1), 18, kRetry, false);
    expectOption(wait(1), 19, kCancel, true);
    expectOption(wait(2), 18, kRetry, true);
    expectOption(wait(2), 19, kCancel, false);
}

TEST_F(DiskErrorTest, ReportOnlyOffersCancelAlone) {
    record(0, 10);
    // r and the two arrows do nothing in this form; Enter, the fourth key, closes it.
    script(typed("r") + kDown + kUp + kEnter);
    EXPECT_EQ(DiskErrorDialog(desktop(), 1), 1);
    EXPECT_EQ(keysTyped(), 4u);
    // The screen before Enter, with the three ignored keys already read, so it also shows that
    // they changed nothing.
    const Snapshot& s = wait(3);
    EXPECT_EQ(s.text(26, 16, 22), "Disk Write Error.     ");
    // Where Retry stands in the other form, this one has a blank row in the colours of the box.
    EXPECT_EQ(s.text(21, 18, 38), std::string(38, ' '));
    EXPECT_TRUE(s.attrRun(21, 18, 38, attr(WHITE, desktop().colours.RED)));
    EXPECT_EQ(s.text(28, 19, 23), kCancel);
    EXPECT_TRUE(s.attrRun(28, 19, 23, attr(desktop().colours.RED, LIGHTGRAY)));

    for (const Keys& k : {kEsc, typed("c")}) {
        script(k);
        EXPECT_EQ(DiskErrorDialog(desktop(), 1), 1);
    }
}

TEST_F(DiskErrorTest, DeviceAndCodeTexts) {
    struct TextCase {
        const char* name;
        int16_t deviceError;
        uint16_t errorCode;
        std::string first;
        std::string failure;
    };
    // The drive letter is A plus the low byte of the device: 0x0103 gives 3 and so D, while 0x40
    // is 64, past Z, and shows a question mark. 0x8000 has the top bit set, which makes the
    // int16_t negative and selects the text for something other than a disk. The error code is cut
    // to its low byte too, so 0x0A0F reads as entry 15; 16 and 255 lie above the table.
    const TextCase cases[] = {
        {"not a disk", static_cast<int16_t>(0x8000), 9,
         "An Unknown ERROR occurred:", "Printer Not Ready.    "},
        {"drive from the low byte", 0x0103, 2,
         "A Disk ERROR Occurred on Drive D:", "Disk Drive not Ready. "},
        {"code from the low byte", 0, 0x0A0F,
         "A Disk ERROR Occurred on Drive A:", "Invalid Disk Change.  "},
        {"blank entry", 0, 13, "A Disk ERROR Occurred on Drive A:", std::string(22, ' ')},
        {"code above the table", 0, 16,
         "A Disk ERROR Occurred on Drive A:", "Unknown Disk Error.   "},
        {"code 255", 0, 0xFF, "A Disk ERROR Occurred on Drive A:", "Unknown Disk Error.   "},
        {"drive past Z", 0x0040, 12, "A Disk ERROR Occurred on Drive ?:", "General Disk Failure. "},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        record(c.deviceError, c.errorCode);
        script(kEsc);
        DiskErrorDialog(desktop(), 0);
        EXPECT_EQ(wait(0).text(24, 15, static_cast<int>(c.first.size())), c.first);
        EXPECT_EQ(wait(0).text(26, 16, 22), c.failure);
        // The failure text ends at column 47, and the 11 cells up to the frame must stay blank.
        EXPECT_EQ(wait(0).text(48, 16, 11), std::string(11, ' '));
    }
}

// A fixed width lets the dialog tests read 22 cells for whichever text is shown. Entry 8 fills it
// without padding.
TEST(CriticalErrorTexts, AllHaveTwentyTwoCharacters) {
    for (const char* text : kCriticalErrorTexts) EXPECT_EQ(std::strlen(text), 22u) << text;
    EXPECT_EQ(std::strlen(kUnknownCriticalErrorText), 22u);
    EXPECT_STREQ(kCriticalErrorTexts[8], "Disk Sector Not Found.");
}

}  // namespace
}  // namespace korvex::ui
