/*
 * Records printed bytes in memory and answers with preset statuses; refuseFrom is compared with
 * the bytes taken so far, across jobs.
 */
#include "platform/printer/printer_capture.h"

namespace korvex::platform {

uint8_t CapturePrinter::write(uint8_t byte, PrinterGiveUp giveUp) {
    if (bytes.size() >= refuseFrom) {
        ++refusals;
        // Runs before refusal is read, so a status it sets already answers this byte; giveUp's
        // answer changes nothing.
        if (onRefusal) onRefusal();
        if (askGiveUp && giveUp != nullptr) giveUp();
        return refusal;
    }
    bytes.push_back(byte);
    return kPrinterReady;
}

uint8_t CapturePrinter::writeBlock(std::span<const uint8_t> block, PrinterGiveUp giveUp,
                                   size_t& taken) {
    // A block that ends before the first refused byte is taken whole.
    if (refuseFrom >= block.size() && bytes.size() <= refuseFrom - block.size()) {
        bytes.insert(bytes.end(), block.begin(), block.end());
        taken = block.size();
        return kPrinterReady;
    }
    // Byte by byte through write: with refuseFrom 10 and 8 bytes held, a block of 3 gives taken 2.
    return PrinterBackend::writeBlock(block, giveUp, taken);
}

uint8_t CapturePrinter::deliver(PrinterGiveUp) {
    ++deliveries;
    return deliverStatus;
}

uint8_t CapturePrinter::endJob(PrinterGiveUp) {
    jobEnds.push_back(bytes.size());
    return endJobStatus;
}

}  // namespace korvex::platform
