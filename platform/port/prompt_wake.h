// For the length of one block on the wires, the thread that drives them asks
// the scheduler to let its wake-ups take a processor at once. A handshake
// wait that sees the other end off a processor sleeps in short steps; on a
// machine with more busy threads than processors the thread waking from such
// a step would otherwise wait behind a busy thread's whole time slice, and
// the other end, back and answering, waits with it. So, while the scope
// lasts, the thread runs with a short time slice (a thread whose slice is
// shorter than the running one's may take the processor when it wakes) and
// with fine timer slack (its short sleeps end when asked, not up to 50
// microseconds later). Its share of the processor does not grow: the slice
// only makes its turns shorter and sooner. When the scope ends the timer
// slack is put back as it was found and the slice goes back to the
// system's default. Where the system has neither setting
// (an older kernel), the scope changes nothing.
#pragma once

#include <cstdint>

namespace korvex::platform {

class PromptWakeScope {
  public:
    // The slice asked for (the shortest the kernel takes) and the slack.
    static constexpr uint64_t kSliceNanos = 100000;
    static constexpr unsigned long kSlackNanos = 1000;

    PromptWakeScope();
    ~PromptWakeScope();
    PromptWakeScope(const PromptWakeScope&) = delete;
    PromptWakeScope& operator=(const PromptWakeScope&) = delete;

    // Whether each setting was changed (and will be put back).
    bool sliceSet() const { return sliceSet_; }
    bool slackSet() const { return slackSet_; }

  private:
    bool sliceSet_ = false;
    bool slackSet_ = false;
    unsigned long savedSlack_ = 0;
};

}  // namespace korvex::platform
