// Starting another program, the one way the program does it (the printer
// command, the simulated calculator of the demo): a child in a process group
// of its own, so that the terminal's signals and a stop of the group reach
// it apart from this program, with every signal at its default disposition
// and none blocked, as a fresh process has them, whatever this program
// ignores or blocks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvex::platform {

struct ChildOptions {
    // Standard input, and standard output and error: descriptors the child
    // gets as its own (the caller keeps and closes them); -1 for /dev/null.
    int input = -1;
    int output = -1;
    // The child is sent SIGTERM when this process ends, however it ends.
    bool endWithParent = false;
};

// Runs the program at path with args as its argv (args[0] included). The
// child's pid, or -1 with error set to the errno of what failed: the
// preparation or the start of the program itself (a program that cannot be
// run is reported here, not as a child that exits at once).
pid_t startChild(const std::string& path, const std::vector<std::string>& args,
                 const ChildOptions& options, int& error);

// The exit status of a child: its code, or 128 + the signal that ended it.
// endedChildStatus does not wait and gives -1 while the child runs;
// waitForChild waits for its end.
int endedChildStatus(pid_t pid);
int waitForChild(pid_t pid);

}  // namespace korvex::platform
