/*
 * Prints variables one after another as a single job. Each file or received block gets a row, and
 * its outcome is stored there and reported to the watcher. Once ended_ is set, addFile and
 * addReceived return kSkipped without adding a row. finish closes the job once, and the destructor
 * calls it when the caller has not.
 */
#include "print/print_job.h"

#include "platform/printer/printer_backend.h"
#include "platform/terminal/abort_watch.h"
#include "print/print_variables.h"
#include "varfile/catalogue.h"

namespace korvex::print {

namespace {

using link::LinkStatus;
namespace st = link::status;

// Only '/' separates: "a/b" gives "b", and a path ending in '/' gives an empty name.
std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The loop has no limit of its own: it ends when the printer is ready or when the watcher declines
// another try.
bool waitForPrinter(platform::PrinterBackend& backend, PrintJobWatcher& watcher) {
    while (printerStatus(backend) != platform::kPrinterReady) {
        if (!watcher.retryNotReady()) return false;
    }
    return true;
}

bool waitForPrinter(Printer& printer, PrintJobWatcher& watcher) {
    while (printer.status() != platform::kPrinterReady) {
        if (!watcher.retryNotReady()) return false;
    }
    return true;
}

PrintJob::PrintJob(PrinterKind printer, platform::PrinterBackend& backend, PrintJobWatcher& watcher,
                   Refusals refusals)
    : printer_(printer, backend), watcher_(watcher), refusals_(refusals) {}

// The status of finish is lost here, so a caller that needs it must call finish first.
PrintJob::~PrintJob() {
    if (!finished_) finish();
}

size_t PrintJob::addRow(std::string_view name, varfile::FileKind kind) {
    PrintRow row;
    row.name = std::string(name);
    row.kind = kind;
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
}

void PrintJob::settle(size_t index, LinkStatus status) {
    PrintRow& row = rows_[index];
    row.status = status;
    watcher_.printed(index, row);
}

// Every attempt is announced and settled on the same row, so a retry overwrites the earlier status
// and the watcher hears of the row again. Only kPrinterError leads to the retry question; any
// other result returns at once.
LinkStatus PrintJob::printInto(size_t index, std::span<const uint8_t> data, size_t& at,
                               varfile::FileKind kind) {
    for (;;) {
        watcher_.printing(index, rows_[index]);
        // A failed attempt leaves `at` where it was: a retry prints the same
        // source from its start.
        const LinkStatus result = printEntries(data, at, kind, printer_);
        settle(index, result);
        if (result != st::kPrinterError || !watcher_.retryPrinterError(index, rows_[index]))
            return result;
    }
}

LinkStatus PrintJob::addFile(const std::string& path, std::string_view name) {
    if (ended_) return st::kSkipped;
    const std::string fileName = baseNameOf(path);
    // Made for the first file and reused for later ones, so a job of received data alone never
    // allocates it.
    if (!buffer_) buffer_ = std::make_unique<std::array<uint8_t, varfile::kFileBufferSize>>();
    const LinkStatus read = varfile::readVarFile(path, *buffer_);

    std::string rowName(name);
    varfile::FileKind kind = varfile::kind::kNone;
    const uint8_t* image = buffer_->data();
    // The buffer is interpreted only after a successful read; otherwise the kind stays kNone and
    // an empty name is filled from the file name below.
    if (read == st::kDone) {
        const varfile::VarEntry first(varfile::varFileData(image));
        kind = varfile::kindOfFile(fileName, first.type());
        if (rowName.empty() && kind != varfile::kind::kGrouped && kind != varfile::kind::kBackup)
            rowName = first.nameText().substr(0, varfile::kMaxNameLength);
    }
    if (rowName.empty()) {
        std::string extension;
        varfile::splitFileName(fileName, rowName, extension);
    }
    const size_t index = addRow(rowName, kind);
    PrintRow& row = rows_[index];

    LinkStatus result = read;
    // A backup reads successfully but is refused before anything is sent to the printer.
    if (read == st::kDone &&
        varfile::VarEntry(varfile::varFileData(image)).type() == varfile::vartype::kBackup) {
        row.backup = true;
        result = st::kNotAccepted;
    }
    if (result != st::kDone) {
        // Under kArePassedOver, a file that can't be opened or a backup leaves the job open for
        // the next file; any other read failure still ends it.
        row.passedOver =
            refusals_ == Refusals::kArePassedOver && (result == st::kCantOpen || row.backup);
        settle(index, result);
        if (!row.passedOver) ended_ = true;
        return result;
    }

    size_t at = 0;
    result = printInto(index, {varfile::varFileData(image), varfile::varFileDataLength(image)}, at,
                       kind);
    // Stricter than addReceived: whatever the failure, no later file is printed.
    if (result != st::kDone) ended_ = true;
    return result;
}

LinkStatus PrintJob::addReceived(std::span<const uint8_t> received, size_t& at,
                                 varfile::FileKind kind, std::string_view name) {
    if (ended_) return st::kSkipped;
    const size_t index = addRow(name, kind);
    LinkStatus result = st::kDone;
    // The wait comes before the pending reset, so the reset is sent only after the printer has
    // reported ready. If either step fails, nothing is printed and `at` keeps its value.
    if (!waitForPrinter(printer_, watcher_)) {
        result = st::kPrinterError;
    } else if (printer_.resetPending()) {
        // Armed, so that a printer that does not take the reset can be left
        // with Esc.
        const platform::ArmedAbort armed;
        if (printer_.resetPrinter() != st::kDone) result = st::kPrinterError;
    }
    if (result != st::kDone) {
        settle(index, result);
    } else {
        result = printInto(index, received, at, kind);
    }
    // A received variable that does not print leaves the rest to print.
    if (result == st::kPrinterError || result == st::kUserAbort) ended_ = true;
    return result;
}

LinkStatus PrintJob::finish() {
    // A repeated call answers kDone even when the first one failed, so only the first result tells
    // how the job ended.
    if (finished_) return st::kDone;
    finished_ = true;
    ended_ = true;
    LinkStatus ended;
    {
        // Armed for this block only: the abort is queried before the block closes, and the watcher
        // is called after it.
        const platform::ArmedAbort armed;
        ended = printer_.endPrintJob();
        if (ended != st::kDone) {
            printer_.setResetPending(true);
            ended = platform::abortRequested() ? st::kUserAbort : st::kPrinterError;
        }
    }
    if (ended == st::kDone) return ended;
    // The last row of the job takes the failure, unless it failed already.
    for (size_t i = rows_.size(); i-- > 0;) {
        PrintRow& row = rows_[i];
        if (row.passedOver) continue;
        // The search stops at the last row that was not passed over, whatever its status. With
        // rows done, failed and passed over, it skips the third, stops at the second and changes
        // nothing; the first stays kDone.
        if (row.status == st::kDone) {
            row.status = ended;
            watcher_.endFailedRow(i, row);
        }
        break;
    }
    return ended;
}

}  // namespace korvex::print
