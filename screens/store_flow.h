// Storing received or imported variables with the dialogs that storing may
// need: the name is taken (OVERWRITE, RENAME, SKIP, EXIT), a name typed on
// RENAME is reserved or malformed (BadFilenameDialog), a disk error. The
// rules are the store engine's (varfile/store_engine.h); this is the screens'
// answer to its questions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "types/var_types.h"
#include "ui/choice_dialogs.h"
#include "ui/status_list.h"
#include "varfile/name_conflict.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// FileExistsDialog for a taken name, FilenameDialog (a blank field) for a new
// one, BadFilenameDialog for a refused one, each offering first what the
// screen's remembered choices hold. When screenRow is 0 or more, that visible
// row of the status list shows a new name at once.
class StoreDialogs final : public varfile::NameConflict {
  public:
    StoreDialogs(ui::Desktop& desktop, ui::RememberedChoices& remembered, int screenRow = -1)
        : desktop_(desktop), remembered_(remembered), screenRow_(screenRow) {}
    varfile::ConflictChoice nameExists(const std::string& fileName) override;
    std::optional<std::string> newName() override;
    varfile::ConflictChoice nameRefused(int16_t reason, const std::string& name) override;
    void renamed(const std::string& baseName) override;

  private:
    ui::Desktop& desktop_;
    ui::RememberedChoices& remembered_;
    int screenRow_;
};

// storeVariables (varfile/store_engine.h) answered by StoreDialogs.
varfile::SaveResult storeWithDialogs(ui::Desktop& desktop, const std::string& path,
                                     std::span<const uint8_t> bytes, varfile::FileKind kind,
                                     int screenRow, ui::RememberedChoices& remembered);

// Puts name (at most 8 characters) in a status-list entry, for rows drawn
// again from the table after a store.
void setEntryName(ui::StatusListEntry& entry, const std::string& name);

}  // namespace korvex::screens
