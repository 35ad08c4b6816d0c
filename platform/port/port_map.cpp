/*
 * Turns a port number into a target string, then opens the backend that the target's prefix
 * selects. openPortBackend chains the two steps, while openPortTarget also takes a target
 * directly. Failure details come from the chosen opener, except for an empty path, which is
 * reported here.
 */
#include "platform/port/port_map.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/port/parport_port.h"
#include "platform/port/serial_port.h"
#include "platform/port/virtual_cable.h"

namespace korvex::platform {

namespace {
bool validPort(int n) {
    return n >= 1 && n <= kPortCount;
}
}  // namespace

std::string portVariable(int n) {
    return "KORVEX_LPT" + std::to_string(n);
}

std::string portTarget(int n) {
    if (!validPort(n)) return {};
    const char* value = std::getenv(portVariable(n).c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/parport" + std::to_string(n - 1);
}

std::unique_ptr<PortBackend> openPortTarget(const std::string& target, PortFailure* failure) {
    // A target shorter than the prefix simply compares unequal, so "cab" counts as a device path.
    auto named = [&target](const char* prefix) {
        return target.compare(0, std::strlen(prefix), prefix) == 0;
    };
    const bool cable = named(kCablePrefix);
    const bool serial = named(kSerialPrefix);
    const std::string path = cable    ? target.substr(std::strlen(kCablePrefix))
                             : serial ? target.substr(std::strlen(kSerialPrefix))
                                      : target;
    // A bare "serial:" ends here; the flag is set after the call because failureFromErrno
    // overwrites the whole struct.
    if (path.empty()) {
        if (failure != nullptr) {
            *failure = failureFromErrno(path, cable, ENOENT);
            failure->serial = serial;
        }
        return nullptr;
    }
    if (cable) return openVirtualCable(path, failure);
    if (serial) return openSerialPort(path, failure);
    return openParport(path, failure);
}

std::unique_ptr<PortBackend> openPortBackend(int n, PortFailure* failure) {
    // Cleared before the range check, so a reused struct cannot keep an earlier fault.
    if (failure != nullptr) *failure = {};
    if (!validPort(n)) return nullptr;
    return openPortTarget(portTarget(n), failure);
}

}  // namespace korvex::platform
