// Variable types, file kinds, their names and the file name extensions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/status_printing.h"
#include "types/var_types.h"

namespace {

using namespace korvex::varfile;

// Checks the lookups from a variable's type number to a file kind, and from a kind to its short
// name, long name, extension letter and file name. The expected name tables are indexed by the
// kind's value, so the order of their entries is part of what is tested. The tests share no
// fixture and no state, and the last one joins both sides by finding a kind from a file name and
// the type of its first entry.
TEST(KindOfVarType, FollowsTheTypeTable) {
    struct Case {
        int type;
        FileKind kind;
        char letter;
    };
    // Neighbouring types may share a kind (2 and 3 both give a vector), while the ranges 23 to 27
    // keep separate kinds that share the letter R. Type 20 has a kind but no extension, so its
    // letter is 0.
    const Case cases[] = {
        {0, kind::kReal, 'N'},
        {1, kind::kComplex, 'C'},
        {2, kind::kVector, 'V'},
        {3, kind::kVector, 'V'},
        {4, kind::kList, 'L'},
        {5, kind::kList, 'L'},
        {6, kind::kMatrix, 'M'},
        {7, kind::kMatrix, 'M'},
        {8, kind::kConstant, 'K'},
        {9, kind::kConstant, 'K'},
        {10, kind::kEquation, 'E'},
        {12, kind::kString, 'S'},
        {13, kind::kGDatabase, 'D'},
        {14, kind::kGDatabase, 'D'},
        {15, kind::kGDatabase, 'D'},
        {16, kind::kGDatabase, 'D'},
        {17, kind::kPicture, 'I'},
        {18, kind::kProgram, 'P'},
        {20, kind::kLcd, 0},
        {23, kind::kFunctionRange, 'R'},
        {24, kind::kPolarRange, 'R'},
        {25, kind::kParametricRange, 'R'},
        {26, kind::kDiffEquationRange, 'R'},
        {27, kind::kZoomRecallRange, 'R'},
        {29, kind::kBackup, 'B'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindOfVarType(c.type), c.kind) << "type " << c.type;
        EXPECT_EQ(extensionLetter(kindOfVarType(c.type)), c.letter) << "type " << c.type;
    }
    // Gaps between the known types and numbers beyond them give no kind. 256 would pass for type
    // 0, a real, if the number were cut to its low byte.
    for (int type : {11, 19, 21, 22, 28, 30, 31, 100, 255, 256, -1}) {
        EXPECT_EQ(kindOfVarType(type), kind::kNone) << "type " << type;
    }
}

TEST(FileKindNames, ShortNamesAreSixByteEntriesIndexedByKind) {
    // Five characters, padded with spaces where needed, and the closing zero make up the six bytes
    // of an entry.
    const char* expected[kFileKindCount] = {
        "BCKUP", "PRGM ", "MATRX", "GDB  ", "LIST ", "VECTR", "REAL ", "CPLX ",
        "EQU  ", "CONS ", "PIC  ", "RANGE", "RANGE", "RANGE", "RANGE", "RANGE",
        "STRNG", "GROUP", "LCD  ", "TIFF ", "EPS  ", "     ", "IMPRT", "PNG  ",
    };
    static_assert(sizeof kShortNames == kFileKindCount * 6);
    const char* base = &kShortNames[0][0];
    for (int k = 0; k < kFileKindCount; ++k) {
        // A caller that steps through the table by six bytes finds kind k at entry k.
        EXPECT_EQ(std::memcmp(base + 6 * k, expected[k], 6), 0) << "kind " << k;
        EXPECT_STREQ(shortName(static_cast<FileKind>(k)), expected[k]);
    }
    // One below and one above the valid values 0 to 23.
    EXPECT_STREQ(shortName(kindFromValue(-1)), "     ");
    EXPECT_STREQ(shortName(kindFromValue(24)), "     ");
}

TEST(FileKindNames, LongNamesAndExtensions) {
    const char* longNames[18] = {"Backup",  "Program", "Matrix",  "GDatabase", "List",
                                 "Vector",  "Real",    "Complex", "Equation",  "Constant",
                                 "Picture", "Range",   "Range",   "Range",     "Range",
                                 "Range",   "String",  "Grouped"};
    const char letters[] = "BPMDLVNCEKIRRRRRSG";
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(longName(static_cast<FileKind>(k)), longNames[k]) << "kind " << k;
        EXPECT_EQ(extensionLetter(static_cast<FileKind>(k)), letters[k]) << "kind " << k;
    }
    // Kinds 18, 22 and 23 have a place in the short name table but no long name and no letter; -1
    // lies outside it.
    for (FileKind k : {FileKind{18}, FileKind{22}, FileKind{-1}, FileKind{23}}) {
        EXPECT_TRUE(longName(k).empty()) << "kind " << k;
        EXPECT_EQ(extensionLetter(k), 0) << "kind " << k;
    }
}

TEST(VarFileName, AppendsTheExtensionOfTheKind) {
    EXPECT_EQ(varFileName("RESULTS", kind::kGrouped), "RESULTS.47G");
    EXPECT_EQ(varFileName("BACKUP", kind::kBackup), "BACKUP.47B");
    EXPECT_EQ(varFileName("ZOOM", kind::kZoomRecallRange), "ZOOM.47R");
    EXPECT_EQ(varFileName("A", kind::kReal), "A.47N");
    // Kinds without a file keep the bare name.
    EXPECT_EQ(varFileName("SCREEN", kind::kLcd), "SCREEN");
    EXPECT_EQ(varFileName("X", kind::kImport), "X");
    EXPECT_EQ(varFileName("X", kind::kNone), "X");
}

TEST(KindOfFile, GroupExtensionWinsOverTheFirstEntry) {
    EXPECT_EQ(kindOfFile("DATA.47G", vartype::kReal), kind::kGrouped);
    EXPECT_EQ(kindOfFile("data.47g", vartype::kReal), kind::kGrouped);
    // The extension decides alone here, since type 11 has no kind.
    EXPECT_EQ(kindOfFile("DATA.47G", 11), kind::kGrouped);
    EXPECT_EQ(kindOfFile("DATA.47N", vartype::kReal), kind::kReal);
    EXPECT_EQ(kindOfFile("BACKUP.47B", vartype::kBackup), kind::kBackup);
    EXPECT_EQ(kindOfFile("ODD.47N", 28), kind::kNone);
    // Only the extension counts, not a G elsewhere in the name.
    EXPECT_EQ(kindOfFile("G.47N", vartype::kReal), kind::kReal);
    // A longer extension, another number and a name without a dot fall back to the type of the
    // first entry.
    EXPECT_EQ(kindOfFile("X.47GG", vartype::kReal), kind::kReal);
    EXPECT_EQ(kindOfFile("X.48G", vartype::kReal), kind::kReal);
    EXPECT_EQ(kindOfFile("47G", vartype::kReal), kind::kReal);
}

}  // namespace
