#include "screens/store_flow.h"

#include <cstring>

#include "platform/files/disk_call.h"
#include "ui/choice_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"
#include "varfile/reserved_names.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

using link::LinkStatus;
namespace status = link::status;

constexpr size_t kExtensionLength = 4;  // ".47g", ".47B"

using platform::OnDiskError;

// The outcome of asking for another name.
enum class Renamed { NewName, Skipped, Exited };

// Asks for a new base name until one passes checkFileName or the user gives
// up; the new path keeps the extension of path.
Renamed askNewName(std::string& path, int16_t row, int16_t screenRow) {
    const std::string extension =
        path.size() >= kExtensionLength ? path.substr(path.size() - kExtensionLength) : path;
    for (;;) {
        std::string name;
        if (ui::FilenameDialog(name) != 0) return Renamed::Skipped;
        const int16_t check = checkFileName(name);
        if (check != name_check::kUsable) {
            const int16_t choice = ui::BadFilenameDialog(check, name.c_str());
            if (choice == ui::file_choice::kRename) continue;
            return choice == ui::file_choice::kExit ? Renamed::Exited : Renamed::Skipped;
        }
        path = name + extension;
        if (row >= 0 && row < ui::kMaxStatusRows) {
            ui::StatusListEntry& entry = ui::statusList[row];
            std::memset(entry.name, 0, sizeof entry.name);
            std::strncpy(entry.name, name.c_str(), kMaxNameLength);
            if (screenRow >= 0) ui::setRowName(entry.name, screenRow);
        }
        return Renamed::NewName;
    }
}

}  // namespace

LinkStatus storeVariables(const std::string& path, const uint8_t* first, size_t n, FileKind kind,
                          int16_t row, int16_t screenRow) {
    std::string target = path;
    bool overwrite = false;
    StoreFile file;
    for (;;) {
        // A device failure while preparing the file offers Retry and Cancel.
        const auto attempt = platform::diskCall(
            OnDiskError::kRetryOrCancel, [&] { return openStoreFile(target, overwrite, file); },
            [&](StoreOpen) { abandonStoreFile(file); });
        if (attempt.cancelled) return status::kDiskError;
        const StoreOpen opened = attempt.value;
        if (opened == StoreOpen::Opened) break;
        if (opened == StoreOpen::Refused) return status::kCantOpen;
        // The name is taken.
        switch (ui::FileExistsDialog(target.c_str())) {
            case ui::file_choice::kOverwrite:
                overwrite = true;
                break;
            case ui::file_choice::kRename:
                switch (askNewName(target, row, screenRow)) {
                    case Renamed::NewName:
                        overwrite = false;
                        break;
                    case Renamed::Skipped:
                        return status::kSkipped;
                    case Renamed::Exited:
                        return status::kNotAccepted;
                }
                break;
            case ui::file_choice::kExit:
                return status::kNotAccepted;
            default:
                return status::kSkipped;
        }
    }

    // Once writing has begun, a device failure offers Cancel only.
    const auto written = platform::diskCall(OnDiskError::kCancelOnly,
                                            [&] { return writeStoreFile(file, kind, first, n); });
    if (written.cancelled) return status::kDiskError;
    return written.value;
}

}  // namespace korvex::varfile
