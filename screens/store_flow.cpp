/*
 * Answers the questions that come up while variables are stored by putting dialogs on screen and
 * turning their results into ConflictChoice values. storeWithDialogs makes the answering object
 * and hands it to storeVariables, which is given it to call back. A new name can be shown in a
 * visible status row, while setEntryName changes the table entry behind such a row.
 */
#include "screens/store_flow.h"

#include <cstring>

#include "ui/choice_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

ConflictChoice choiceOf(int16_t answer) {
    switch (answer) {
        case ui::file_choice::kOverwrite:
            return ConflictChoice::Overwrite;
        case ui::file_choice::kRename:
            return ConflictChoice::Rename;
        case ui::file_choice::kExit:
            return ConflictChoice::Exit;
        // An answer that is none of the three above counts as Skip, so an unexpected value does
        // not overwrite a file.
        default:
            return ConflictChoice::Skip;
    }
}

}  // namespace

ConflictChoice StoreDialogs::nameExists(const std::string& fileName) {
    return choiceOf(ui::FileExistsDialog(fileName.c_str()));
}

std::optional<std::string> StoreDialogs::newName() {
    std::string name;
    if (ui::FilenameDialog(name) != 0) return std::nullopt;
    return name;
}

ConflictChoice StoreDialogs::nameRefused(int16_t reason, const std::string& name) {
    const ConflictChoice choice = choiceOf(ui::BadFilenameDialog(reason, name.c_str()));
    // The dialog offers RENAME, SKIP and EXIT only.
    return choice == ConflictChoice::Overwrite ? ConflictChoice::Skip : choice;
}

void StoreDialogs::renamed(const std::string& baseName) {
    if (screenRow_ < 0) return;
    // The buffer is zeroed and one longer than the copy limit, because strncpy adds no terminator
    // when the name fills all kMaxNameLength characters.
    char shown[kMaxNameLength + 1] = {};
    std::strncpy(shown, baseName.c_str(), kMaxNameLength);
    ui::setRowName(shown, screenRow_);
}

void setEntryName(ui::StatusListEntry& entry, const std::string& name) {
    // The whole field is cleared first, so nothing of a longer earlier name remains.
    std::memset(entry.name, 0, sizeof entry.name);
    std::strncpy(entry.name, name.c_str(), kMaxNameLength);
}

SaveResult storeWithDialogs(const std::string& path, std::span<const uint8_t> bytes, FileKind kind,
                            int16_t screenRow) {
    StoreDialogs dialogs(screenRow);
    return storeVariables(path, bytes, kind, dialogs);
}

}  // namespace korvex::varfile
