/*
 * Lets the selection list read and mark the global catalogue directly: name, type and comment come
 * from fileList and fileComments at the same index, with no copy held here.
 */
#include "screens/file_list_screen.h"

#include "varfile/catalogue.h"
#include "types/var_types.h"

namespace korvex::varfile {

namespace {

class CatalogueRows final : public ui::SelectionRows {
  public:
    int16_t rowCount() const override { return fileListCount; }
    ui::SelectionRowText rowText(int16_t index) const override {
        const FileListEntry& row = fileList[index];
        return {row.displayName, shortName(row.kind), fileComments[index]};
    }
    bool included(int16_t index) const override { return fileList[index].include != 0; }
    void setIncluded(int16_t index, bool include) override {
        fileList[index].include = include ? 0xFF : 0;
    }
};

// The list is given a bare pointer to this object, hence its static lifetime.
CatalogueRows g_rows;

}  // namespace

void showCatalogueRows() {
    ui::setSelectionRows(&g_rows);
}

}  // namespace korvex::varfile
