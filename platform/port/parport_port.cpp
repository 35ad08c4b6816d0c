#include "platform/port/parport_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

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
// fails with EINTR. False when the port could not be claimed in time.
bool claimWithinLimit(int fd) {
    struct sigaction quiet {};
    quiet.sa_handler = &interruptClaim;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;  // no SA_RESTART: the claim must give up
    struct sigaction previous {};
    if (sigaction(SIGALRM, &quiet, &previous) != 0) return ioctl(fd, PPCLAIM) == 0;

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
    do {
        rc = ioctl(fd, PPCLAIM);
    } while (rc != 0 && errno == EINTR && !timed);
    if (timed) timer_delete(timer);
    sigaction(SIGALRM, &previous, nullptr);
    return rc == 0;
}

}  // namespace

std::unique_ptr<PortBackend> openParport(const std::string& devicePath) {
    int fd = ::open(devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Claiming fails on anything that is not a parport device, and on a port
    // another program holds for longer than the limit; nothing has been
    // written then.
    if (!claimWithinLimit(fd)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ParportPort>(fd);
}

}  // namespace korvex::platform
