// The serial port emulated in user space: tools/emulated_serial, a library
// preloaded into this process, makes a device file of the object's own open
// as a pseudo-terminal whose modem lines are a cable file's wires, for as
// long as the object lives. Shared by the serial-port tests and the link
// benchmark.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace korvex::testing {

// True when the library is loaded into this process.
inline bool emulatedSerialLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libemulated_serial.so") != std::string::npos) return true;
    }
    return false;
}

// Starts this program again with the library (library, a path; empty when
// it was not built) loaded before the C library, unless it is loaded
// already. Returns only when it is loaded, or cannot be: false then.
inline bool preloadEmulatedSerial(const std::string& library) {
    if (emulatedSerialLoaded()) return true;
    if (library.empty() || access(library.c_str(), R_OK) != 0) return false;
    // Only once: a library that did not load the first time will not load
    // the second.
    if (getenv("KORVEX_EMULATED_SERIAL_TRIED") != nullptr) return false;
    setenv("KORVEX_EMULATED_SERIAL_TRIED", "1", 1);
    std::string preload = library;
    if (const char* before = getenv("LD_PRELOAD"); before != nullptr && *before != '\0') {
        preload += std::string(":") + before;
    }
    setenv("LD_PRELOAD", preload.c_str(), 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(cmdline, arg, '\0')) args.push_back(arg);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    return false;
}

class EmulatedSerial {
  public:
    // cable: the cable file; delayMicros: how long each modem-line call
    // takes; openLines: the wires' control lines the open leaves asserted
    // (a data register value, 3 as the system leaves them).
    explicit EmulatedSerial(const std::string& cable, long delayMicros = 0, int openLines = 3) {
        if (!emulatedSerialLoaded()) {
            why_ = "the emulated serial port is not loaded (not built in the sanitizer build)";
            return;
        }
        char pattern[] = "/tmp/korvex-tty-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) {
            why_ = "no device file";
            return;
        }
        ::close(fd);
        device_ = pattern;
        setenv("EMULATED_SERIAL_PATH", device_.c_str(), 1);
        setenv("EMULATED_SERIAL_CABLE", cable.c_str(), 1);
        setenv("EMULATED_SERIAL_DELAY_US", std::to_string(delayMicros).c_str(), 1);
        setenv("EMULATED_SERIAL_OPEN_LINES", std::to_string(openLines).c_str(), 1);
        setenv("EMULATED_SERIAL_LOG", logPath().c_str(), 1);
    }
    ~EmulatedSerial() {
        if (device_.empty()) return;
        for (const char* name :
             {"EMULATED_SERIAL_PATH", "EMULATED_SERIAL_CABLE", "EMULATED_SERIAL_DELAY_US",
              "EMULATED_SERIAL_OPEN_LINES", "EMULATED_SERIAL_LOG"}) {
            unsetenv(name);
        }
        ::unlink(logPath().c_str());
        ::unlink(device_.c_str());
    }
    EmulatedSerial(const EmulatedSerial&) = delete;
    EmulatedSerial& operator=(const EmulatedSerial&) = delete;

    // Empty when the port is there, else why not.
    const std::string& whyNot() const { return why_; }
    const std::string& device() const { return device_; }
    std::string target() const { return "serial:" + device_; }

    // The port's log: one line per open, change of the control lines,
    // exclusive-use request and close.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::ifstream in(logPath());
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

  private:
    std::string logPath() const { return device_ + ".log"; }

    std::string device_;
    std::string why_;
};

}  // namespace korvex::testing
