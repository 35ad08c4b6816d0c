// Fixture for the list tests: the dialog fixture (the screen rig's start-up,
// which made the two list windows), the selection list pointed at the
// catalogue's rows as the file screens do, a selection list of n made-up file
// rows, and helpers that read the rows and the highlight back from the screen.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "screens/file_list_screen.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/status_printing.h"
#include "types/var_types.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "varfile/catalogue.h"

namespace korvex::list_test {

// Screen places of the list windows' interiors.
constexpr int kListLeft = 1;     // screen column of ListWindow's interior column 0
constexpr int kStatusLeft = 21;  // ... of StatusWindow's
constexpr int kFirstRow = 7;     // screen row of visible row 0 in both

// Attributes of a row without and with the highlight.
constexpr uint8_t kPlain = 0x07;
constexpr uint8_t kHighlight = 0x70;

// "F00" ... "F99" for rows 0 to 99, "F" and more digits beyond.
inline std::string fileLabel(int i) {
    std::string digits = std::to_string(i);
    if (digits.size() < 2) digits = "0" + digits;
    return "F" + digits;
}

class ListTest : public dialog_test::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        list_.show();
    }

    // n rows F00, F01, ... of kind 17, unmarked, with comments "Comment 00" ...
    void makeFiles(int n) {
        catalogue_.assign(static_cast<size_t>(n), varfile::CatalogueRow{});
        for (int i = 0; i < n; ++i) {
            varfile::FileListEntry& row = catalogue_[static_cast<size_t>(i)].entry;
            row = varfile::FileListEntry{};
            row.kind = varfile::kind::kGrouped;
            const std::string label = fileLabel(i);
            std::memcpy(row.fileName, label.c_str(), label.size() + 1);
            std::memcpy(row.displayName, label.c_str(), label.size() + 1);
            const std::string comment = "Comment " + label.substr(1);
            std::memcpy(catalogue_[static_cast<size_t>(i)].comment, comment.c_str(),
                        comment.size() + 1);
        }
    }
    // The row of file i, as the list marks it.
    varfile::FileListEntry& fileRow(int i) { return catalogue_[static_cast<size_t>(i)].entry; }

    // The rows the list shows, as a screen owns them.
    varfile::Catalogue catalogue_;
    screens::CatalogueList list_{desktop(), catalogue_};

    // Shows the selection list at its start, as a screen does.
    void showSelectionList(int n) {
        makeFiles(n);
        ui::resetListView(desktop(), static_cast<int16_t>(n));
        ASSERT_EQ(ui::showWindow(desktop().ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1),
                  0);
        ui::drawSelectionList(desktop());
    }

    // The name shown on visible row r of the selection list.
    std::string selectionName(int r) const { return screenText(kListLeft + 10, kFirstRow + r, 3); }
    std::string statusName(int r) const { return screenText(kStatusLeft + 4, kFirstRow + r, 8); }

    // True when the highlight cells of visible row r all carry attr: 76 cells
    // from interior column 1 of ListWindow, 36 of StatusWindow.
    bool rowAttr(int left, int cells, int r, uint8_t attr) const {
        for (int c = left + 1; c < left + 1 + cells; ++c) {
            if (attrAt(c, kFirstRow + r) != attr) return false;
        }
        return true;
    }
    bool selectionHighlighted(int r) const { return rowAttr(kListLeft, 76, r, kHighlight); }
    bool selectionPlain(int r) const { return rowAttr(kListLeft, 76, r, kPlain); }
    bool statusHighlighted(int r) const { return rowAttr(kStatusLeft, 36, r, kHighlight); }
    bool statusPlain(int r) const { return rowAttr(kStatusLeft, 36, r, kPlain); }

    // The visible row that carries the highlight in the selection list, or -1.
    int highlightedSelectionRow() const {
        int found = -1;
        for (int r = 0; r < ui::kVisibleRows; ++r) {
            if (selectionHighlighted(r)) {
                if (found >= 0) return -2;  // more than one
                found = r;
            }
        }
        return found;
    }
};

}  // namespace korvex::list_test
