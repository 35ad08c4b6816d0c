/*
 * Records bytes and job ends, and refuses bytes past a count the test sets.
 */
#include "platform/printer/printer_capture.h"

namespace korvex::platform {

uint8_t CapturePrinter::write(uint8_t byte, PrinterGiveUp giveUp) {
    // With refuseFrom 2, two bytes are taken; refused ones are not stored, so refusal continues.
    if (bytes.size() >= refuseFrom) {
        ++refusals;
        if (onRefusal) onRefusal();
        if (askGiveUp && giveUp != nullptr) giveUp();
        return refusal;
    }
    bytes.push_back(byte);
    return kPrinterReady;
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
