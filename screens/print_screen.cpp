/*
 * Lets the user mark grouped files and prints them as one job. printDataFilesScreen opens the
 * pull-down, scans for the files and hands a PrintMarked to the marked-files list. Its run() adds
 * a status row for each file before giving the file to the PrintJob, and the job reports back
 * through PrintScreenWatcher, which updates that row. Job row, status row and visibleRows entry
 * share one index, so the three must grow in step.
 */
#include "screens/print_screen.h"

#include <span>
#include <vector>

#include "platform/printer/printer_backend.h"
#include "print/print_job.h"
#include "print/printer_driver.h"
#include "screens/file_list_screen.h"
#include "screens/marked_files_list.h"
#include "screens/printer_not_ready.h"
#include "screens/row_reasons.h"
#include "state/app_state.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/status_list.h"
#include "varfile/catalogue.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::print;  // NOLINT(google-build-using-namespace)

namespace {

using link::LinkStatus;
namespace st = link::status;

// The job's rows are the status list's: row i of the job is status row i,
// added (and shown) before the job prints it.
class PrintScreenWatcher : public PrinterNotReadyPrompt {
  public:
    PrintScreenWatcher(ui::Desktop& desktop, ui::StatusTable& rows,
                       const platform::PrinterBackend& printer)
        : PrinterNotReadyPrompt(desktop, printer), rows_(rows) {
        failures_.watchPrinter(&printer);
    }

    // The visible row of each status row.
    std::vector<int> visibleRows;

    void printing(size_t index, const PrintRow&) override {
        ui::showRowStatus(desktop_, visibleRows[index], st::kPrinting);
    }
    void printed(size_t index, const PrintRow& row) override { show(index, row); }
    // Esc in the box gives a negative value and so declines the retry; other answers ask for
    // another try.
    bool retryPrinterError(size_t, const PrintRow&) override {
        return ui::PrinterErrorBox(desktop_) >= 0;
    }
    void endFailedRow(size_t index, const PrintRow& row) override {
        show(index, row);
        // The box only informs here: its answer is dropped, as the row has already failed. Other
        // failures show in the row alone.
        if (row.status == st::kPrinterError) ui::PrinterErrorBox(desktop_);
    }

  private:
    ui::StatusTable& rows_;

    link::FailureWatch failures_;

    void show(size_t index, const PrintRow& row) {
        const auto i = static_cast<int16_t>(index);
        // Set before noteRowReason, which reads the status back from the table to choose the
        // words. take() hands over the failure gathered for this row.
        rows_[i].status = row.status;
        noteRowReason(rows_, i, link::RowWork::kPrint, failures_.take());
        ui::showRowStatus(desktop_, visibleRows[index], row.status);
    }
};

// Every variable of each marked file printed, in one job, for the printer
// family kind on printer.
class PrintMarked final : public MarkedFilesWork {
  public:
    PrintMarked(ui::Desktop& desktop, print::PrinterKind kind, platform::PrinterBackend& printer)
        : desktop_(desktop), kind_(kind), printer_(printer) {}

    // No status row is involved yet, so the plain prompt is enough; it asks again until the
    // printer is ready or the user presses Esc.
    bool ready() override {
        PrinterNotReadyPrompt asking(desktop_, printer_);
        return waitForPrinter(printer_, asking);
    }

    void run(ui::StatusTable& table,
             std::span<const varfile::FileListEntry* const> marked) override {
        PrintScreenWatcher watcher(desktop_, table, printer_);
        PrintJob job(kind_, printer_, watcher);
        // job.ended() is tested before each file, so once the job has ended no further row is
        // added for a file that would not print.
        for (size_t i = 0; i < marked.size() && !job.ended(); ++i) {
            const varfile::FileListEntry& file = *marked[i];
            const int visibleRow = ui::addStatusRow(desktop_, table, file.displayName, file.kind,
                                                    link::statusWord(st::kPrinting));
            // Without a row the file is not given to the job, which keeps the indexes matched; the
            // files added earlier still reach finish().
            if (visibleRow < 0) break;
            // Must come before addFile, because the watcher looks up visibleRows[index] as soon as
            // the job reports on this file.
            watcher.visibleRows.push_back(visibleRow);
            job.addFile(file.diskName, file.displayName);
        }
        job.finish();
    }

  private:
    ui::Desktop& desktop_;
    print::PrinterKind kind_;
    platform::PrinterBackend& printer_;
};

}  // namespace

uint16_t printDataFilesScreen(ui::Desktop& desktop, const app::AppState& settings,
                              platform::PrinterBackend& printer) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.PrintMenu, item);
    if (key != 0) return key;
    // No key and no item: the pull-down was left without a choice.
    if (item < 0) return 0;

    varfile::Catalogue catalogue;
    if (!scanForList(desktop, varfile::kFilterGrouped, catalogue)) return 0;
    PrintMarked work(desktop, settings.printer, printer);
    runMarkedFilesList(desktop, catalogue, {&ui::showPrintBar, 'P', false}, work);
    return 0;
}

}  // namespace korvex::screens
