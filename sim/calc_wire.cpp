// The calculator's end of the two-wire link over a cable file. The file is
// mapped here on its own terms (the calculator knows only the file's layout,
// not the program's code): bytes 0-7 the magic "ZQCABLE1", byte 8 the PC's
// data register, byte 9 the calculator's release bits, bytes 12-15 and 16-19
// the PC's and the calculator's write counts (32-bit little-endian). Wire k is
// high when bit k is set in both bytes.

#include "sim/calc_wire.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

namespace zq47 {

namespace {

constexpr size_t kCableBytes = 4096;
constexpr char kCableMagic[8] = {'Z', 'Q', 'C', 'A', 'B', 'L', 'E', '1'};
constexpr size_t kProgramByte = 8;
constexpr size_t kMyByte = 9;
constexpr size_t kProgramCount = 12;
constexpr size_t kMyCount = 16;

// Release bits: bit 0 wire 0, bit 1 wire 1; a clear bit pulls the wire.
constexpr uint8_t kIdle = 3;
constexpr uint8_t kHoldWire0 = 2;
constexpr uint8_t kHoldWire1 = 1;

// Timer clocks per second, clocks per tick, and the handshake limit: one
// tick longer than the program's longest. Both ends time the same exchange,
// but the calculator's wait begins first (it pulls, then the program sees
// it), so with equal limits the calculator could give up first, and its
// release would read at the program's end as the start of a new bit. With
// the margin a broken exchange always ends by the program's limit.
constexpr uint64_t kTimerRate = 1193182;
constexpr uint64_t kTickLength = 65536;
constexpr uint64_t kAnswerLimitNs = 34 * kTickLength * 1000000000ull / kTimerRate + 1;
constexpr uint64_t kPauseAfterBit = 20;
constexpr uint64_t kPauseBeforeBlock = 90;

uint64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// A look that finds the wires as they were for this long means the program
// is off a processor or silent: the calculator then naps between looks.
// Inside a handshake the naps are short for the first 20 ms (on a loaded
// machine the program may be off for a time slice and then answers at
// once); after that it has gone quiet, and each nap that sees nothing move
// is followed by one twice as long, up to a few milliseconds, so that a
// silent program costs a few hundred wake-ups until the time-out, not
// thousands. Any change starts over with spinning. While it waits for the
// program to begin something the nap is the long one at once. Until the
// first nap the calculator only spins: giving the processor away on a
// loaded machine would leave the program's answer waiting for a whole time
// slice.
constexpr uint64_t kNapAfterNs = 1000000;
constexpr uint64_t kShortNapsForNs = 20000000;
constexpr long kHandshakeNapNs = 100000;
constexpr long kLongestHandshakeNapNs = 3200000;
constexpr long kIdleNapNs = 4000000;

void nap(long ns) {
    timespec t{0, ns};
    nanosleep(&t, nullptr);
}

// Spins for at least the given number of timer clocks.
void pauseClocks(uint64_t clocks) {
    const uint64_t until = nowNs() + (clocks * 1000000000ull + kTimerRate - 1) / kTimerRate;
    while (nowNs() < until) {
    }
}

// While the calculator moves a block its thread asks the kernel for short
// time slices and fine timer slack. On a machine with more busy threads than
// processors, a thread waking from a nap would otherwise queue behind a busy
// thread's whole slice, and the program's next answer would wait on it; with
// a slice shorter than the running thread's the wake-up takes the processor
// at once, and the nap ends when asked instead of up to 50 us later. The
// thread's share of the processor stays what it was. At the end of the block
// the slack is put back and the slice returns to the kernel's default. A
// kernel without these settings is left as it is.
class QuickTurns {
  public:
    QuickTurns() {
        Attributes a;
        if (fetch(a) && a.policy == SCHED_OTHER) {
            a.sliceNs = kSliceNs;
            sliceChanged_ = store(a);
        }
        const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (slack > 0) {
            slackBefore_ = slack;
            slackChanged_ = prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0) == 0;
        }
    }
    ~QuickTurns() {
        if (slackChanged_)
            prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slackBefore_), 0, 0, 0);
        Attributes a;
        if (sliceChanged_ && fetch(a) && a.policy == SCHED_OTHER) {
            a.sliceNs = 0;
            store(a);
        }
    }
    QuickTurns(const QuickTurns&) = delete;
    QuickTurns& operator=(const QuickTurns&) = delete;

  private:
    static constexpr uint64_t kSliceNs = 100000;  // the shortest the kernel allows
    static constexpr unsigned long kSlackNs = 1000;
    // struct sched_attr as the kernel first defined it.
    struct Attributes {
        uint32_t size = sizeof(Attributes);
        uint32_t policy = 0;
        uint64_t flags = 0;
        int32_t nice = 0;
        uint32_t rtPriority = 0;
        uint64_t sliceNs = 0;
        uint64_t dlDeadline = 0;
        uint64_t dlPeriod = 0;
    };
    static bool fetch(Attributes& a) { return syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) == 0; }
    static bool store(Attributes a) {
        a.size = sizeof a;
        return syscall(SYS_sched_setattr, 0, &a, 0) == 0;
    }
    bool sliceChanged_ = false;
    bool slackChanged_ = false;
    int slackBefore_ = 0;
};

uint32_t fileOrder(uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    return v;
}

// Only an empty file is made into a cable; anything else must already be one
// (4096 bytes with the magic) and is never written otherwise.
bool makeOrCheckCable(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size == 0) {
        uint8_t fresh[kCableBytes] = {};
        std::memcpy(fresh, kCableMagic, sizeof kCableMagic);
        fresh[kProgramByte] = kIdle;
        fresh[kMyByte] = kIdle;
        return pwrite(fd, fresh, sizeof fresh, 0) == static_cast<ssize_t>(sizeof fresh);
    }
    if (info.st_size != static_cast<off_t>(kCableBytes)) return false;
    char head[sizeof kCableMagic];
    if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
    return std::memcmp(head, kCableMagic, sizeof kCableMagic) == 0;
}

// A cable file cut short under the mapping (the program's end gone, or a user
// who truncated it) must not kill the calculator with SIGBUS. The mappings of
// attached wires are listed here; a fault inside one puts private memory with
// an idle cable in its place, and the calculator then finds nobody there.
// Faults elsewhere go to the handler found before.
constexpr int kMaxWires = 8;
std::atomic<uint8_t*> g_wireMaps[kMaxWires];
std::mutex g_wireMapsMutex;
struct sigaction g_before {};
volatile sig_atomic_t g_handingOn = 0;

void defaultBusError(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);  // the fault repeats on return and ends the process
}

void onCableFault(int sig, siginfo_t* info, void* context) {
    auto* at = static_cast<uint8_t*>(info->si_addr);
    for (auto& slot : g_wireMaps) {
        uint8_t* map = slot.load();
        if (map == nullptr || at < map || at >= map + kCableBytes) continue;
        if (mmap(map, kCableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                 -1, 0) == MAP_FAILED)
            break;
        std::memcpy(map, kCableMagic, sizeof kCableMagic);
        map[kProgramByte] = kIdle;
        map[kMyByte] = kIdle;
        return;
    }
    if (g_handingOn != 0) return defaultBusError(sig);
    g_handingOn = 1;
    if ((g_before.sa_flags & SA_SIGINFO) != 0 && g_before.sa_sigaction != nullptr) {
        g_before.sa_sigaction(sig, info, context);
    } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN &&
               g_before.sa_handler != nullptr) {
        g_before.sa_handler(sig);
    } else {
        defaultBusError(sig);
    }
    g_handingOn = 0;
}

void watchMap(uint8_t* map) {
    std::lock_guard<std::mutex> lock(g_wireMapsMutex);
    struct sigaction now {};
    sigaction(SIGBUS, nullptr, &now);
    if ((now.sa_flags & SA_SIGINFO) == 0 || now.sa_sigaction != &onCableFault) {
        struct sigaction mine {};
        mine.sa_sigaction = &onCableFault;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
        sigaction(SIGBUS, &mine, &g_before);
    }
    for (auto& slot : g_wireMaps) {
        uint8_t* empty = nullptr;
        if (slot.compare_exchange_strong(empty, map)) return;
    }
}

void unwatchMap(uint8_t* map) {
    std::lock_guard<std::mutex> lock(g_wireMapsMutex);
    for (auto& slot : g_wireMaps) {
        uint8_t* mine = map;
        slot.compare_exchange_strong(mine, nullptr);
    }
}

}  // namespace

struct CalcWire::Impl {
    uint8_t* cable = nullptr;
    uint32_t myWrites = 0;
    // The program's byte as last shown, and its count at the look where it
    // was first shown.
    uint8_t shown = kIdle;
    uint32_t shownSince = 0;
    const std::atomic<bool>* stopped = nullptr;
    // When this end last drove a wire or waitForProgram last saw the program
    // pull one: the calculator's idle waits come one after another, and only
    // the first millisecond after either is spun.
    uint64_t activeAt = 0;

    std::atomic_ref<uint8_t> at(size_t offset) { return std::atomic_ref<uint8_t>(cable[offset]); }
    std::atomic_ref<uint32_t> countAt(size_t offset) {
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(cable + offset));
    }

    void drive(uint8_t releaseBits) {
        activeAt = nowNs();
        at(kMyByte).store(releaseBits);
        ++myWrites;
        countAt(kMyCount).store(fileOrder(myWrites));
    }

    // The program's byte as this look takes it. The program stores its byte
    // before its count, so the count is read on both sides of the byte and
    // the look is repeated while they differ. The program never pulls twice
    // without a release in between; so a pull that is not the one shown last
    // (the other wire, or the count two past the count at which the shown one
    // was first seen) means the program released both wires meanwhile, and
    // this look shows that release.
    uint8_t programByte() {
        uint32_t first = 0;
        uint32_t second = 0;
        uint8_t value = kIdle;
        for (int tries = 0; tries < 8; ++tries) {
            first = fileOrder(countAt(kProgramCount).load());
            value = at(kProgramByte).load() & 3;
            second = fileOrder(countAt(kProgramCount).load());
            if (first == second) break;
        }
        if (value != kIdle && shown != kIdle &&
            (value != shown || static_cast<int32_t>(first - shownSince) >= 2)) {
            value = kIdle;
        }
        if (value != shown) {
            shown = value;
            shownSince = second;
        }
        return value;
    }

    // Bit 0 wire 0, bit 1 wire 1, 1 = high.
    uint8_t look() { return programByte() & at(kMyByte).load() & 3; }

    // Waits until ok(wires) holds: 0, -1 after the 34-tick limit, -2 when
    // stopped. The wires that satisfied the wait land in seen.
    // Naps between looks once the wires have stayed as they were for
    // kNapAfterNs; after kShortNapsForNs each nap is twice the one before,
    // up to the longest; spins again from the first change.
    template <class Ok>
    int await(Ok ok, uint8_t& seen) {
        seen = look();
        if (ok(seen)) return 0;
        const uint64_t begun = nowNs();
        const uint64_t giveUp = begun + kAnswerLimitNs;
        uint64_t sameSince = begun;
        long napNs = kHandshakeNapNs;
        uint8_t before = seen;
        for (;;) {
            seen = look();
            if (ok(seen)) return 0;
            if (stopped->load(std::memory_order_relaxed)) return -2;
            const uint64_t t = nowNs();
            if (t >= giveUp) return -1;
            if (seen != before) {
                before = seen;
                sameSince = t;
                napNs = kHandshakeNapNs;
            } else if (t - sameSince >= kShortNapsForNs) {
                nap(napNs);
                napNs = std::min(2 * napNs, kLongestHandshakeNapNs);
            } else if (t - sameSince >= kNapAfterNs) {
                nap(kHandshakeNapNs);
            }
        }
    }
    template <class Ok>
    int await(Ok ok) {
        uint8_t seen = 0;
        return await(ok, seen);
    }

    int sendBit(bool one) {
        int r = await([](uint8_t w) { return w == 3; });
        if (r != 0) return r;
        // A 1 is announced on wire 0 and acknowledged on wire 1, a 0 the other
        // way round.
        const uint8_t theirs = one ? 2 : 1;
        drive(one ? kHoldWire0 : kHoldWire1);
        if ((r = await([theirs](uint8_t w) { return (w & theirs) == 0; })) != 0) return r;
        drive(kIdle);
        if ((r = await([theirs](uint8_t w) { return (w & theirs) != 0; })) != 0) return r;
        pauseClocks(kPauseAfterBit);
        return 0;
    }

    int receiveBit() {
        uint8_t seen = 0;
        int r = await([](uint8_t w) { return w != 3; }, seen);
        if (r != 0) return r;
        const bool one = seen == 2;  // wire 0 low, wire 1 high
        if (one) {
            drive(kHoldWire1);
            r = await([](uint8_t w) { return (w & 1) != 0; });
        } else {
            drive(kHoldWire0);
            r = await([](uint8_t w) { return (w & 2) != 0; });
        }
        if (r != 0) return r;
        drive(kIdle);
        pauseClocks(kPauseAfterBit);
        return one ? 1 : 0;
    }
};

CalcWire::~CalcWire() {
    detach();
}

bool CalcWire::attach(const std::string& path) {
    detach();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    flock(fd, LOCK_EX);
    const bool isCable = makeOrCheckCable(fd);
    flock(fd, LOCK_UN);
    void* mapping = MAP_FAILED;
    if (isCable) mapping = mmap(nullptr, kCableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapping == MAP_FAILED) return false;
    impl_ = new Impl;
    impl_->stopped = &stopped_;
    impl_->cable = static_cast<uint8_t*>(mapping);
    watchMap(impl_->cable);
    impl_->myWrites = fileOrder(impl_->countAt(kMyCount).load());
    impl_->shown = impl_->at(kProgramByte).load() & 3;
    impl_->shownSince = fileOrder(impl_->countAt(kProgramCount).load());
    return true;
}

void CalcWire::detach() {
    if (!impl_) return;
    unwatchMap(impl_->cable);
    munmap(impl_->cable, kCableBytes);
    delete impl_;
    impl_ = nullptr;
}

bool CalcWire::attached() const {
    return impl_ != nullptr;
}

int CalcWire::sendByte(uint8_t b) {
    if (!impl_) return -1;
    for (int i = 0; i < 8; ++i) {
        int r = impl_->sendBit(((b >> i) & 1) != 0);
        if (r != 0) return r;
    }
    return 0;
}

int CalcWire::receiveByte() {
    if (!impl_) return -1;
    int b = 0;
    for (int i = 0; i < 8; ++i) {
        int bit = impl_->receiveBit();
        if (bit < 0) return bit;
        b |= bit << i;
    }
    return b;
}

int CalcWire::sendBytes(const uint8_t* data, size_t n) {
    if (!impl_) return -1;
    const QuickTurns turns;
    // The turnaround: the program must see the last release of whatever it
    // sent before the first pull of this block.
    pauseClocks(kPauseBeforeBlock);
    for (size_t i = 0; i < n; ++i) {
        if (stopped_.load()) return -2;
        int r = sendByte(data[i]);
        if (r != 0) return r;
    }
    return 0;
}

int CalcWire::receiveBytes(uint8_t* data, size_t n) {
    if (!impl_) return -1;
    const QuickTurns turns;
    for (size_t i = 0; i < n; ++i) {
        int b = receiveByte();
        if (b < 0) return b;
        data[i] = static_cast<uint8_t>(b);
    }
    return 0;
}

int CalcWire::waitForProgram(int timeoutMs) {
    if (!impl_) return -1;
    const uint64_t start = nowNs();
    for (;;) {
        // The program's pull, not a wire this end still holds itself.
        if (impl_->programByte() != kIdle) {
            impl_->activeAt = nowNs();
            return 0;
        }
        if (stopped_.load()) return -2;
        const uint64_t t = nowNs();
        const uint64_t waited = t - start;
        if (timeoutMs >= 0 && waited >= static_cast<uint64_t>(timeoutMs) * uint64_t{1000000})
            return -1;
        if (t - impl_->activeAt >= kNapAfterNs) nap(kIdleNapNs);
    }
}

void CalcWire::release() {
    if (impl_) impl_->drive(kIdle);
}

void CalcWire::stop() {
    stopped_.store(true);
}

void CalcWire::clearStop() {
    stopped_.store(false);
}

uint8_t CalcWire::readWires() {
    return impl_ ? impl_->look() : 3;
}

}  // namespace zq47
