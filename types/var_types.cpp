/*
 * Maps the calculator's type codes to file kinds through one table, and file kinds to letters and
 * names through others indexed by kindValue. The lookups check their index before they read a
 * table and give a neutral answer outside it, so kNone and stray codes can be passed in.
 * varFileName builds on extensionLetter, and kindOfFile turns to kindOfVarType when the extension
 * does not settle the kind.
 */
#include "types/var_types.h"

#include <array>

namespace korvex::varfile {

namespace {

// Indexed by VarType 0-29; -1 where the code has no kind.
constexpr std::array<int16_t, 30> kKindOfType = {
    6,  7,  5,  5,  4,  4,  2,  2,  9,  9,   // 0-9
    8,  -1, 16, 3,  3,  3,  3,  10, 1,  -1,  // 10-19
    18, -1, -1, 11, 12, 13, 14, 15, -1, 0,   // 20-29
};

// Kinds 11 to 15 share R, so a letter does not always lead back to a single kind.
constexpr std::array<char, 18> kExtensionLetters = {
    'B', 'P', 'M', 'D', 'L', 'V', 'N', 'C', 'E', 'K', 'I', 'R', 'R', 'R', 'R', 'R', 'S', 'G',
};

constexpr std::array<std::string_view, 18> kLongNames = {
    "Backup",   "Program", "Matrix", "GDatabase", "List",  "Vector", "Real",  "Complex", "Equation",
    "Constant", "Picture", "Range",  "Range",     "Range", "Range",  "Range", "String",  "Grouped",
};

// The lower bound matters as much as the limit: kNone is -1 and would become a huge index once
// cast to size_t.
bool inRange(FileKind k, int limit) {
    return kindValue(k) >= 0 && kindValue(k) < limit;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

const char kShortNames[kFileKindCount][6] = {
    "BCKUP", "PRGM ", "MATRX", "GDB  ", "LIST ", "VECTR", "REAL ", "CPLX ",
    "EQU  ", "CONS ", "PIC  ", "RANGE", "RANGE", "RANGE", "RANGE", "RANGE",
    "STRNG", "GROUP", "LCD  ", "TIFF ", "EPS  ", "     ", "IMPRT", "PNG  ",
};

// Type 12 reads entry 16, kString. An entry of -1 turns into kNone, so gaps in the table and codes
// outside it give the same answer.
FileKind kindOfVarType(int type) {
    if (type < 0 || type >= static_cast<int>(kKindOfType.size())) return kind::kNone;
    return kindFromValue(kKindOfType[static_cast<size_t>(type)]);
}

char extensionLetter(FileKind k) {
    if (!inRange(k, static_cast<int>(kExtensionLetters.size()))) return 0;
    return kExtensionLetters[static_cast<size_t>(kindValue(k))];
}

const char* shortName(FileKind k) {
    if (!inRange(k, kFileKindCount)) return kShortNames[kindValue(kind::kSeparator)];
    return kShortNames[kindValue(k)];
}

std::string_view longName(FileKind k) {
    if (!inRange(k, static_cast<int>(kLongNames.size()))) return {};
    return kLongNames[static_cast<size_t>(kindValue(k))];
}

std::string varFileName(std::string_view baseName, FileKind k) {
    std::string name(baseName);
    const char letter = extensionLetter(k);
    if (letter != 0) {
        name += ".47";
        name += letter;
    }
    return name;
}

// Only the text after the last dot counts: "A.B.47g" is a group file whatever its first entry
// holds, while "A.47L" is judged by firstEntryType alone.
FileKind kindOfFile(std::string_view fileName, int firstEntryType) {
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view ext = fileName.substr(dot + 1);
        if (ext.size() == 3 && ext[0] == '4' && ext[1] == '7' && upper(ext[2]) == 'G') {
            return kind::kGrouped;
        }
    }
    return kindOfVarType(firstEntryType);
}

}  // namespace korvex::varfile
