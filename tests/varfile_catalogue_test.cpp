// The file catalogue: which files of the data directory are listed under each
// filter, the light check of their first bytes, the order of the rows, the
// row limit and the disk-error paths of the scan.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/var_types.h"
#include "varfile/catalogue.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using namespace korvex::varfile;
using korvex::testing::Bytes;
using korvex::testing::varEntry;
using korvex::testing::varFileImage;
using korvex::testing::writeBytes;

const Bytes kReal = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
const Bytes kList = {1, 0, 0x00, 0x00, 0xFC, 0x10, 0, 0, 0, 0, 0, 0};

struct Row {
    std::string fileName;
    std::string displayName;
    FileKind kind;
};

std::vector<Row> rows(const Catalogue& catalogue) {
    std::vector<Row> out;
    for (const CatalogueRow& row : catalogue)
        out.push_back({row.entry.fileName, row.entry.displayName, row.entry.kind});
    return out;
}

bool operator==(const Row& a, const Row& b) {
    return a.fileName == b.fileName && a.displayName == b.displayName && a.kind == b.kind;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.fileName << ", '" << r.displayName << "', " << r.kind << "}";
}

class CatalogueTest : public korvex::dialog_test::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        faults::dosClearInjectedFailure();
    }
    void TearDown() override {
        faults::dosClearInjectedFailure();
        DialogTest::TearDown();
    }

    int rowCount() const { return static_cast<int>(catalogue_.size()); }

    // The rows of the last scan.
    Catalogue catalogue_;

    static void file(const std::string& name, const Bytes& data,
                     const std::string& comment = "Test file") {
        ASSERT_TRUE(writeBytes(name, varFileImage(data, comment))) << name;
    }

    // A directory with something of every sort: files that are listed under
    // some filter and files that fail one check each.
    static void populate() {
        file("BK.47B", korvex::testing::backupEntry({Bytes{1, 2}, Bytes{3}, Bytes{4, 5, 6}}));
        file("PRG.47P", varEntry(18, "PRGM1", {0x41, 0x42}));
        file("L1.47L", varEntry(4, "L1", kList));
        file("ZZ.47L", varEntry(5, "ALIST", kList));  // sorted by the variable's name
        file("Mixed.47l", varEntry(4, "MX", kList));
        file("REAL.47N", varEntry(0, "R", kReal));
        // Range files, in the reverse of their kind order by file name.
        file("A.47R", varEntry(27, "", kReal));
        file("B.47R", varEntry(26, "", kReal));
        file("C.47R", varEntry(25, "", kReal));
        file("D.47R", varEntry(24, "", kReal));
        file("E.47R", varEntry(23, "", kReal));
        // Byte order: 'C' (0x43) comes before 'b' (0x62).
        file("LCASE.47S", varEntry(12, "b", {1, 0, 'x'}));
        file("UPPER.47S", varEntry(12, "C", {1, 0, 'y'}));
        // Groups: told by the extension alone, whatever the first entry is.
        file("RESULT.47G", varEntry(4, "L1", kList));
        Bytes two = varEntry(0, "X", kReal);
        korvex::testing::appendBytes(two, varEntry(4, "L2", kList));
        file("DATA.47G", two);
        file("lower.47g", varEntry(0, "Y", kReal));
        file("SHOT.47G", varEntry(20, "", Bytes(16, 0xFF)));  // a group led by a display image

        // Left out of every list.
        file("WRONG.47V", varEntry(4, "WL", kList));  // a list saved with the vector letter
        Bytes longer = varFileImage(varEntry(4, "LX", kList));
        longer.push_back(0);
        ASSERT_TRUE(writeBytes("LONGER.47L", longer));
        Bytes shorter = varFileImage(varEntry(4, "LS", kList));
        shorter.pop_back();
        ASSERT_TRUE(writeBytes("SHORTER.47L", shorter));
        Bytes foreign = varFileImage(varEntry(4, "LF", kList));
        foreign[10] = 1;  // the signature's final zero
        ASSERT_TRUE(writeBytes("FOREIGN.47L", foreign));
        ASSERT_TRUE(writeBytes("TINY.47L", Bytes(60, 0)));
        file("T11.47L", varEntry(11, "Q", kReal));           // a type without a kind
        file("T28.47G", varEntry(28, "Q", kReal));           // ... also in a group file
        file("IMG.47L", varEntry(20, "", Bytes(16, 0xFF)));  // a display image
        file("TOOLONGNM.47G", varEntry(4, "L1", kList));     // no DOS form
        file("X.47", varEntry(4, "L1", kList));              // two-letter extension
        file(".HIDDEN.47G", varEntry(4, "L1", kList));       // hidden
        ASSERT_EQ(mkdir("FOLDER.47G", 0755), 0);             // not a regular file
        file("NOTES.TXT", varEntry(4, "L1", kList));
    }
};

TEST_F(CatalogueTest, EveryFilterListsItsFilesInKindThenNameOrder) {
    populate();
    struct FilterCase {
        ScanFilter filter;
        std::vector<Row> expected;
    };
    const std::vector<Row> all = {
        {"BK", "BK", kind::kBackup},          {"PRG", "PRGM1", kind::kProgram},
        {"ZZ", "ALIST", kind::kList},         {"L1", "L1", kind::kList},
        {"Mixed", "MX", kind::kList},         {"REAL", "R", kind::kReal},
        {"E", "", kind::kFunctionRange},      {"D", "", kind::kPolarRange},
        {"C", "", kind::kParametricRange},    {"B", "", kind::kDiffEquationRange},
        {"A", "", kind::kZoomRecallRange},    {"UPPER", "C", kind::kString},
        {"LCASE", "b", kind::kString},        {"DATA", "DATA", kind::kGrouped},
        {"RESULT", "RESULT", kind::kGrouped}, {"SHOT", "SHOT", kind::kGrouped},
        {"lower", "lower", kind::kGrouped},
    };
    const FilterCase cases[] = {
        {kFilterAll, all},
        {kFilterGrouped,
         {{"DATA", "DATA", kind::kGrouped},
          {"RESULT", "RESULT", kind::kGrouped},
          {"SHOT", "SHOT", kind::kGrouped},
          {"lower", "lower", kind::kGrouped}}},
        {kFilterBackup, {{"BK", "BK", kind::kBackup}}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        // Marks of an earlier scan do not survive.
        for (CatalogueRow& row : catalogue_) row.entry.include = 0xFF;
        EXPECT_EQ(scanVarFiles(c.filter, catalogue_), static_cast<int16_t>(c.expected.size()));
        EXPECT_EQ(rows(catalogue_), c.expected);
        for (const CatalogueRow& row : catalogue_)
            EXPECT_EQ(row.entry.include, 0) << row.entry.fileName;
    }
    EXPECT_EQ(waits(), 0u);  // no dialog for any of the files left out
}

TEST_F(CatalogueTest, TheWholeDirectoryIsInKindThenNameThenDiskNameOrder) {
    // Display names alike up to their last byte (in the other order than
    // their files' names), one above 0x7F, and one display name shared by
    // four files (then their names on disk decide, in byte order); kinds
    // before names.
    file("N8A.47L", varEntry(4, "ABCDEFGB", kList));
    file("N8B.47L", varEntry(4, "ABCDEFGA", kList));
    file("HIGH.47L", varEntry(4, "\xC1", kList));
    file("SAME3.47N", varEntry(0, "R", kReal));
    file("same2.47n", varEntry(0, "R", kReal));
    file("SAME1.47N", varEntry(0, "R", kReal));
    file("REAL.47N", varEntry(0, "R", kReal));
    file("AAA.47G", varEntry(0, "R", kReal));
    file("ZZZ.47P", varEntry(18, "ZPROG", {0x41}));
    std::vector<CatalogueRow> whole;
    ASSERT_TRUE(scanWholeCatalogue(kFilterAll, whole));
    std::vector<Row> listed;
    for (const CatalogueRow& row : whole)
        listed.push_back({row.entry.fileName, row.entry.displayName, row.entry.kind});
    const std::vector<Row> expected = {
        {"ZZZ", "ZPROG", kind::kProgram}, {"N8B", "ABCDEFGA", kind::kList},
        {"N8A", "ABCDEFGB", kind::kList}, {"HIGH", "\xC1", kind::kList},
        {"REAL", "R", kind::kReal},       {"SAME1", "R", kind::kReal},
        {"SAME3", "R", kind::kReal},      {"same2", "R", kind::kReal},
        {"AAA", "AAA", kind::kGrouped},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(CatalogueTest, SingleListFileAndGroupOfOneList) {
    // The same list, once as a group file and once as a list file.
    file("RESULT.47G", varEntry(4, "L1", kList));
    file("LIST1.47L", varEntry(4, "L1", kList));
    ASSERT_EQ(scanVarFiles(kFilterGrouped, catalogue_), 1);
    EXPECT_EQ(rows(catalogue_), (std::vector<Row>{{"RESULT", "RESULT", kind::kGrouped}}));
    EXPECT_STREQ(shortName(catalogue_[0].entry.kind), "GROUP");
    ASSERT_EQ(scanVarFiles(kFilterAll, catalogue_), 2);
    EXPECT_EQ(rows(catalogue_), (std::vector<Row>{{"LIST1", "L1", kind::kList},
                                                  {"RESULT", "RESULT", kind::kGrouped}}));
    EXPECT_STREQ(shortName(catalogue_[0].entry.kind), "LIST ");
}

TEST_F(CatalogueTest, CommentsAreCopiedWithATerminator) {
    const std::string full(42, 'c');
    file("FULL.47G", varEntry(0, "X", kReal), full);
    file("SHORT.47G", varEntry(0, "X", kReal), "Grouped file dated 03/15/94, 14:07");
    ASSERT_EQ(scanVarFiles(kFilterGrouped, catalogue_), 2);
    EXPECT_EQ(std::string(catalogue_[0].comment), full);
    EXPECT_EQ(catalogue_[0].comment[42], 0);
    EXPECT_EQ(std::string(catalogue_[1].comment), "Grouped file dated 03/15/94, 14:07");
}

TEST_F(CatalogueTest, LongVariableNamesAreCutToEight) {
    // A name-length byte above 8 is not trusted beyond the bytes the probe
    // holds: the display name takes at most 8 characters.
    Bytes e = varEntry(4, "ABCDEFGH", kList);
    e[5] = 12;
    Bytes image = varFileImage(e);
    ASSERT_TRUE(writeBytes("NAMES.47L", image));
    ASSERT_EQ(scanVarFiles(kFilterAll, catalogue_), 1);
    EXPECT_STREQ(catalogue_[0].entry.displayName, "ABCDEFGH");
}

TEST_F(CatalogueTest, NothingToList) {
    EXPECT_EQ(scanVarFiles(kFilterAll, catalogue_), 0);
    file("NOTES.TXT", varEntry(4, "L1", kList));
    file("L1.47L", varEntry(4, "L1", kList));
    EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), 0);
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(CatalogueTest, FilesShorterThanTheProbeMinimumAreLeftOut) {
    // Sound files in every other respect (length N + 57, signature, a list
    // first): only the bytes the probe could read tell them apart.
    struct Case {
        size_t dataBytes;
        size_t fileSize;
        bool listed;
    };
    const Case cases[] = {{0, 65, false}, {2, 67, false}, {3, 68, true}, {4, 69, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        const Bytes image = varFileImage(varEntry(4, "", Bytes(c.dataBytes, 0)));
        ASSERT_EQ(image.size(), c.fileSize);
        ASSERT_TRUE(writeBytes("SMALL.47L", image));
        EXPECT_EQ(scanVarFiles(kFilterAll, catalogue_), c.listed ? 1 : 0);
    }
}

TEST_F(CatalogueTest, AtMost1500Rows) {
    for (int i = 0; i < kMaxListRows + 1; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "G%04d.47G", i);
        file(name, varEntry(0, "X", kReal));
    }
    EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), kMaxListRows);
    EXPECT_EQ(rowCount(), kMaxListRows);
    for (size_t i = 1; i < catalogue_.size(); ++i)
        ASSERT_LT(std::strcmp(catalogue_[i - 1].entry.displayName, catalogue_[i].entry.displayName),
                  0)
            << i;
}

// A scan costs the file system one read of the directory and, for each
// file, a look at it, an open, one read of its first bytes and a close:
// nothing more, however many files there are.
TEST_F(CatalogueTest, AFileCostsFourFileSystemCalls) {
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "G%04d.47G", i);
        file(name, varEntry(0, "X", kReal));
    }
    faults::dosResetCallCount();
    ASSERT_EQ(scanVarFiles(kFilterGrouped, catalogue_), kFiles);
    const long calls = faults::dosSystemCallCount();
    EXPECT_LE(calls, 4 * kFiles + 4) << calls << " calls for " << kFiles << " files";
}

class CatalogueDiskErrorTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        file("ONE.47G", varEntry(0, "X", kReal));
        file("TWO.47G", varEntry(0, "X", kReal));
        file("THREE.47G", varEntry(0, "X", kReal));
    }
};

TEST_F(CatalogueDiskErrorTest, SearchFailureOffersRetryAndCancel) {
    struct SearchCase {
        const char* name;
        int skip;  // 0 the first search call, 1 the first of the next ones
        const char* key;
        int16_t result;
    };
    const SearchCase cases[] = {
        {"first call, retried", 0, "R", 3},
        {"first call, cancelled", 0, "\x1b", -1},
        {"next call, retried", 1, "R", 3},
        {"next call, cancelled", 1, "\x1b", -1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        faults::dosInjectFailure(EIO, platform::DosOperation::Find, c.skip);
        script(korvex::dialog_test::typed(c.key));
        EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), c.result);
        EXPECT_EQ(keysTyped(), 1u);
        ASSERT_GE(waits(), 1u);
        EXPECT_EQ(wait(0).text(28, 18, 23), " Retry the operation.  ");
    }
}

TEST_F(CatalogueDiskErrorTest, ReadFailureOffersCancelOnly) {
    for (platform::DosOperation op :
         {platform::DosOperation::Read, platform::DosOperation::Close}) {
        faults::dosInjectFailure(EIO, op, 1);
        script(korvex::dialog_test::typed("R\x1b"));  // R is not offered
        EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), -1) << static_cast<int>(op);
        EXPECT_EQ(keysTyped(), 2u) << static_cast<int>(op);
        EXPECT_EQ(wait(0).text(28, 19, 23), " Cancel the operation. ");
        EXPECT_NE(wait(0).text(28, 18, 23), " Retry the operation.  ");
    }
}

TEST_F(CatalogueDiskErrorTest, FileThatCannotBeOpenedIsLeftOutWithoutADialog) {
    faults::dosInjectFailure(EIO, platform::DosOperation::Open, 1);
    script({});
    EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), 2);
    EXPECT_EQ(waits(), 0u);
    ASSERT_EQ(chmod("TWO.47G", 0), 0);
    if (geteuid() != 0) {  // root opens it all the same
        EXPECT_EQ(scanVarFiles(kFilterGrouped, catalogue_), 2);
        EXPECT_EQ(waits(), 0u);
    }
}

TEST(CatalogueNames, SplitFileName) {
    struct SplitCase {
        const char* name;
        const char* base;
        const char* extension;
    };
    const SplitCase cases[] = {
        {"RESULT.47G", "RESULT", "47G"}, {"A.47", "A", "47"},
        {"NOPOINT", "NOPOINT", ""},      {"LONGERNAME.47G", "LONGERNA", "47G"},
        {".HIDDEN", ".", "HID"},         {"A.B.C", "A", "B.C"},
        {"X.47GROUP", "X", "47G"},       {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        std::string base = "junk", extension = "junk";
        splitFileName(c.name, base, extension);
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(extension, c.extension) << c.name;
    }
}

TEST(CatalogueNames, ExtensionMatchesKind) {
    struct MatchCase {
        const char* extension;
        FileKind kind;
        bool matches;
    };
    const MatchCase cases[] = {
        {"47G", kind::kGrouped, true},
        {"47g", kind::kGrouped, true},
        {"47B", kind::kBackup, true},
        {"47L", kind::kList, true},
        {"47V", kind::kList, false},
        {"47R", kind::kFunctionRange, true},
        {"47r", kind::kZoomRecallRange, true},
        {"48L", kind::kList, false},
        {"47", kind::kList, false},
        {"47LL", kind::kList, false},
        {"TXT", kind::kLcd, true},
        {"", kind::kImport, true},
        {"47L", kind::kNone, false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(extensionMatchesKind(c.extension, c.kind), c.matches)
            << c.extension << " " << c.kind;
}

}  // namespace
