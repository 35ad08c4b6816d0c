// The only code that talks to the printer: text lines drawn as graphics in
// the calculator's font, blank lines, form feeds, the printer reset, the page
// line count and the end of a job, for EPSON and LASERJET compatible
// printers. A Printer is one job's printer: the job's printer kind (any kind
// other than kLaserJet is EPSON), the printer it goes to and the lines
// printed on the job's page; whether the printer must be reset first is the
// printer's own (platform::PrinterBackend::resetPending), so that it holds
// from one job to the next.
//
// A print job: poll printerStatus until it is kPrinterReady (the caller shows
// its box while it is not); the abort armed (platform::ArmedAbort) around
// resetPrinter when resetPending, the output and endPrintJob. On failure the
// caller sets resetPending and reports kUserAbort when abortRequested, else
// kPrinterError.
//
// Each line and band goes to the printer as one block; its status is tested
// once for the block (a byte the printer did not take in time is sent again
// from where it stopped).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/printer/printer_backend.h"
#include "types/link_status.h"
#include "types/printer_kind.h"

namespace korvex::print {

// Lines on a page: after this many, countPrintedLine ejects the page.
constexpr uint16_t kLinesPerPage = 57;
// The status bits that matter: time-out, I/O error, selected, out of paper.
constexpr uint8_t kPrinterStatusMask = 0x39;

// The status of backend, read once, masked with kPrinterStatusMask. The
// printer is ready exactly when this is platform::kPrinterReady (0x10).
uint8_t printerStatus(platform::PrinterBackend& backend);

class Printer {
  public:
    // A job of kind on backend, which must outlive it.
    Printer(PrinterKind kind, platform::PrinterBackend& backend);
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    PrinterKind kind() const { return kind_; }
    platform::PrinterBackend& backend() { return backend_; }

    // The backend's status, masked as printerStatus.
    uint8_t status();

    // Prints count characters (calculator codes; 0 and 0xE1-0xFF print as a
    // blank cell) as one line of graphics and counts the line, whether it
    // printed or not. Fails without sending anything when Esc has been
    // pressed, or when an EPSON line is longer than its bit-image count can
    // say (10922 characters). kDone or kTimeout.
    link::LinkStatus printTextLine(const uint8_t* text, uint16_t count);

    // EPSON: CR LF. LASERJET: nothing. Does not count a line. kDone or kTimeout.
    link::LinkStatus endTextLine();

    // CR LF on both kinds, then counts a line. kDone or kTimeout.
    link::LinkStatus printBlankLine();

    // LASERJET: FF. EPSON: nothing (its paper runs on). Leaves printedLines
    // alone. kDone or kTimeout.
    link::LinkStatus formFeed();

    // ESC E (LASERJET) or ESC 2 (EPSON), then endTextLine. Clears
    // resetPending when it succeeds. kDone or kTimeout.
    link::LinkStatus resetPrinter();

    // Adds a line to printedLines; the kLinesPerPage-th line of a page ejects
    // it (formFeed) and starts the count again. kDone, or kTimeout when the
    // form feed failed.
    link::LinkStatus countPrintedLine();

    // The end of every job, whether it succeeded or not: a partly filled page
    // is ejected (formFeed, printedLines back to 0), then the job is handed
    // over at once (a print command's input is closed and the command waited
    // for, a preview writes its last page). The waits end on Esc as a printer
    // byte's does. kDone, or kTimeout when the job could not be delivered or
    // the wait was given up (the caller tells the two apart by
    // abortRequested, as for any failure).
    link::LinkStatus endPrintJob();

    // Hands on every byte the printer holds so far (a file's or a command's
    // buffer is written out), so that a failure to deliver is known now;
    // waits as endPrintJob does. kDone or kTimeout. At the end of each printed file.
    link::LinkStatus deliverPrintOutput();

    // Lines printed on the current page, 0 to kLinesPerPage - 1.
    uint16_t printedLines() const { return printedLines_; }
    void setPrintedLines(uint16_t lines) { printedLines_ = lines; }

    // The printer must be reset before the next output.
    bool resetPending() const { return backend_.resetPending(); }
    void setResetPending(bool pending) { backend_.setResetPending(pending); }

    // The bytes as one block with the retry rule of text: a byte the printer
    // did not take in time is sent again for as long as it takes, unless the
    // user asked to abort; an I/O error or the paper end fails at once.
    bool send(std::span<const uint8_t> bytes);
    // The bytes as one block, each byte sent once without waiting for a
    // printer that does not take it: 0, or the failure bits
    // (platform::kPrinterByteFailed) of the first byte that failed.
    // taken: the bytes taken before the one that failed (all on 0).
    uint8_t sendOnce(std::span<const uint8_t> bytes, size_t& taken);

  private:
    bool epsonLine(const uint8_t* text, uint16_t count);
    bool laserJetLine(const uint8_t* text, uint16_t count);

    PrinterKind kind_;
    platform::PrinterBackend& backend_;
    uint16_t printedLines_ = 0;
    // The bytes of the line being built, kept for the next line.
    std::vector<uint8_t> line_;
};

}  // namespace korvex::print
