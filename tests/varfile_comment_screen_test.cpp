// The Modify File Comment screen and the comment rewrite on disk, headless on
// the program's own start-up: the comment replaced and shown at once, the
// rest of the file untouched, and files that are refused left exactly as
// they were.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "tests/support/screen_rig.h"
#include "tests/support/var_file_bytes.h"
#include "ui/list_windows.h"
#include "varfile/catalogue.h"
#include "screens/comment_screen.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
using korvex::testing::Snapshot;
using korvex::testing::typed;
using korvex::testing::varEntry;
using korvex::testing::varFileImage;
using korvex::testing::operator+;
namespace keys = platform::keys;

const Bytes kReal = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};

Bytes readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Entries of the current directory, hidden ones included.
size_t directoryEntries() {
    size_t n = 0;
    DIR* d = opendir(".");
    if (d == nullptr) return 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") ++n;
    }
    closedir(d);
    return n;
}

std::string commentField(const Bytes& file) {
    return std::string(file.begin() + 11, file.begin() + 53);
}

// The comment as the list shows it: up to its first zero byte, then blank.
std::string shownComment(const Bytes& file) {
    std::string text = commentField(file);
    text = text.substr(0, text.find('\0'));
    text.resize(42, ' ');
    return text;
}

class CommentScreenTest : public korvex::testing::ScreenRig {
  protected:
    static void writeFile(const std::string& name, const Bytes& image) {
        ASSERT_TRUE(korvex::testing::writeBytes(name, image)) << name;
    }
    // The comment column of visible row r of the file list.
    static std::string listComment(const Snapshot& s, int r) { return s.text(28, 7 + r, 42); }
    static std::string listName(const Snapshot& s, int r) { return s.text(11, 7 + r, 8); }
};

TEST_F(CommentScreenTest, ConfirmingTheOldCommentPadsItWithSpacesAndKeepsTheChecksumValid) {
    // A default comment ends with a zero byte.
    const Bytes before = varFileImage(varEntry(0, "A", kReal), "Group file");
    writeFile("RESULT.47G", before);
    script({keys::ch('M'), keys::kEnter, keys::kEsc});
    EXPECT_EQ(varfile::modifyCommentScreen(), 0);
    ASSERT_EQ(keysTyped(), 3u);

    const Snapshot& list = wait(0);
    EXPECT_TRUE(list.shows("Modify File Comment"));
    EXPECT_TRUE(list.shows("F1-Modify Comment"));
    EXPECT_EQ(listName(list, 0), "RESULT  ");
    EXPECT_TRUE(wait(1).shows("Please enter the new comment in the space below."));

    const Bytes after = readAll("RESULT.47G");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(commentField(after), "Group file" + std::string(32, ' '));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 11, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 53, before.end(), after.begin() + 53));
    EXPECT_EQ(varfile::readVarFile("RESULT.47G"), link::status::kDone);

    // Leaving takes the list away and brings the main bar back.
    EXPECT_EQ(ui::ListWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
}

TEST_F(CommentScreenTest, AFullCommentIsStoredWithoutTerminatorAndListedInFull) {
    writeFile("B.47G", varFileImage(varEntry(0, "B", kReal), "old"));
    writeFile("A.47N", varFileImage(varEntry(0, "A", kReal), "the real"));
    const std::string full = "Forty-two characters, Mixed case, spaces!!";
    ASSERT_EQ(full.size(), 42u);
    // Down to the second row; F1 there, m on the first row again.
    script(std::vector<uint16_t>{keys::kDown, keys::kF1} + typed(full) +
           std::vector<uint16_t>{keys::kEnter, keys::kUp, keys::ch('m'), keys::kEsc, keys::kEsc});
    EXPECT_EQ(varfile::modifyCommentScreen(), 0);
    ASSERT_EQ(keysTyped(), 49u);

    // Rows are sorted by kind: the real number first.
    ASSERT_EQ(listName(wait(0), 0), "A       ");
    ASSERT_EQ(listName(wait(0), 1), "B       ");
    EXPECT_EQ(listComment(wait(0), 1), "old" + std::string(39, ' '));
    EXPECT_EQ(listComment(wait(45), 1), full);
    EXPECT_TRUE(wait(47).shows("Please enter the new comment"));
    EXPECT_EQ(commentField(readAll("B.47G")), full);
    EXPECT_EQ(commentField(readAll("A.47N")), "the real" + std::string(34, '\0'));
}

// Files that are listed but refused: the box names the file, the file and
// its row stay as they were.
TEST_F(CommentScreenTest, RefusedFilesStayExactlyAsTheyWere) {
    struct Case {
        const char* what;
        Bytes image;
        mode_t mode;
    };
    Bytes damaged = varFileImage(varEntry(0, "A", kReal), "damaged");
    damaged.back() ^= 0x01;  // the checksum
    const std::vector<Case> cases = {
        {"bad checksum", damaged, 0644},
        {"read-only", varFileImage(varEntry(0, "A", kReal), "read-only"), 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("FILE.47G", c.image);
        ASSERT_EQ(chmod("FILE.47G", c.mode), 0);
        script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
               std::vector<uint16_t>{keys::kEnter, keys::kEnter, keys::kEsc});
        EXPECT_EQ(varfile::modifyCommentScreen(), 0);
        ASSERT_EQ(keysTyped(), 7u);
        const Snapshot& box = wait(5);
        EXPECT_TRUE(box.shows("A FILE ERROR occurred updating the"));
        EXPECT_TRUE(box.shows("comment in"));
        EXPECT_TRUE(box.shows("FILE.47G"));
        EXPECT_EQ(listComment(wait(6), 0), shownComment(c.image));
        EXPECT_EQ(readAll("FILE.47G"), c.image);
        struct stat st {};
        ASSERT_EQ(stat("FILE.47G", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        ASSERT_EQ(chmod("FILE.47G", 0644), 0);
    }
}

// The changed file is written beside the old one and put in its place only
// when complete: whatever fails on the way, the old file is left exactly,
// and nothing else stays behind in the directory.
TEST_F(CommentScreenTest, AFailedWriteLeavesTheOldFileExactly) {
    struct Case {
        const char* what;
        int error;
        platform::DosOperation on;
        bool diskErrorPrompt;  // else the file error box
    };
    const Case cases[] = {
        {"device failure while writing", EIO, platform::DosOperation::Write, true},
        {"disk full", ENOSPC, platform::DosOperation::Write, false},
        {"device failure putting it in place", EIO, platform::DosOperation::Place, true},
    };
    const Bytes before = varFileImage(varEntry(0, "A", kReal), "keep me");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("KEEP.47G", before);
        ASSERT_EQ(chmod("KEEP.47G", 0640), 0);
        platform::dosInjectFailure(c.error, c.on);
        script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
               std::vector<uint16_t>{keys::kEnter, keys::kEnter, keys::kEsc});
        EXPECT_EQ(varfile::modifyCommentScreen(), 0);
        ASSERT_EQ(keysTyped(), 7u);
        const Snapshot& box = wait(5);
        if (c.diskErrorPrompt) {
            // Cancel only, once writing has begun.
            EXPECT_TRUE(box.shows(" Cancel the operation. "));
            EXPECT_FALSE(box.shows(" Retry the operation. "));
            EXPECT_FALSE(box.shows("A FILE ERROR"));
        } else {
            EXPECT_TRUE(box.shows("A FILE ERROR occurred updating the"));
        }
        EXPECT_EQ(listComment(wait(6), 0), shownComment(before));
        EXPECT_EQ(readAll("KEEP.47G"), before);
        struct stat st {};
        ASSERT_EQ(stat("KEEP.47G", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(directoryEntries(), 1u);
    }
}

TEST_F(CommentScreenTest, TheRewrittenFileKeepsItsPermissions) {
    writeFile("MODE.47G", varFileImage(varEntry(0, "A", kReal), "mode"));
    ASSERT_EQ(chmod("MODE.47G", 0604), 0);
    script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
           std::vector<uint16_t>{keys::kEnter, keys::kEsc});
    EXPECT_EQ(varfile::modifyCommentScreen(), 0);
    EXPECT_EQ(listComment(wait(5), 0), "newe" + std::string(38, ' '));
    EXPECT_EQ(commentField(readAll("MODE.47G")), "newe" + std::string(38, ' '));
    struct stat st {};
    ASSERT_EQ(stat("MODE.47G", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST_F(CommentScreenTest, EachOfTwoNamesThatDifferOnlyInCaseIsRewrittenByItsOwnName) {
    const Bytes upper = varFileImage(varEntry(0, "A", kReal), "upper");
    const Bytes lower = varFileImage(varEntry(0, "A", kReal), "lower");
    writeFile("TWIN.47G", upper);
    writeFile("twin.47g", lower);
    script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
           std::vector<uint16_t>{keys::kEnter, keys::kEsc});
    EXPECT_EQ(varfile::modifyCommentScreen(), 0);
    ASSERT_EQ(varfile::fileListCount, 2);
    const std::string edited = varfile::fileList[0].diskName;
    const std::string other = edited == "TWIN.47G" ? "twin.47g" : "TWIN.47G";
    // Typing overwrites the old comment from its start.
    EXPECT_EQ(commentField(readAll(edited)), "newer" + std::string(37, ' '));
    EXPECT_EQ(readAll(other), other == "TWIN.47G" ? upper : lower);
}

TEST_F(CommentScreenTest, NoFilesShowsTheBoxAndReturns) {
    script({keys::kEnter});
    EXPECT_EQ(varfile::modifyCommentScreen(), 0);
    EXPECT_TRUE(wait(0).shows("No files of this type were found."));
    EXPECT_EQ(ui::ListWindow->level, 0);
}

}  // namespace
