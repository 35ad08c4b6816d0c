#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace korvex::platform {

namespace {

// What is left of this process in the child between fork and exec may only
// make async-signal-safe calls: everything it needs is prepared before.
[[noreturn]] void becomeChild(const char* path, char* const* argv, int input, int output,
                              bool endWithParent, pid_t parent, int report) {
    if (endWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before the request was made.
        if (getppid() != parent) _exit(127);
    }
    setpgid(0, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
        dup2(output, STDERR_FILENO) < 0) {
        const int failure = errno;
        (void)!write(report, &failure, sizeof failure);
        _exit(127);
    }
    execv(path, argv);
    const int failure = errno;
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

int statusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

pid_t startChild(const std::string& path, const std::vector<std::string>& args,
                 const ChildOptions& options, int& error) {
    error = 0;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int nullInput = -1;
    int nullOutput = -1;
    const auto closeNull = [&] {
        if (nullInput >= 0) ::close(nullInput);
        if (nullOutput >= 0) ::close(nullOutput);
    };
    if (options.input < 0) nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (options.output < 0) nullOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int input = options.input >= 0 ? options.input : nullInput;
    const int output = options.output >= 0 ? options.output : nullOutput;
    if (input < 0 || output < 0) {
        error = errno;
        closeNull();
        return -1;
    }
    // The child reports a failed start through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        closeNull();
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        becomeChild(path.c_str(), argv.data(), input, output, options.endWithParent, parent,
                    report[1]);
    }
    const int forkError = errno;
    // The group is made on both sides, so that it exists before either goes
    // on: a stop of the group sent at once must not miss the child.
    if (pid > 0) ::setpgid(pid, pid);
    ::close(report[1]);
    closeNull();
    if (pid < 0) {
        ::close(report[0]);
        error = forkError;
        return -1;
    }
    int failure = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        waitForChild(pid);
        error = failure;
        return -1;
    }
    return pid;
}

int endedChildStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
    return statusOf(status);
}

int waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return statusOf(status);
}

}  // namespace korvex::platform
