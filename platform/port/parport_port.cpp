#include "platform/port/parport_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvex::platform {

namespace {

class ParportPort : public PortBackend {
  public:
    explicit ParportPort(int fd) : fd_(fd) {}
    ~ParportPort() override { close(); }

    uint8_t readData() override {
        unsigned char value = 0xFF;
        if (fd_ >= 0) ioctl(fd_, PPRDATA, &value);
        return value;
    }

    void writeData(uint8_t value) override {
        unsigned char v = value;
        if (fd_ >= 0) ioctl(fd_, PPWDATA, &v);
    }

    uint8_t readStatus() override {
        unsigned char value = 0;
        if (fd_ >= 0) ioctl(fd_, PPRSTATUS, &value);
        return value;
    }

    // The port gets back the bits it had, but the link's two wires are left
    // released: a data register found with bit 0 or 1 clear (a printer's
    // last character, a fresh port's 0) would otherwise hold the wires
    // pulled after the program let go, and the calculator, or the next
    // program on the port, would read that as the start of a bit.
    uint8_t dataAtClose(uint8_t found) override { return static_cast<uint8_t>(found | 3); }

    void close() override {
        if (fd_ < 0) return;
        ioctl(fd_, PPRELEASE);
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// How long a claim may wait for another program to let go of the port.
constexpr long kClaimLimitNanos = 1000000000L;

void interruptClaim(int) {}

// PPCLAIM sleeps while another program holds the port; the sleep is ended by
// a signal. A one-shot timer aimed at this thread sends SIGALRM (its handler
// does nothing and restarts nothing) after the limit, and the claim then
// fails with EINTR. 0 once claimed, else the claim's errno (EINTR when the
// port was held for longer than the limit).
int claimWithinLimit(int fd) {
    struct sigaction quiet {};
    quiet.sa_handler = &interruptClaim;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;  // no SA_RESTART: the claim must give up
    struct sigaction previous {};
    if (sigaction(SIGALRM, &quiet, &previous) != 0) return ioctl(fd, PPCLAIM) == 0 ? 0 : errno;

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer{};
    const bool timed = timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
    if (timed) {
        itimerspec once{};
        once.it_value.tv_sec = kClaimLimitNanos / 1000000000L;
        once.it_value.tv_nsec = kClaimLimitNanos % 1000000000L;
        timer_settime(timer, 0, &once, nullptr);
    }
    int rc;
    int err = 0;
    do {
        rc = ioctl(fd, PPCLAIM);
        err = rc == 0 ? 0 : errno;
    } while (err == EINTR && !timed);
    if (timed) timer_delete(timer);
    sigaction(SIGALRM, &previous, nullptr);
    return err;
}

// What a refused claim means: the limit ran out while another program held
// the port; the port's driver is gone; the file is something else, which
// knows nothing of the request; or a failure the system words.
PortFailure claimFailure(const std::string& path, int err) {
    PortFailure failure;
    failure.path = path;
    switch (err) {
        case EINTR:
            failure.fault = PortFault::kHeld;
            return failure;
        case ENOTTY:
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
            failure.fault = PortFault::kNotParallelPort;
            return failure;
        default:
            // A driver that is gone, and the rest, mean what they mean at the
            // open.
            return failureFromErrno(path, false, err);
    }
}

}  // namespace

std::unique_ptr<PortBackend> openParport(const std::string& devicePath, PortFailure* failure) {
    int fd = ::open(devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (failure != nullptr) *failure = failureFromErrno(devicePath, false, errno);
        return nullptr;
    }
    // Claiming fails on anything that is not a parport device, and on a port
    // another program holds for longer than the limit; nothing has been
    // written then.
    if (const int err = claimWithinLimit(fd); err != 0) {
        if (failure != nullptr) *failure = claimFailure(devicePath, err);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ParportPort>(fd);
}

}  // namespace korvex::platform
