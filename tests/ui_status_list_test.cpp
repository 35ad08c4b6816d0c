// The status list: rows appended while an operation runs, their status words,
// renaming a row, and browsing the finished list.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keyboard.h"
#include "tests/support/list_fixture.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/status_list.h"
#include "ui/window.h"

namespace {

using namespace korvex;
using korvex::list_test::fileLabel;
using korvex::list_test::kFirstRow;
using korvex::list_test::kHighlight;
using korvex::list_test::kStatusLeft;
namespace status = link::status;
namespace keys = platform::keys;

class StatusListTest : public korvex::list_test::ListTest {
  protected:
    // The rows of the operation under test, as a screen owns them.
    ui::StatusTable rows_;

    void showEmptyStatusList() {
        ui::startStatusList(desktop(), rows_);
        ASSERT_EQ(
            ui::showWindow(desktop().StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1),
            0);
    }

    // Appends n rows F00 ... as an operation does, each finished with status
    // 0; the visible row of each is checked on the way.
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            const int visible = ui::addStatusRow(desktop(), rows_, fileLabel(i).c_str(),
                                                 varfile::kind::kGrouped, "Sending");
            ASSERT_EQ(visible, i < 17 ? i : 16) << i;
            rows_.back().status = status::kDone;
            ui::showRowStatus(desktop(), visible, status::kDone);
        }
    }

    std::string statusText(int r) const { return screenText(kStatusLeft + 21, kFirstRow + r, 15); }
};

TEST_F(StatusListTest, RowsAreShownWhileTheyAreAdded) {
    showEmptyStatusList();
    EXPECT_EQ(screenText(25, 6, 23), "Name     Type    Status");
    const int before = headless().presents();
    EXPECT_EQ(ui::addStatusRow(desktop(), rows_, "RESULT", varfile::kind::kGrouped, "Sending"), 0);
    // Presented at once: the terminal shows the progress word already.
    EXPECT_GT(headless().presents(), before);
    const std::string shown =
        dialog_test::Snapshot{headless().lastPresented()}.text(kStatusLeft, kFirstRow, 28);
    EXPECT_EQ(shown, "    RESULT   GROUP   Sending");
    EXPECT_STREQ(rows_[0].name, "RESULT");

    // The final word covers the progress word completely, and is presented.
    ui::showRowStatus(desktop(), 0, status::kChecksumError);
    EXPECT_EQ(statusText(0), "Transmit Error ");
    EXPECT_EQ(
        dialog_test::Snapshot{headless().lastPresented()}.text(kStatusLeft + 21, kFirstRow, 15),
        "Transmit Error ");
    ui::showRowStatus(desktop(), 0, status::kDone);
    EXPECT_EQ(statusText(0), "Done           ");
}

TEST_F(StatusListTest, TheEighteenthRowScrollsTheListByOne) {
    showEmptyStatusList();
    fill(17);
    EXPECT_EQ(desktop().listView.top, 0);
    EXPECT_EQ(statusName(0), "F00     ");
    EXPECT_EQ(ui::addStatusRow(desktop(), rows_, "F17", varfile::kind::kBackup, "Sending"), 16);
    // Rows 2 to 18 (indexes 1 to 17) are visible, the newest at the bottom.
    EXPECT_EQ(desktop().listView.top, 1);
    EXPECT_EQ(desktop().listView.bottom, 17);
    for (int r = 0; r < 17; ++r) EXPECT_EQ(statusName(r), fileLabel(r + 1) + "     ") << r;
    EXPECT_EQ(screenText(kStatusLeft + 13, kFirstRow + 16, 5), "BCKUP");
    EXPECT_EQ(statusText(16), "Sending        ");
    EXPECT_EQ(statusText(15), "Done           ");
}

TEST_F(StatusListTest, SetRowNameOverwritesTheWholeName) {
    showEmptyStatusList();
    ui::addStatusRow(desktop(), rows_, "LONGNAME", varfile::kind::kGrouped, "Storing  ");
    ui::setRowName(desktop(), "AB", 0);
    EXPECT_EQ(statusName(0), "AB      ");
    EXPECT_EQ(screenText(kStatusLeft + 13, kFirstRow, 5), "GROUP");
}

TEST_F(StatusListTest, TheTableHoldsAtMost1500Rows) {
    showEmptyStatusList();
    for (int i = 0; i < kMaxListRows; ++i)
        ASSERT_GE(ui::addStatusRow(desktop(), rows_, "X", varfile::kind::kGrouped, "Sending"), 0)
            << i;
    EXPECT_EQ(ui::addStatusRow(desktop(), rows_, "Y", varfile::kind::kGrouped, "Sending"), -1);
    EXPECT_EQ(rows_.count(), kMaxListRows);
    EXPECT_EQ(desktop().listView.last, kMaxListRows - 1);
}

TEST_F(StatusListTest, BrowsingTheFinishedList) {
    showEmptyStatusList();
    fill(18);
    script({keys::kUp, keys::kPgUp, keys::kDown, keys::kEnd, keys::kHome, keys::ch('x'),
            keys::kPgDn, keys::kEsc});
    ui::browseStatusList(desktop(), rows_);
    EXPECT_EQ(keysTyped(), 8u);
    struct Seen {
        int top;      // file at visible row 0
        int visible;  // highlighted visible row
    };
    // The screen at the wait for each key: before the first key, the newest
    // row is highlighted.
    const Seen seen[] = {{1, 16}, {1, 15}, {0, 0}, {0, 1}, {1, 16}, {0, 0}, {0, 0}, {1, 0}};
    for (size_t i = 0; i < std::size(seen); ++i) {
        SCOPED_TRACE(i);
        const dialog_test::Snapshot& s = wait(i);
        EXPECT_EQ(s.text(kStatusLeft + 4, kFirstRow, 3), fileLabel(seen[i].top));
        for (int r = 0; r < 17; ++r) {
            const bool lit = s.attrRun(kStatusLeft + 1, kFirstRow + r, 36, kHighlight);
            EXPECT_EQ(lit, r == seen[i].visible) << r;
        }
        EXPECT_EQ(s.text(kStatusLeft + 21, kFirstRow + 5, 15), "Done           ");
    }
    EXPECT_EQ(wait(0).text(2, 3, 20), "Use the \x1E, \x1F, PageUp");
    EXPECT_EQ(desktop().listView.current, 1);  // PgDn went to the last page's top
}

TEST_F(StatusListTest, AnEmptyListShowsNoRowOfAnEarlierOperation) {
    showEmptyStatusList();
    fill(3);
    ui::hideWindow(desktop().StatusWindow);
    showEmptyStatusList();
    ui::drawStatusList(desktop(), rows_);
    EXPECT_EQ(statusName(0), "        ");
    EXPECT_FALSE(statusHighlighted(0));
}

TEST_F(StatusListTest, BrowsingAnEmptyListEndsWithEsc) {
    showEmptyStatusList();
    script({keys::kDown, keys::kEnd, keys::kEsc});
    ui::browseStatusList(desktop(), rows_);
    EXPECT_EQ(keysTyped(), 3u);
    EXPECT_EQ(statusName(0), "        ");
}

}  // namespace
