/*
 * Sends a block through write() one byte at a time, stopping at the first failure.
 */
#include "platform/printer/printer_backend.h"

namespace korvex::platform {

uint8_t PrinterBackend::writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp giveUp,
                                   size_t& taken) {
    uint8_t status = kPrinterReady;
    // After a failure, taken excludes the failed byte.
    for (taken = 0; taken < bytes.size(); ++taken) {
        status = write(bytes[taken], giveUp);
        if ((status & kPrinterByteFailed) != 0) break;
    }
    return status;
}

}  // namespace korvex::platform
