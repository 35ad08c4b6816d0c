// A catalogue (catalogue.h) as the screens show it in the file selection
// list: name, Type text and comment, and the include marks kept in the rows
// themselves. The screen that lists owns the catalogue and this view of it.
#pragma once

#include <cstdint>

#include "ui/selection_list.h"
#include "varfile/catalogue.h"

namespace korvex::screens {

class CatalogueList final : public ui::SelectionRows {
  public:
    CatalogueList(ui::Desktop& desktop, varfile::Catalogue& catalogue)
        : desktop_(desktop), catalogue_(catalogue) {}
    // Once shown, the selection list is given no rows when these go: it
    // must not draw rows that are gone.
    ~CatalogueList() override;
    CatalogueList(const CatalogueList&) = delete;
    CatalogueList& operator=(const CatalogueList&) = delete;

    // Hands these rows to the desktop's selection list, for a screen that is
    // about to show it.
    void show();
    // Shows them in the file list window, opened over the screen, with the
    // highlight on the first row.
    void open();

    int rowCount() const override { return static_cast<int>(catalogue_.size()); }
    ui::SelectionRowText rowText(int index) const override;
    bool included(int index) const override { return row(index).entry.include != 0; }
    void setIncluded(int index, bool include) override {
        row(index).entry.include = include ? 0xFF : 0;
    }

  private:
    varfile::CatalogueRow& row(int index) const { return catalogue_[static_cast<size_t>(index)]; }

    ui::Desktop& desktop_;
    varfile::Catalogue& catalogue_;
    bool shown_ = false;
};

// Scans the data directory into catalogue for a screen that lists it, with
// the SearchingBox up meanwhile. False, after the NoFilesBox, when no file
// passes filter (or a disk error was cancelled).
bool scanForList(ui::Desktop& desktop, varfile::ScanFilter filter, varfile::Catalogue& catalogue);

}  // namespace korvex::screens
