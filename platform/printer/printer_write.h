// Writing to a printer destination that may stall: a device whose buffer is
// full, or a command that is slow to read its input. Shared by the device,
// file and command backends.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/printer/printer_backend.h"

namespace korvex::platform::detail {

// How long a write may make no progress before it counts as a time-out. A
// busy dot-matrix printer with a full buffer stalls for seconds.
constexpr uint64_t kPrinterStallNanos = 10'000'000'000ull;

// Writes size bytes to fd (which should be non-blocking), waiting while the
// destination takes nothing. Returns 0 when everything was written,
// kPrinterTimeOut when nothing more was taken for kPrinterStallNanos or giveUp
// (may be null) answered true, kPrinterIoError when the write failed. written
// tells how many bytes went out in every case.
uint8_t writePatiently(int fd, const uint8_t* data, size_t size, size_t& written,
                       PrinterGiveUp giveUp);

// Writes size bytes as writePatiently does, but a destination that stalls is
// waited for again and again while giveUp answers false (without giveUp, up
// to the stall limit once): 0, kPrinterTimeOut when the wait was given up or
// ran out, kPrinterIoError when the write failed.
uint8_t writeAll(int fd, const uint8_t* data, size_t size, size_t& written, PrinterGiveUp giveUp);

// Makes fd non-blocking. False when that fails.
bool setNonBlocking(int fd);

// While held, SIGPIPE and SIGXFSZ are ignored, so that a reader that went
// away or a file-size limit makes a write fail with its error instead of
// ending the program; release puts the dispositions found back.
class WriteSignalsIgnored {
  public:
    WriteSignalsIgnored() = default;
    WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
    WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;
    ~WriteSignalsIgnored() { release(); }
    void hold();
    void release();

  private:
    bool held_ = false;
    struct sigaction previousPipe_ {};
    struct sigaction previousFileSize_ {};
};

// Bytes on their way to a file or a command, written out a block at a time.
class PrinterBuffer {
  public:
    // As much as a pipe holds: a command that reads slowly is still waited
    // for a block at a time.
    static constexpr size_t kPipeBlock = 65536;
    // A file: each write(2) also stamps the file's times (a journal entry on
    // most file systems), so a few large writes cost less than many.
    static constexpr size_t kFileBlock = 1 << 20;

    // Bytes are held until block of them are there (kPipeBlock until told).
    void setBlock(size_t block) { block_ = block; }

    // Takes the byte, writing the held bytes out first when the buffer is
    // full. 0 when the byte was taken; kPrinterTimeOut when the destination
    // stalled and the byte was not taken (the held bytes stay); kPrinterIoError
    // when the write failed (the held bytes are dropped).
    uint8_t put(int fd, uint8_t byte, PrinterGiveUp giveUp);
    // Takes the bytes as put takes each, a block at a time: taken says how
    // many were taken before a failure (all of them on 0).
    uint8_t putBlock(int fd, std::span<const uint8_t> bytes, size_t& taken, PrinterGiveUp giveUp);
    // Writes every held byte out: 0, kPrinterTimeOut or kPrinterIoError as put.
    uint8_t flush(int fd, PrinterGiveUp giveUp);
    // Writes every held byte out, waiting through stalls as writeAll does.
    uint8_t flushAll(int fd, PrinterGiveUp giveUp);
    // The errno of the last failed write.
    int error() const { return error_; }
    void clear() { bytes_.clear(); }
    bool empty() const { return bytes_.empty(); }

  private:
    uint8_t finish(uint8_t failure, size_t written);

    size_t block_ = kPipeBlock;

    std::vector<uint8_t> bytes_;
    int error_ = 0;
};

}  // namespace korvex::platform::detail
