// File calls under the critical-error convention: who is asked what after a
// device failure, how often a call runs, and what is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// Answers with its answers, in order (cancel once they run out), and keeps
// the reportOnly of every question.
class ScriptedPrompt final : public DiskErrorPrompt {
  public:
    int16_t ask(int16_t reportOnly) override {
        asked.push_back(reportOnly);
        // Answer 1 is cancel and 0 is retry, so running out of answers ends the call under test
        // rather than keeping it trying for good.
        if (answers.empty()) return 1;
        const int16_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    std::vector<int16_t> answers;
    std::vector<int16_t> asked;
};

class DiskCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        faults::dosClearInjectedFailure();
        std::ofstream("DATA.47G") << "abcdef";
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    // The test's own file layer, asking the scripted prompt.
    ScriptedPrompt scriptedPrompt_;
    // The order of these members matters: files_ takes the address of scriptedPrompt_ and
    // filesInUse_ is built from files_, so each has to be constructed after, and destroyed before,
    // what it depends on.
    Files files_{fileSystem(), &scriptedPrompt_};
    const FilesInUse filesInUse_{files_};
    korvex::testing::ScratchDir dir_;
};

TEST_F(DiskCallTest, EachWayOfReportingAsksWhatItSays) {
    struct Case {
        const char* what;
        OnDiskError how;
        std::vector<int16_t> answers;
        std::vector<int16_t> asked;
        int attempts;
        bool cancelled;
    };
    // In the first case answer 0 runs the call again and answer 1 ends it: two attempts, two
    // questions. Cancel only passes 1 as reportOnly and stops after one attempt even though the
    // answer is 0, and report nothing cancels without a question.
    const Case cases[] = {
        {"retry, then cancel", OnDiskError::kRetryOrCancel, {0, 1}, {0, 0}, 2, true},
        {"cancel at once", OnDiskError::kRetryOrCancel, {1}, {0}, 1, true},
        {"cancel only", OnDiskError::kCancelOnly, {0}, {1}, 1, true},
        {"report nothing", OnDiskError::kReportNothing, {}, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scriptedPrompt_.answers = c.answers;
        scriptedPrompt_.asked.clear();
        int attempts = 0;
        const auto result = diskCall(c.how, [&] {
            ++attempts;
            // The raised record, not the -1 returned, is what makes this a device failure; an
            // ordinary failure returns without it and is not cancelled.
            raiseCriticalError(2, critical::kNotReady, nullptr);
            return -1L;
        });
        EXPECT_EQ(scriptedPrompt_.asked, c.asked);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_EQ(result.value, -1L);
        // The failure is left for the caller to look at.
        EXPECT_EQ(criticalError().occurred, 1);
        EXPECT_EQ(criticalError().errorCode, critical::kNotReady);
    }
}

TEST_F(DiskCallTest, RetryRunsTheCallAgainUntilItWorks) {
    scriptedPrompt_.answers = {0};
    // The injection is used up by the first open, so the one answer, 0, is enough: the second
    // attempt reaches the real file.
    faults::dosInjectFailure(ENOMEDIUM, DosOperation::Open);
    auto opened = diskOpen("data.47g", OpenMode::Read);
    EXPECT_EQ(scriptedPrompt_.asked, std::vector<int16_t>{0});
    ASSERT_FALSE(opened.cancelled);
    ASSERT_NE(opened.value, kNoFile);
    EXPECT_EQ(criticalError().occurred, 0);
    char buffer[6];
    const auto got =
        diskCall(OnDiskError::kCancelOnly, [&] { return dosRead(opened.value, buffer, 6); });
    EXPECT_FALSE(got.cancelled);
    EXPECT_EQ(got.value, 6);
    EXPECT_TRUE(dosClose(opened.value));
}

TEST_F(DiskCallTest, OrdinaryFailuresAreTheCallersAndAskNothing) {
    // A stale flag from an earlier call does not count against this one.
    criticalError().occurred = 1;
    auto opened = diskOpen("NOSUCH.47G", OpenMode::Read);
    EXPECT_FALSE(opened.cancelled);
    EXPECT_EQ(opened.value, kNoFile);
    EXPECT_EQ(criticalError().occurred, 0);
    EXPECT_TRUE(scriptedPrompt_.asked.empty());
}

TEST_F(DiskCallTest, AHandleFromAFailedAttemptIsClosed) {
    int opened = -1;
    const auto result = diskCall(
        OnDiskError::kReportNothing,
        [&] {
            // This attempt gets a real descriptor and still counts as failed because the record is
            // raised. The last argument of diskCall gets the returned value by reference to
            // release it, and the -1 it stores is what result.value then shows.
            opened = ::open("DATA.47G", O_RDONLY);
            raiseCriticalError(2, critical::kGeneralFailure, nullptr);
            return opened;
        },
        [](int& fd) {
            ::close(fd);
            fd = -1;
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.value, -1);
    // opened keeps the number the cleanup closed, as only the returned copy was set to -1; without
    // this check a failed open would also give EBADF below.
    ASSERT_GE(opened, 0);
    EXPECT_EQ(::fcntl(opened, F_GETFD), -1);  // closed
    EXPECT_EQ(errno, EBADF);
}

TEST_F(DiskCallTest, WithoutAPromptEveryDeviceFailureIsCancelled) {
    files_.setPrompt(nullptr);
    faults::dosInjectFailure(ENOMEDIUM, DosOperation::Open);
    auto opened = diskOpen("DATA.47G", OpenMode::Read);
    EXPECT_TRUE(opened.cancelled);
    EXPECT_EQ(opened.value, kNoFile);
    // With no prompt there is nobody to choose a retry, so the answer is false even for the way
    // that offers one.
    EXPECT_FALSE(promptDiskError(OnDiskError::kRetryOrCancel));
}

}  // namespace
}  // namespace korvex::platform
