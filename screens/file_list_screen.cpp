#include "screens/file_list_screen.h"

#include "types/var_types.h"
#include "varfile/catalogue.h"

namespace korvex::varfile {

namespace {

class CatalogueRows final : public ui::SelectionRows {
  public:
    int rowCount() const override { return fileListCount; }
    ui::SelectionRowText rowText(int index) const override {
        const FileListEntry& row = fileList[index];
        return {row.displayName, shortName(row.kind), fileComments[index]};
    }
    bool included(int index) const override { return fileList[index].include != 0; }
    void setIncluded(int index, bool include) override {
        fileList[index].include = include ? 0xFF : 0;
    }
};

CatalogueRows g_rows;

}  // namespace

void showCatalogueRows() {
    ui::setSelectionRows(&g_rows);
}

}  // namespace korvex::varfile
