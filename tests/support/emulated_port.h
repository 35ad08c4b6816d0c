// The parallel port emulated in user space: tools/parport_fuse mounted on a
// fresh directory, its parport0 standing for the device, for as long as the
// object lives. Shared by the device tests and the link benchmark.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvex::testing {

class EmulatedPort {
  public:
    // tool is the parport_fuse program, options its arguments before the
    // mount point (for example --cable PATH).
    EmulatedPort(const std::string& tool, std::vector<std::string> options) {
        if (tool.empty() || access(tool.c_str(), X_OK) != 0) {
            why_ = "parport_fuse was not built (libfuse3 not found)";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse is not usable here";
            return;
        }
        char dir[] = "/tmp/korvex-port-XXXXXX";
        if (mkdtemp(dir) == nullptr) {
            why_ = "no directory to mount on";
            return;
        }
        mount_ = dir;
        std::vector<std::string> args = {tool};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(mount_);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            why_ = "parport_fuse did not start";
            return;
        }
        struct stat st {};
        for (int i = 0; i < 100; ++i) {
            if (stat(device().c_str(), &st) == 0) return;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "FUSE cannot be mounted here";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why_ = "the mount did not appear";
    }
    ~EmulatedPort() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!mount_.empty()) rmdir(mount_.c_str());
    }
    EmulatedPort(const EmulatedPort&) = delete;
    EmulatedPort& operator=(const EmulatedPort&) = delete;

    // Empty once mounted, else why not.
    const std::string& whyNot() const { return why_; }
    std::string device() const { return mount_ + "/parport0"; }

  private:
    pid_t pid_ = -1;
    std::string mount_;
    std::string why_;
};

}  // namespace korvex::testing
