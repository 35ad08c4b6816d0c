/*
 * Sends marked files to the calculator and shows each one's progress in the status list.
 * sendScreen takes the menu choice, checks the link, scans for files of the chosen kind and passes
 * a SendMarked to the marked-files list. Its run() builds the Sender's file list, and the Sender
 * calls RowsOnScreen around each file: begin() adds the row and starts the byte figure, end()
 * stops the figure and records the result. The watcher handles one file at a time, as it remembers
 * a single visible row.
 */
#include "screens/send_screen.h"

#include <span>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/sender.h"
#include "screens/file_list_screen.h"
#include "screens/link_ready_flow.h"
#include "screens/marked_files_list.h"
#include "screens/moved_bytes_figure.h"
#include "screens/row_reasons.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/main_menus.h"
#include "ui/pull_down.h"
#include "ui/status_list.h"
#include "varfile/catalogue.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::link;  // NOLINT(google-build-using-namespace)

namespace {

// Each marked file gets its row as it goes, the bytes moved while it moves,
// and its status once sent.
class RowsOnScreen final : public SendWatcher {
  public:
    RowsOnScreen(ui::Desktop& desktop, ui::StatusTable& table,
                 std::span<const varfile::FileListEntry* const> rows, MovedBytesFigure& figure)
        : desktop_(desktop), table_(table), rows_(rows), figure_(figure) {}

    bool begin(size_t index, FileToSend&, LinkStatus&) override {
        // rows_ is the marked list from which the Sender's files were built in the same order, so
        // one index fits both.
        const varfile::FileListEntry& row = *rows_[index];
        visibleRow_ = ui::addStatusRow(desktop_, table_, row.displayName, row.kind, "Sending");
        // Returning false here leaves the figure stopped, as no row was added to go with it.
        if (visibleRow_ < 0) return false;
        figure_.start();
        return true;
    }
    void end(size_t, LinkStatus result) override {
        figure_.stop();
        // The last table row is the one begin() added for this file. Its status goes in before
        // noteRowReason, which reads it from there.
        table_.back().status = result;
        noteRowReason(table_, static_cast<int16_t>(table_.count() - 1), RowWork::kAny,
                      failures_.take());
        ui::showRowStatus(desktop_, visibleRow_, result);
    }

  private:
    ui::Desktop& desktop_;
    FailureWatch failures_;
    ui::StatusTable& table_;
    std::span<const varfile::FileListEntry* const> rows_;
    MovedBytesFigure& figure_;
    int visibleRow_ = -1;
};

// The marked files go to the calculator one after the other, through line.
class SendMarked final : public MarkedFilesWork {
  public:
    SendMarked(ui::Desktop& desktop, Line& line) : desktop_(desktop), line_(line) {}

    void run(ui::StatusTable& table,
             std::span<const varfile::FileListEntry* const> marked) override {
        std::vector<FileToSend> files;
        for (const varfile::FileListEntry* row : marked)
            files.push_back(FileToSend{row->diskName, row->kind});
        MovedBytesFigure figure(desktop_, line_, ui::TransferBar::Cancel);
        RowsOnScreen shown(desktop_, table, marked, figure);
        Sender(line_).send(files, shown);
        // Covers a file that was begun but got no end(); after a normal end() the figure is
        // already stopped and this does nothing.
        figure.stop();
    }

  private:
    ui::Desktop& desktop_;
    Line& line_;
};

}  // namespace

uint16_t sendScreen(ui::Desktop& desktop, Line& line, const app::AppState& settings) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.SendMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    // Checked before the scan, so a link that is not ready ends the command without a file list
    // being built.
    if (!linkReadyForTransfer(desktop, line, settings)) return 0;
    varfile::Catalogue catalogue;
    // Item 0 lists grouped files; any other item lists backups.
    if (!scanForList(desktop, item == 0 ? varfile::kFilterGrouped : varfile::kFilterBackup,
                     catalogue))
        return 0;
    SendMarked work(desktop, line);
    runMarkedFilesList(desktop, catalogue, {&ui::showSendBar, 'X', true}, work);
    return 0;
}

}  // namespace korvex::screens
