#include "platform/files/disk_call.h"

namespace korvex::platform {

namespace {

// A handle returned by an attempt that failed on its device is not the
// caller's to use.
void closeIfOpen(FileHandle& handle) {
    if (handle != kNoFile) dosClose(handle);
    handle = kNoFile;
}

}  // namespace

bool promptDiskError(OnDiskError how) {
    DiskErrorPrompt* prompt = files().prompt();
    if (how == OnDiskError::kReportNothing || prompt == nullptr) return false;
    const int16_t reportOnly = how == OnDiskError::kCancelOnly ? 1 : 0;
    return prompt->ask(reportOnly) == 0 && reportOnly == 0;
}

DiskResult<FileHandle> diskOpen(const std::string& name, OpenMode mode, OnDiskError how) {
    return diskCall(
        how, [&] { return dosOpen(name, mode); }, closeIfOpen);
}

DiskResult<FileHandle> diskOpenFound(FindState* state, const FindData& found, OnDiskError how) {
    return diskCall(
        how, [&] { return dosOpenFound(state, found); }, closeIfOpen);
}

}  // namespace korvex::platform
