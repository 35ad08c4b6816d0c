// The Import ASCII File screen, headless on the program's own start-up: the
// dialog chain with its steps back and remembered answers, the variable
// stored as a group file, and the refusals that store nothing. The parser's
// own cases are in import_ascii_import_test.cpp.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "screens/import_screen.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "ui/choice_dialogs.h"
#include "ui/list_windows.h"
#include "varfile/default_comment.h"
#include "varfile/real_number.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
using korvex::testing::Snapshot;
using korvex::testing::typed;
using korvex::testing::operator+;
namespace keys = platform::keys;
using Keys = std::vector<uint16_t>;

// Black on light grey: the highlighted option of a choice dialog.
constexpr uint8_t kHighlight = 0x70;

// Every name in the current directory.
std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    DIR* d = opendir(".");
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

Bytes real(const char* text) {
    const auto r = varfile::parseReal(text);
    return r ? Bytes(r->begin(), r->end()) : Bytes{};
}

class ImportScreenTest : public korvex::testing::ScreenRig {
  protected:
    void SetUp() override {
        ScreenRig::SetUp();
        varfile::setCommentClock([] { return varfile::CommentDateTime{1994, 3, 15, 14, 7}; });
    }
    void TearDown() override {
        varfile::resetCommentClock();
        ScreenRig::TearDown();
    }

    static void writeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(korvex::testing::writeBytes(name, Bytes(text.begin(), text.end()))) << name;
    }
    // The status list's only row: name, Type and status columns.
    static std::string statusRow(const Snapshot& s) { return s.text(25, 7, 32); }
    // Whether option row r (1-5) of the choice dialog is highlighted.
    static bool optionHighlighted(const Snapshot& s, int r) {
        return s.attr(24, 14 + r) == kHighlight;
    }
};

TEST_F(ImportScreenTest, ARealListIsStoredAsAGroupFileWithTheGroupedComment) {
    writeText("NAME.TXT", "1, 2, 3\n");
    script(Keys{keys::ch('l'), keys::ch('r')} + typed("name.txt") + Keys{keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 12u);

    EXPECT_TRUE(wait(0).shows("Import ASCII Data File"));
    EXPECT_TRUE(wait(0).shows("Import an ASCII Delimited text file"));
    EXPECT_TRUE(wait(1).shows("The Import data is stored as"));
    const Snapshot& result = wait(11);
    EXPECT_EQ(result.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(statusRow(result), "NAME     GROUP   Done           ");

    const varfile::VarFileBytes file = varfile::readVarFile("NAME.47G");
    ASSERT_EQ(file.status, link::status::kDone);
    const uint8_t* image = file.image();
    EXPECT_EQ(korvex::testing::varFileComment(image), "Grouped file dated 03/15/94, 14:07");
    const varfile::VarEntry entry(varfile::varFileData(image));
    EXPECT_EQ(entry.type(), 4);
    EXPECT_EQ(entry.nameText(), "NAME");
    ASSERT_EQ(entry.dataLength(), 32);
    EXPECT_EQ(Bytes(entry.data(), entry.data() + 2), (Bytes{3, 0}));
    Bytes numbers = real("1");
    korvex::testing::appendBytes(numbers, real("2"));
    korvex::testing::appendBytes(numbers, real("3"));
    EXPECT_EQ(Bytes(entry.data() + 2, entry.data() + 32), numbers);

    // Leaving takes the list away and brings the main bar back.
    EXPECT_EQ(desktop().StatusWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
}

TEST_F(ImportScreenTest, AMatrixTooLargeIsRefusedBeforeTheNameIsAsked) {
    writeText("BIG.TXT", "1 2 3\n");
    // 60 by 50 REAL; any key asks for the size again; Esc there goes back to
    // the kind of numbers, Esc again to the shape, and its EXIT leaves.
    script(Keys{keys::ch('M'), keys::ch('R')} + typed("60") + Keys{keys::kEnter} + typed("50") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc, keys::kEsc, keys::ch('E')});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 12u);
    const Snapshot& box = wait(8);
    EXPECT_TRUE(box.shows("ERROR.  The size of the Matrix is"));
    EXPECT_TRUE(box.shows("any other key to continue."));
    EXPECT_TRUE(wait(9).shows("Please enter the number of ROWS in"));
    EXPECT_TRUE(wait(10).shows("The Import data is stored as"));
    EXPECT_TRUE(wait(11).shows("Import an ASCII Delimited text file"));
    // MATRIX is remembered.
    EXPECT_TRUE(optionHighlighted(wait(11), 4));
    for (size_t i = 0; i < waits(); ++i)
        EXPECT_FALSE(wait(i).shows("Please enter the filename in the")) << i;
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"BIG.TXT"});
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
}

TEST_F(ImportScreenTest, EscStepsBackAndEachDialogRemembersItsAnswer) {
    // VECTOR, then Esc goes back to the shape, which now offers VECTOR; Enter
    // takes it; COMPLEX; Esc in the name goes back to the kind of numbers,
    // which offers COMPLEX; EXIT there leaves.
    script({keys::ch('V'), keys::kEsc, keys::kEnter, keys::ch('C'), keys::kEsc, keys::ch('E')});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 6u);
    EXPECT_TRUE(wait(2).shows("Import an ASCII Delimited text file"));
    EXPECT_TRUE(optionHighlighted(wait(2), 3));
    EXPECT_TRUE(wait(4).shows("Please enter the filename in the"));
    EXPECT_TRUE(wait(5).shows("The Import data is stored as"));
    EXPECT_TRUE(optionHighlighted(wait(5), 4));
    EXPECT_TRUE(directoryNames().empty());
}

TEST_F(ImportScreenTest, ASyntaxErrorNamesItsLineAndStoresNothing) {
    writeText("BAD.TXT", "1\r\n2\r\n3\r\n4 A\r\n");
    script(Keys{keys::ch('L'), keys::ch('R')} + typed("BAD.TXT") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 12u);
    const Snapshot& box = wait(10);
    EXPECT_TRUE(box.shows("SYNTAX ERROR reading input file on"));
    EXPECT_TRUE(box.shows(" line 4."));
    EXPECT_EQ(statusRow(wait(11)), "BAD      IMPRT   Syntax Error   ");
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"BAD.TXT"});
}

TEST_F(ImportScreenTest, AVectorWithoutNumbersIsADimensionError) {
    writeText("EMPTY.TXT", "");
    script(Keys{keys::ch('V'), keys::ch('R')} + typed("EMPTY.TXT") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 14u);
    EXPECT_TRUE(wait(12).shows("ERROR in the number of elements"));
    EXPECT_TRUE(wait(12).shows(" read from the input file."));
    EXPECT_EQ(statusRow(wait(13)), "EMPTY    IMPRT   Dimension Error");
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"EMPTY.TXT"});
}

// A text holding more numbers than the shape takes: the numbers that fit are
// stored, and then a box over the stored row says that the rest of the file
// was not read.
TEST_F(ImportScreenTest, MoreNumbersThanAListTakesAreStoredUpToTheLimitAndTheBoxSaysSo) {
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += std::to_string(i % 10) + (i % 20 == 0 ? "\r\n" : " ");
    writeText("BIG.TXT", text);
    script(Keys{keys::ch('L'), keys::ch('R')} + typed("BIG.TXT") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 12u);
    const Snapshot& box = wait(10);
    EXPECT_TRUE(box.shows("Only the first 2800 numbers were"));
    EXPECT_TRUE(box.shows("stored; the rest of the file was"));
    EXPECT_TRUE(box.shows("not read."));
    EXPECT_EQ(statusRow(box), "BIG      GROUP   Done           ");
    EXPECT_EQ(statusRow(wait(11)), "BIG      GROUP   Done           ");
    EXPECT_FALSE(wait(11).shows("not read."));

    const varfile::VarFileBytes file = varfile::readVarFile("BIG.47G");
    ASSERT_EQ(file.status, link::status::kDone);
    const varfile::VarEntry entry(varfile::varFileData(file.image()));
    EXPECT_EQ(entry.dataLength(), 2 + 10 * 2800);
    EXPECT_EQ(Bytes(entry.data(), entry.data() + 2), (Bytes{2800 & 0xFF, 2800 >> 8}));

    // Exactly the limit, delimiters behind it: no box.
    writeText("FULL.TXT", text.substr(0, 2 * 2800) + " \r\n\r\n");
    script(Keys{keys::ch('L'), keys::ch('R')} + typed("FULL.TXT") + Keys{keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 12u);
    EXPECT_EQ(statusRow(wait(11)), "FULL     GROUP   Done           ");
    EXPECT_FALSE(wait(11).shows("not read."));
}

// Sources that are never read into a variable: the row says why, and no
// file is stored.
TEST_F(ImportScreenTest, SourcesThatCannotBeImportedStoreNothing) {
    struct Case {
        const char* what;
        const char* typedName;
        const char* row;
    };
    const Case cases[] = {
        {"missing", "NONE.TXT", "NONE     IMPRT   Can't open file"},
        {"no base name", ".DAT", ".DAT     IMPRT   Can't open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(".dat", "1 2 3\n");
        const Keys typing = Keys{keys::ch('L'), keys::ch('R')} + typed(c.typedName) +
                            Keys{keys::kEnter, keys::kEsc};
        script(typing);
        EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
        ASSERT_EQ(keysTyped(), typing.size());
        EXPECT_EQ(statusRow(wait(typing.size() - 1)), c.row);
        EXPECT_EQ(directoryNames(), std::vector<std::string>{".dat"});
    }
}

TEST_F(ImportScreenTest, AReadErrorOffersCancelOnlyAndStoresNothing) {
    writeText("DATA.TXT", "1 2 3\n");
    faults::dosInjectFailure(EIO, platform::DosOperation::Read);
    script(Keys{keys::ch('L'), keys::ch('R')} + typed("DATA.TXT") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 13u);
    EXPECT_TRUE(wait(11).shows(" Cancel the operation. "));
    EXPECT_FALSE(wait(11).shows(" Retry the operation. "));
    EXPECT_EQ(statusRow(wait(12)), "DATA     IMPRT   Disk Error     ");
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"DATA.TXT"});
}

// The answers are the run's, not one visit's: the next visit of the screen
// offers first the shape and the FileExistsDialog answer chosen on the last.
TEST_F(ImportScreenTest, TheNextVisitOffersFirstTheAnswersOfTheLast) {
    writeText("NAME.TXT", "1, 2, 3\n");
    ASSERT_TRUE(korvex::testing::writeBytes("NAME.47G", {'o', 'l', 'd'}));

    // VECTOR, REAL, the name, and SKIP in the FileExistsDialog.
    script(Keys{keys::ch('V'), keys::ch('R')} + typed("name.txt") +
           Keys{keys::kEnter, keys::ch('S'), keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 13u);
    EXPECT_TRUE(wait(11).shows("already exists."));
    EXPECT_EQ(statusRow(wait(12)), "NAME     GROUP   Skipped        ");

    // Enter on every dialog takes what it offers first.
    script(Keys{keys::kEnter, keys::kEnter} + typed("name.txt") +
           Keys{keys::kEnter, keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 13u);
    EXPECT_TRUE(wait(0).shows("Import an ASCII Delimited text file"));
    EXPECT_TRUE(optionHighlighted(wait(0), 3));  // VECTOR
    EXPECT_FALSE(optionHighlighted(wait(0), 2));
    EXPECT_TRUE(wait(11).shows("already exists."));
    EXPECT_TRUE(optionHighlighted(wait(11), 4));  // SKIP
    EXPECT_FALSE(optionHighlighted(wait(11), 2));
    EXPECT_EQ(statusRow(wait(12)), "NAME     GROUP   Skipped        ");
    // SKIP both times: the old file is as it was.
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size("NAME.47G", error), 3u);
}

}  // namespace
