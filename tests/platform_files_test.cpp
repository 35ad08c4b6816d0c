// The file layer of a run: each keeps its own record of what failed and its
// own prompt, a scope puts one in use and the one before back, and a new one
// keeps the file system of the one before (a test's double stays in place).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "platform/files/critical_error.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/files/files.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"

namespace korvex::platform {
namespace {

// Writes its name into the list of who was asked, and cancels.
class NamedPrompt final : public DiskErrorPrompt {
  public:
    NamedPrompt(char name, std::vector<char>& asked) : name_(name), asked_(asked) {}
    int16_t ask(int16_t) override {
        asked_.push_back(name_);
        return 1;
    }

  private:
    char name_;
    std::vector<char>& asked_;
};

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        faults::dosClearInjectedFailure();
        std::ofstream("DATA.47G") << "abc";
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    korvex::testing::ScratchDir dir_;
};

TEST_F(FilesTest, AScopePutsItsLayerInUseAndTheOneBeforeBack) {
    Files& before = files();
    Files outer(fileSystem());
    {
        const FilesInUse useOuter(outer);
        EXPECT_EQ(&files(), &outer);
        Files inner(fileSystem());
        {
            const FilesInUse useInner(inner);
            EXPECT_EQ(&files(), &inner);
        }
        EXPECT_EQ(&files(), &outer);
    }
    EXPECT_EQ(&files(), &before);
}

// What one run's calls left is not another's: the last error, the count of
// failures, the critical-error record and who is asked.
TEST_F(FilesTest, EachLayerKeepsItsOwnFailuresAndPrompt) {
    std::vector<char> asked;
    NamedPrompt askA{'A', asked};
    NamedPrompt askB{'B', asked};
    Files a(fileSystem(), &askA);
    Files b(fileSystem(), &askB);
    {
        const FilesInUse useA(a);
        EXPECT_EQ(dosOpen("NOSUCH.47G", OpenMode::Read), kNoFile);
        faults::dosInjectFailure(ENOMEDIUM, DosOperation::Open);
        auto opened = diskOpen("DATA.47G", OpenMode::Read);
        EXPECT_TRUE(opened.cancelled);
    }
    EXPECT_EQ(asked, std::vector<char>{'A'});
    EXPECT_EQ(a.lastError(), DosError::Device);
    EXPECT_EQ(a.lastErrno(), ENOMEDIUM);
    EXPECT_EQ(a.failureCount(), 2);
    EXPECT_EQ(a.criticalError().occurred, 1);
    EXPECT_EQ(a.criticalError().errorCode, critical::kNotReady);

    EXPECT_EQ(b.lastError(), DosError::None);
    EXPECT_EQ(b.failureCount(), 0);
    EXPECT_EQ(b.criticalError().occurred, 0);
    {
        const FilesInUse useB(b);
        EXPECT_EQ(criticalError().occurred, 0) << "the record of the layer in use";
        EXPECT_EQ(dosLastError(), DosError::None);
        faults::dosInjectFailure(EIO, DosOperation::Open);
        EXPECT_TRUE(diskOpen("DATA.47G", OpenMode::Read).cancelled);
        auto opened = diskOpen("DATA.47G", OpenMode::Read);
        EXPECT_FALSE(opened.cancelled);
        EXPECT_NE(opened.value, kNoFile);
    }
    EXPECT_EQ(asked, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(b.failureCount(), 1);
    EXPECT_EQ(b.lastError(), DosError::None) << "the call that worked cleared it";
    EXPECT_EQ(a.failureCount(), 2);
}

// A layer made while a test's double is in use goes on through the double:
// a failure injected into it reaches the calls of the new layer.
TEST_F(FilesTest, ANewLayerKeepsTheFileSystemOfTheOneBefore) {
    faults::dosResetCallCount();
    Files run(fileSystem());
    EXPECT_EQ(&run.system(), &faults::faultingFileSystem());
    const FilesInUse use(run);
    faults::dosInjectFailure(EIO, DosOperation::Read);
    auto opened = dosOpen("DATA.47G", OpenMode::Read);
    ASSERT_NE(opened, kNoFile);
    char buffer[3];
    EXPECT_EQ(dosRead(opened, buffer, 3), -1);
    EXPECT_FALSE(faults::dosInjectionPending());
    EXPECT_EQ(run.criticalError().errorCode, critical::kReadFault);
}

}  // namespace
}  // namespace korvex::platform
