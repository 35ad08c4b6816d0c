// The window layer: levels and the ownership map, drawing into windows, text
// at the cursor, direct screen drawing, the cursor shape and the colours.
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/video_memory.h"
#include "tests/support/faulting_window_memory.h"
#include "tests/support/ui_fixture.h"
#include "tests/support/window_tables.h"
#include "tests/support/window_text.h"
#include "ui/window.h"

namespace ui = korvex::ui;
namespace platform = korvex::platform;

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy, not a view, so the result can be kept while later calls change the screen. It
// holds characters and attributes alike, so comparing two copies finds a cell that differs in
// colour only.
Bytes screenBytes() {
    const auto& v = platform::videoMemory();
    return Bytes(v.bytes, v.bytes + sizeof v.bytes);
}

// A desktop whose every cell is distinct enough to tell where it came from.
void capturePatternDesktop(korvex::ui::Desktop& desktop) {
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            // The letter advances by one per column and per row: column 10 of row 11 gives 21, a
            // 'v'. Tests below spell out such letters where the desktop shows through, so changing
            // this formula breaks their expected strings. The second byte ends the one-character
            // string.
            char ch[2] = {static_cast<char>('a' + (col + row) % 26), 0};
            ui::writeScreen(desktop, static_cast<int>(col), static_cast<int>(row), 7, 0, ch);
        }
    }
    // Capturing comes after drawing, so the pattern becomes the content of the bottom window and
    // reappears wherever a window is hidden. A failed ASSERT here leaves only this helper, not the
    // calling test.
    ASSERT_GT(ui::captureDesktop(desktop, 80, 25), 0);
}

// A window filled with one character in one attribute.
ui::Window* makeFilled(korvex::ui::Desktop& desktop, int width, int height, char ch, int fg,
                       int bg) {
    // The window has no border, so clearing its interior fills every cell. It is returned hidden,
    // and each test picks its place and level. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value.
    ui::Window* w = nullptr;
    EXPECT_GT(ui::createWindow(desktop, w, width, height), 0);
    ui::clearWindow(w, nullptr, fg, bg, ch);
    return w;
}

class WindowTest : public UiTest {};

// Window a takes columns 5 to 14 of rows 5 to 9, b columns 18 to 27 of rows 6 to 10. Window c, at
// columns 10 to 29 of rows 8 to 11, therefore cuts into both and leaves desktop cells at columns
// 15 to 17.
TEST_F(WindowTest, OverlappingWindowIsOnTopAndHidingRestoresWhatLiesBeneath) {
    capturePatternDesktop(desktop());
    ui::Window* a = makeFilled(desktop(), 10, 5, 'A', 1, 0);
    ui::Window* b = makeFilled(desktop(), 10, 5, 'B', 2, 0);
    ASSERT_EQ(ui::showWindow(a, 5, 5, 1), 0);
    ASSERT_EQ(ui::showWindow(b, 18, 6, 1), 0);
    const Bytes before = screenBytes();

    // c covers parts of a, of b and of the bare desktop between and below them.
    ui::Window* c = makeFilled(desktop(), 20, 4, 'C', 3, 0);
    ASSERT_EQ(ui::showWindow(c, 10, 8, 1), 0);
    for (int row = 8; row < 12; ++row) EXPECT_EQ(screenText(10, row, 20), std::string(20, 'C'));
    // The attribute byte holds the background in its high four bits and the foreground in its low
    // four: 3 on 0 is 0x03.
    EXPECT_EQ(attrAt(10, 8), 0x03);
    EXPECT_EQ(ui::cellOwner(desktop(), 10, 8), c->id);
    EXPECT_EQ(screenText(5, 5, 5), "AAAAA");

    ASSERT_EQ(ui::hideWindow(c), 0);
    EXPECT_EQ(screenBytes(), before);
    // The ownership map has to be restored as well as the picture: one cell is checked for each of
    // the three windows that c had covered.
    EXPECT_EQ(ui::cellOwner(desktop(), 10, 8), a->id);
    EXPECT_EQ(ui::cellOwner(desktop(), 20, 8), b->id);
    EXPECT_EQ(ui::cellOwner(desktop(), 15, 11), desktop().DesktopWindow->id);
    EXPECT_EQ(c->level, 0);
}

// Levels count downwards from 1 at the top, and showing a window at a level moves the one already
// there, and those below it, one further down. The desktop stays at 255 throughout.
TEST_F(WindowTest, NewWindowAtLevelOnePushesTheOthersDown) {
    capturePatternDesktop(desktop());
    ui::Window* a = makeFilled(desktop(), 10, 5, 'A', 7, 0);
    ui::Window* b = makeFilled(desktop(), 10, 5, 'B', 7, 0);
    ui::Window* c = makeFilled(desktop(), 10, 5, 'C', 7, 0);
    ASSERT_EQ(ui::showWindow(a, 10, 10, 1), 0);
    ASSERT_EQ(ui::showWindow(b, 12, 11, 2), 0);
    // b went in below a: a keeps the cells they share.
    EXPECT_EQ(screenText(12, 11, 10), "AAAAAAAABB");

    ASSERT_EQ(ui::showWindow(c, 14, 12, 1), 0);
    EXPECT_EQ(c->level, 1);
    EXPECT_EQ(a->level, 2);
    EXPECT_EQ(b->level, 3);
    EXPECT_EQ(ui::windowAtLevel(desktop(), 1), c);
    EXPECT_EQ(ui::windowAtLevel(desktop(), 255), desktop().DesktopWindow);
    // Columns 10 to 13 belong to a and 14 to 23 to c; b's cells at columns 12 to 21 are hidden
    // under one or the other.
    EXPECT_EQ(screenText(10, 12, 14), "AAAACCCCCCCCCC");

    // Hiding the top one leaves the older ones as they were, levels unchanged.
    ASSERT_EQ(ui::hideWindow(c), 0);
    // Levels may have gaps: after c has gone, a is the topmost window and still has level 2. Code
    // looking for the top window cannot assume that level 1 is in use.
    EXPECT_EQ(a->level, 2);
    // Window a ends at column 19 and b at column 21. Columns 22 and 23 show the desktop: (22 + 12)
    // % 26 is 8, an 'i', followed by 'j'.
    EXPECT_EQ(screenText(10, 12, 14), "AAAAAAAAAABBij");
    for (int row = 10; row < 15; ++row) EXPECT_EQ(screenText(10, row, 10), std::string(10, 'A'));
}

// The second window, shown at level 1, pushes the first down to 2. Hiding the lower one must
// repaint only the cells it still owned: on row 11 columns 10 to 12 return to the desktop, while
// the shared columns 13 to 15 stay 'T'.
TEST_F(WindowTest, HidingALowerWindowKeepsTheUpperOneVisible) {
    capturePatternDesktop(desktop());
    ui::Window* top = makeFilled(desktop(), 6, 3, 'T', 7, 0);
    ui::Window* low = makeFilled(desktop(), 6, 3, 'L', 7, 0);
    ASSERT_EQ(ui::showWindow(low, 10, 10, 1), 0);
    ASSERT_EQ(ui::showWindow(top, 13, 11, 1), 0);
    ASSERT_EQ(ui::hideWindow(low), 0);
    EXPECT_EQ(screenText(10, 11, 9), "vwxTTTTTT");
    EXPECT_EQ(screenText(10, 10, 6), "uvwxyz");
}

// A position of -1 centres the window on that axis: (80 - 40) / 2 is 20 and (25 - 7) / 2 is 9. The
// right and bottom edges are inclusive, so 20 + 40 - 1 is 59. The video offset counts bytes, two
// for each cell.
TEST_F(WindowTest, ShowAndHideRules) {
    ui::Window* w = makeFilled(desktop(), 40, 7, 'x', 7, 0);
    ASSERT_EQ(ui::showWindow(w, -1, -1, 1), 0);
    EXPECT_EQ(w->left, 20);
    EXPECT_EQ(w->top, 9);
    EXPECT_EQ(w->right, 59);
    EXPECT_EQ(w->bottom, 15);
    EXPECT_EQ(w->videoOffset, (9 * 80 + 20) * 2);
    EXPECT_EQ(ui::showWindow(w, 0, 0, 1), -1);  // already shown: nothing changes
    EXPECT_EQ(w->left, 20);
    EXPECT_EQ(ui::hideWindow(w), 0);
    EXPECT_EQ(ui::hideWindow(w), -1);
    // The window is hidden at this point, so the refusal comes from the level: 0 is the value that
    // marks a hidden window and cannot be asked for.
    EXPECT_EQ(ui::showWindow(w, 0, 0, 0), -1);
    EXPECT_EQ(ui::showWindow(nullptr, 0, 0, 1), -1);
    EXPECT_EQ(ui::hideWindow(nullptr), -1);
}

// The window spans columns 75 to 84 and rows 22 to 26 of an 80 by 25 screen. Showing, writing and
// hiding must each skip the cells outside, or they would touch bytes belonging to other cells or
// beyond video memory.
TEST_F(WindowTest, WindowPartlyOffScreenIsClipped) {
    capturePatternDesktop(desktop());
    const Bytes before = screenBytes();
    ui::Window* w = makeFilled(desktop(), 10, 5, 'W', 7, 0);
    ASSERT_EQ(ui::showWindow(w, 75, 22, 1), 0);
    EXPECT_EQ(screenText(75, 22, 5), "WWWWW");
    EXPECT_EQ(screenText(75, 24, 5), "WWWWW");
    ui::writeText(w, 0, 2, 7, 0, "0123456789");
    EXPECT_EQ(screenText(75, 24, 5), "01234");
    // Row 4 of the window is screen row 26, so this text has no visible cell, although the row
    // exists in the window.
    ui::writeText(w, 0, 4, 7, 0, "off the screen");
    ASSERT_EQ(ui::hideWindow(w), 0);
    EXPECT_EQ(screenBytes(), before);

    ui::Window* big = makeFilled(desktop(), 100, 30, 'G', 7, 0);
    ASSERT_EQ(ui::showWindow(big, -1, -1, 1), 0);  // centred at (-10, -2)
    EXPECT_EQ(screenText(0, 0, 80), std::string(80, 'G'));
    ASSERT_EQ(ui::hideWindow(big), 0);
    EXPECT_EQ(screenBytes(), before);
}

// Ids start at 1 and end at 254. Each kind of failure has its own negative result, and each sets
// the caller's pointer to null, even when it held a window before.
TEST_F(WindowTest, CreateWindowIdsAndFailures) {
    ui::Window* w = nullptr;
    EXPECT_EQ(ui::createWindow(desktop(), w, 4, 3), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->interior, w->cells.data());
    EXPECT_EQ(w->interiorWidth, 4);
    EXPECT_EQ(w->interiorHeight, 3);
    EXPECT_EQ(w->level, 0);
    EXPECT_EQ(w->border, nullptr);
    EXPECT_EQ(ui::windowById(desktop(), 1), w);

    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Record);
    EXPECT_EQ(ui::createWindow(desktop(), w, 4, 3), -1);
    EXPECT_EQ(w, nullptr);
    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Cells);
    EXPECT_EQ(ui::createWindow(desktop(), w, 4, 3), -2);
    EXPECT_EQ(w, nullptr);

    // The first id here is 2: the two failed attempts used none up, and the window created first
    // still holds id 1.
    for (int id = 2; id <= 254; ++id) ASSERT_EQ(ui::createWindow(desktop(), w, 1, 1), id);
    EXPECT_EQ(ui::createWindow(desktop(), w, 1, 1), -3);
    EXPECT_EQ(w, nullptr);

    renewDesktop();
    EXPECT_EQ(ui::createWindow(desktop(), w, 1, 1), 1);
}

// The two styles are characters: 'd' or 'D' for a double line, 's' or 'S' for a single one.
// Another character is drawn as it is, and then the corners take the horizontal one, as the last
// case shows.
struct BoxCase {
    int h, v;
    uint8_t expected[6];  // top-left, horizontal, top-right, vertical, bottom-right, bottom-left
};

TEST_F(WindowTest, BorderStylesOnWindowsAndOnTheScreen) {
    const BoxCase cases[] = {
        {'d', 'd', {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8}},
        {'D', 'S', {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4}},
        {'s', 'D', {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3}},
        {'S', 's', {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0}},
        {'*', '|', {'*', '*', '*', '|', '*', '*'}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.h)) + static_cast<char>(c.v));
        renewDesktop();
        ui::Window* w = nullptr;
        ASSERT_GT(ui::createWindow(desktop(), w, 5, 4), 0);
        ui::BorderDescriptor desc;
        ui::drawBorder(w, &desc, c.h, c.v, 14, 1);
        // Cells are stored row by row, so in this 5 by 4 window the index is row * 5 + column: 9
        // is the right edge of row 1, 15 the bottom left corner, 19 the bottom right one and 6 the
        // first interior cell.
        const ui::Cell* cell = w->cells.data();
        EXPECT_EQ(cell[0].ch, c.expected[0]);
        EXPECT_EQ(cell[1].ch, c.expected[1]);
        EXPECT_EQ(cell[4].ch, c.expected[2]);
        EXPECT_EQ(cell[5].ch, c.expected[3]);
        EXPECT_EQ(cell[9].ch, c.expected[3]);
        EXPECT_EQ(cell[19].ch, c.expected[4]);
        EXPECT_EQ(cell[15].ch, c.expected[5]);
        EXPECT_EQ(cell[17].ch, c.expected[1]);
        EXPECT_EQ(cell[0].attr, 0x1E);
        EXPECT_EQ(cell[6].ch, 0);  // the interior is left alone

        // Here the four numbers are the left, top, right and bottom edges, all inclusive, and not
        // a size: the bottom right corner lands on (6, 5).
        ui::drawScreenBox(desktop(), 2, 2, 6, 5, c.h, c.v, 14, 1);
        EXPECT_EQ(platform::cellChar(2, 2), c.expected[0]);
        EXPECT_EQ(platform::cellChar(3, 5), c.expected[1]);
        EXPECT_EQ(platform::cellChar(6, 2), c.expected[2]);
        EXPECT_EQ(platform::cellChar(6, 4), c.expected[3]);
        EXPECT_EQ(platform::cellChar(6, 5), c.expected[4]);
        EXPECT_EQ(platform::cellChar(2, 5), c.expected[5]);
        EXPECT_EQ(platform::cellAttr(4, 2), 0x1E);
        EXPECT_EQ(platform::cellChar(4, 3), ' ');
    }
}

// A -1 takes the descriptor's value, and a value that is given replaces it there. Here 'd' across
// and foreground 4 come from the descriptor, while 's' down and background 0 are stored into it; 0
// is a real colour, not a missing one.
TEST_F(WindowTest, BorderShrinksInteriorAndTakesMissingValuesFromTheDescriptor) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 6, 4), 0);
    ui::BorderDescriptor desc{4, 7, 'd', 'd'};
    ui::drawBorder(w, &desc, -1, 's', -1, 0);
    // The window keeps the address of the descriptor, so the descriptor has to live as long as the
    // window may use it.
    EXPECT_EQ(w->border, &desc);
    // The interior starts one row and one column in, at 1 * 6 + 1 = 7, and loses two cells in each
    // direction: 6 by 4 becomes 4 by 2.
    EXPECT_EQ(w->interior, w->cells.data() + 7);
    EXPECT_EQ(w->interiorWidth, 4);
    EXPECT_EQ(w->interiorHeight, 2);
    EXPECT_EQ(w->cells[0].ch, 0xD5);
    EXPECT_EQ(w->cells[0].attr, 0x04);
    EXPECT_EQ(desc.vStyle, 's');
    EXPECT_EQ(desc.bg, 0);

    // Drawn again on a shown window, the interior stays and the screen follows.
    ASSERT_EQ(ui::showWindow(w, 0, 0, 1), 0);
    // The border is counted once only. Shrinking again at a second drawing would move the interior
    // pointer further in and leave a ring of cells that clearing and scrolling no longer reach.
    ui::drawBorder(w, &desc, 'd', 'd', 15, 0);
    EXPECT_EQ(w->interior, w->cells.data() + 7);
    EXPECT_EQ(platform::cellChar(0, 0), 0xC9);
    EXPECT_EQ(platform::cellAttr(5, 3), 0x0F);
}

// The pair passed in is linked to the window and updated by each clear. A -1 for a colour reads it
// back, while a -1 for the character means a space.
TEST_F(WindowTest, ClearWindowRemembersItsColourPair) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 5, 4), 0);
    ui::drawBorder(w, nullptr, 'd', 'd', 14, 0);
    ui::ColourPair pair;
    ui::clearWindow(w, &pair, 15, 1, -1);
    EXPECT_EQ(w->colours, &pair);
    EXPECT_EQ(pair.fg, 15);
    EXPECT_EQ(pair.bg, 1);
    EXPECT_EQ(w->interior[0].ch, ' ');
    EXPECT_EQ(w->interior[0].attr, 0x1F);
    EXPECT_EQ(w->cells[0].ch, 0xC9);  // the border is not cleared

    ui::clearWindow(w, &pair, -1, 4, '.');
    EXPECT_EQ(w->interior[2].ch, '.');
    // The foreground 15 comes from the first clear and the background 4 from this one, which
    // together make 0x4F.
    EXPECT_EQ(w->interior[2].attr, 0x4F);
    EXPECT_EQ(pair.bg, 4);

    // Text calls with -1 take the remembered pair.
    ui::writeText(w, 1, 1, -1, -1, "z");
    EXPECT_EQ(w->interior[0].attr, 0x4F);
}

// Only -1 means centring: (20 - 4) / 2 is column 8 and (5 - 1) / 2 is row 2. Other negative
// columns are real positions left of the window, so text at -3 loses its first three characters.
TEST_F(WindowTest, WriteTextPlacesCentresAndClips) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 20, 5), 0);
    ui::drawBorder(w, nullptr, 'd', 'd', 14, 0);
    ui::clearWindow(w, nullptr, 7, 0, ' ');
    ASSERT_EQ(ui::showWindow(w, 10, 10, 1), 0);

    ui::writeText(w, -1, -1, 15, 0, "Send");
    EXPECT_EQ(screenText(18, 12, 4), "Send");  // column 8 of the window, row 2
    EXPECT_EQ(attrAt(18, 12), 0x0F);
    EXPECT_EQ(w->cells[2 * 20 + 8].ch, 'S');

    ui::writeChar(w, -1, 1, 7, 0, '*');
    EXPECT_EQ(screenText(19, 11, 1), "*");  // (20 - 1) / 2 = 9

    // Text past the right edge stops at the window's last cell; the next row
    // and the screen beyond stay as they were.
    ui::writeText(w, 15, 1, 7, 0, "0123456789");
    EXPECT_EQ(screenText(25, 11, 6), "01234 ");
    EXPECT_EQ(w->cells[2 * 20 + 0].ch, 0xBA);
    ui::writeText(w, -3, 3, 7, 0, "abcdef");
    EXPECT_EQ(screenText(10, 13, 3), "def");
    ui::writeText(w, 1, 7, 7, 0, "off");  // below the window: nothing
    ui::writeChar(w, 25, 1, 7, 0, '!');
    EXPECT_EQ(screenText(10, 15, 20), std::string(20, ' '));

    // Control bytes are stored as characters like any other.
    ui::writeText(w, 1, 1, 7, 0, "\x1e\x1f\x07");
    EXPECT_EQ(platform::cellChar(11, 11), 0x1E);
    EXPECT_EQ(platform::cellChar(13, 11), 0x07);
}

// Text is stored in the window's own cells even where another window covers them. That is why
// digits 3 to 6, hidden at first, appear once the upper window goes, without being written again.
TEST_F(WindowTest, WritingIntoACoveredWindowOnlyShowsItsVisibleCells) {
    ui::Window* low = makeFilled(desktop(), 10, 3, '.', 7, 0);
    ui::Window* top = makeFilled(desktop(), 4, 3, 'T', 7, 0);
    ASSERT_EQ(ui::showWindow(low, 0, 0, 1), 0);
    ASSERT_EQ(ui::showWindow(top, 3, 0, 1), 0);
    ui::writeText(low, 0, 1, 7, 0, "0123456789");
    EXPECT_EQ(screenText(0, 1, 10), "012TTTT789");
    ASSERT_EQ(ui::hideWindow(top), 0);
    EXPECT_EQ(screenText(0, 1, 10), "0123456789");
}

TEST_F(WindowTest, PutTextWrapsAndScrollsAtTheLastInteriorCell) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 5, 4), 0);  // interior 3 x 2
    ui::drawBorder(w, nullptr, 'd', 'd', 14, 0);
    ui::clearWindow(w, nullptr, 7, 0, ' ');
    ASSERT_EQ(ui::showWindow(w, 30, 10, 1), 0);
    ui::setCursor(w, 0, 0);

    // Three letters fill row 0 and 'd' goes to row 1, leaving the cursor at (1, 1) of the
    // interior. The hardware cursor adds the window's position and the border: 30 + 1 + 1 is 32
    // and 10 + 1 + 1 is 12.
    ui::putText(w, 7, 1, "abcd");
    EXPECT_EQ(screenText(31, 11, 3), "abc");
    EXPECT_EQ(screenText(31, 12, 3), "d  ");
    EXPECT_EQ(w->cursorCol, 1);
    EXPECT_EQ(w->cursorRow, 1);
    EXPECT_EQ(platform::videoMemory().cursorCol, 32);
    EXPECT_EQ(platform::videoMemory().cursorRow, 12);

    // 'f' fills the last cell: the interior moves up and writing goes on at
    // column 0 of the last row.
    ui::putText(w, 7, 1, "ef");
    EXPECT_EQ(screenText(31, 11, 3), "def");
    EXPECT_EQ(screenText(31, 12, 3), "   ");
    // The row that scrolling opens takes the colours of the putText call, 7 on 1, and not those
    // the window was cleared with.
    EXPECT_EQ(attrAt(31, 12), 0x17);
    EXPECT_EQ(w->cursorCol, 0);
    EXPECT_EQ(w->cursorRow, 1);
    ui::putText(w, 7, 1, "g");
    EXPECT_EQ(screenText(31, 12, 3), "g  ");
    EXPECT_EQ(screenText(30, 10, 5), "\xC9\xCD\xCD\xCD\xBB");  // border untouched
    EXPECT_EQ(screenText(34, 11, 1), "\xBA");

    // Writing resumes after the 'g': '4' and '2' fill the last row, which scrolls up as "g42", and
    // "-x" starts the new one.
    korvex::testing::printText(w, 7, 0, "%d-%s", 42, "x");
    EXPECT_EQ(screenText(31, 11, 3), "g42");
    EXPECT_EQ(screenText(31, 12, 3), "-x ");
}

// The text is far longer than the 30 cells of the window, so it scrolls many times. The first two
// rows end up full; what remains in the last row depends on where the text stopped, and only the
// cells beside it are checked.
TEST_F(WindowTest, PrintTextOfALongLineStaysInsideTheWindow) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 10, 3), 0);
    ASSERT_EQ(ui::showWindow(w, 0, 22, 1), 0);
    korvex::testing::printText(w, 7, 0, "%s", std::string(2000, 'q').c_str());
    EXPECT_EQ(screenText(0, 22, 10), std::string(10, 'q'));
    EXPECT_EQ(screenText(0, 23, 10), std::string(10, 'q'));
    for (int row = 22; row < 25; ++row) EXPECT_EQ(screenText(10, row, 70), std::string(70, ' '));
    EXPECT_EQ(screenText(0, 21, 80), std::string(80, ' '));
}

TEST_F(WindowTest, ScrollWindowBothWaysAndCapped) {
    ui::Window* w = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), w, 3, 4), 0);  // no border: interior is the whole
    ASSERT_EQ(ui::showWindow(w, 0, 0, 1), 0);
    const char* rows[] = {"aaa", "bbb", "ccc", "ddd"};
    for (int r = 0; r < 4; ++r) ui::writeText(w, 0, r, 7, 0, rows[r]);

    // A positive count moves the rows up and a negative one moves them down; the rows set free
    // become blanks in the given colours. After -2 the first two rows are blank and "bbb" is at
    // row 2. A count above the height, such as 9 for 4 rows, clears the whole interior.
    ui::scrollWindow(w, 1, 7, 1);
    EXPECT_EQ(screenText(0, 0, 3) + screenText(0, 3, 3), "bbb   ");
    EXPECT_EQ(attrAt(0, 3), 0x17);
    ui::scrollWindow(w, -2, 7, 0);
    EXPECT_EQ(screenText(0, 0, 3) + screenText(0, 2, 3) + screenText(0, 3, 3), "   bbbccc");
    ui::scrollWindow(w, 9, 7, 0);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(screenText(0, r, 3), "   ");
}

TEST_F(WindowTest, HideCursorTwiceKeepsTheFirstShape) {
    auto& video = platform::videoMemory();
    video.cursorStart = 11;
    video.cursorEnd = 12;
    EXPECT_EQ(ui::hideCursor(desktop()), 0);
    EXPECT_TRUE(platform::cursorHidden());
    EXPECT_EQ(video.cursorStart, 0x21);
    EXPECT_EQ(video.cursorEnd, 0);
    // The second call must not save the shape again: it would store the hidden one, and showCursor
    // would then bring back an invisible cursor instead of 11 and 12.
    EXPECT_EQ(ui::hideCursor(desktop()), -1);
    ui::showCursor(desktop());
    EXPECT_EQ(video.cursorStart, 11);
    EXPECT_EQ(video.cursorEnd, 12);
}

// With no saved shape, showCursor falls back to the one found at the start, 6 and 7, and not to
// the current 1 and 2. restoreDisplay ends a pending hide in the same way and also puts the
// starting screen back.
TEST_F(WindowTest, ShowCursorWithoutHideBringsTheStartShapeAndRestoreDisplayToo) {
    auto& video = platform::videoMemory();  // the fixture started with 6, 7
    video.cursorStart = 1;
    video.cursorEnd = 2;
    ui::showCursor(desktop());
    EXPECT_EQ(video.cursorStart, 6);
    EXPECT_EQ(video.cursorEnd, 7);

    ui::hideCursor(desktop());
    ui::writeScreen(desktop(), 0, 0, 15, 1, "junk");
    ui::restoreDisplay(desktop());
    EXPECT_EQ(video.cursorStart, 6);
    EXPECT_EQ(video.cursorEnd, 7);
    EXPECT_EQ(screenText(0, 0, 4), "    ");
    EXPECT_EQ(attrAt(0, 0), 0x07);
}

// The cursor position counts from the interior, so a border shifts it by one: the framed window
// gives 20 + 1 + 2 = 23, the plain one 40 + 2 = 42.
TEST_F(WindowTest, SetCursorMovesTheHardwareCursorOnlyForShownWindows) {
    ui::Window* framed = nullptr;
    ui::Window* plain = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), framed, 10, 5), 0);
    ASSERT_GT(ui::createWindow(desktop(), plain, 10, 5), 0);
    ui::drawBorder(framed, nullptr, 'd', 'd', 7, 0);
    auto& video = platform::videoMemory();

    ui::setCursor(framed, 2, 1);  // hidden: only the window's cursor moves
    EXPECT_EQ(framed->cursorCol, 2);
    EXPECT_EQ(video.cursorCol, 0);

    ASSERT_EQ(ui::showWindow(framed, 20, 5, 1), 0);
    ui::setCursor(framed, 2, 1);
    EXPECT_EQ(video.cursorCol, 23);
    EXPECT_EQ(video.cursorRow, 7);
    ASSERT_EQ(ui::showWindow(plain, 40, 15, 1), 0);
    ui::setCursor(plain, 2, 1);
    EXPECT_EQ(video.cursorCol, 42);
    EXPECT_EQ(video.cursorRow, 16);
}

// Direct drawing uses screen coordinates and cuts at the edges instead of wrapping: the digits
// that do not fit after column 79 must not appear at the start of row 1. A column of -1 centres
// here too: (80 - 4) / 2 is 38.
TEST_F(WindowTest, DirectScreenDrawingIsClippedToTheScreen) {
    ui::writeScreen(desktop(), 75, 0, 7, 0, "0123456789");
    EXPECT_EQ(screenText(75, 0, 5), "01234");
    EXPECT_EQ(screenText(0, 1, 5), "     ");
    ui::writeScreen(desktop(), -1, 2, 7, 0, "Send");
    EXPECT_EQ(screenText(38, 2, 4), "Send");
    ui::fillScreen(desktop(), 70, 20, 100, 40, 7, 1, '#');
    EXPECT_EQ(screenText(70, 24, 10), std::string(10, '#'));
    EXPECT_EQ(attrAt(79, 24), 0x17);
    EXPECT_EQ(screenText(60, 24, 10), std::string(10, ' '));
    ui::drawScreenBox(desktop(), -5, -5, 200, 100, 'd', 'd', 7, 0);  // nothing of it is on screen
    // Clipping does not pull the edges in. The right and bottom edges lie off the screen, so
    // column 79 shows a plain horizontal piece and row 24 a vertical one, with no corner at
    // either.
    ui::drawScreenBox(desktop(), 70, 22, 90, 30, 'd', 'd', 7, 0);
    EXPECT_EQ(platform::cellChar(70, 22), 0xC9);
    EXPECT_EQ(platform::cellChar(79, 22), 0xCD);
    EXPECT_EQ(platform::cellChar(70, 24), 0xBA);
}

// writeScreen changes the screen but not the cells of the window shown there, so a redraw from
// those cells wipes the direct text out.
TEST_F(WindowTest, DirectDrawingOverAWindowStaysUntilTheWindowIsRedrawn) {
    ui::Window* w = makeFilled(desktop(), 6, 2, 'w', 7, 0);
    ASSERT_EQ(ui::showWindow(w, 0, 0, 1), 0);
    ui::writeScreen(desktop(), 0, 0, 7, 0, "XY");
    EXPECT_EQ(screenText(0, 0, 6), "XYwwww");
    ui::redrawWindow(w);
    EXPECT_EQ(screenText(0, 0, 6), "wwwwww");
}

TEST_F(WindowTest, CaptureDesktopCopiesTheScreenToTheBottomLevel) {
    ui::writeScreen(desktop(), 3, 4, 14, 1, "desk");
    const int id = ui::captureDesktop(desktop(), 80, 25);
    ASSERT_GT(id, 0);
    ASSERT_NE(desktop().DesktopWindow, nullptr);
    EXPECT_EQ(desktop().DesktopWindow->id, id);
    EXPECT_EQ(desktop().DesktopWindow->level, 255);
    EXPECT_EQ(ui::windowAtLevel(desktop(), 255), desktop().DesktopWindow);
    // The captured window is as wide as the screen, so its cell index is row * 80 + column, and
    // each cell keeps its colour as well as its character.
    EXPECT_EQ(desktop().DesktopWindow->cells[4 * 80 + 3].ch, 'd');
    EXPECT_EQ(desktop().DesktopWindow->cells[4 * 80 + 3].attr, 0x1E);
    for (int row = 0; row < 25; row += 6) {
        for (int col = 0; col < 80; col += 7) EXPECT_EQ(ui::cellOwner(desktop(), col, row), id);
    }

    // The window covers columns 0 to 9 of rows 3 to 5, including the text. What comes back after
    // hiding is read from the captured cells.
    ui::Window* w = makeFilled(desktop(), 10, 3, ' ', 7, 0);
    ASSERT_EQ(ui::showWindow(w, 0, 3, 1), 0);
    ui::hideWindow(w);
    EXPECT_EQ(screenText(3, 4, 4), "desk");
    EXPECT_EQ(attrAt(3, 4), 0x1E);
}

// One display type and the colour numbers expected on it. On a monochrome display blue and red
// become 0 and yellow becomes 7.
struct ColourCase {
    bool monochrome;
    int black, blue, red, lightgray, yellow, white;
};

TEST_F(WindowTest, ColourNamesFollowTheDisplay) {
    const ColourCase cases[] = {{false, 0, 1, 4, 7, 14, 15}, {true, 0, 0, 0, 7, 7, 15}};
    for (const ColourCase& c : cases) {
        headless().setMonochrome(c.monochrome);
        // The display type has to be set first, because initDisplay fills in the desktop's colours
        // from it. Black, light gray and white are the same on both displays and are read as plain
        // constants; the others belong to the desktop.
        ui::initDisplay(desktop());
        EXPECT_EQ(ui::BLACK, c.black);
        EXPECT_EQ(desktop().colours.BLUE, c.blue);
        EXPECT_EQ(desktop().colours.RED, c.red);
        EXPECT_EQ(ui::LIGHTGRAY, c.lightgray);
        EXPECT_EQ(desktop().colours.YELLOW, c.yellow);
        EXPECT_EQ(ui::WHITE, c.white);
    }
}

}  // namespace
