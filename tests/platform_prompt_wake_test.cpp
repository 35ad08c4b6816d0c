// The scheduling settings a block on the wires runs with: a short time slice
// and fine timer slack while the scope lasts, and afterwards the slack as it
// was and the default slice again, with the thread's nice value never
// touched. Each case runs on a thread of its own, whose settings the other
// tests do not share.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "platform/port/prompt_wake.h"

namespace korvex::platform {
namespace {

// The slice the kernel reports for the calling thread (its default when
// none was chosen), or 0 when it cannot say.
uint64_t sliceNow() {
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return 0;
    return attr.runtime;
}

int slackNow() {
    return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
}

int niceNow() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

template <class Body>
void onItsOwnThread(Body body) {
    std::thread t(body);
    t.join();
}

TEST(PromptWakeScope, ShortSliceAndFineSlackWhileItLastsThenAsBefore) {
    onItsOwnThread([] {
        // A slack of its own, so that "as before" is not the default by chance.
        ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 70000ul, 0, 0, 0), 0);
        const uint64_t sliceBefore = sliceNow();
        {
            const PromptWakeScope scope;
            EXPECT_TRUE(scope.slackSet());
            EXPECT_EQ(slackNow(), static_cast<int>(PromptWakeScope::kSlackNanos));
            if (scope.sliceSet()) {
                EXPECT_EQ(sliceNow(), PromptWakeScope::kSliceNanos);
            }
        }
        EXPECT_EQ(slackNow(), 70000);
        EXPECT_EQ(sliceNow(), sliceBefore) << "the default slice again";
    });
}

// The attributes are written back whole: a thread that runs at a lower
// priority keeps it inside the scope and after it.
TEST(PromptWakeScope, TheNiceValueIsKept) {
    onItsOwnThread([] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 7), 0);
        {
            const PromptWakeScope scope;
            EXPECT_EQ(niceNow(), 7);
        }
        EXPECT_EQ(niceNow(), 7);
    });
}

// Scopes one after another (a conversation is many blocks) leave nothing
// behind.
TEST(PromptWakeScope, OneBlockAfterAnotherLeavesTheThreadAsItWas) {
    onItsOwnThread([] {
        const int slackBefore = slackNow();
        const uint64_t sliceBefore = sliceNow();
        for (int block = 0; block < 3; ++block) {
            SCOPED_TRACE(block);
            const PromptWakeScope scope;
            EXPECT_EQ(slackNow(), static_cast<int>(PromptWakeScope::kSlackNanos));
        }
        EXPECT_EQ(slackNow(), slackBefore);
        EXPECT_EQ(sliceNow(), sliceBefore);
    });
}

}  // namespace
}  // namespace korvex::platform
