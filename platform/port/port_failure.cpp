/*
 * Turns a fault and its context into the words a user reads, and errno values into such a fault.
 * failureFromErrno leaves serial false, so a caller handling a serial port sets it afterwards,
 * before reason() chooses its wording. text() puts the path in front of the long form of reason().
 */
#include "platform/port/port_failure.h"

#include <cerrno>
#include <cstring>

namespace korvex::platform {

std::string PortFailure::reason(bool brief) const {
    switch (fault) {
        case PortFault::kNone:
            return {};
        case PortFault::kNoSuchDevice:
            // Opening a cable file creates it when missing, so this fault points at the directory
            // instead.
            return cable ? "no such directory" : "no such device";
        case PortFault::kPermissionDenied:
            if (cable) return "permission denied";
            if (serial) {
                // Leaves out the word "group" to fit the 30-character box: "permission denied
                // (dialout)" has 27 characters, and would have 33 with it.
                if (brief) return std::string("permission denied (") + kSerialGroup + ")";
                return std::string(
                           "permission denied (serial ports usually belong to the group \"") +
                       kSerialGroup + "\")";
            }
            if (brief) return std::string("permission denied (group ") + kParportGroup + ")";
            return std::string("permission denied (parallel ports usually belong to the group \"") +
                   kParportGroup + "\")";
        case PortFault::kNotParallelPort:
            return "not a parallel-port device";
        case PortFault::kNotSerialPort:
            return "not a serial port";
        case PortFault::kHeld:
            return "held by another program";
        case PortFault::kNotCableFile:
            return detail.empty() ? "not a cable file" : "not a cable file (" + detail + ")";
        case PortFault::kOther:
            break;
    }
    return detail.empty() ? "failed" : detail;
}

std::string PortFailure::text() const {
    return (path.empty() ? std::string("(no path)") : path) + ": " + reason();
}

PortFailure failureFromErrno(const std::string& path, bool cable, int err) {
    PortFailure failure;
    failure.path = path;
    failure.cable = cable;
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            failure.fault = PortFault::kNoSuchDevice;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            failure.fault = PortFault::kPermissionDenied;
            break;
        case EISDIR:
            // The serial opener sorts out EISDIR before it calls here, so a path that is no cable
            // file is taken for a parallel port.
            failure.fault = cable ? PortFault::kNotCableFile : PortFault::kNotParallelPort;
            if (cable) failure.detail = "a directory";
            break;
        default:
            failure.fault = PortFault::kOther;
            failure.detail = std::strerror(err);
            break;
    }
    return failure;
}

}  // namespace korvex::platform
