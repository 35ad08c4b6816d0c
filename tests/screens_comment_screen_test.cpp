// The Modify File Comment screen and the comment rewrite on disk, headless on
// the program's own start-up: the comment replaced and shown at once, the
// rest of the file untouched, and files that are refused left exactly as
// they were.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "screens/comment_screen.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "ui/list_windows.h"
#include "varfile/catalogue.h"
#include "varfile/comment_file.h"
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
    EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
    ASSERT_EQ(keysTyped(), 3u);

    const Snapshot& list = wait(0);
    EXPECT_TRUE(list.shows("Modify File Comment"));
    EXPECT_TRUE(list.shows("F1-Modify Comment"));
    EXPECT_EQ(listName(list, 0), "RESULT  ");
    EXPECT_TRUE(wait(1).shows("Please enter the new comment in the space below."));

    const Bytes after = korvex::testing::fileBytes("RESULT.47G");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(commentField(after), "Group file" + std::string(32, ' '));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 11, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 53, before.end(), after.begin() + 53));
    EXPECT_EQ(varfile::readVarFile("RESULT.47G").status, link::status::kDone);

    // Leaving takes the list away and brings the main bar back.
    EXPECT_EQ(desktop().ListWindow->level, 0);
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
    EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
    ASSERT_EQ(keysTyped(), 49u);

    // Rows are sorted by kind: the real number first.
    ASSERT_EQ(listName(wait(0), 0), "A       ");
    ASSERT_EQ(listName(wait(0), 1), "B       ");
    EXPECT_EQ(listComment(wait(0), 1), "old" + std::string(39, ' '));
    EXPECT_EQ(listComment(wait(45), 1), full);
    EXPECT_TRUE(wait(47).shows("Please enter the new comment"));
    EXPECT_EQ(commentField(korvex::testing::fileBytes("B.47G")), full);
    EXPECT_EQ(commentField(korvex::testing::fileBytes("A.47N")),
              "the real" + std::string(34, '\0'));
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
        EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
        ASSERT_EQ(keysTyped(), 7u);
        const Snapshot& box = wait(5);
        EXPECT_TRUE(box.shows("A FILE ERROR occurred updating the"));
        EXPECT_TRUE(box.shows("comment in"));
        EXPECT_TRUE(box.shows("FILE.47G"));
        EXPECT_EQ(listComment(wait(6), 0), shownComment(c.image));
        EXPECT_EQ(korvex::testing::fileBytes("FILE.47G"), c.image);
        struct stat st {};
        ASSERT_EQ(stat("FILE.47G", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        ASSERT_EQ(chmod("FILE.47G", 0644), 0);
    }
}

// The comment is written in place with one positioned write, then synced.
// A failure of either is told (the disk-error prompt after a device failure,
// the file error box otherwise) and the row keeps the old comment; the file
// changes in its comment field at most, by the bytes that went out.
TEST_F(CommentScreenTest, AFailedWriteIsToldAndTouchesNothingButTheComment) {
    struct Case {
        const char* what;
        faults::DosInjection fault;
        size_t bytesWritten;   // of the new comment field
        bool diskErrorPrompt;  // else the file error box
    };
    using platform::DosOperation;
    const Case cases[] = {
        {"device failure while writing", {EIO, DosOperation::Write, 1, -1}, 0, true},
        {"disk full", {ENOSPC, DosOperation::Write, 1, -1}, 0, false},
        {"short write", {0, DosOperation::Write, 1, 30}, 30, false},
        {"short write, then disk full", {ENOSPC, DosOperation::Write, 1, 1}, 1, false},
        {"device failure while syncing", {EIO, DosOperation::Write, 2, -1}, 42, true},
        {"sync fails", {ENOSPC, DosOperation::Write, 2, -1}, 42, false},
    };
    const Bytes before = varFileImage(varEntry(0, "A", kReal), "keep me");
    const std::string newField = "newp me" + std::string(35, ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("KEEP.47G", before);
        ASSERT_EQ(chmod("KEEP.47G", 0640), 0);
        faults::dosInject(c.fault);
        script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
               std::vector<uint16_t>{keys::kEnter, keys::kEnter, keys::kEsc});
        EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
        EXPECT_FALSE(faults::dosInjectionPending());
        faults::dosClearInjectedFailure();
        ASSERT_EQ(keysTyped(), 7u);
        const Snapshot& box = wait(5);
        if (c.diskErrorPrompt) {
            // Cancel only, once writing has begun.
            EXPECT_TRUE(box.shows(" Cancel the operation. "));
            EXPECT_FALSE(box.shows(" Retry the operation. "));
            EXPECT_FALSE(box.shows("A FILE ERROR"));
        } else {
            EXPECT_TRUE(box.shows("A FILE ERROR occurred updating the"));
            EXPECT_TRUE(box.shows("KEEP.47G"));
        }
        EXPECT_EQ(listComment(wait(6), 0), shownComment(before));
        Bytes expected = before;
        std::copy(newField.begin(), newField.begin() + static_cast<long>(c.bytesWritten),
                  expected.begin() + 11);
        EXPECT_EQ(korvex::testing::fileBytes("KEEP.47G"), expected);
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
    EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
    EXPECT_EQ(listComment(wait(5), 0), "newe" + std::string(38, ' '));
    EXPECT_EQ(commentField(korvex::testing::fileBytes("MODE.47G")), "newe" + std::string(38, ' '));
    struct stat st {};
    ASSERT_EQ(stat("MODE.47G", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// The comment goes into the file itself, wherever it is reached from: the
// same inode before and after, so another name of it sees the new comment, a
// symbolic link stays a link to the changed file, and owner and mode stay.
TEST_F(CommentScreenTest, TheCommentIsWrittenIntoTheFileItself) {
    struct Case {
        const char* what;
        const char* name;   // rewritten by this name
        const char* file;   // the file itself
        const char* other;  // a second name made for it, if any
        bool symbolic;      // name is a symbolic link to file
        bool anotherOwner;  // the file belongs to another user
    };
    const Case cases[] = {
        {"hard link", "FIRST.47G", "FIRST.47G", "SECOND.47G", false, false},
        {"symbolic link", "LINK.47G", "store/TARGET.47G", nullptr, true, false},
        {"another owner", "THEIRS.47G", "THEIRS.47G", nullptr, false, true},
    };
    const Bytes before = varFileImage(varEntry(0, "A", kReal), "old comment");
    const varfile::CommentField comment = varfile::typedCommentField("the new one");
    Bytes expected = before;
    std::copy(comment.begin(), comment.end(), expected.begin() + 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anotherOwner && geteuid() != 0) {
            std::printf("another owner: not run, only the superuser can give a file away\n");
            continue;
        }
        mkdir("store", 0755);
        writeFile(c.file, before);
        ASSERT_EQ(chmod(c.file, 0664), 0);
        if (c.other != nullptr) {
            ASSERT_EQ(::link(c.file, c.other), 0);
        }
        if (c.symbolic) {
            ASSERT_EQ(symlink(c.file, c.name), 0);
        }
        if (c.anotherOwner) {
            ASSERT_EQ(chown(c.file, 65534, 65534), 0);
        }
        struct stat was {};
        ASSERT_EQ(stat(c.file, &was), 0);

        EXPECT_EQ(varfile::rewriteComment(c.name, comment), link::status::kDone);
        struct stat now {};
        ASSERT_EQ(stat(c.file, &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_nlink, was.st_nlink);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(korvex::testing::fileBytes(c.file), expected);
        if (c.other != nullptr) {
            EXPECT_EQ(korvex::testing::fileBytes(c.other), expected);
        }
        if (c.symbolic) {
            struct stat linkItself {};
            ASSERT_EQ(lstat(c.name, &linkItself), 0);
            EXPECT_TRUE(S_ISLNK(linkItself.st_mode));
        }
        EXPECT_EQ(varfile::readVarFile(c.name).status, link::status::kDone);
    }
}

// Writing the comment in place needs no new space, so a full disk does not
// stop it. The injected full disk stands for any file the change might have
// needed to make.
TEST_F(CommentScreenTest, AFullDiskDoesNotStopAChangeInPlace) {
    const Bytes before = varFileImage(varEntry(0, "A", kReal), "old");
    const varfile::CommentField comment = varfile::typedCommentField("new");
    writeFile("FULL.47G", before);
    for (const platform::DosOperation step :
         {platform::DosOperation::Create, platform::DosOperation::Place}) {
        SCOPED_TRACE(static_cast<int>(step));
        faults::dosInjectFailure(ENOSPC, step);
        EXPECT_EQ(varfile::rewriteComment("FULL.47G", comment), link::status::kDone);
        faults::dosClearInjectedFailure();
        EXPECT_EQ(commentField(korvex::testing::fileBytes("FULL.47G")),
                  "new" + std::string(39, ' '));
    }
}

// The same on a file system that is really full: a small one of its own,
// where the superuser can mount one.
TEST_F(CommentScreenTest, AReallyFullFileSystemDoesNotStopAChangeInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can mount a small file system";
    ASSERT_EQ(mkdir("small", 0755), 0);
    if (mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small file system could be mounted: " << std::strerror(errno);
    }
    struct Unmount {
        ~Unmount() { umount2("small", MNT_DETACH); }
    } unmount;

    const Bytes before = varFileImage(varEntry(0, "A", kReal), "old");
    writeFile("small/FULL.47G", before);
    {
        // Fill every block that is left.
        std::FILE* filler = std::fopen("small/filler", "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        std::FILE* probe = std::fopen("small/probe", "wb");
        ASSERT_NE(probe, nullptr);
        const bool full = std::fputc('x', probe) == EOF || std::fflush(probe) != 0;
        std::fclose(probe);
        ASSERT_TRUE(full) << "the file system did not fill up";
        std::remove("small/probe");
    }

    EXPECT_EQ(varfile::rewriteComment("small/FULL.47G", varfile::typedCommentField("new")),
              link::status::kDone);
    Bytes expected = before;
    const std::string field = "new" + std::string(39, ' ');
    std::copy(field.begin(), field.end(), expected.begin() + 11);
    EXPECT_EQ(korvex::testing::fileBytes("small/FULL.47G"), expected);
}

TEST_F(CommentScreenTest, EachOfTwoNamesThatDifferOnlyInCaseIsRewrittenByItsOwnName) {
    const Bytes upper = varFileImage(varEntry(0, "A", kReal), "upper");
    const Bytes lower = varFileImage(varEntry(0, "A", kReal), "lower");
    writeFile("TWIN.47G", upper);
    writeFile("twin.47g", lower);
    script(std::vector<uint16_t>{keys::ch('M')} + typed("new") +
           std::vector<uint16_t>{keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
    // The screen edited its first row: the first of the same scan.
    varfile::Catalogue catalogue;
    ASSERT_EQ(varfile::scanVarFiles(varfile::kFilterAll, catalogue), 2);
    const std::string edited = catalogue[0].entry.diskName;
    const std::string other = edited == "TWIN.47G" ? "twin.47g" : "TWIN.47G";
    // Typing overwrites the old comment from its start.
    EXPECT_EQ(commentField(korvex::testing::fileBytes(edited)), "newer" + std::string(37, ' '));
    EXPECT_EQ(korvex::testing::fileBytes(other), other == "TWIN.47G" ? upper : lower);
}

TEST_F(CommentScreenTest, NoFilesShowsTheBoxAndReturns) {
    script({keys::kEnter});
    EXPECT_EQ(screens::modifyCommentScreen(desktop()), 0);
    EXPECT_TRUE(wait(0).shows("No files of this type were found."));
    EXPECT_EQ(desktop().ListWindow->level, 0);
}

}  // namespace
