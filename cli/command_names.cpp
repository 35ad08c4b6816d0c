/*
 * Checks a base name given on the command line and words the refusal, leaving the final name rules
 * to varfile.
 */
#include "cli/command_names.h"

#include "cli/command_context.h"
#include "types/name_check.h"
#include "varfile/reserved_names.h"
#include "varfile/var_file.h"

namespace korvex::cli {

int16_t checkCommandFileName(std::string& name) {
    if (name.empty() || name.size() > varfile::kMaxNameLength)
        return varfile::name_check::kInvalidCharacters;
    // Capitals are written into the caller's string as the loop goes, so a refused name may come
    // back half changed: "ab-c" becomes "AB-c".
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '\'') {
            return varfile::name_check::kInvalidCharacters;
        }
    }
    return varfile::checkFileName(name);
}

std::string badCommandNameMessage(int16_t reason, const std::string& name) {
    return varfile::badNameMessage(reason, shownName(name));
}

}  // namespace korvex::cli
