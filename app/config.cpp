#include "app/config.h"

#include <cstring>

#include "app/app_state.h"
#include "platform/dos_file.h"

namespace korvex::app {

namespace {

int16_t g_storedPort = 1;
int16_t g_storedPrinter = 0;
std::string g_storedPath;

using platform::FileHandle;
using platform::kNoFile;

// Every file call runs with the critical-error flag cleared first; a flag set
// afterwards makes the call count as failed.
void clearCriticalError() {
    appState.criticalError.occurred = 0;
}
bool criticalErrorRaised() {
    return appState.criticalError.occurred != 0;
}

bool hasSignature(const SetupRecord& record) {
    const size_t length = std::strlen(kSetupSignature);
    return std::memcmp(record.data(), kSetupSignature, length) == 0 && record[length] == 0;
}

// Seeks to the start of the record; false on any failure.
bool seekToRecord(FileHandle file) {
    clearCriticalError();
    const long position = platform::dosSeek(file, -kSetupRecordSize, platform::SeekFrom::End);
    return !criticalErrorRaised() && position >= 0;
}

bool readRecord(FileHandle file, SetupRecord& record) {
    clearCriticalError();
    const long got = platform::dosRead(file, record.data(), kSetupRecordSize);
    return !criticalErrorRaised() && got == kSetupRecordSize;
}

void closeFile(FileHandle file) {
    clearCriticalError();
    platform::dosClose(file);
}

// A directory that does not fit the record's path field cannot be stored.
bool fitsPathField(const std::string& path) {
    return path.size() <= kSetupPathMax;
}

// Opens the file and reads a record with the signature; the file stays open
// for the caller only when true is returned.
bool openRecord(FileHandle& file, SetupRecord& record) {
    clearCriticalError();
    file = platform::dosOpen(kConfigFileName, platform::OpenMode::Read);
    if (criticalErrorRaised() || file == kNoFile) {
        if (file != kNoFile) closeFile(file);
        return false;
    }
    if (!seekToRecord(file) || !readRecord(file, record) || !hasSignature(record)) {
        closeFile(file);
        return false;
    }
    return true;
}

}  // namespace

bool readConfigPortAndPrinter(int16_t& port, int16_t& printer) {
    FileHandle file = kNoFile;
    SetupRecord record{};
    if (!openRecord(file, record)) return false;
    closeFile(file);
    if (record[kSetupPrinterOffset] <= 1) printer = record[kSetupPrinterOffset];
    if (record[kSetupPortOffset] >= 1 && record[kSetupPortOffset] <= 4)
        port = record[kSetupPortOffset];
    return true;
}

void readConfig() {
    g_storedPort = 1;
    g_storedPrinter = 0;
    g_storedPath.clear();

    FileHandle file = kNoFile;
    SetupRecord record{};
    if (!openRecord(file, record)) return;

    const uint8_t printer = record[kSetupPrinterOffset];
    if (printer == 0 || printer == 1) g_storedPrinter = printer;
    const uint8_t port = record[kSetupPortOffset];
    if (port >= 1 && port <= 4) g_storedPort = port;
    appState.port = g_storedPort;
    appState.printer = g_storedPrinter;

    record[kSetupRecordSize - 1] = 0;
    const char* path = reinterpret_cast<const char*>(record.data() + kSetupPathOffset);
    g_storedPath.assign(path, strnlen(path, kSetupPathMax));

    // There are no drive letters on this system: a stored "X:..." path is an
    // ordinary path, and the drive stays the one the file layer reports.
    clearCriticalError();
    if (platform::dosSetCurrentDir(g_storedPath) && !criticalErrorRaised()) {
        if (g_storedPath.size() >= 2 && g_storedPath[1] == ':') {
            char letter = g_storedPath[0];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (letter != appState.currentDrive) {
                platform::dosSetCurrentDrive(letter - 64);
                appState.currentDrive = platform::dosGetCurrentDrive();
            }
        }
        const std::string current = platform::dosGetCurrentDir();
        if (!current.empty()) appState.dataDir = current;
    }
    closeFile(file);
}

void writeConfig() {
    // A data directory too long for the record is not stored, so it does not
    // count as a change; the stored path is kept as it was.
    const bool pathChanged = fitsPathField(appState.dataDir) && appState.dataDir != g_storedPath;
    if (appState.port == g_storedPort && appState.printer == g_storedPrinter && !pathChanged) {
        return;
    }

    clearCriticalError();
    const FileHandle file = platform::dosOpen(kConfigFileName, platform::OpenMode::ReadWrite);
    if (criticalErrorRaised() || file == kNoFile) {
        if (file != kNoFile) closeFile(file);
        return;
    }
    platform::FileTime modified;
    clearCriticalError();
    if (!platform::dosGetFileTime(file, modified) || criticalErrorRaised()) {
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
    record[kSetupPortOffset] = static_cast<uint8_t>(appState.port & 0xFF);
    record[kSetupPrinterOffset] = static_cast<uint8_t>(appState.printer & 0xFF);
    if (fitsPathField(appState.dataDir)) {
        std::memcpy(record.data() + kSetupPathOffset, appState.dataDir.c_str(),
                    appState.dataDir.size() + 1);
    } else if (!replacing) {
        // Nothing valid to keep: an empty path makes the next start stay in
        // its start-up directory.
        record[kSetupPathOffset] = 0;
    }

    clearCriticalError();
    const long written = platform::dosWrite(file, record.data(), kSetupRecordSize);
    if (!criticalErrorRaised() && written == kSetupRecordSize) {
        clearCriticalError();
        platform::dosSetFileTime(file, modified);
    }
    closeFile(file);
}

int16_t storedPort() {
    return g_storedPort;
}
int16_t storedPrinter() {
    return g_storedPrinter;
}
const std::string& storedPath() {
    return g_storedPath;
}

void resetConfigState() {
    g_storedPort = 1;
    g_storedPrinter = 0;
    g_storedPath.clear();
}

}  // namespace korvex::app
