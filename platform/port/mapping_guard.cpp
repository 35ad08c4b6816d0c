#include "platform/port/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>

#include <mutex>

namespace korvex::platform {

namespace {

constexpr int kSlots = 8;

struct Slot {
    std::atomic<uint8_t*> base{nullptr};
    size_t size = 0;
    uint8_t standIn[kMaxStandIn] = {};
    size_t standInSize = 0;
    std::atomic<bool> lost{false};
};

// The guarded mappings are the process's, as the SIGBUS disposition is: the
// handler is given nothing of ours but the faulting address, so what it
// looks the address up in is at namespace scope.
Slot g_slots[kSlots];
std::mutex g_mutex;  // guards and unguards; the handler only reads
struct sigaction g_passOn {};
// Set while a fault is passed on: another guard that passes its faults to this
// one must not send it back round.
volatile sig_atomic_t g_passingOn = 0;

// Calls the handler found at installation; false when that was the default
// action or none.
bool callPrevious(int sig, siginfo_t* info, void* context) {
    if ((g_passOn.sa_flags & SA_SIGINFO) != 0 && g_passOn.sa_sigaction != nullptr) {
        g_passOn.sa_sigaction(sig, info, context);
        return true;
    }
    if (g_passOn.sa_handler != SIG_DFL && g_passOn.sa_handler != SIG_IGN &&
        g_passOn.sa_handler != nullptr) {
        g_passOn.sa_handler(sig);
        return true;
    }
    return false;
}

// Passes a fault that is not ours to the handler found at installation; with
// the default action found, the faulting access is repeated on return and
// ends the process with SIGBUS as it would have.
void passOn(int sig, siginfo_t* info, void* context) {
    if (g_passingOn == 0) {
        g_passingOn = 1;
        const bool passed = callPrevious(sig, info, context);
        g_passingOn = 0;
        if (passed) return;
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void onBusError(int sig, siginfo_t* info, void* context) {
    auto* address = static_cast<uint8_t*>(info->si_addr);
    for (Slot& slot : g_slots) {
        uint8_t* base = slot.base.load();
        if (base == nullptr || address < base || address >= base + slot.size) continue;
        // mmap is a plain system call here; MAP_FIXED swaps the pages in one
        // step, so no other thread sees the range unmapped.
        void* fresh = mmap(base, slot.size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (fresh == MAP_FAILED) break;
        for (size_t i = 0; i < slot.standInSize; ++i) base[i] = slot.standIn[i];
        slot.lost.store(true);
        return;
    }
    passOn(sig, info, context);
}

// Puts the handler in place unless it already is.
void installHandler() {
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &onBusError) return;
    struct sigaction action {};
    action.sa_sigaction = &onBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGBUS, &action, &g_passOn);
}

}  // namespace

const std::atomic<bool>* guardMapping(uint8_t* base, size_t size, const uint8_t* standIn,
                                      size_t standInSize) {
    std::lock_guard<std::mutex> lock(g_mutex);
    installHandler();
    for (Slot& slot : g_slots) {
        if (slot.base.load() != nullptr) continue;
        slot.size = size;
        slot.standInSize = standInSize < kMaxStandIn ? standInSize : kMaxStandIn;
        for (size_t i = 0; i < slot.standInSize; ++i) slot.standIn[i] = standIn[i];
        slot.lost.store(false);
        slot.base.store(base);  // last: the handler takes the slot from here on
        return &slot.lost;
    }
    return nullptr;
}

void unguardMapping(const uint8_t* base) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Slot& slot : g_slots) {
        if (slot.base.load() == base) slot.base.store(nullptr);
    }
}

}  // namespace korvex::platform
