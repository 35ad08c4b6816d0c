// Whole files written beside their name and put in place at the end: what is
// refused, what appears, and that a failure at any call leaves nothing behind
// and an old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"

namespace korvex::platform {
namespace {

namespace fs = std::filesystem;

void writeText(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

std::string readText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every name in the current directory.
std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

const FilePiece kPieces[] = {{"new ", 4}, {"contents", 8}};

WholeFileResult writeNew(const std::string& name, Placement placement, long& written) {
    return dosWriteWholeFile(name, placement, kPieces, 2, written);
}

class StagedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        faults::dosClearInjectedFailure();
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    testing::ScratchDir scratch_;
};

TEST_F(StagedFileTest, NewNameAppearsOnlyWhenComplete) {
    StagedFile f;
    ASSERT_TRUE(dosStageFile("RESULTS.47g", Placement::NewName, f));
    ASSERT_EQ(dosWrite(f.handle, "abc", 3), 3);
    // Written so far, but not under its name; the temporary is hidden from
    // the directory search.
    EXPECT_FALSE(fs::exists("RESULTS.47g"));
    FindData found;
    FindSearch state;
    EXPECT_FALSE(dosFindFirst("*.*", found, state));
    ASSERT_TRUE(dosPlaceStagedFile(f));
    EXPECT_EQ(readText("RESULTS.47g"), "abc");
    EXPECT_EQ(entries(), (std::set<std::string>{"RESULTS.47g"}));
    EXPECT_EQ(f.handle, kNoFile);
}

TEST_F(StagedFileTest, DiscardLeavesNothing) {
    StagedFile f;
    ASSERT_TRUE(dosStageFile("A.47G", Placement::NewName, f));
    ASSERT_EQ(dosWrite(f.handle, "abc", 3), 3);
    dosDiscardStagedFile(f);
    EXPECT_TRUE(entries().empty());
    dosDiscardStagedFile(f);  // harmless again
}

// A staged file given up on without a word (an early return, a moved-from
// file, one staged over) leaves no temporary and keeps the failure that led
// there readable.
TEST_F(StagedFileTest, AStagedFileThatGoesLeavesNothing) {
    writeText("OLD.47G", "old");
    {
        StagedFile f;
        ASSERT_TRUE(dosStageFile("A.47G", Placement::NewName, f));
        ASSERT_EQ(dosWrite(f.handle, "abc", 3), 3);
        faults::dosInjectFailure(EIO, DosOperation::Write);
        EXPECT_EQ(dosWrite(f.handle, "abc", 3), -1);
    }
    EXPECT_EQ(dosLastError(), DosError::Device);
    EXPECT_EQ(dosLastErrno(), EIO);
    EXPECT_EQ(entries(), (std::set<std::string>{"OLD.47G"}));

    StagedFile moved;
    {
        StagedFile f;
        ASSERT_TRUE(dosStageFile("OLD.47G", Placement::Replace, f));
        ASSERT_EQ(dosWrite(f.handle, "new", 3), 3);
        moved = std::move(f);
        EXPECT_EQ(f.handle, kNoFile);
        EXPECT_TRUE(f.temporary.empty());
    }
    EXPECT_EQ(entries().size(), 2u);  // the old file and the temporary moved on
    ASSERT_TRUE(dosStageFile("B.47G", Placement::NewName, moved));
    EXPECT_EQ(entries().size(), 2u);  // the first temporary went
    ASSERT_TRUE(dosPlaceStagedFile(moved));
    EXPECT_EQ(entries(), (std::set<std::string>{"OLD.47G", "B.47G"}));
    EXPECT_EQ(readText("OLD.47G"), "old");
}

TEST_F(StagedFileTest, ExistingNamesAndReplacing) {
    writeText("DATA.47G", "old");
    long written = 0;
    // Taken in any letter case: nothing is written.
    EXPECT_EQ(writeNew("data.47g", Placement::NewName, written), WholeFileResult::Exists);
    EXPECT_EQ(dosLastError(), DosError::FileExists);
    EXPECT_EQ(readText("DATA.47G"), "old");
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));

    // Replaced under the spelling it has on disk, with its permissions.
    ASSERT_EQ(chmod("DATA.47G", 0640), 0);
    EXPECT_EQ(writeNew("data.47g", Placement::Replace, written), WholeFileResult::Written);
    EXPECT_EQ(written, 12);
    EXPECT_EQ(readText("DATA.47G"), "new contents");
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));
    struct stat st {};
    ASSERT_EQ(stat("DATA.47G", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Replace of a name nobody has is a new file.
    EXPECT_EQ(writeNew("OTHER.47G", Placement::Replace, written), WholeFileResult::Written);
    EXPECT_EQ(readText("OTHER.47G"), "new contents");
}

// Names that are not regular files, and a read-only file, are never written
// to, whichever placement is asked for.
TEST_F(StagedFileTest, RefusesWhatIsNoWritableRegularFile) {
    writeText("RO.47G", "old");
    ASSERT_EQ(chmod("RO.47G", 0444), 0);
    fs::create_directory("DIR.47G");
    ASSERT_EQ(mkfifo("FIFO.47G", 0666), 0);
    fs::create_symlink("FIFO.47G", "TOFIFO.47G");
    fs::create_symlink("/dev/null", "NULL.47G");
    fs::create_symlink("NOWHERE", "DANGLING.47G");
    const std::set<std::string> before = entries();
    struct Case {
        const char* name;
        Placement placement;
    };
    const Case cases[] = {
        {"RO.47G", Placement::Replace},       {"ro.47g", Placement::Replace},
        {"DIR.47G", Placement::Replace},      {"FIFO.47G", Placement::Replace},
        {"TOFIFO.47G", Placement::Replace},   {"NULL.47G", Placement::Replace},
        {"DANGLING.47G", Placement::Replace}, {"FIFO.47G", Placement::NewName},
        {"null.47g", Placement::NewName},     {"DANGLING.47G", Placement::NewName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long written = -1;
        EXPECT_EQ(writeNew(c.name, c.placement, written), WholeFileResult::CannotCreate);
        EXPECT_EQ(dosLastError(), DosError::AccessDenied);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(readText("RO.47G"), "old");
}

// Every call of a whole-file write failed in turn, with a device error and
// as a full disk: no partial file, no temporary, and the file being replaced
// as it was.
// Files staged, written and set aside are put in place together: none is
// at its name before the batch is placed, the case-blind rule holds against
// the files there (KEEP.47G appears after keep.47g was staged) and against
// those placed earlier in the batch, and a replaced file takes the new bytes.
TEST_F(StagedFileTest, ABatchSetAsideIsPlacedTogether) {
    writeText("old.47g", "old");
    struct Target {
        const char* name;
        Placement placement;
        DosError result;
    };
    const Target targets[] = {
        {"ONE.47G", Placement::NewName, DosError::None},
        {"OLD.47G", Placement::Replace, DosError::None},
        {"keep.47g", Placement::NewName, DosError::FileExists},
        {"TWO.47G", Placement::NewName, DosError::None},
        {"two.47g", Placement::NewName, DosError::FileExists},
    };
    std::vector<StagedFile> batch;
    for (const Target& t : targets) {
        StagedFile staged;
        ASSERT_TRUE(dosStageFile(t.name, t.placement, staged)) << t.name;
        ASSERT_EQ(dosWrite(staged.handle, t.name, 3), 3);
        ASSERT_TRUE(dosSetAsideStagedFile(staged));
        EXPECT_FALSE(staged.handle.isOpen());
        batch.push_back(std::move(staged));
    }
    writeText("KEEP.47G", "keep");
    // Before: only the temporaries, under hidden names.
    std::set<std::string> shown;
    for (const std::string& name : entries()) {
        if (name[0] != '.') shown.insert(name);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"old.47g", "KEEP.47G"}));
    const std::vector<DosError> results = dosPlaceStagedFiles(batch);
    ASSERT_EQ(results.size(), std::size(targets));
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(targets[i].name);
        EXPECT_EQ(results[i], targets[i].result);
        EXPECT_TRUE(batch[i].temporary.empty());
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"ONE.47G", "old.47g", "KEEP.47G", "TWO.47G"}));
    EXPECT_EQ(readText("old.47g"), "OLD");
    EXPECT_EQ(readText("KEEP.47G"), "keep");
    EXPECT_EQ(readText("TWO.47G"), "TWO");
}

TEST_F(StagedFileTest, AFailureAtAnyCallLeavesTheOldFile) {
    writeText("DATA.47G", "old");
    long written = 0;
    faults::dosResetCallCount();
    ASSERT_EQ(writeNew("DATA.47G", Placement::Replace, written), WholeFileResult::Written);
    const long calls = faults::dosCallCount();
    EXPECT_EQ(calls, 5);  // stage, two writes, close, place
    for (int err : {EIO, ENOSPC, EACCES}) {
        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE(::testing::Message() << "errno " << err << " at call " << k);
            writeText("DATA.47G", "old");
            platform::criticalError() = {};
            faults::dosInject(faults::DosInjection{err, DosOperation::Any, k, -1});
            EXPECT_NE(writeNew("DATA.47G", Placement::Replace, written), WholeFileResult::Written);
            EXPECT_EQ(readText("DATA.47G"), "old");
            EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));
            EXPECT_EQ(platform::criticalError().occurred, err == EIO ? 1 : 0);
        }
    }
}

TEST_F(StagedFileTest, ResultsOfTheFailures) {
    struct Case {
        const char* what;
        faults::DosInjection injection;
        WholeFileResult result;
        long written;
    };
    const Case cases[] = {
        {"directory refuses the temporary",
         {EACCES, DosOperation::Create, 1, -1},
         WholeFileResult::CannotCreate,
         0},
        {"device failure while staging",
         {ENOMEDIUM, DosOperation::Create, 1, -1},
         WholeFileResult::DeviceOpening,
         0},
        {"disk full in the second piece",
         {ENOSPC, DosOperation::Write, 2, 3},
         WholeFileResult::DiskFull,
         7},
        {"plain short write", {0, DosOperation::Write, 1, 1}, WholeFileResult::DiskFull, 1},
        {"device failure while writing",
         {EIO, DosOperation::Write, 2, -1},
         WholeFileResult::DeviceWriting,
         4},
        {"device failure while closing",
         {EIO, DosOperation::Close, 1, -1},
         WholeFileResult::DeviceWriting,
         12},
        {"device failure while placing",
         {EIO, DosOperation::Place, 1, -1},
         WholeFileResult::DeviceWriting,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        faults::dosInject(c.injection);
        long written = -1;
        EXPECT_EQ(writeNew("NEW.47G", Placement::NewName, written), c.result);
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(entries().empty());
    }
}

}  // namespace
}  // namespace korvex::platform
