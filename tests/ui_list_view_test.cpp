// The selection list on screen: the viewport moves, the highlight laid over
// the screen cells only, the row layout and the include marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/list_fixture.h"
#include "tests/support/status_printing.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/window.h"
#include "varfile/catalogue.h"

namespace {

using namespace korvex;
using korvex::list_test::kFirstRow;
using korvex::list_test::kListLeft;

// A new value needs a case in both moveName and play. Without one the trace shows "?", and play
// moves nothing and returns -1, which looks like a finished Up or Down.
enum class Move { Up, Down, PageUp, PageDown, Home, End };

const char* moveName(Move m) {
    switch (m) {
        case Move::Up:
            return "Up";
        case Move::Down:
            return "Down";
        case Move::PageUp:
            return "PgUp";
        case Move::PageDown:
            return "PgDn";
        case Move::Home:
            return "Home";
        case Move::End:
            return "End";
    }
    return "?";
}

// Plays one move as a screen's key loop does: a result of 1 redraws the list.
// The result of the move, or -1 for Up and Down, which return nothing.
int play(korvex::ui::Desktop& desktop, Move m) {
    // Keeps -1 for Up and Down. As -1 also skips the redraw below, those two calls have to bring
    // the screen up to date themselves.
    int result = -1;
    switch (m) {
        case Move::Up:
            ui::listUp(desktop, ui::kSelectionList);
            break;
        case Move::Down:
            ui::listDown(desktop, ui::kSelectionList);
            break;
        case Move::PageUp:
            result = ui::listPageUp(desktop);
            break;
        case Move::PageDown:
            result = ui::listPageDown(desktop);
            break;
        case Move::Home:
            result = ui::listHome(desktop, ui::kSelectionList);
            break;
        case Move::End:
            result = ui::listEnd(desktop, ui::kSelectionList);
            break;
    }
    // A result of 0 leaves the list undrawn even when the cursor moved: End on the five-file list
    // returns 0, yet the highlight goes from row 0 to row 4. The call itself must have painted
    // that.
    if (result == 1) ui::drawSelectionList(desktop);
    return result;
}

// The state expected after one move. The three positions are file indices counted from the start
// of the list, not screen rows.
struct Step {
    Move move;
    int result;  // -1 for Up and Down
    int top, bottom, current;
};

struct ViewportCase {
    const char* name;
    int rows;
    // These bring the list into the state the case is about. Sixteen Downs, for example, put the
    // cursor on file 16, the bottom row of the first page, so that the next Down is the first one
    // to scroll.
    std::vector<Move> before;  // moves played first, unchecked
    std::vector<Step> steps;
};

class ListViewTest : public korvex::list_test::ListTest {};

// A page has 17 rows, so 40 files have their last full page at 23 to 39. PageDown therefore goes
// from top 0 to 17 and then to 23 instead of 34, and PageUp goes back to 6 and then to 0 instead
// of -11.
TEST_F(ListViewTest, ViewportMoves) {
    using M = Move;
    // In these tables a result of 1 goes with a changed top and 0 with an unchanged one. A page
    // move that scrolls puts the cursor on the new top row; one that can't scroll leaves the
    // cursor where it was.
    const ViewportCase cases[] = {
        {"short list: only the highlight moves",
         5,
         {},
         {{M::PageDown, 0, 0, 4, 0},
          {M::End, 0, 0, 4, 4},
          {M::Down, -1, 0, 4, 4},
          {M::PageUp, 0, 0, 4, 4},
          {M::Home, 0, 0, 4, 0},
          {M::Up, -1, 0, 4, 0},
          {M::Down, -1, 0, 4, 1}}},
        {"pages down and back",
         40,
         {},
         {{M::PageDown, 1, 17, 33, 17},
          {M::PageDown, 1, 23, 39, 23},
          {M::PageDown, 0, 23, 39, 23},
          {M::PageUp, 1, 6, 22, 6},
          {M::PageUp, 1, 0, 16, 0},
          {M::PageUp, 0, 0, 16, 0}}},
        {"end and home",
         40,
         {},
         {{M::End, 1, 23, 39, 39},
          {M::End, 0, 23, 39, 39},
          {M::Up, -1, 23, 39, 38},
          {M::End, 0, 23, 39, 39},
          {M::Home, 1, 0, 16, 0},
          {M::Down, -1, 0, 16, 1},
          {M::Home, 0, 0, 16, 0}}},
        {"down over the bottom row scrolls by one",
         40,
         std::vector<Move>(16, M::Down),
         {{M::Down, -1, 1, 17, 17}, {M::Down, -1, 2, 18, 18}}},
        {"up over the top row scrolls by one",
         40,
         {M::PageDown},
         {{M::Up, -1, 16, 32, 16}, {M::Down, -1, 16, 32, 17}}},
        {"the ends stop the moves",
         40,
         {M::End},
         {{M::Down, -1, 23, 39, 39}, {M::PageDown, 0, 23, 39, 39}}},
        {"exactly one page",
         17,
         {},
         {{M::PageDown, 0, 0, 16, 0}, {M::End, 0, 0, 16, 16}, {M::Down, -1, 0, 16, 16}}},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves its list on the screen. Level 0 means the window is not shown,
        // so the first case has nothing to hide.
        if (desktop().ListWindow->level != 0) ui::hideWindow(desktop().ListWindow);
        showSelectionList(c.rows);
        for (Move m : c.before) play(desktop(), m);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(moveName(s.move));
            // The move is played here, so this line has to stay ahead of the checks that read the
            // view and the screen.
            EXPECT_EQ(play(desktop(), s.move), s.result);
            EXPECT_EQ(desktop().listView.top, s.top);
            EXPECT_EQ(desktop().listView.bottom, s.bottom);
            EXPECT_EQ(desktop().listView.current, s.current);
            // first and last are the bounds of the whole list and not of the visible page, so no
            // move may change them.
            EXPECT_EQ(desktop().listView.first, 0);
            EXPECT_EQ(desktop().listView.last, c.rows - 1);
            // The screen agrees: the top row's file first, the last visible
            // file last, the highlight on the current file alone.
            EXPECT_EQ(selectionName(0), korvex::list_test::fileLabel(s.top));
            EXPECT_EQ(selectionName(s.bottom - s.top), korvex::list_test::fileLabel(s.bottom));
            // With fewer than 17 files the row under the last one must be blank: five files end on
            // row 4 and row 5 is read. A full page has no such row inside the list.
            if (s.bottom - s.top < 16) {
                EXPECT_EQ(selectionName(s.bottom - s.top + 1), "   ");
            }
            // The helper counts rows from the top of the list, so the index is shifted by top:
            // after End on 40 files the cursor is on row 39 - 23 = 16.
            EXPECT_EQ(highlightedSelectionRow(), s.current - s.top);
        }
    }
}

TEST_F(ListViewTest, RowLayout) {
    showSelectionList(3);
    // The fields are changed behind the list's back after it was drawn, so the text on the screen
    // is stale until drawSelectionList runs.
    fileRow(1).include = 0xFF;
    fileRow(1).kind = varfile::kind::kBackup;
    ui::drawSelectionList(desktop());
    // Interior columns 4, 10, 19 and 27; the border is column 0.
    EXPECT_EQ(screenText(kListLeft, kFirstRow + 1, 40),
              "    \xFE     F01      BCKUP   Comment 01   ");
    // The row that was not changed has a blank where its neighbour has the mark, and the other
    // columns stay in line.
    EXPECT_EQ(screenText(kListLeft, kFirstRow, 40), "          F00      GROUP   Comment 00   ");
    EXPECT_EQ(screenText(2, 6, 33), "Include  Name     Type    Comment");
}

TEST_F(ListViewTest, HighlightLiesOnTheScreenCellsOnly) {
    showSelectionList(40);
    EXPECT_TRUE(selectionHighlighted(0));
    // The border cells and the cells beyond the 76 keep their colours.
    EXPECT_NE(attrAt(0, kFirstRow), korvex::list_test::kHighlight);
    // Columns 1 and 78 are the direct neighbours of the 76 highlighted cells, which run from 2 to
    // 77.
    EXPECT_NE(attrAt(1, kFirstRow), korvex::list_test::kHighlight);
    EXPECT_NE(attrAt(78, kFirstRow), korvex::list_test::kHighlight);
    // The window's own cells never get the highlight ...
    const ui::Window* w = desktop().ListWindow;
    // Without a row offset the index runs over the first interior row, the one that is highlighted
    // on the screen at this moment.
    for (int c = 0; c < w->interiorWidth; ++c)
        ASSERT_EQ(w->interior[c].attr, korvex::list_test::kPlain) << c;
    // ... so hiding and showing the window takes it away.
    ui::hideWindow(desktop().ListWindow);
    // Showing the window copies its own cells to the screen again: the file name comes back, but
    // the highlight stays away until the list is drawn or moved.
    ui::showWindow(desktop().ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    EXPECT_TRUE(selectionPlain(0));
    EXPECT_EQ(selectionName(0), "F00");

    // A move writes the old row plain again.
    ui::drawSelectionList(desktop());
    // The redraw before this put the highlight back on row 0. Without it, row 0 would be plain
    // already and the next check would prove nothing about the move.
    ui::listDown(desktop(), ui::kSelectionList);
    EXPECT_TRUE(selectionPlain(0));
    EXPECT_TRUE(selectionHighlighted(1));
}

// The files and the view are set up without showSelectionList, so the list window is not on the
// screen. The move must still count, but may not paint a highlight over the desktop.
TEST_F(ListViewTest, MovesOfAHiddenListChangeOnlyTheViewport) {
    makeFiles(40);
    ui::resetListView(desktop(), 40);
    ui::listDown(desktop(), ui::kSelectionList);
    EXPECT_EQ(desktop().listView.current, 1);
    // These three cells are where the name of file 1, the new current file, would stand if the
    // list were shown.
    EXPECT_TRUE(desktopShown(kListLeft + 10, kFirstRow + 1, 3, 1));
}

TEST_F(ListViewTest, ToggleIncludeMarksAndMovesDown) {
    showSelectionList(3);
    // Marking also steps down, which is why the test needs listUp before it can toggle the same
    // file a second time and see the mark go.
    ui::toggleInclude(desktop());
    EXPECT_EQ(fileRow(0).include, 0xFF);
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow, 1), "\xFE");
    EXPECT_EQ(desktop().listView.current, 1);
    EXPECT_TRUE(selectionPlain(0));
    EXPECT_TRUE(selectionHighlighted(1));
    ui::listUp(desktop(), ui::kSelectionList);
    ui::toggleInclude(desktop());
    EXPECT_EQ(fileRow(0).include, 0);
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow, 1), " ");
    // On the last row the mark is set and the highlight stays.
    ui::listEnd(desktop());
    ui::toggleInclude(desktop());
    EXPECT_EQ(fileRow(2).include, 0xFF);
    EXPECT_EQ(desktop().listView.current, 2);
    EXPECT_TRUE(selectionHighlighted(2));
    // File 0 was unmarked above, so the mark on the last file alone makes this true.
    EXPECT_TRUE(ui::anyIncluded(desktop()));
}

TEST_F(ListViewTest, ExclusiveMarkingKeepsAtMostOneFile) {
    showSelectionList(40);
    ui::toggleIncludeExclusive(desktop());  // F00 marked, cursor on F01
    EXPECT_EQ(fileRow(0).include, 0xFF);
    // A mark off screen is cleared as well.
    fileRow(30).include = 0xFF;
    // Two files lose their mark in this one call: F00 from the call before and F30, which was set
    // by hand outside the visible rows 0 to 16.
    ui::toggleIncludeExclusive(desktop());  // F01 marked, F00 and F30 not
    EXPECT_EQ(fileRow(0).include, 0);
    EXPECT_EQ(fileRow(30).include, 0);
    EXPECT_EQ(fileRow(1).include, 0xFF);
    // The mark of a row other than the current one has to vanish from the screen too, so
    // repainting the current row is not enough.
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow, 1), " ");
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow + 1, 1), "\xFE");
    // Again on the marked row: it is unmarked and the cursor moves on.
    ui::listUp(desktop(), ui::kSelectionList);
    // The cursor stood on file 2 after the second call, and listUp took it back to the marked file
    // 1.
    ui::toggleIncludeExclusive(desktop());
    EXPECT_FALSE(ui::anyIncluded(desktop()));
    EXPECT_EQ(desktop().listView.current, 2);
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow + 1, 1), " ");
}

TEST_F(ListViewTest, IncludeAllAndExcludeAll) {
    showSelectionList(20);
    ui::includeAll(desktop());
    // Twenty files against 17 visible rows: files 17 to 19 show that marking does not stop at the
    // end of the page.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fileRow(i).include, 0xFF) << i;
    for (int r = 0; r < 17; ++r) EXPECT_EQ(screenText(kListLeft + 4, kFirstRow + r, 1), "\xFE");
    // Painting the marks must not wipe out the highlight on the current row.
    EXPECT_TRUE(selectionHighlighted(0));
    ui::excludeAll(desktop());
    EXPECT_FALSE(ui::anyIncluded(desktop()));
    EXPECT_EQ(screenText(kListLeft + 4, kFirstRow, 1), " ");
}

// Paging first gives a view of 17 to 33 with the last file at 39. None of these fits a list of
// three files, so the reset can't leave the right values behind by chance.
TEST_F(ListViewTest, SaveAndRestoreTheView) {
    showSelectionList(40);
    ui::listPageDown(desktop());
    // A copy, not a reference: the reset below overwrites the view in the desktop, and the
    // comparison needs the old values.
    const ui::ListView kept = desktop().listView;
    ui::saveListView(desktop());
    ui::resetListView(desktop(), 3);
    ui::restoreListView(desktop());
    EXPECT_EQ(desktop().listView.top, kept.top);
    EXPECT_EQ(desktop().listView.bottom, kept.bottom);
    EXPECT_EQ(desktop().listView.current, kept.current);
    EXPECT_EQ(desktop().listView.last, kept.last);
    EXPECT_EQ(desktop().listView.count, kept.count);
}

}  // namespace
