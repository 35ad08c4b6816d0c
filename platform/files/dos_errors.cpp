#include <cerrno>

#include "platform/files/critical_error.h"
#include "platform/files/dos_internal.h"

namespace korvex::platform {

namespace {

DosError g_lastError = DosError::None;
int g_lastErrno = 0;

struct InjectedFailure {
    bool pending = false;
    int errnoValue = 0;
    DosOperation onlyOn = DosOperation::Any;
    int skip = 0;  // matching calls still to let through
    long shortCount = -1;
};
InjectedFailure g_injected;
long g_callCount = 0;

constexpr int kDriveC = 2;  // drive numbers count from 0 = A

}  // namespace

std::optional<uint16_t> dosCriticalCodeFor(int errnoValue, DosOperation operation) {
    switch (errnoValue) {
        case EROFS:
            return critical::kWriteProtected;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV:
        case ESTALE:
        case ETIMEDOUT:
        case EHOSTDOWN:
            return critical::kNotReady;
        case EIO:
        case EREMOTEIO:
            switch (operation) {
                case DosOperation::Read:
                    return critical::kReadFault;
                case DosOperation::Write:
                case DosOperation::Close:  // delayed write-back errors show up at close
                    return critical::kWriteFault;
                default:
                    return critical::kGeneralFailure;
            }
        case EMEDIUMTYPE:
            return critical::kGeneralFailure;
        default:
            return std::nullopt;
    }
}

DosError dosErrorFromErrno(int errnoValue) {
    if (dosCriticalCodeFor(errnoValue, DosOperation::Any)) return DosError::Device;
    switch (errnoValue) {
        case 0:
            return DosError::None;
        case ENOENT:
            return DosError::FileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return DosError::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return DosError::AccessDenied;
        case EEXIST:
            return DosError::FileExists;
        case ENOSPC:
        case EDQUOT:
            return DosError::DiskFull;
        default:
            return DosError::Other;
    }
}

int16_t dosDeviceErrorWord(DosOperation operation) {
    const bool write = operation == DosOperation::Write || operation == DosOperation::Create ||
                       operation == DosOperation::Close || operation == DosOperation::Delete;
    return static_cast<int16_t>(kDriveC | (write ? 0x0100 : 0));
}

DosError dosLastError() {
    return g_lastError;
}

int dosLastErrno() {
    return g_lastErrno;
}

void dosInjectFailure(int errnoValue, DosOperation onlyOn, int skip) {
    dosInject(DosInjection{errnoValue, onlyOn, skip < 0 ? 1 : skip + 1, -1});
}

void dosInject(const DosInjection& injection) {
    g_injected =
        InjectedFailure{true, injection.errnoValue, injection.onlyOn,
                        injection.atCall < 1 ? 0 : injection.atCall - 1, injection.shortCount};
}

long dosCallCount() {
    return g_callCount;
}

void dosResetCallCount() {
    g_callCount = 0;
}

void dosClearInjectedFailure() {
    g_injected = InjectedFailure{};
}

bool dosInjectionPending() {
    return g_injected.pending;
}

namespace detail {

bool takeInjectedFailure(DosOperation operation, int& errnoValue) {
    long shortCount = -1;
    return takeInjectedFailure(operation, errnoValue, shortCount);
}

bool takeInjectedFailure(DosOperation operation, int& errnoValue, long& shortCount) {
    ++g_callCount;
    shortCount = -1;
    if (!g_injected.pending) return false;
    if (g_injected.onlyOn != DosOperation::Any && g_injected.onlyOn != operation) return false;
    if (g_injected.skip > 0) {
        --g_injected.skip;
        return false;
    }
    errnoValue = g_injected.errnoValue;
    shortCount = g_injected.shortCount;
    g_injected = InjectedFailure{};
    return true;
}

void failWithErrno(int errnoValue, DosOperation operation) {
    g_lastError = dosErrorFromErrno(errnoValue);
    g_lastErrno = errnoValue;
    if (const auto code = dosCriticalCodeFor(errnoValue, operation)) {
        raiseCriticalError(dosDeviceErrorWord(operation), *code, nullptr);
    }
}

void failWith(DosError error, int errnoValue) {
    g_lastError = error;
    g_lastErrno = errnoValue;
}

void succeed() {
    g_lastError = DosError::None;
    g_lastErrno = 0;
}

}  // namespace detail

}  // namespace korvex::platform
