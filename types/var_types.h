// The calculator's variable type codes, the program's own file kinds, and the
// names and extensions that go with each kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::varfile {

// The calculator's one-byte variable type.
using VarType = uint8_t;

namespace vartype {
constexpr VarType kReal = 0;
constexpr VarType kComplex = 1;
constexpr VarType kRealVector = 2;
constexpr VarType kComplexVector = 3;
constexpr VarType kRealList = 4;
constexpr VarType kComplexList = 5;
constexpr VarType kRealMatrix = 6;
constexpr VarType kComplexMatrix = 7;
constexpr VarType kRealConstant = 8;
constexpr VarType kComplexConstant = 9;
constexpr VarType kEquation = 10;
constexpr VarType kString = 12;
constexpr VarType kFunctionGdb = 13;
constexpr VarType kPolarGdb = 14;
constexpr VarType kParametricGdb = 15;
constexpr VarType kDiffEquationGdb = 16;
constexpr VarType kPicture = 17;
constexpr VarType kProgram = 18;
constexpr VarType kDisplayImage = 20;
constexpr VarType kFunctionRange = 23;
constexpr VarType kPolarRange = 24;
constexpr VarType kParametricRange = 25;
constexpr VarType kDiffEquationRange = 26;
constexpr VarType kZoomRecallRange = 27;
constexpr VarType kBackup = 29;
}  // namespace vartype

// The program's type index 0 to 23; also the sort order of file lists.
enum class FileKind : int16_t {
    kNone = -1,
    kBackup = 0,
    kProgram = 1,
    kMatrix = 2,
    kGDatabase = 3,
    kList = 4,
    kVector = 5,
    kReal = 6,
    kComplex = 7,
    kEquation = 8,
    kConstant = 9,
    kPicture = 10,
    kFunctionRange = 11,
    kPolarRange = 12,
    kParametricRange = 13,
    kDiffEquationRange = 14,
    kZoomRecallRange = 15,
    kString = 16,
    kGrouped = 17,
    // Kinds 18 to 23 label status-list rows only; no file has them.
    kLcd = 18,
    kTiff = 19,
    kEps = 20,
    kSeparator = 21,
    kImport = 22,
    kPng = 23,  // a display image written as a PNG file
};

// The kinds by name.
namespace kind {
constexpr FileKind kNone = FileKind::kNone;
constexpr FileKind kBackup = FileKind::kBackup;
constexpr FileKind kProgram = FileKind::kProgram;
constexpr FileKind kMatrix = FileKind::kMatrix;
constexpr FileKind kGDatabase = FileKind::kGDatabase;
constexpr FileKind kList = FileKind::kList;
constexpr FileKind kVector = FileKind::kVector;
constexpr FileKind kReal = FileKind::kReal;
constexpr FileKind kComplex = FileKind::kComplex;
constexpr FileKind kEquation = FileKind::kEquation;
constexpr FileKind kConstant = FileKind::kConstant;
constexpr FileKind kPicture = FileKind::kPicture;
constexpr FileKind kFunctionRange = FileKind::kFunctionRange;
constexpr FileKind kPolarRange = FileKind::kPolarRange;
constexpr FileKind kParametricRange = FileKind::kParametricRange;
constexpr FileKind kDiffEquationRange = FileKind::kDiffEquationRange;
constexpr FileKind kZoomRecallRange = FileKind::kZoomRecallRange;
constexpr FileKind kString = FileKind::kString;
constexpr FileKind kGrouped = FileKind::kGrouped;
constexpr FileKind kLcd = FileKind::kLcd;
constexpr FileKind kTiff = FileKind::kTiff;
constexpr FileKind kEps = FileKind::kEps;
constexpr FileKind kSeparator = FileKind::kSeparator;
constexpr FileKind kImport = FileKind::kImport;
constexpr FileKind kPng = FileKind::kPng;
}  // namespace kind

// The index of a kind, 0 to 23 (-1 for kNone), as the name tables and the
// sort order use it.
constexpr int16_t kindValue(FileKind k) {
    return static_cast<int16_t>(k);
}

// A kind from its index.
constexpr FileKind kindFromValue(int value) {
    return static_cast<FileKind>(value);
}

constexpr int kFileKindCount = 24;

// Which files a scan takes: backups, group files, or every variable file.
enum class ScanFilter : int16_t {
    kBackup = 0,
    kGrouped = 17,
    kAll = 23,
};
constexpr ScanFilter kFilterBackup = ScanFilter::kBackup;
constexpr ScanFilter kFilterGrouped = ScanFilter::kGrouped;
constexpr ScanFilter kFilterAll = ScanFilter::kAll;

// The FileKind of a VarType, or kNone for a code without one (11, 19, 21, 22,
// 28, 30 and above, and anything outside 0-255).
FileKind kindOfVarType(int type);

// The extension letter of a kind ('B', 'P', ... 'G'), or 0 for kinds without
// an extension (18 and above, or out of range).
char extensionLetter(FileKind k);

// The 5-character Type texts, one 6-byte entry (five characters and a zero)
// per kind, so that kind k's text is entry k.
extern const char kShortNames[kFileKindCount][6];

// Entry k of kShortNames; five spaces for a kind out of range.
const char* shortName(FileKind k);

// The long name that starts the default comment ("Backup" ... "Grouped"), or
// an empty text for kinds 18 and above.
std::string_view longName(FileKind k);

// The base name followed by ".47" and the kind's letter; for kinds 18 and
// above (and out of range) the base name alone.
std::string varFileName(std::string_view baseName, FileKind k);

// The kind of a file on disk: kGrouped when its extension is "47G" in any case,
// otherwise the kind of the type of its first entry (kNone when it has none).
FileKind kindOfFile(std::string_view fileName, int firstEntryType);

}  // namespace korvex::varfile
