#include "platform/port/prompt_wake.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvex::platform {

namespace {

// The kernel's scheduling attributes, in their first layout (48 bytes); the
// C library has no wrapper for sched_getattr and sched_setattr.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // for the normal policy: the thread's time slice, 0 for the default
    uint64_t deadline;
    uint64_t period;
};

bool getAttr(SchedAttr& attr) {
    attr = SchedAttr{};
    return syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

bool setAttr(SchedAttr attr) {
    attr.size = sizeof attr;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

}  // namespace

PromptWakeScope::PromptWakeScope() {
    SchedAttr attr;
    // Only a thread of the normal policy, whose nice value and flags are
    // written back as they were; a real-time thread is left alone.
    if (getAttr(attr) && attr.policy == SCHED_OTHER) {
        attr.runtime = kSliceNanos;
        sliceSet_ = setAttr(attr);
    }
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack > 0) {
        savedSlack_ = static_cast<unsigned long>(slack);
        slackSet_ = prctl(PR_SET_TIMERSLACK, kSlackNanos, 0, 0, 0) == 0;
    }
}

PromptWakeScope::~PromptWakeScope() {
    if (slackSet_) prctl(PR_SET_TIMERSLACK, savedSlack_, 0, 0, 0);
    // The kernel reports a slice chosen for the thread and its default slice
    // alike, and this program chooses none elsewhere: the slice goes back to
    // the default (0).
    SchedAttr attr;
    if (sliceSet_ && getAttr(attr) && attr.policy == SCHED_OTHER) {
        attr.runtime = 0;
        setAttr(attr);
    }
}

}  // namespace korvex::platform
