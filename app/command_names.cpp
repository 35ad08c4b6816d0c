/*
 * Upper-cases a file name in place and checks its length and characters before
 * varfile::checkFileName decides.
 */
#include "app/command_names.h"

#include "ui/choice_dialogs.h"
#include "varfile/reserved_names.h"
#include "varfile/var_file.h"

namespace korvex::app {

int16_t checkCommandFileName(std::string& name) {
    if (name.empty() || name.size() > varfile::kMaxNameLength)
        return ui::bad_name::kInvalidCharacters;
    // A rejected name can come back partly changed: "ab.c" is returned as "AB.c".
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '\'') {
            return ui::bad_name::kInvalidCharacters;
        }
    }
    return varfile::checkFileName(name);
}

}  // namespace korvex::app
