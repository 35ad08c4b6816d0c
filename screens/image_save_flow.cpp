/*
 * Runs an image save with the user answering its questions. The two writers differ only in the
 * format they pass on; the shared helper builds a dialogs object for that one save, and saveImage
 * calls back into it when it needs an answer.
 */
#include "screens/image_save_flow.h"

#include <cstring>

#include "ui/choice_dialogs.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::display_export;  // NOLINT(google-build-using-namespace)

namespace {

using link::LinkStatus;

LinkStatus saveWithDialogs(ui::Desktop& desktop, ImageFormat format, std::string& name,
                           const link::ScreenImage& picture, int row,
                           ui::RememberedChoices& remembered, ui::StatusListEntry* listed) {
    ImageSaveDialogs dialogs(desktop, remembered, row, listed);
    const varfile::SaveResult saved = saveImage(format, name, picture, dialogs);
    // Copied back whatever the status is, so the caller's name follows saveImage's result even
    // when the save did not succeed.
    name = saved.fileName;
    return saved.status;
}

}  // namespace

varfile::ConflictChoice ImageSaveDialogs::nameExists(const std::string& fileName) {
    return ui::FileExistsDialog(desktop_, fileName.c_str(), remembered_.fileExists);
}

// What the user types is the whole new name, with nothing of the old one
// left behind it.
std::optional<std::string> ImageSaveDialogs::newName() {
    std::string typed;
    // A non-zero result gives no name at all: text typed by then is dropped, and the caller gets
    // nullopt instead of an empty string.
    if (ui::FilenameDialog(desktop_, typed) != 0) return std::nullopt;
    return typed;
}

void ImageSaveDialogs::renamed(const std::string& baseName) {
    if (row_ >= 0) ui::setRowName(desktop_, baseName.c_str(), row_);
    if (listed_ != nullptr) {
        // Clearing the field and copying at most one byte less than its size keeps the last byte
        // zero, so a base name that is too long is cut but still terminated.
        std::memset(listed_->name, 0, sizeof listed_->name);
        std::strncpy(listed_->name, baseName.c_str(), sizeof listed_->name - 1);
    }
}

LinkStatus writeTiff(ui::Desktop& desktop, std::string& name, const link::ScreenImage& picture,
                     int row, ui::RememberedChoices& remembered, ui::StatusListEntry* listed) {
    return saveWithDialogs(desktop, ImageFormat::Tiff, name, picture, row, remembered, listed);
}

LinkStatus writeEps(ui::Desktop& desktop, std::string& name, const link::ScreenImage& picture,
                    int row, ui::RememberedChoices& remembered, ui::StatusListEntry* listed) {
    return saveWithDialogs(desktop, ImageFormat::Eps, name, picture, row, remembered, listed);
}

}  // namespace korvex::screens
