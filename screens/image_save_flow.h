// Saving a display picture as a TIFF or EPS file, with the dialogs a save may
// need: the name is taken (OVERWRITE, RENAME, SKIP, EXIT) and a disk error.
// The Copy Display screen and the Receive screen (a lone print-screen image)
// both save this way; the rules are the image save's (export/image_save.h).
//
// name is the file name to write, extension included ("COPYDISP.TIF",
// "PRTSCRN.EPS"). RENAME asks for a new base name in the FilenameDialog, whose
// field starts blank; the name typed there gets ".tif" or ".eps" appended and
// replaces name, and the status list's visible row `row` shows it at once
// (no row when row < 0).
// listed, when given, is the status-list entry whose name takes the typed
// name as well. Names are not checked against the reserved names here.
//
// Results: those of saveImage (export/image_save.h).
#pragma once

#include <cstdint>
#include <string>

#include "export/image_save.h"
#include "link/screen_image.h"
#include "types/link_status.h"
#include "ui/choice_dialogs.h"
#include "varfile/name_conflict.h"

namespace korvex::ui {
class Desktop;
struct StatusListEntry;
}  // namespace korvex::ui

namespace korvex::screens {

// The screens' answers for an image save: FileExistsDialog (offering first
// what the screen's remembered choices hold), then the FilenameDialog in a
// blank field; a new name is shown at once on visible row `row` (none when
// row < 0) and put in listed when given.
class ImageSaveDialogs final : public varfile::NameConflict {
  public:
    ImageSaveDialogs(ui::Desktop& desktop, ui::RememberedChoices& remembered, int row,
                     ui::StatusListEntry* listed = nullptr)
        : desktop_(desktop), remembered_(remembered), row_(row), listed_(listed) {}
    varfile::ConflictChoice nameExists(const std::string& fileName) override;
    std::optional<std::string> newName() override;
    varfile::ConflictChoice nameRefused(int16_t, const std::string&) override {
        return varfile::ConflictChoice::Skip;
    }
    void renamed(const std::string& baseName) override;

  private:
    ui::Desktop& desktop_;
    ui::RememberedChoices& remembered_;
    int row_;
    ui::StatusListEntry* listed_;
};

link::LinkStatus writeTiff(ui::Desktop& desktop, std::string& name,
                           const link::ScreenImage& picture, int row,
                           ui::RememberedChoices& remembered,
                           ui::StatusListEntry* listed = nullptr);

// The title field holds the name the file is written under; the creation
// date is the comment clock's (varfile/default_comment.h).
link::LinkStatus writeEps(ui::Desktop& desktop, std::string& name, const link::ScreenImage& picture,
                          int row, ui::RememberedChoices& remembered,
                          ui::StatusListEntry* listed = nullptr);

}  // namespace korvex::screens
