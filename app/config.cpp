#include "app/config.h"

#include <cstring>
#include <utility>

#include "platform/files/disk_call.h"
#include "platform/files/dos_directory.h"
#include "platform/files/dos_file.h"

namespace korvex::app {

namespace {

using platform::FileHandle;
using platform::kNoFile;

// Every file call runs under the critical-error convention without a word to
// the user: a device failure makes the call count as failed.
template <typename Call>
auto quietly(Call&& call) {
    return platform::diskCall(platform::OnDiskError::kReportNothing, std::forward<Call>(call));
}

bool hasSignature(const SetupRecord& record) {
    const size_t length = std::strlen(kSetupSignature);
    return std::memcmp(record.data(), kSetupSignature, length) == 0 && record[length] == 0;
}

// Seeks to the start of the record; false on any failure.
bool seekToRecord(const FileHandle& file) {
    const auto position = quietly(
        [&] { return platform::dosSeek(file, -kSetupRecordSize, platform::SeekFrom::End); });
    return !position.cancelled && position.value >= 0;
}

bool readRecord(const FileHandle& file, SetupRecord& record) {
    const auto got =
        quietly([&] { return platform::dosRead(file, record.data(), kSetupRecordSize); });
    return !got.cancelled && got.value == kSetupRecordSize;
}

void closeFile(FileHandle& file) {
    quietly([&] { return platform::dosClose(file); });
}

FileHandle openQuietly(platform::OpenMode mode) {
    return platform::diskOpen(kConfigFileName, mode, platform::OnDiskError::kReportNothing).value;
}

// The file to update: only the file itself, in the directory the record was
// read in, never a link to another file nor a file of another user.
FileHandle openForUpdate(const platform::DirectoryHandle& dir) {
    if (!dir.isOpen()) return kNoFile;
    return platform::diskCall(
               platform::OnDiskError::kReportNothing,
               [&] {
                   return platform::dosOpenOwnFileIn(dir, kConfigFileName,
                                                     platform::OpenMode::ReadWrite);
               },
               [](FileHandle& h) {
                   if (h != kNoFile) platform::dosClose(h);
               })
        .value;
}

// A directory that does not fit the record's path field cannot be stored.
bool fitsPathField(const std::string& path) {
    return path.size() <= kSetupPathMax;
}

}  // namespace

std::optional<SetupValues> parseSetupRecord(const SetupRecord& record) {
    if (!hasSignature(record)) return std::nullopt;
    SetupValues values;
    const uint8_t printer = record[kSetupPrinterOffset];
    if (printer == 0 || printer == 1) values.printer = static_cast<print::PrinterKind>(printer);
    const uint8_t port = record[kSetupPortOffset];
    if (port >= 1 && port <= 4) values.port = port;
    const char* path = reinterpret_cast<const char*>(record.data() + kSetupPathOffset);
    values.path.assign(path, strnlen(path, kSetupPathMax));
    return values;
}

bool readConfigPortAndPrinter(int16_t& port, print::PrinterKind& printer) {
    FileHandle file = openQuietly(platform::OpenMode::Read);
    if (file == kNoFile) return false;
    SetupRecord record{};
    const bool read = seekToRecord(file) && readRecord(file, record);
    closeFile(file);
    const std::optional<SetupValues> values = read ? parseSetupRecord(record) : std::nullopt;
    if (!values) return false;
    port = values->port;
    printer = values->printer;
    return true;
}

void Configuration::read(AppState& settings) {
    stored_ = SetupValues{};
    auto held = quietly([] { return platform::dosOpenCurrentDir(); });
    dir_ = held.cancelled ? platform::DirectoryHandle() : std::move(held.value);
    FileHandle file = openQuietly(platform::OpenMode::Read);
    if (file == kNoFile) return;
    SetupRecord record{};
    if (!seekToRecord(file) || !readRecord(file, record) || !parseSetupRecord(record)) {
        closeFile(file);
        return;
    }

    stored_ = *parseSetupRecord(record);
    settings.port = stored_.port;
    settings.printer = stored_.printer;

    // There are no drive letters on this system: a stored "X:..." path is an
    // ordinary path.
    const auto changed = quietly([&] { return platform::dosSetCurrentDir(stored_.path); });
    if (changed.value && !changed.cancelled) {
        const std::string current = platform::dosGetCurrentDir();
        if (!current.empty()) settings.dataDir = current;
    }
    closeFile(file);
}

void Configuration::write(const AppState& settings) {
    // A data directory too long for the record is not stored, so it does not
    // count as a change; the stored path is kept as it was.
    const bool pathChanged = fitsPathField(settings.dataDir) && settings.dataDir != stored_.path;
    if (settings.port == stored_.port && settings.printer == stored_.printer && !pathChanged) {
        return;
    }

    FileHandle file = openForUpdate(dir_);
    if (file == kNoFile) return;
    platform::FileTime modified;
    const auto timed = quietly([&] { return platform::dosGetFileTime(file, modified); });
    if (!timed.value || timed.cancelled) {
        closeFile(file);
        return;
    }
    SetupRecord record{};
    if (!seekToRecord(file) || !readRecord(file, record)) {
        closeFile(file);
        return;
    }
    // A valid record is replaced in place; otherwise the new record goes
    // behind the existing bytes.
    const bool replacing = hasSignature(record);
    if (replacing && !seekToRecord(file)) {
        closeFile(file);
        return;
    }

    const size_t signatureLength = std::strlen(kSetupSignature);
    std::memcpy(record.data(), kSetupSignature, signatureLength + 1);
    record[kSetupPortOffset] = static_cast<uint8_t>(settings.port & 0xFF);
    record[kSetupPrinterOffset] = print::printerKindValue(settings.printer);
    if (fitsPathField(settings.dataDir)) {
        std::memcpy(record.data() + kSetupPathOffset, settings.dataDir.c_str(),
                    settings.dataDir.size() + 1);
    } else if (!replacing) {
        // Nothing valid to keep: an empty path makes the next start stay in
        // its start-up directory.
        record[kSetupPathOffset] = 0;
    }

    // The record goes out with its first byte cleared, and that byte follows
    // once the rest is on disk: a write that fails part-way leaves no valid
    // signature, so the next start keeps the defaults rather than a mixture
    // of the old record and the new one.
    const uint8_t firstByte = record[0];
    record[0] = 0;
    const auto written =
        quietly([&] { return platform::dosWrite(file, record.data(), kSetupRecordSize); });
    if (written.cancelled || written.value != kSetupRecordSize || !seekToRecord(file)) {
        closeFile(file);
        return;
    }
    const auto signedOff = quietly([&] { return platform::dosWrite(file, &firstByte, 1); });
    if (!signedOff.cancelled && signedOff.value == 1) {
        quietly([&] { return platform::dosSetFileTime(file, modified); });
    }
    closeFile(file);
}

}  // namespace korvex::app
