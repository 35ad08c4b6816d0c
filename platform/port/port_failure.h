// Why a port could not be had: the path behind it and what went wrong, for
// the line that follows "COMM PORT #n is unavailable.".
#pragma once

#include <string>

namespace korvex::platform {

enum class PortFault {
    kNone,
    kNoSuchDevice,      // nothing at the path, or a device without its driver
    kPermissionDenied,  // the user may not open it
    kNotParallelPort,   // it opened but refuses the parallel-port requests
    kNotSerialPort,     // it opened but refuses the modem-line requests
    kHeld,              // another program held the port for longer than the wait
    kNotCableFile,      // a cable file that is not one (size, magic, kind)
    kOther,             // anything else, with the system's words
};

// The group that owns the parallel-port devices on common systems.
constexpr char kParportGroup[] = "lp";
// The group that owns the serial-port devices on common systems.
constexpr char kSerialGroup[] = "dialout";

struct PortFailure {
    PortFault fault = PortFault::kNone;
    // The device or cable file behind the port, as named.
    std::string path;
    // True for a cable file, false for a device.
    bool cable = false;
    // True for a serial port (serial:PATH).
    bool serial = false;
    // What the reason adds: the cable file's defect ("wrong size") or the
    // system's words for kOther.
    std::string detail;

    explicit operator bool() const { return fault != PortFault::kNone; }

    // "permission denied (parallel ports usually belong to the group "lp")",
    // or to "dialout" for a serial port.
    // With brief, a text of at most 30 characters for the box.
    std::string reason(bool brief = false) const;
    // "PATH: reason", for the error stream.
    std::string text() const;
};

// The failure of a system call on path that set err.
PortFailure failureFromErrno(const std::string& path, bool cable, int err);

}  // namespace korvex::platform
