// The printer as the printer driver sees it: a status byte and a byte sink,
// in the form the PC BIOS printer services gave them. Backends: a printer
// device (the lp driver), a file the bytes are appended to, a command the
// bytes are piped to, a preview that renders pages as PNG files, a capture for
// tests, and "no printer", which is never ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvex::platform {

// The bits of the status byte that mean something to the program.
constexpr uint8_t kPrinterTimeOut = 0x01;     // the byte was not taken in time
constexpr uint8_t kPrinterIoError = 0x08;     // the printer reports an error
constexpr uint8_t kPrinterSelected = 0x10;    // on line
constexpr uint8_t kPrinterOutOfPaper = 0x20;  // paper end
// Selected and none of the three error bits: ready for output.
constexpr uint8_t kPrinterReady = kPrinterSelected;

// Asked again and again while a byte waits to be taken; true ends the wait
// at once, as a time-out.
using PrinterGiveUp = bool (*)();

class PrinterBackend {
  public:
    virtual ~PrinterBackend() = default;

    // The status byte now: bit 0 time-out, bit 3 I/O error, bit 4 selected,
    // bit 5 out of paper (bit 7 not busy and bit 6 acknowledge may be set too;
    // the program ignores them).
    virtual uint8_t status() = 0;
    // Sends one byte and returns the status after it. The time-out bit says
    // the byte was not taken: the destination made no progress for 10
    // seconds, or giveUp (may be null) answered true while it waited. The
    // I/O-error bit says the byte is lost for good (a failed write to a file
    // or a command, a device error).
    virtual uint8_t write(uint8_t byte, PrinterGiveUp giveUp) = 0;
    // Sends the bytes in order, each as write sends it, up to the first byte
    // whose status has the time-out, I/O-error or paper-end bit: taken is the
    // number of bytes before that one, and its status is returned; when all
    // were taken, taken is their number and the status is the last byte's
    // (kPrinterReady for none). Backends that hold bytes take a whole block
    // at once; this one sends them one by one.
    virtual uint8_t writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp giveUp, size_t& taken);
    // Hands every byte held so far on to the destination (a file or a
    // command gets what is buffered; a preview draws what it has), waiting
    // while the destination takes nothing for as long as giveUp (may be null:
    // then up to the stall limit) answers false. Returns the status: the
    // time-out bit when the wait was given up, the I/O-error bit when the
    // bytes cannot be delivered.
    virtual uint8_t deliver(PrinterGiveUp giveUp) = 0;
    // The job is over: every held byte is delivered as deliver does, a
    // command's input is closed and the command waited for (a command that
    // is still there when giveUp answers true is stopped), a preview writes
    // the job's last page, a device or file is let go until the next byte.
    // Returns the status, with the I/O-error bit when what was sent could not
    // be delivered and the time-out bit when the wait was given up.
    virtual uint8_t endJob(PrinterGiveUp giveUp) = 0;
    // Why the last byte or job failed, in words for a message ("printer
    // command exited with status 3", the system's text of an error); empty
    // when nothing failed or nothing more is known.
    virtual std::string failure() const { return failure_; }
    // True for the stand-in when no printer is configured at all (no
    // KORVEX_PRINTER and none of the lp devices there): what a printer that
    // is not ready says then is how to give one.
    virtual bool noneConfigured() const { return false; }
    // Ends an unfinished job as endJob does and lets go of everything. The
    // backend stays usable: the next byte opens what it needs again.
    virtual void close() = 0;

    // The printer must be reset before its next output: so it is before it
    // is first used (what was left set in it is not known) and after a job
    // that failed part-way. The printer driver (print/) keeps it here, with
    // the printer it is about, so that it holds from one job to the next.
    bool resetPending() const { return resetPending_; }
    void setResetPending(bool pending) { resetPending_ = pending; }

  protected:
    std::string failure_;

  private:
    bool resetPending_ = true;
};

// The bits of a status that say a byte was not taken cleanly.
constexpr uint8_t kPrinterByteFailed = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;

}  // namespace korvex::platform
