// The configuration record: port, printer and data directory kept between
// runs in the last 77 bytes of the configuration file in the start-up
// directory. The file is never created; bytes before the record are never
// touched.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/dos_directory.h"
#include "state/app_state.h"
#include "types/printer_kind.h"

namespace korvex::app {

constexpr const char* kConfigFileName = "KORVEXP.CF";

// SetupRecord layout.
constexpr long kSetupRecordSize = 77;
constexpr const char* kSetupSignature = "Qwentix";  // stored with its zero byte
constexpr size_t kSetupPortOffset = 8;
constexpr size_t kSetupPrinterOffset = 9;
constexpr size_t kSetupPathOffset = 10;
constexpr size_t kSetupPathMax = 66;  // characters, then a zero byte

using SetupRecord = std::array<uint8_t, kSetupRecordSize>;

// What a record holds, with the defaults for values out of range.
struct SetupValues {
    int16_t port = 1;  // 1 to 4
    print::PrinterKind printer = print::kEpson;
    std::string path;  // up to the first zero byte, at most 66 characters
};

// The values of a record as read from the file, or nothing when it does not
// begin with the signature (the file then keeps the defaults).
std::optional<SetupValues> parseSetupRecord(const SetupRecord& record);

// The record of this run: what was read at start-up, and the directory it
// was read in, held open so that the record goes back into that very
// directory at exit, wherever it has been moved to and whatever directory is
// current then. The run owns one; the settings it applies and writes back
// are the run's AppState.
class Configuration {
  public:
    // Reads the record from the file in the current directory and applies
    // it to settings: port, printer, and the stored directory as current
    // directory and dataDir when it exists. Every failure leaves the
    // defaults silently. The directory stays held open for write, which
    // writes nothing when it could not be.
    void read(AppState& settings);

    // Writes the record back when port, printer or dataDir of settings
    // differ from what was read, keeping the file's modification time, into
    // the file of the directory read read in, whatever directory is current
    // now and wherever that one was moved meanwhile. Only a regular file of
    // the user running the program, not a symbolic link and without a second
    // name, is updated; otherwise the settings of this run are not kept.
    // Every failure is silent; one part-way through the record leaves it
    // without its signature, so the next start keeps the defaults.
    void write(const AppState& settings);

    // The values as they came from the file (defaults 1, 0 and empty).
    int16_t storedPort() const { return stored_.port; }
    print::PrinterKind storedPrinter() const { return stored_.printer; }
    const std::string& storedPath() const { return stored_.path; }

  private:
    SetupValues stored_;
    platform::DirectoryHandle dir_;
};

// Only the port and the printer of the record in the file in the current
// directory (the defaults for values out of range); nothing else is applied
// and nothing remembered for a write. False, with port and printer
// unchanged, when there is no record.
bool readConfigPortAndPrinter(int16_t& port, print::PrinterKind& printer);

}  // namespace korvex::app
