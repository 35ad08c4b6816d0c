#include "platform/printer/printer_command.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/port/clock.h"
#include "platform/printer/printer_write.h"
#include "platform/process/child_process.h"

namespace korvex::platform {

namespace {

// A stopped command's process group gets SIGTERM, and SIGKILL when it is
// still there this long after.
constexpr uint64_t kStopGraceNanos = 2'000'000'000ull;
// How often a wait for the command looks again.
constexpr auto kWaitPause = std::chrono::milliseconds(10);

class PrinterCommand : public PrinterBackend {
  public:
    explicit PrinterCommand(std::string command) : command_(std::move(command)) {}
    ~PrinterCommand() override { close(); }

    uint8_t status() override { return kPrinterReady; }

    uint8_t write(uint8_t byte, PrinterGiveUp giveUp) override {
        if (failed_) return kPrinterReady | kPrinterIoError;
        if (pid_ < 0 && !start()) {
            failed_ = true;
            return kPrinterReady | kPrinterIoError;
        }
        const uint8_t failure = buffer_.put(fd_, byte, giveUp);
        if (failure == kPrinterIoError) lostInput(buffer_.error());
        // The user gave up on a command that takes nothing: the job is
        // abandoned, and the command is stopped at its end.
        if (failure == kPrinterTimeOut && giveUp != nullptr && giveUp()) abandoned_ = true;
        return kPrinterReady | failure;
    }

    uint8_t writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp giveUp,
                       size_t& taken) override {
        taken = 0;
        if (failed_) return kPrinterReady | kPrinterIoError;
        if (pid_ < 0 && !start()) {
            failed_ = true;
            return kPrinterReady | kPrinterIoError;
        }
        const uint8_t failure = buffer_.putBlock(fd_, bytes, taken, giveUp);
        if (failure == kPrinterIoError) lostInput(buffer_.error());
        if (failure == kPrinterTimeOut && giveUp != nullptr && giveUp()) abandoned_ = true;
        return kPrinterReady | failure;
    }

    uint8_t deliver(PrinterGiveUp giveUp) override {
        if (failed_) return kPrinterReady | kPrinterIoError;
        if (pid_ < 0) return kPrinterReady;
        const uint8_t failure = buffer_.flushAll(fd_, giveUp);
        if (failure == kPrinterIoError) lostInput(buffer_.error());
        if (failure != kPrinterTimeOut) return kPrinterReady | failure;
        if (giveUp == nullptr) {
            failed_ = true;
            failure_ = "printer command took nothing for 10 seconds";
            return kPrinterReady | kPrinterIoError;
        }
        abandoned_ = true;
        return kPrinterReady | kPrinterTimeOut;
    }

    uint8_t endJob(PrinterGiveUp giveUp) override {
        uint8_t result = kPrinterReady;
        if (pid_ >= 0) {
            result = finishCommand(giveUp);
        } else if (failed_) {
            result = kPrinterReady | kPrinterIoError;
        }
        failed_ = false;
        inputLost_ = false;
        abandoned_ = false;
        signals_.release();
        return result;
    }

    void close() override { endJob(nullptr); }

  private:
    bool start() {
        failure_.clear();
        signals_.hold();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            failure_ = std::string("printer command: ") + std::strerror(errno);
            return false;
        }

        // The command's output goes to /dev/null; it runs in a process group
        // of its own, which can be stopped as a whole and which the
        // terminal's Ctrl-C does not reach, with the usual dispositions back,
        // whatever this program ignores.
        ChildOptions options;
        options.input = fds[0];
        int error = 0;
        const pid_t pid = startChild("/bin/sh", {"sh", "-c", command_}, options, error);
        ::close(fds[0]);
        if (pid < 0) {
            ::close(fds[1]);
            failure_ = std::string("printer command: ") + std::strerror(error);
            return false;
        }
        pid_ = pid;
        fd_ = fds[1];
        // A command that stops reading must not hold a write beyond the
        // stall limit.
        detail::setNonBlocking(fd_);
        return true;
    }

    void lostInput(int error) {
        failed_ = true;
        inputLost_ = true;
        failure_ =
            std::string("printer command stopped reading its input: ") + std::strerror(error);
    }

    // Delivers the rest, closes the command's input and waits for it.
    uint8_t finishCommand(PrinterGiveUp giveUp) {
        uint8_t result = kPrinterReady;
        if (abandoned_) {
            result |= kPrinterTimeOut;
        } else if (failed_) {
            result |= kPrinterIoError;
        } else {
            result = deliver(giveUp);
        }
        buffer_.clear();
        // A second way into the pipe, kept past the command's end, tells
        // whether it read all of its input: bytes left in the pipe were never
        // taken. Opening it holds no write end, so the command still sees
        // the end of its input.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const int unread = (result & kPrinterTimeOut) != 0
                               ? -1
                               : ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ::close(fd_);
        fd_ = -1;

        if ((result & kPrinterTimeOut) == 0 && !waitForExit(giveUp)) {
            if (giveUp != nullptr) {
                result = kPrinterReady | kPrinterTimeOut;
                failure_ = "printer command was stopped";
            } else {
                result = kPrinterReady | kPrinterTimeOut | kPrinterIoError;
                failure_ = "printer command did not end within 10 seconds";
            }
        }
        if ((result & kPrinterTimeOut) != 0) {
            stopCommand();
            if (unread >= 0) ::close(unread);
            return result;
        }
        pid_ = -1;
        // A command that stopped reading says why by its end: its exit
        // status tells more than the broken pipe.
        if ((result & kPrinterIoError) == 0 || inputLost_) {
            const std::string why = exitFailure(inputLost_ ? -1 : unread);
            if (!why.empty()) {
                failure_ = why;
                result |= kPrinterIoError;
            }
        }
        if (unread >= 0) ::close(unread);
        return result;
    }

    // What the command's end says against the job: its exit status, the
    // signal that ended it, or input it left unread (when unread, a read end
    // of its input, is not -1); empty when it took everything and succeeded.
    std::string exitFailure(int unread) const {
        if (WIFEXITED(exitStatus_) && WEXITSTATUS(exitStatus_) != 0)
            return "printer command exited with status " + std::to_string(WEXITSTATUS(exitStatus_));
        if (WIFSIGNALED(exitStatus_)) {
            const int sig = WTERMSIG(exitStatus_);
            return "printer command was ended by signal " + std::to_string(sig) + " (" +
                   strsignal(sig) + ")";
        }
        int left = 0;
        if (unread >= 0 && ::ioctl(unread, FIONREAD, &left) == 0 && left > 0)
            return "printer command ended without reading " + std::to_string(left) +
                   " bytes of its input";
        return {};
    }

    // Waits until the command has ended (its status in exitStatus_, pid_
    // still set): true; false when giveUp answered true first or, without
    // giveUp, when the stall limit passed.
    bool waitForExit(PrinterGiveUp giveUp) {
        const uint64_t start = monotonicNanos();
        for (;;) {
            const pid_t done = ::waitpid(pid_, &exitStatus_, WNOHANG);
            if (done == pid_) return true;
            if (done < 0 && errno != EINTR) {
                // Someone else took the command's status: its fate is unknown.
                exitStatus_ = 0;
                failure_ = std::string("printer command: ") + std::strerror(errno);
                return true;
            }
            if (giveUp != nullptr && giveUp()) return false;
            if (giveUp == nullptr && monotonicNanos() - start >= detail::kPrinterStallNanos)
                return false;
            std::this_thread::sleep_for(kWaitPause);
        }
    }

    // SIGTERM to the command's process group, SIGKILL to what is left of it
    // after the grace time; the command is waited for.
    void stopCommand() {
        ::kill(-pid_, SIGTERM);
        bool reaped = false;
        const uint64_t start = monotonicNanos();
        for (;;) {
            if (!reaped) {
                const pid_t done = ::waitpid(pid_, &exitStatus_, WNOHANG);
                reaped = done == pid_ || (done < 0 && errno != EINTR);
            }
            if (reaped && ::kill(-pid_, 0) != 0) break;
            if (monotonicNanos() - start >= kStopGraceNanos) {
                ::kill(-pid_, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(kWaitPause);
        }
        while (!reaped) {
            const pid_t done = ::waitpid(pid_, &exitStatus_, 0);
            reaped = done == pid_ || (done < 0 && errno != EINTR);
        }
        pid_ = -1;
    }

    std::string command_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int exitStatus_ = 0;
    bool failed_ = false;     // this job's bytes can no longer be delivered
    bool inputLost_ = false;  // a write found the command no longer reading
    bool abandoned_ = false;  // the user gave up waiting for the command
    detail::WriteSignalsIgnored signals_;
    detail::PrinterBuffer buffer_;
};

}  // namespace

std::unique_ptr<PrinterBackend> openPrinterCommand(const std::string& command) {
    return std::make_unique<PrinterCommand>(command);
}

}  // namespace korvex::platform
