// The main screen and the title and key bars, read back from the video model.
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/video_memory.h"
#include "tests/support/ui_fixture.h"
#include "ui/bars.h"
#include "ui/main_menus.h"
#include "ui/window.h"

namespace ui = korvex::ui;
namespace platform = korvex::platform;

namespace {

// Draws the main screen and the title and key bars, then compares the cells of the video model
// with the rows expected. The header box takes rows 0 to 4, and its inside is rows 1 to 3, columns
// 1 to 78. The fixture draws the main screen before each test, so a bar is shown over the main bar
// or over another bar. Expected content is written as labels, which expectRow expands to a full
// row of characters and colours, so a leftover from the bar before fails the test as well as a
// missing text.
constexpr uint8_t kLabel = 0x07;   // light grey on black
constexpr uint8_t kMarked = 0x70;  // black on light grey
constexpr uint8_t kTitle = 0x0F;   // white on black

// Both columns are screen columns. In {12, "F1-Send", 15} the marked cell is the S, three cells
// after the start of the text at 12.
struct Label {
    int col;
    std::string text;
    int markCol;  // -1: none
};

// Holding the call as a function lets plain bar functions and those that need a mode number stand
// in one table.
struct BarCase {
    std::string name;
    std::function<void(ui::Desktop&)> show;
    std::string title;        // at column 20 of row 1
    std::string destination;  // at column 36 of row 1, or empty
    std::vector<Label> keys;  // row 3
};

// Every row of the header's inside holds exactly the given labels in their
// colours, blanks elsewhere; the box frame is untouched.
void expectRow(int row, const std::vector<Label>& labels, const std::vector<Label>& titles) {
    // Index 0 stands for column 1, hence the col - 1 below. The frame columns 0 and 79 are checked
    // apart at the end.
    std::string expected(78, ' ');
    std::vector<uint8_t> attrs(78, kLabel);
    for (const Label& l : labels) {
        expected.replace(static_cast<size_t>(l.col - 1), l.text.size(), l.text);
        // Only the marked cell changes colour; the rest of a label has the colour of the blanks
        // around it.
        if (l.markCol >= 0) attrs[static_cast<size_t>(l.markCol - 1)] = kMarked;
    }
    for (const Label& t : titles) {
        expected.replace(static_cast<size_t>(t.col - 1), t.text.size(), t.text);
        // A title is white over its whole length, and its markCol is not used. It must end by
        // column 78, the last element of attrs.
        for (size_t i = 0; i < t.text.size(); ++i)
            attrs[static_cast<size_t>(t.col - 1) + i] = kTitle;
    }
    std::string actual;
    for (int col = 1; col <= 78; ++col)
        actual.push_back(static_cast<char>(platform::cellChar(col, row)));
    EXPECT_EQ(actual, expected) << "row " << row;
    for (int col = 1; col <= 78; ++col) {
        // Blank cells are compared too, so a colour left behind under a space is noticed.
        EXPECT_EQ(platform::cellAttr(col, row), attrs[static_cast<size_t>(col - 1)])
            << "row " << row << " col " << col;
    }
    EXPECT_EQ(platform::cellChar(0, row), 0xBA);
    EXPECT_EQ(platform::cellChar(79, row), 0xBA);
}

// The base class must be set up first, because the main screen is drawn on the desktop it
// provides.
class BarsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::drawMainScreen(desktop());
    }
};

TEST_F(BarsTest, MainScreenHasTheHeaderBoxAndTheMainBar) {
    EXPECT_EQ(platform::cellChar(0, 0), 0xC9);
    EXPECT_EQ(platform::cellChar(79, 0), 0xBB);
    EXPECT_EQ(platform::cellChar(0, 4), 0xC8);
    EXPECT_EQ(platform::cellChar(79, 4), 0xBC);
    EXPECT_EQ(platform::cellChar(40, 0), 0xCD);
    EXPECT_EQ(platform::cellChar(40, 4), 0xCD);
    // The frame is yellow on a colour display; the monochrome test below expects 0x07 in the same
    // corner.
    EXPECT_EQ(attrAt(0, 0), 0x0E);
    EXPECT_EQ(attrAt(40, 4), 0x0E);
    for (int row = 5; row < 25; ++row) EXPECT_EQ(screenText(0, row, 80), std::string(80, ' '));
    EXPECT_EQ(attrAt(79, 24), 0x07);

    expectRow(1,
              {{12, "F1-Send", 15},
               {22, "F2-Recv", 25},
               {32, "F3-CopyDisp", 35},
               {46, "F4-Print", 49},
               {57, "F5-Util", 60},
               {67, "F10-Exit", 72}},
              {{2, "KORVEX:", -1}});
    expectRow(2, {}, {});
    expectRow(3, {}, {});
    // F10-Exit has a longer key name than the others, so its marked cell is the sixth: 67 + 5 =
    // 72, the x and not the E.
    EXPECT_EQ(screenText(72, 1, 1), "x");
}

TEST_F(BarsTest, MonochromeHeaderBoxIsLightGrey) {
    // The display is set up again after the mode changes and then redrawn, since SetUp has already
    // painted the frame in the colour of the other mode.
    headless().setMonochrome(true);
    ui::initDisplay(desktop());
    ui::drawMainScreen(desktop());
    EXPECT_EQ(attrAt(0, 0), 0x07);
    EXPECT_EQ(attrAt(2, 1), kTitle);
}

TEST_F(BarsTest, ScreenBarsShowTitleAndKeysAtTheirColumns) {
    const Label esc{62, "ESC-Exit", -1};
    // The two bad cases pass a number outside the known destinations (3 and -1): the title and the
    // keys must still appear, with nothing at column 36.
    const std::vector<BarCase> cases = {
        {"setup", ui::showSetupBar, "System Setup", "", {esc}},
        {"send",
         ui::showSendBar,
         "Send Files to ZQ-47",
         "",
         {{2, "F1-Xmit", 5}, {15, "F2-Select", 18}, esc}},
        {"import", ui::showImportBar, "Import ASCII Data File", "", {esc}},
        {"comment",
         ui::showCommentBar,
         "Modify File Comment",
         "",
         {{2, "F1-Modify Comment", 5}, esc}},
        {"print",
         ui::showPrintBar,
         "Print Data Files",
         "",
         {{2, "F1-Print", 5},
          {15, "F2-Select", 18},
          {30, "F3-All+", 36},
          {42, "F4-All-", 48},
          esc}},
        {"receive 0",
         [](ui::Desktop& d) { ui::showReceiveBar(d, 0); },
         "Receive Data to",
         "a Grouped File",
         {esc}},
        {"receive 1",
         [](ui::Desktop& d) { ui::showReceiveBar(d, 1); },
         "Receive Data to",
         "the Printer",
         {esc}},
        {"receive 2",
         [](ui::Desktop& d) { ui::showReceiveBar(d, 2); },
         "Receive Data to",
         "a BACKUP File",
         {esc}},
        {"receive bad",
         [](ui::Desktop& d) { ui::showReceiveBar(d, 3); },
         "Receive Data to",
         "",
         {esc}},
        {"copy 0",
         [](ui::Desktop& d) { ui::showCopyDisplayBar(d, 0); },
         "Copy Display to",
         "Printer (small)",
         {{2, "F1-Copy Display", 5}, esc}},
        {"copy 1",
         [](ui::Desktop& d) { ui::showCopyDisplayBar(d, 1); },
         "Copy Display to",
         "Printer (large)",
         {{2, "F1-Copy Display", 5}, esc}},
        {"copy 2",
         [](ui::Desktop& d) { ui::showCopyDisplayBar(d, 2); },
         "Copy Display to",
         "TIFF file",
         {{2, "F1-Copy Display", 5}, esc}},
        {"copy 3",
         [](ui::Desktop& d) { ui::showCopyDisplayBar(d, 3); },
         "Copy Display to",
         "EPS file",
         {{2, "F1-Copy Display", 5}, esc}},
        {"copy bad",
         [](ui::Desktop& d) { ui::showCopyDisplayBar(d, -1); },
         "Copy Display to",
         "",
         {{2, "F1-Copy Display", 5}, esc}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the main bar, whose labels on row 1 must be gone once the bar
        // under test is shown.
        ui::showMainBar(desktop());
        // Something on every row that the bar must clear.
        ui::writeScreen(desktop(), 1, 2, 15, 1, std::string(78, '#').c_str());
        c.show(desktop());
        std::vector<Label> titles = {{2, "KORVEX:", -1}, {20, c.title, -1}};
        // The titles that take a destination have 15 characters, columns 20 to 34, which leaves
        // one blank before column 36.
        if (!c.destination.empty()) titles.push_back({36, c.destination, -1});
        expectRow(1, {}, titles);
        expectRow(2, {}, {});
        expectRow(3, c.keys, {});
    }
}

TEST_F(BarsTest, ViewKeysAndCancelBarsReplaceOnlyTheKeyRow) {
    // Gives row 1 a title that the two key row bars must leave alone.
    ui::showSendBar(desktop());
    ui::showViewKeysBar(desktop());
    expectRow(1, {}, {{2, "KORVEX:", -1}, {20, "Send Files to ZQ-47", -1}});
    expectRow(
        3,
        {{2, "Use the \x1E, \x1F, PageUp, PageDn, Home and End keys to view results.    ESC-Exit",
          -1}},
        {});
    // The text starts at column 2 and has eight characters before the first arrow, which puts it
    // at 10; a comma and a space put the second at 13.
    EXPECT_EQ(platform::cellChar(10, 3), 0x1E);
    EXPECT_EQ(platform::cellChar(13, 3), 0x1F);

    ui::showCancelBar(desktop());
    expectRow(3, {{10, "Press the ESCAPE key to cancel the operation.", -1}}, {});
    expectRow(1, {}, {{2, "KORVEX:", -1}, {20, "Send Files to ZQ-47", -1}});
}

TEST_F(BarsTest, ClearBarsBlanksTheInsideOfTheHeaderOnly) {
    // This bar has text on rows 1 and 3, so there is something to blank.
    ui::showPrintBar(desktop());
    ui::clearBars(desktop());
    for (int row = 1; row <= 3; ++row) expectRow(row, {}, {});
    EXPECT_EQ(platform::cellChar(5, 0), 0xCD);
    EXPECT_EQ(platform::cellChar(5, 4), 0xCD);
}

TEST_F(BarsTest, MainBarComesBackWhenAPullDownIsHiddenOverTheDesktop) {
    ASSERT_EQ(ui::createMainMenus(desktop()), 0);
    // Captured while the main bar is on the screen and no menu is open, so that hiding the menu
    // can bring the bar back. This call reports success by a positive number, the menu and window
    // calls by 0.
    ASSERT_GT(ui::captureDesktop(desktop(), 80, 25), 0);
    ASSERT_EQ(ui::showWindow(desktop().ReceiveMenu, 22, 1, 1), 0);
    // The menu opens at column 22 and its text stands one cell further in, over the F2-Recv label.
    EXPECT_EQ(screenText(23, 1, 7), "Receive");
    ASSERT_EQ(ui::hideWindow(desktop().ReceiveMenu), 0);
    expectRow(1,
              {{12, "F1-Send", 15},
               {22, "F2-Recv", 25},
               {32, "F3-CopyDisp", 35},
               {46, "F4-Print", 49},
               {57, "F5-Util", 60},
               {67, "F10-Exit", 72}},
              {{2, "KORVEX:", -1}});
    expectRow(2, {}, {});
    EXPECT_EQ(platform::cellChar(22, 4), 0xCD);
}

}  // namespace
