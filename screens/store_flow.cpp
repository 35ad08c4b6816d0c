/*
 * Puts the store engine's questions to the user as dialogs and hands back the answers.
 * storeWithDialogs builds one StoreDialogs per store and passes it to storeVariables as the object
 * to ask. The remembered choices are held by reference, so they outlast that object.
 */
#include "screens/store_flow.h"

#include <cstring>

#include "ui/choice_dialogs.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::screens {

varfile::ConflictChoice StoreDialogs::nameExists(const std::string& fileName) {
    return ui::FileExistsDialog(desktop_, fileName.c_str(), remembered_.fileExists);
}

std::optional<std::string> StoreDialogs::newName() {
    std::string name;
    // A nonzero result gives no name, whatever was typed.
    if (ui::FilenameDialog(desktop_, name) != 0) return std::nullopt;
    return name;
}

varfile::ConflictChoice StoreDialogs::nameRefused(int16_t reason, const std::string& name) {
    return ui::BadFilenameDialog(desktop_, reason, name.c_str(), remembered_.badFilename);
}

void StoreDialogs::renamed(const std::string& baseName) {
    if (screenRow_ < 0) return;
    // One byte longer than the longest name and zeroed, because strncpy adds no terminator when
    // the name fills its limit.
    char shown[varfile::kMaxNameLength + 1] = {};
    std::strncpy(shown, baseName.c_str(), varfile::kMaxNameLength);
    ui::setRowName(desktop_, shown, screenRow_);
}

void setEntryName(ui::StatusListEntry& entry, const std::string& name) {
    // Clears what a longer old name would leave behind.
    std::memset(entry.name, 0, sizeof entry.name);
    std::strncpy(entry.name, name.c_str(), varfile::kMaxNameLength);
}

varfile::SaveResult storeWithDialogs(ui::Desktop& desktop, const std::string& path,
                                     std::span<const uint8_t> bytes, varfile::FileKind kind,
                                     int screenRow, ui::RememberedChoices& remembered) {
    StoreDialogs dialogs(desktop, remembered, screenRow);
    return varfile::storeVariables(path, bytes, kind, dialogs);
}

}  // namespace korvex::screens
