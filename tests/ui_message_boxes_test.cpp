// The box windows, the boxes that wait for a key and the status boxes, read
// back from the screen model.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/port/port_map.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/faulting_window_memory.h"
#include "tests/support/port_targets.h"
#include "ui/box_windows.h"
#include "ui/message_boxes.h"
#include "ui/status_boxes.h"

namespace korvex::ui {
namespace {

using dialog_test::DialogTest;
using dialog_test::typed;
using platform::HeadlessKeysExhausted;
namespace keys = platform::keys;

// Screen position of the upper left corner of the waiting boxes. At 40 by 7 they cover columns 20
// to 59 and rows 14 to 20.
constexpr int kBoxLeft = 20;
constexpr int kBoxTop = 14;

TEST_F(DialogTest, BoxWindowsHaveTheirSizesAndDoubleBorders) {
    struct Expect {
        Window* window;
        int width;
        uint8_t borderAttr;
    };
    // RED and BLUE are read from the desktop's colours, while WHITE and BLACK are plain constants,
    // so the expected attributes follow the desktop in use.
    const Expect expected[] = {{desktop().ErrorBoxWindow, 40, attr(WHITE, desktop().colours.RED)},
                               {desktop().InfoBoxWindow, 40, attr(WHITE, desktop().colours.BLUE)},
                               {desktop().InputBoxWindow, 40, attr(WHITE, BLACK)},
                               {desktop().ChoiceBoxWindow, 40, attr(WHITE, BLACK)},
                               {desktop().WideInputWindow, 70, attr(WHITE, BLACK)}};
    for (const Expect& e : expected) {
        ASSERT_NE(e.window, nullptr);
        EXPECT_EQ(e.window->width, e.width);
        EXPECT_EQ(e.window->height, 7);
        // Level 0: the windows exist but none is on the screen yet. That is why the borders below
        // are read from the window's own cells.
        EXPECT_EQ(e.window->level, 0);
        const Cell* cells = e.window->cells.data();
        const int w = e.width;
        EXPECT_EQ(cells[0].ch, 0xC9);
        EXPECT_EQ(cells[1].ch, 0xCD);
        EXPECT_EQ(cells[w - 1].ch, 0xBB);
        EXPECT_EQ(cells[w].ch, 0xBA);
        // The cells lie row by row, so 6 * w is the start of the seventh and last row and 7 * w -
        // 1 its end: 240 and 279 for a width of 40.
        EXPECT_EQ(cells[6 * w].ch, 0xC8);
        EXPECT_EQ(cells[7 * w - 1].ch, 0xBC);
        EXPECT_EQ(cells[0].attr, e.borderAttr);
        EXPECT_EQ(e.window->interiorWidth, w - 2);
    }
}

TEST_F(DialogTest, CreateBoxWindowsReportsTheFirstFailure) {
    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Cells);
    // The next allocation of cells fails, and that is the one for the error box. Its pointer must
    // be null afterwards, so nobody can show a half-built window.
    EXPECT_EQ(createBoxWindows(desktop()), -2);
    EXPECT_EQ(desktop().ErrorBoxWindow, nullptr);
}

// A piece of text expected in a box, with column and row counted from the box's corner, border
// included. Just the length of the text is compared; blanks at its end therefore check that the
// rest of the row is empty.
struct BoxLine {
    int col;
    int row;
    std::string text;
};

struct WaitingBoxCase {
    const char* name;
    // A callable without arguments, so boxes with a port number, a directory or an error code fit
    // in one table with the plain ones.
    std::function<int()> show;
    uint16_t key;
    // -1 is the cancel answer, given for Esc by the two printer boxes in the table. The others
    // return 0 for the same key.
    int result;
    // May be empty: the case then checks the result, the beep, the frame and the clean-up alone.
    std::vector<BoxLine> lines;
};

TEST_F(DialogTest, WaitingBoxesShowTheirLinesBeepAndGoAway) {
    const std::string anyKey = "Press any key to continue.";
    // Texts that are cut have to end at column 38, as the border is column 39. The long directory
    // starts at column 4 and has 35 cells: "in " takes 3, the dots 3 and the end of the path 29.
    const std::vector<WaitingBoxCase> cases = {
        {"NoFiles",
         [this] { return NoFilesBox(desktop()); },
         keys::ch('x'),
         0,
         {{4, 1, "No files of this type were found."}, {8, 3, anyKey}}},
        {"NoFiles ignores Esc", [this] { return NoFilesBox(desktop()); }, keys::kEsc, 0, {}},
        // The directory searched on the free row under the message; a long
        // one by its end, up to the border.
        {"NoFiles names the directory",
         [this] { return NoFilesBox(desktop(), "/home/ann/calc"); },
         keys::ch('x'),
         0,
         {{4, 1, "No files of this type were found."},
          {4, 2, "in /home/ann/calc                  "},
          {8, 3, anyKey}}},
        {"NoFiles with a long directory",
         [this] { return NoFilesBox(desktop(), "/home/ann/projects/class-2027/calculators/data"); },
         keys::ch('x'),
         0,
         {{4, 2, "in ...s/class-2027/calculators/data"}, {39, 2, "\xBA"}}},
        {"PortUnavailable",
         [this] { return PortUnavailableBox(desktop(), 3); },
         keys::kEnter,
         0,
         {{5, 2, "COMM PORT #3 is unavailable."}, {6, 4, anyKey}}},
        {"Cable",
         [this] { return CableErrorBox(desktop()); },
         keys::kF1,
         0,
         {{2, 1, "The Interface Cable is not properly"}, {2, 2, "connected."}, {8, 4, anyKey}}},
        {"PrinterNotReady Esc",
         [this] { return PrinterNotReadyBox(desktop()); },
         keys::kEsc,
         -1,
         {{4, 1, "ERROR.  Printer is not ready."},
          {4, 2, "Press the ESC key to cancel or"},
          {4, 3, "any other key when the printer"},
          {4, 4, "is ready."}}},
        {"PrinterNotReady other key",
         [this] { return PrinterNotReadyBox(desktop()); },
         keys::kEnter,
         0,
         {}},
        {"PrinterNotReady with a hint",
         [this] { return PrinterNotReadyBox(desktop(), "No printer set: KORVEX_PRINTER=DEST"); },
         keys::kEsc,
         -1,
         {{4, 1, "ERROR.  Printer is not ready."},
          {4, 4, "is ready."},
          {3, 5, "No printer set: KORVEX_PRINTER=DEST"}}},
        {"PrinterError Esc",
         [this] { return PrinterErrorBox(desktop()); },
         keys::kEsc,
         -1,
         {{4, 1, "PRINTER ERROR."}, {4, 3, "any other key to retry the"}, {4, 4, "operation."}}},
        {"MatrixTooLarge",
         [this] { return MatrixTooLargeBox(desktop()); },
         keys::ch('q'),
         0,
         {{4, 1, "ERROR.  The size of the Matrix is"},
          {4, 2, " too large."},
          {4, 4, "Press the ESC key to cancel or"},
          {4, 5, "any other key to continue."}}},
        {"ImportError syntax",
         [this] { return ImportErrorBox(desktop(), import_error::kSyntax, 17); },
         keys::kEsc,
         0,
         {{3, 1, "SYNTAX ERROR reading input file on"}, {3, 2, " line 17."}, {4, 5, anyKey}}},
        {"ImportError range",
         [this] { return ImportErrorBox(desktop(), import_error::kElementRange, 0); },
         keys::ch(' '),
         0,
         {{3, 1, "ERROR in the number of elements"}, {3, 2, "input.  Valid range is 1 to 255."}}},
        {"CommentFileError",
         [this] { return CommentFileErrorBox(desktop(), "DATA.47G"); },
         keys::ch('a'),
         0,
         {{3, 1, "A FILE ERROR occurred updating the"},
          {4, 2, "comment in"},
          {20, 2, "DATA.47G"},
          {8, 5, anyKey}}},
    };
    for (const WaitingBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminal counts the bells over the whole test, so a single case can be judged only
        // by the difference.
        const int bellsBefore = headless().bells();
        script({c.key});
        // The box draws itself, waits for the scripted key and is gone again when this returns.
        EXPECT_EQ(c.show(), c.result);
        EXPECT_EQ(headless().bells(), bellsBefore + 1);
        ASSERT_EQ(waits(), 1u);
        // The screen as it was while the box waited. The live screen is of no use for the texts,
        // because the box has already been hidden.
        const auto& shown = wait(0);
        // Border and interior in WHITE on RED.
        EXPECT_EQ(shown.text(kBoxLeft, kBoxTop, 1), "\xC9");
        EXPECT_EQ(shown.attr(kBoxLeft, kBoxTop), attr(WHITE, desktop().colours.RED));
        // A cell in the middle of the box, to show that the interior has the colour of the border.
        EXPECT_EQ(shown.attr(kBoxLeft + 20, kBoxTop + 3), attr(WHITE, desktop().colours.RED));
        for (const BoxLine& line : c.lines) {
            EXPECT_EQ(shown.text(kBoxLeft + line.col, kBoxTop + line.row,
                                 static_cast<int>(line.text.size())),
                      line.text)
                << "at (" << line.col << ", " << line.row << ")";
            EXPECT_TRUE(shown.attrRun(kBoxLeft + line.col, kBoxTop + line.row,
                                      static_cast<int>(line.text.size()),
                                      attr(WHITE, desktop().colours.RED)));
        }
        // The window is hidden again, and the 40 by 7 cells it covered show the desktop.
        EXPECT_EQ(desktop().ErrorBoxWindow->level, 0);
        EXPECT_TRUE(desktopShown(kBoxLeft, kBoxTop, 40, 7));
    }
}

TEST_F(DialogTest, BoxDiscardsKeysTypedBeforeItWaits) {
    // A key already in the buffer when the box opens is flushed; the box
    // waits for the next one.
    headless().pushTypedKey(keys::kEsc);
    // The two keys lead to different answers: this box returns -1 for Esc and 0 for x. The 0 below
    // thus proves that the early Esc was thrown away and did not cancel.
    script({keys::ch('x')});
    EXPECT_EQ(PrinterErrorBox(desktop()), 0);
    EXPECT_EQ(keysTyped(), 1u);
}

TEST_F(DialogTest, LongFileNameIsCutAtTheBorder) {
    script({keys::kEnter});
    CommentFileErrorBox(desktop(), "A-VERY-LONG-FILE-NAME-THAT-DOES-NOT-FIT.47G");
    const auto& shown = wait(0);
    // Column 20 to 38 of the box hold the start of the name; the border stays.
    EXPECT_EQ(shown.text(kBoxLeft + 20, kBoxTop + 2, 19), "A-VERY-LONG-FILE-NA");
    EXPECT_EQ(shown.text(kBoxLeft + 39, kBoxTop + 2, 1), "\xBA");
    EXPECT_EQ(shown.attr(kBoxLeft + 39, kBoxTop + 2), attr(WHITE, desktop().colours.RED));
    // The cell just right of the box must still show the desktop, so the name did not run on past
    // the border.
    EXPECT_TRUE(desktopShown(shown, kBoxLeft + 40, kBoxTop + 2, 1, 1));
    // The row below is blank: the name is cut, not wrapped.
    EXPECT_EQ(shown.text(kBoxLeft + 1, kBoxTop + 3, 38), std::string(38, ' '));
}

TEST_F(DialogTest, PortNumberOfAnyWidthStaysOnItsRow) {
    script({keys::kEnter});
    PortUnavailableBox(desktop(), -32768);
    // The sign and five digits make the message 33 characters long. With one blank it fills
    // columns 5 to 38 exactly, right up to the border.
    EXPECT_EQ(wait(0).text(kBoxLeft + 5, kBoxTop + 2, 34), "COMM PORT #-32768 is unavailable. ");
    EXPECT_EQ(wait(0).text(kBoxLeft + 39, kBoxTop + 2, 1), "\xBA");
}

// After a failed open the box says why on the free row under its message:
// the reason whole, after the path or as much of its end as fits.
TEST_F(DialogTest, PortUnavailableBoxShowsTheCauseOfTheLastOpen) {
    struct Case {
        const char* what;
        std::string target;
        // The text wanted on the row under the message, without the blanks at its end. That row
        // has 34 cells: ": no such device" takes 16, so a path that does not fit keeps 3 dots and
        // its last 15 characters.
        std::string row;
    } cases[] = {
        {"missing device", "/nonexistent-korvex/parport0", "...korvex/parport0: no such device"},
        {"short path", "/dev/parport9", "/dev/parport9: no such device"},
        {"not a parport: the reason alone", "/dev/null", "not a parallel-port device"},
        {"long path", "/nonexistent-korvex/a/very/long/directory/name/parport0",
         "...y/name/parport0: no such device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::setPortTarget(3, c.target);
        platform::PortFailure cause;
        // A real failed open fills in the cause, so the test covers the way from the port code to
        // the text in the box.
        EXPECT_FALSE(platform::openPortBackend(3, &cause));
        script({keys::kEnter});
        PortUnavailableBox(desktop(), 3, cause);
        const auto& shown = wait(0);
        EXPECT_EQ(shown.text(kBoxLeft + 5, kBoxTop + 2, 28), "COMM PORT #3 is unavailable.");
        // The row is compared over its full 34 cells. std::min keeps the subtraction from wrapping
        // round, as the sizes are unsigned, should a row in the table ever be longer.
        EXPECT_EQ(shown.text(kBoxLeft + 5, kBoxTop + 3, 34),
                  c.row + std::string(34 - std::min<size_t>(c.row.size(), 34), ' '));
        EXPECT_EQ(shown.text(kBoxLeft + 39, kBoxTop + 3, 1), "\xBA") << "the border stays";
        EXPECT_EQ(shown.text(kBoxLeft + 6, kBoxTop + 4, 26), "Press any key to continue.");
    }
    // The port targets are set by free functions and are not part of the desktop, so they have to
    // be cleared by hand.
    testing::clearPortTargets();
    // Without a cause (a port that was never tried) the message is alone.
    script({keys::kEnter});
    PortUnavailableBox(desktop(), 2);
    // The free row stays empty from border to border, with nothing left over from the cases
    // before.
    EXPECT_EQ(wait(0).text(kBoxLeft + 1, kBoxTop + 3, 38), std::string(38, ' '));
}

TEST_F(DialogTest, StatusBoxesStayUpWithoutBeepOrKey) {
    struct StatusCase {
        const char* name;
        void (*show)(Desktop&);
        // The row of the box's upper border. The search box stands four rows higher than the two
        // that deal with data.
        int top;
        const char* first;
        // Text of the fourth row, or null for a box that does not offer Esc.
        const char* fourth;
    };
    const StatusCase cases[] = {
        {"ReadyForData", ReadyForDataBox, 14, "READY for data...", "Press the ESC key to cancel."},
        {"Searching", SearchingBox, 10, "Searching directory for files...", nullptr},
        {"Receiving", ReceivingBox, 14, "RECEIVING data...", "Press the ESC key to cancel."},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(desktop());  // would throw if it waited: no keys are scripted
        EXPECT_EQ(headless().bells(), 0);
        // On the terminal already: the work behind the box reads no key.
        EXPECT_EQ(dialog_test::Snapshot{headless().lastPresented()}.text(
                      24, c.top + 1, static_cast<int>(std::string(c.first).size())),
                  c.first);
        // The call has returned and the window is still up. Taking it down is left to the caller.
        EXPECT_NE(desktop().InfoBoxWindow->level, 0);
        EXPECT_EQ(desktop().InfoBoxWindow->left, 20);
        EXPECT_EQ(desktop().InfoBoxWindow->top, c.top);
        EXPECT_EQ(screenText(24, c.top + 1, static_cast<int>(std::string(c.first).size())),
                  c.first);
        EXPECT_EQ(attrAt(24, c.top + 1), attr(WHITE, desktop().colours.BLUE));
        // The last interior row holds no text but must have the box's colour too.
        EXPECT_EQ(attrAt(21, c.top + 5), attr(WHITE, desktop().colours.BLUE));
        const std::string fourth = c.fourth != nullptr ? c.fourth : "";
        EXPECT_EQ(screenText(24, c.top + 4, static_cast<int>(fourth.size())), fourth);
        // The three boxes share InfoBoxWindow. When the search box follows the first one, the Esc
        // line of that box must be gone, and these 30 cells have to be blank.
        EXPECT_EQ(screenText(24, c.top + 4, 30).substr(fourth.size()),
                  std::string(30 - fourth.size(), ' '));
        // Without this the next case would start with the box still shown and would test a
        // replacement instead of a fresh box.
        hideWindow(desktop().InfoBoxWindow);
        EXPECT_TRUE(desktopShown(20, c.top, 40, 7));
    }
}

// The second box takes over the same window while it is shown, so there is one window that moves
// and not two on top of each other.
TEST_F(DialogTest, StatusBoxReplacingAnotherMovesTheWindow) {
    SearchingBox(desktop());
    ReceivingBox(desktop());
    EXPECT_EQ(desktop().InfoBoxWindow->top, 14);
    // The first box covered rows 10 to 16 and the second covers 14 to 20. Rows 10 to 13 are
    // uncovered by the move and must show the desktop again.
    EXPECT_TRUE(desktopShown(20, 10, 40, 4));
    EXPECT_EQ(screenText(24, 15, 17), "RECEIVING data...");
}

}  // namespace
}  // namespace korvex::ui
