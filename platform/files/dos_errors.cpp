/*
 * Turns errno values into DOS error kinds and critical-error codes, and records outcomes in the
 * file layer in use. failWithErrno records the failure and, for a device errno, also raises the
 * critical error; failWith and succeed only record. The query functions read back from that same
 * layer.
 */
#include <cerrno>

#include "platform/files/critical_error.h"
#include "platform/files/dos_internal.h"
#include "platform/files/files.h"

namespace korvex::platform {

namespace {

constexpr int kDriveC = 2;  // drive numbers count from 0 = A

}  // namespace

// No value means that errno names no device failure. The operation matters only for EIO and
// EREMOTEIO: either gives 11 on a read, 10 on a write or close, 12 otherwise.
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
    // Device errnos are taken out first by the table failWithErrno also uses, so both agree on
    // what a device failure is. Any will do here: the operation changes which code comes back, not
    // whether there is one.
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
    // The low byte is the drive and 0x0100 marks an operation that writes: a failed write gives
    // 0x0102, a failed read 0x0002.
    return static_cast<int16_t>(kDriveC | (write ? 0x0100 : 0));
}

DosError dosLastError() {
    return files().lastError();
}

int dosLastErrno() {
    return files().lastErrno();
}

long dosFailureCount() {
    return files().failureCount();
}

namespace detail {

void failWithErrno(int errnoValue, DosOperation operation) {
    Files& layer = files();
    layer.recordFailure(dosErrorFromErrno(errnoValue), errnoValue);
    if (const auto code = dosCriticalCodeFor(errnoValue, operation)) {
        layer.raiseCriticalError(dosDeviceErrorWord(operation), *code, nullptr);
    }
}

void failWith(DosError error, int errnoValue) {
    files().recordFailure(error, errnoValue);
}

void succeed() {
    files().recordSuccess();
}

}  // namespace detail

}  // namespace korvex::platform
