/*
 * Checks how DOS wildcard patterns match names, and how a find-first/find-next search behaves on
 * real files. The pattern table calls dosNameMatches directly, while the fixture's tests create
 * files under relative names and then search for them. A search is opened by dosFindFirst and
 * carried on by dosFindNext with the same FindData and FindSearch. It is over when a call runs out
 * of matches and leaves the state null, or when dosFindClose gives it up early. Device failures
 * are injected from outside the search, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"

namespace korvex::platform {
namespace {

namespace fs = std::filesystem;

TEST(DosNameMatches, PatternTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Name and extension act as fixed fields padded with blanks. "NAME?.47G" takes NAME.47G
    // because the fifth position is a blank, which "?" accepts, while "NAME.47G" refuses NAMES.47G
    // because that position must be blank. A pattern without an extension asks for a blank one, so
    // "*" takes README but not README.TXT.
    const Case cases[] = {
        // Any variable file, in any case.
        {"*.47?", "RESULT.47G", true},
        {"*.47?", "result.47g", true},
        {"*.47?", "List1.47l", true},
        {"*.47?", "A.47", true},  // "?" also matches the blank padding
        {"*.47?", "RESULT.48G", false},
        {"*.47?", "RESULT.47GX", false},  // four-letter extension: not a DOS name
        {"*.47?", "RESULT", false},
        // One extension letter.
        {"*.47G", "GROUP.47g", true},
        {"*.47G", "GROUP.47B", false},
        {"*.47b", "BACKUP.47B", true},
        // A full name.
        {"NAME.47G", "name.47g", true},
        {"NAME.47G", "NAME.47G", true},
        {"NAME.47G", "NAMES.47G", false},
        {"NAME.47G", "NAM.47G", false},
        {"NAME?.47G", "NAME.47G", true},
        {"NAME?.47G", "NAME1.47G", true},
        // Names without an extension.
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.", "README", true},
        {"*.*", "README", true},
        {"*.*", "README.TXT", true},
        {"README", "readme", true},
        {"*.47?", "README.", false},
        // Names that have no DOS form never match.
        {"*.*", "TWO.PT.47G", false},
        {"*.47?", "two.pt.47g", false},
        {"*.*", "LONGERNAME.47G", false},  // more than 8 characters
        {"*.*", "MY FILE.47G", false},
        {"*.*", ".47G", false},
        {"*.*", "", false},
        // "*" stops the field; what follows in the pattern is ignored.
        {"A*B.47G", "AXYZ.47G", true},
        {"*.4*", "FILE.47G", true},
        {"??.47G", "AB.47G", true},
        {"??.47G", "ABC.47G", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dosNameMatches(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
    }
}

// The tests use bare relative names and compare complete listings, so they depend on the scratch
// directory being current and empty at the start.
class DosFindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no files are created
        // outside a scratch directory.
        ASSERT_TRUE(scratch_.ok());
        faults::dosClearInjectedFailure();
    }
    // This also runs when an assertion ended the test early, so an injected failure that was not
    // used up cannot reach the next test.
    void TearDown() override { faults::dosClearInjectedFailure(); }

    static void file(const std::string& name, size_t size) {
        // The temporary stream is closed at the end of the statement, so the full size is on disk
        // before a search reads it.
        std::ofstream(name, std::ios::binary) << std::string(size, 'x');
    }

    // Every match of a search, as name:size.
    static std::vector<std::string> findAll(const std::string& pattern) {
        std::vector<std::string> names;
        FindData found;
        FindSearch state;
        for (bool more = dosFindFirst(pattern, found, state); more;
             more = dosFindNext(found, state)) {
            names.push_back(found.name + ":" + std::to_string(found.size));
        }
        // A search that ran to its end has to release its state by itself; nothing here calls
        // dosFindClose.
        EXPECT_EQ(state, nullptr);
        return names;
    }

    testing::ScratchDir scratch_;
};

TEST_F(DosFindTest, ListsOnlyVisibleRegularFilesWithTheirSizes) {
    file("a.47g", 70);
    file("B.47L", 3);
    file("c.47G", 0);
    file(".hidden.47g", 5);
    file(".H.47G", 5);
    file("notes.txt", 1);
    file("verylongname.47g", 1);
    file("two.pt.47g", 1);
    fs::create_directory("DIR.47G");
    fs::create_symlink("a.47g", "LINK.47G");       // a link to a file is the file
    fs::create_symlink("nowhere", "BROKEN.47G");   // a dangling link is nothing
    fs::create_symlink("DIR.47G", "DIRLINK.47G");  // a link to a directory is not a file

    // The comparison depends on order: the names are expected in byte order, so the capitals B and
    // L come before a and c.
    EXPECT_EQ(findAll("*.47?"),
              (std::vector<std::string>{"B.47L:3", "LINK.47G:70", "a.47g:70", "c.47G:0"}));
    EXPECT_EQ(findAll("*.47G"), (std::vector<std::string>{"LINK.47G:70", "a.47g:70", "c.47G:0"}));
    // Matching ignores case, but the name reported keeps the spelling on disk.
    EXPECT_EQ(findAll("C.47g"), (std::vector<std::string>{"c.47G:0"}));
    // Skipping a dangling link or a directory must not count as a device failure.
    EXPECT_EQ(platform::criticalError().occurred, 0);
}

TEST_F(DosFindTest, NoMatchAndMissingDirectory) {
    file("a.txt", 1);
    FindData found;
    FindSearch state;
    EXPECT_FALSE(dosFindFirst("*.47?", found, state));
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(dosLastError(), DosError::FileNotFound);

    EXPECT_FALSE(dosFindFirst("missing/*.47?", found, state));
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(dosLastError(), DosError::PathNotFound);
    EXPECT_EQ(platform::criticalError().occurred, 0);

    // Calling on after the end stays at the end.
    EXPECT_FALSE(dosFindNext(found, state));
}

TEST_F(DosFindTest, SearchesTheDirectoryPartOfThePattern) {
    fs::create_directory("sub");
    file("sub/one.47g", 2);
    file("top.47g", 1);
    EXPECT_EQ(findAll("sub/*.47?"), (std::vector<std::string>{"one.47g:2"}));
}

TEST_F(DosFindTest, DeviceFailureOnFindNextKeepsTheSearchForARetry) {
    file("a.47g", 1);
    file("b.47g", 2);
    file("c.47g", 3);
    FindData found;
    FindSearch state;
    ASSERT_TRUE(dosFindFirst("*.47G", found, state));
    EXPECT_EQ(found.name, "a.47g");

    // Injected after the first match, so the failure hits the step to the second one. It is used
    // up by that one call, which is why the retry works without clearing it.
    faults::dosInjectFailure(ENOMEDIUM, DosOperation::Find);
    EXPECT_FALSE(dosFindNext(found, state));
    EXPECT_EQ(dosLastError(), DosError::Device);
    EXPECT_EQ(platform::criticalError().occurred, 1);
    EXPECT_EQ(platform::criticalError().errorCode, critical::kNotReady);
    ASSERT_NE(state, nullptr);

    // The failed call must not move the search on: the retry yields b.47g, not c.47g.
    ASSERT_TRUE(dosFindNext(found, state));  // the retry
    EXPECT_EQ(found.name, "b.47g");
    dosFindClose(state);  // abandoned before its end
    EXPECT_EQ(state, nullptr);
}

TEST_F(DosFindTest, DeviceFailureOnFindFirst) {
    file("a.47g", 1);
    FindData found;
    FindSearch state;
    faults::dosInjectFailure(EIO, DosOperation::Find);
    EXPECT_FALSE(dosFindFirst("*.47G", found, state));
    // Unlike a failure in dosFindNext, this one leaves no search to continue, so the retry starts
    // again with dosFindFirst.
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(platform::criticalError().occurred, 1);
    EXPECT_EQ(platform::criticalError().errorCode, critical::kGeneralFailure);
    EXPECT_EQ(platform::criticalError().deviceError & 0xFF, 2);
    EXPECT_TRUE(dosFindFirst("*.47G", found, state));  // retry
    dosFindClose(state);
}

}  // namespace
}  // namespace korvex::platform
