// A print job: one job over many sources (variable files, or variables
// received from the calculator), each a row with its result, printed one
// after the other on one printer and ended once, with one final form feed.
// The job holds the rules of what ends it; the front ends (the Print screen,
// Receive " to Printer ", korvex print) only draw its rows and answer its
// questions through a PrintJobWatcher.
//
// What ends a job: a printer error the watcher does not retry, Esc (a user
// abort), and a file that could not be printed (it cannot be opened, is not
// a valid variable file, or a disk error was cancelled). A received variable
// that cannot be printed does not: the position moves past it and the
// variables behind it still print. After every failure of the printer a
// reset is pending, made before the next output (the printer keeps that
// from one job to the next). Each source's output is
// delivered at its end (a failure there is a printer error of that source),
// and the job's own end (finish) fails the last row of the job when the job
// cannot be handed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/printer_driver.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/var_file.h"

namespace korvex::print {

// One row of a job: a file or a received variable.
struct PrintRow {
    std::string name;  // as the lists show it
    varfile::FileKind kind = varfile::kind::kNone;
    link::LinkStatus status = link::status::kPrinting;
    // A backup file, refused (kNotAccepted): a backup holds the calculator's
    // memory, not variables that print.
    bool backup = false;
    // Passed over (a file that cannot be opened, or a backup, when the job's
    // refusals are skipped): the row is not part of the job's output.
    bool passedOver = false;
};

// What a front end shows and answers while the job runs. Each call has the
// answer of a front end that nobody answers: give up, show nothing.
class PrintJobWatcher {
  public:
    virtual ~PrintJobWatcher() = default;
    // The row at index starts printing, the first time or again after a retry.
    virtual void printing(size_t /*index*/, const PrintRow& /*row*/) {}
    // The row at index has its result.
    virtual void printed(size_t /*index*/, const PrintRow& /*row*/) {}
    // The printer is not ready: true to look again, false to give up.
    virtual bool retryNotReady() { return false; }
    // The row at index failed with a printer error: true to print the same
    // source again from its start.
    virtual bool retryPrinterError(size_t /*index*/, const PrintRow& /*row*/) { return false; }
    // The end of the job could not be handed over, which failed the row at
    // index (its status: a printer error or a user abort).
    virtual void endFailedRow(size_t /*index*/, const PrintRow& /*row*/) {}
};

// Polls the printer's status until it is ready, asking the watcher each time
// it is not; false when the watcher gave up.
bool waitForPrinter(platform::PrinterBackend& backend, PrintJobWatcher& watcher);
bool waitForPrinter(Printer& printer, PrintJobWatcher& watcher);

class PrintJob {
  public:
    // What a file that the job does not print (one that cannot be opened, or
    // a backup) does to the job: it ends the job as any failed file does (the
    // Print screen, whose list holds only files it found), or it is passed
    // over with its row and the job goes on (the command line, whose names
    // may be mistyped or take in a backup).
    enum class Refusals { kEndTheJob, kArePassedOver };

    // The job prints on backend. The backend and the watcher must outlive
    // the job.
    PrintJob(PrinterKind printer, platform::PrinterBackend& backend, PrintJobWatcher& watcher,
             Refusals refusals = Refusals::kEndTheJob);
    // Ends the job (finish) if that has not been done.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Prints the file at path as a row of its own: every variable of a group
    // file, the first variable of any other. The row is named `name`, or,
    // when that is empty, as the file lists name a file (a group's base
    // name, else its first variable's name). The row's result: kDone;
    // kCantOpen, kInvalidFile or kDiskError from reading the file;
    // kNotAccepted for a backup; kInvalidFile for a variable that does not
    // print; kUserAbort or kPrinterError. The caller has checked that the printer is ready
    // (waitForPrinter). Not to be called once ended().
    link::LinkStatus addFile(const std::string& path, std::string_view name = {});

    // Prints the received variable at offset `at` of `received` (the bytes
    // of the received entries, back to back) as a row named name, of its own
    // kind; `at` moves past it, also past one that does not print, but not
    // after a printer failure or Esc. The printer is waited for first
    // (waitForPrinter: giving up is a printer error) and a pending reset
    // made. kDone, kInvalidFile, kUserAbort or kPrinterError. Not to be
    // called once ended().
    link::LinkStatus addReceived(std::span<const uint8_t> received, size_t& at,
                                 varfile::FileKind kind, std::string_view name);

    // True once a row's result has ended the job.
    bool ended() const { return ended_; }

    // The end of the job, once: a partly filled page is ejected and the job
    // handed over, armed so that a wait for it can be left with Esc. When
    // that fails a reset is pending, and the last row of the job that was
    // Done takes the failure (kPrinterError, or kUserAbort after Esc). The
    // end's own result.
    link::LinkStatus finish();

    const std::vector<PrintRow>& rows() const { return rows_; }

  private:
    // Prints the bytes of one source into row index, retried for as long as
    // the watcher answers a printer error with a retry.
    link::LinkStatus printInto(size_t index, std::span<const uint8_t> data, size_t& at,
                               varfile::FileKind kind);
    size_t addRow(std::string_view name, varfile::FileKind kind);
    void settle(size_t index, link::LinkStatus status);

    // The job's printer: its kind, its page count, where it prints.
    Printer printer_;
    PrintJobWatcher& watcher_;
    Refusals refusals_;
    // The whole-file buffer of the file being printed.
    std::unique_ptr<std::array<uint8_t, varfile::kFileBufferSize>> buffer_;
    std::vector<PrintRow> rows_;
    bool ended_ = false;
    bool finished_ = false;
};

}  // namespace korvex::print
