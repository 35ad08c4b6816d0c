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

// The program's type index 0 to 22; also the sort order of file lists.
using FileKind = int16_t;

namespace kind {
constexpr FileKind kNone = -1;
constexpr FileKind kBackup = 0;
constexpr FileKind kProgram = 1;
constexpr FileKind kMatrix = 2;
constexpr FileKind kGDatabase = 3;
constexpr FileKind kList = 4;
constexpr FileKind kVector = 5;
constexpr FileKind kReal = 6;
constexpr FileKind kComplex = 7;
constexpr FileKind kEquation = 8;
constexpr FileKind kConstant = 9;
constexpr FileKind kPicture = 10;
constexpr FileKind kFunctionRange = 11;
constexpr FileKind kPolarRange = 12;
constexpr FileKind kParametricRange = 13;
constexpr FileKind kDiffEquationRange = 14;
constexpr FileKind kZoomRecallRange = 15;
constexpr FileKind kString = 16;
constexpr FileKind kGrouped = 17;
// Kinds 18 to 22 label status-list rows only; no file has them.
constexpr FileKind kLcd = 18;
constexpr FileKind kTiff = 19;
constexpr FileKind kEps = 20;
constexpr FileKind kSeparator = 21;
constexpr FileKind kImport = 22;
}  // namespace kind

constexpr int kFileKindCount = 23;

// The FileKind of a VarType, or -1 for a code without one (11, 19, 21, 22,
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

// The kind of a file on disk: kind 17 when its extension is "47G" in any case,
// otherwise the kind of the type of its first entry (-1 when it has none).
FileKind kindOfFile(std::string_view fileName, int firstEntryType);

}  // namespace korvex::varfile
