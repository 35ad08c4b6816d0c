// A printer for tests: keeps every byte it takes and answers with whatever
// status the test sets, so that a test can switch the printer off line or out
// of paper at any byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/printer/printer_backend.h"

namespace korvex::platform {

class CapturePrinter : public PrinterBackend {
  public:
    std::vector<uint8_t> bytes;   // every byte taken, the current job's and earlier ones
    std::vector<size_t> jobEnds;  // bytes.size() at every endJob

    uint8_t readyStatus = kPrinterReady;  // what status() answers
    // From the byte with this index on (counted in bytes taken) every write
    // is refused with refusal instead, until the test changes them.
    size_t refuseFrom = SIZE_MAX;
    uint8_t refusal = kPrinterSelected | kPrinterTimeOut;
    size_t refusals = 0;
    // Called at every refused write, before its status is returned (a test
    // types Esc here, or puts the printer back on line).
    std::function<void()> onRefusal;
    // Asked of giveUp at every refused write, as a backend that waits does.
    bool askGiveUp = true;
    // What endJob and deliver answer, and the failure text.
    uint8_t endJobStatus = kPrinterReady;
    uint8_t deliverStatus = kPrinterReady;
    std::string failureText;
    size_t deliveries = 0;  // deliver calls

    uint8_t status() override { return readyStatus; }
    uint8_t write(uint8_t byte, PrinterGiveUp giveUp) override;
    uint8_t writeBlock(std::span<const uint8_t> block, PrinterGiveUp giveUp,
                       size_t& taken) override;
    uint8_t deliver(PrinterGiveUp giveUp) override;
    uint8_t endJob(PrinterGiveUp giveUp) override;
    std::string failure() const override { return failureText; }
    void close() override {}
};

}  // namespace korvex::platform
