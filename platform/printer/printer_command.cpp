#include "platform/printer/printer_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/printer/printer_write.h"

extern char** environ;

namespace korvex::platform {

namespace {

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
        if (failure == kPrinterIoError) failed_ = true;
        return kPrinterReady | failure;
    }

    uint8_t endJob() override {
        bool ok = !failed_;
        if (pid_ >= 0) {
            if (ok && buffer_.flush(fd_, nullptr) != 0) ok = false;
            buffer_.clear();
            ::close(fd_);
            fd_ = -1;
            int status = 0;
            pid_t done = -1;
            do {
                done = ::waitpid(pid_, &status, 0);
            } while (done < 0 && errno == EINTR);
            pid_ = -1;
            if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
        }
        failed_ = false;
        return ok ? kPrinterReady : kPrinterReady | kPrinterIoError;
    }

    void close() override {
        endJob();
        if (sigpipeIgnored_) {
            ::sigaction(SIGPIPE, &previousSigpipe_, nullptr);
            sigpipeIgnored_ = false;
        }
    }

  private:
    bool start() {
        if (!sigpipeIgnored_) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            if (::sigaction(SIGPIPE, &ignore, &previousSigpipe_) == 0) sigpipeIgnored_ = true;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // The command gets the usual dispositions back, whatever this program
        // ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP}) sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

        const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                                        const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[0]);
        if (error != 0) {
            ::close(fds[1]);
            return false;
        }
        pid_ = pid;
        fd_ = fds[1];
        // A command that stops reading must not hold a write beyond the
        // stall limit.
        detail::setNonBlocking(fd_);
        return true;
    }

    std::string command_;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool failed_ = false;  // this job's bytes can no longer be delivered
    bool sigpipeIgnored_ = false;
    struct sigaction previousSigpipe_ {};
    detail::PrinterBuffer buffer_;
};

}  // namespace

std::unique_ptr<PrinterBackend> openPrinterCommand(const std::string& command) {
    return std::make_unique<PrinterCommand>(command);
}

}  // namespace korvex::platform
