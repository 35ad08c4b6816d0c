// What the benchmarks that measure a job beside a plain tool share: the
// clock, and running the tool (a program found on PATH) with its standard
// output thrown away.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace korvex::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the program with the arguments (argv[0] is looked up on PATH), its
// standard output to /dev/null or to the file output (made anew); true when
// it exited with status 0.
inline bool runTool(std::vector<const char*> argv, const char* output = "/dev/null") {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A shell command line, run the same way.
inline bool runShell(const std::string& command) {
    return runTool({"sh", "-c", command.c_str()});
}

}  // namespace korvex::bench
