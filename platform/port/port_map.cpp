#include "platform/port/port_map.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/port/parport_port.h"
#include "platform/port/serial_port.h"
#include "platform/port/virtual_cable.h"

namespace korvex::platform {

namespace {
std::string g_targets[kPortCount];
PortFailure g_failures[kPortCount];

bool validPort(int n) {
    return n >= 1 && n <= kPortCount;
}
}  // namespace

std::string portTarget(int n) {
    if (!validPort(n)) return {};
    if (!g_targets[n - 1].empty()) return g_targets[n - 1];
    std::string variable = "KORVEX_LPT" + std::to_string(n);
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/parport" + std::to_string(n - 1);
}

void setPortTarget(int n, const std::string& target) {
    if (validPort(n)) g_targets[n - 1] = target;
}

void clearPortTargets() {
    for (auto& target : g_targets) target.clear();
}

std::unique_ptr<PortBackend> openPortTarget(const std::string& target, PortFailure* failure) {
    auto named = [&target](const char* prefix) {
        return target.compare(0, std::strlen(prefix), prefix) == 0;
    };
    const bool cable = named(kCablePrefix);
    const bool serial = named(kSerialPrefix);
    const std::string path = cable    ? target.substr(std::strlen(kCablePrefix))
                             : serial ? target.substr(std::strlen(kSerialPrefix))
                                      : target;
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

std::unique_ptr<PortBackend> openPortBackend(int n) {
    if (!validPort(n)) return nullptr;
    PortFailure& failure = g_failures[n - 1];
    failure = {};
    return openPortTarget(portTarget(n), &failure);
}

PortFailure portFailure(int n) {
    return validPort(n) ? g_failures[n - 1] : PortFailure{};
}

}  // namespace korvex::platform
