// Starting another program: where its input and output go, its exit status,
// a program that cannot be run, and the fresh start it gets (its own process
// group, every signal at its default and none blocked) whatever this process
// ignores or blocks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/process/child_process.h"

namespace korvex::platform {
namespace {

// A program run to its end with its output into a pipe: the status and
// what it wrote.
struct Ran {
    int status = -1;
    std::string output;
};

Ran runShell(const std::string& script, ChildOptions options = {}) {
    int pipeFds[2];
    EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    options.output = pipeFds[1];
    int error = 0;
    const pid_t pid = startChild("/bin/sh", {"sh", "-c", script}, options, error);
    ::close(pipeFds[1]);
    Ran ran;
    EXPECT_GT(pid, 0) << error;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        ran.output.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    if (pid > 0) ran.status = waitForChild(pid);
    return ran;
}

TEST(ChildProcess, ExitStatusAndOutput) {
    struct Case {
        const char* script;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"echo out; echo err >&2", 0, "out\nerr\n"},
        {"exit 3", 3, ""},
        // Standard input is /dev/null when none is given: cat ends at once.
        {"cat; echo read", 0, "read\n"},
        {"kill -TERM $$", 128 + SIGTERM, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Ran ran = runShell(c.script);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_EQ(ran.output, c.output);
    }
}

TEST(ChildProcess, InputFromTheGivenDescriptor) {
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::write(input[1], "abc", 3), 3);
    ::close(input[1]);
    ChildOptions options;
    options.input = input[0];
    const Ran ran = runShell("cat", options);
    ::close(input[0]);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "abc");
}

// A program that cannot be run is a failed start with its reason, not a
// child that exits at once.
TEST(ChildProcess, AProgramThatCannotBeRunIsAFailedStart) {
    int error = 0;
    EXPECT_EQ(startChild("/nonexistent/program", {"program"}, {}, error), -1);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(startChild("/dev/null", {"null"}, {}, error), -1);
    EXPECT_EQ(error, EACCES);
}

TEST(ChildProcess, TheChildStartsFreshInAGroupOfItsOwn) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previousInt {};
    struct sigaction previousPipe {};
    ASSERT_EQ(sigaction(SIGINT, &ignore, &previousInt), 0);
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);

    // The shell's process id against its process group, read without a
    // child of its own; then, in its place, what it ignores and blocks.
    const Ran ran = runShell(
        "read -r pid comm state ppid group rest < /proc/$$/stat; "
        "[ \"$pid\" = \"$group\" ] && echo own group; "
        "exec grep -E '^Sig(Ign|Blk):' /proc/self/status");

    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "own group\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// A child that waits on its input has no status yet, and the look does not
// wait for it; once its input ends, it ends.
TEST(ChildProcess, EndedStatusDoesNotWait) {
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ChildOptions options;
    options.input = input[0];
    int error = 0;
    const pid_t pid = startChild("/bin/sh", {"sh", "-c", "read line; exit 4"}, options, error);
    ::close(input[0]);
    ASSERT_GT(pid, 0) << error;
    EXPECT_EQ(endedChildStatus(pid), -1);
    ::close(input[1]);
    EXPECT_EQ(waitForChild(pid), 4);
}

}  // namespace
}  // namespace korvex::platform
