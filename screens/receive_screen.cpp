#include "screens/receive_screen.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "export/image_save.h"
#include "link/line.h"
#include "link/receive_engine.h"
#include "link/receiver.h"
#include "link/screen_image_entry.h"
#include "platform/printer/printer_backend.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "print/print_job.h"
#include "print/printer_driver.h"
#include "screens/image_save_flow.h"
#include "screens/link_ready_flow.h"
#include "screens/moved_bytes_figure.h"
#include "screens/printer_not_ready.h"
#include "screens/row_reasons.h"
#include "screens/store_flow.h"
#include "state/app_state.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/status_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "varfile/var_file.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::link;  // NOLINT(google-build-using-namespace)

namespace {

constexpr int16_t kNameCol = 4;
constexpr int16_t kTypeCol = 13;
constexpr int16_t kStatusCol = 21;
constexpr char kStoring[] = "Storing ";

// The visible row of a list row, or -1 when it is scrolled out of view.
int16_t visibleRowOf(ui::Desktop& desktop, int16_t index) {
    const int16_t r = static_cast<int16_t>(index - desktop.listView.top);
    return r >= 0 && r < ui::kVisibleRows ? r : static_cast<int16_t>(-1);
}

void showStatus(ui::Desktop& desktop, int16_t index, LinkStatus s) {
    const int16_t r = visibleRowOf(desktop, index);
    if (r >= 0) ui::showRowStatus(desktop, r, s);
}

// The receiver's rows as the status list shows them, with the reason of each
// finished row: the one list of rows of a receive.
class ReceivedRows final : public ui::StatusRows {
  public:
    explicit ReceivedRows(Receiver& receiver) : receiver_(receiver) {}

    int count() const override { return static_cast<int>(receiver_.rows().size()); }
    const char* name(int index) const override { return row(index).name.c_str(); }
    varfile::FileKind kind(int index) const override { return row(index).kind; }
    LinkStatus status(int index) const override { return row(index).status; }
    const std::string& reason(int index) const override {
        static const std::string kNone;
        const auto i = static_cast<size_t>(index);
        return i < reasons_.size() ? reasons_[i] : kNone;
    }
    void setReason(int index, std::string text) override {
        const auto i = static_cast<size_t>(index);
        if (reasons_.size() <= i) reasons_.resize(i + 1);
        reasons_[i] = std::move(text);
    }

    ReceivedRow& row(int index) const { return receiver_.rows()[static_cast<size_t>(index)]; }
    Receiver& receiver() const { return receiver_; }

  private:
    Receiver& receiver_;
    std::vector<std::string> reasons_;
};

ReceiveMode modeOf(int mode) {
    switch (mode) {
        case receive_mode::kBackupFile:
            return ReceiveMode::Backup;
        case receive_mode::kPrinter:
            return ReceiveMode::Printer;
        default:
            return ReceiveMode::Group;
    }
}

// The status list shows the receiver's rows as they come, and the bytes
// moved while a row's variable moves.
class RowsOnScreen final : public ReceiveWatcher {
  public:
    RowsOnScreen(ui::Desktop& desktop, ReceivedRows& rows, FailureWatch& failures,
                 MovedBytesFigure& figure)
        : desktop_(desktop), rows_(rows), failures_(failures), figure_(figure) {}

    bool started() override {
        ui::hideWindow(desktop_.InfoBoxWindow);
        ui::ReceivingBox(desktop_);
        platform::presentScreen();
        return true;
    }

    void announced(size_t, const ReceivedRow&) override {
        ui::showAddedStatusRow(desktop_, rows_, statusWord(status::kReceiving));
        figure_.start();
    }
    void finished(size_t index, const ReceivedRow& row) override {
        figure_.stop();
        const auto i = static_cast<int16_t>(index);
        showStatus(desktop_, i, row.status);
        noteRowReason(rows_, i, RowWork::kReceive, failures_.take());
    }

  private:
    ui::Desktop& desktop_;
    ReceivedRows& rows_;
    FailureWatch& failures_;
    MovedBytesFigure& figure_;
};

// The rows from the top of the list, as many as fit.
void showFirstRows(ui::Desktop& desktop, const ui::StatusRows& table) {
    ui::resetListView(desktop, table.count());
    for (int16_t i = 0; i <= desktop.listView.bottom && i < table.count(); ++i) {
        ui::writeStatusRow(desktop, table, i, i);
    }
    platform::presentScreen();
}

varfile::SaveResult saveImageAs(ImageFormat format, const std::string& fileName,
                                const ScreenImage& picture, varfile::NameConflict& conflict) {
    return display_export::saveImage(format, fileName, picture, conflict);
}

// Mode " to Grouped File ": everything received goes into one group file,
// named by the user; a print-screen image received alone is saved as a
// TIFF or EPS file under its row's name, or skipped. The receiver's rows
// then hold the result for every row received; the one store's file failure
// is every row's.
FailureCause storeGroup(ui::Desktop& desktop, Receiver& receiver, FailureWatch& failures,
                        ui::RememberedChoices& remembered) {
    if (!receiver.anythingReceived()) return {};
    if (receiver.loneImage()) {
        const ui::PrtScrnChoice choice = ui::PrtScrnSaveDialog(desktop, remembered.prtScrnSave);
        if (choice == ui::PrtScrnChoice::Skip) {
            receiver.skipStore();
            return {};
        }
        ImageSaveDialogs dialogs(desktop, remembered, visibleRowOf(desktop, 0));
        receiver.storeLoneImage(
            choice == ui::PrtScrnChoice::Tiff ? ImageFormat::Tiff : ImageFormat::Eps, &saveImageAs,
            dialogs);
        return failures.take();
    }
    std::string name;
    if (ui::FilenameDialog(desktop, name) != 0) {
        receiver.skipStore();
        return {};
    }
    // The store adds the separator and the group row; the rows loop shows
    // what it made of them.
    StoreDialogs dialogs(desktop, remembered);
    receiver.storeGroup(name, dialogs);
    return failures.take();
}

// Brings row index into view at the bottom when it is below the visible rows.
void scrollTo(ui::Desktop& desktop, const ui::StatusRows& table, int16_t index) {
    if (index <= desktop.listView.top + ui::kVisibleRows - 1) return;
    ui::scrollWindow(desktop.StatusWindow, 1, ui::LIGHTGRAY, ui::BLACK);
    ++desktop.listView.top;
    const int16_t r = static_cast<int16_t>(ui::kVisibleRows - 1);
    const char* name = table.name(index);
    char shown[9] = "        ";
    for (size_t c = 0; c < varfile::kMaxNameLength && name[c] != 0; ++c) shown[c] = name[c];
    ui::setCursor(desktop.StatusWindow, kNameCol, r);
    ui::putText(desktop.StatusWindow, ui::LIGHTGRAY, ui::BLACK, shown);
    ui::setCursor(desktop.StatusWindow, kTypeCol, r);
    ui::putText(desktop.StatusWindow, ui::LIGHTGRAY, ui::BLACK,
                varfile::shortName(table.kind(index)));
}

// Goes through the rows, storing what was received; the row where it stopped.
// A backup's rows are stored one by one, each with its own file failure; the
// rows of a group were stored at once (stored marks them) and take
// groupCause, the failure of their one store.
int16_t disposeRows(ui::Desktop& desktop, ReceivedRows& table, const std::vector<bool>& stored,
                    FailureWatch& failures, const FailureCause& groupCause,
                    ui::RememberedChoices& remembered) {
    Receiver& receiver = table.receiver();
    const bool backup = receiver.mode() == ReceiveMode::Backup;
    int16_t h = 0;
    for (; h < table.count(); ++h) {
        scrollTo(desktop, table, h);
        const ReceivedRow& row = table.row(h);
        const int16_t r = visibleRowOf(desktop, h);
        const bool toStore =
            backup ? row.status == status::kReceived : stored[static_cast<size_t>(h)];
        if (!toStore) {
            ui::showRowStatus(desktop, r, row.status);
            continue;
        }
        ui::setCursor(desktop.StatusWindow, kStatusCol, r);
        ui::putText(desktop.StatusWindow, ui::LIGHTGRAY, ui::BLACK, kStoring);
        platform::presentScreen();
        if (backup) {
            StoreDialogs dialogs(desktop, remembered, r);
            receiver.storeRow(static_cast<size_t>(h), dialogs);
        }
        noteRowReason(table, h, RowWork::kReceive, backup ? failures.take() : groupCause);
        // The whole row again: a RENAME may have changed its name.
        ui::writeStatusRow(desktop, table, h, r);
        platform::presentScreen();
        if (backup && Receiver::endsRowLoop(row.status)) break;
    }
    return std::min<int16_t>(h, static_cast<int16_t>(table.count() - 1));
}

// Mode " to Printer ": one row printed straight from the receive buffer, at
// the position, which moves past it (also past a variable that cannot be
// printed, so that the rows behind it still print). The row's result.
// The print job's rows on the status rows of the variables they print.
class ReceivePrintWatcher : public PrinterNotReadyPrompt {
  public:
    ReceivePrintWatcher(ui::Desktop& desktop, ReceivedRows& table,
                        const platform::PrinterBackend& printer)
        : PrinterNotReadyPrompt(desktop, printer), table_(table) {
        failures_.watchPrinter(&printer);
    }

    std::vector<int16_t> rowOf;

    void printing(size_t i, const print::PrintRow&) override {
        scrollTo(desktop_, table_, rowOf[i]);
        ui::showRowStatus(desktop_, visibleRowOf(desktop_, rowOf[i]), status::kPrinting);
    }
    void printed(size_t i, const print::PrintRow& row) override {
        table_.row(rowOf[i]).status = row.status;
        noteRowReason(table_, rowOf[i], RowWork::kPrint, failures_.take());
        ui::showRowStatus(desktop_, visibleRowOf(desktop_, rowOf[i]), row.status);
    }
    bool retryPrinterError(size_t i, const print::PrintRow& row) override {
        printed(i, row);
        if (ui::PrinterErrorBox(desktop_) < 0) return false;
        printing(i, row);
        return true;
    }
    void endFailedRow(size_t i, const print::PrintRow& row) override {
        scrollTo(desktop_, table_, rowOf[i]);
        printed(i, row);
        if (row.status == status::kPrinterError) ui::PrinterErrorBox(desktop_);
    }

  private:
    ReceivedRows& table_;
    FailureWatch failures_;
};

// Prints every variable received intact, in one job, from the receiver's
// bytes at the receiver's offsets; the row to browse from.
int16_t printRows(ui::Desktop& desktop, ReceivedRows& table, print::PrinterKind kind,
                  platform::PrinterBackend& printer) {
    const Receiver& receiver = table.receiver();
    // Taken before any row gets its print result in place of Received.
    const std::span<const uint8_t> received = receiver.receivedBytes();
    ReceivePrintWatcher watcher(desktop, table, printer);
    print::PrintJob job(kind, printer, watcher);
    int16_t h = 0;
    for (; h < table.count(); ++h) {
        scrollTo(desktop, table, h);
        const ReceivedRow& row = receiver.rows()[static_cast<size_t>(h)];
        if (row.status != status::kReceived) {
            ui::showRowStatus(desktop, visibleRowOf(desktop, h), row.status);
            continue;
        }
        watcher.rowOf.push_back(h);
        size_t at = row.offset;
        job.addReceived(received, at, row.kind, row.name);
        if (job.ended()) break;
    }
    job.finish();
    return std::min<int16_t>(h, static_cast<int16_t>(table.count() - 1));
}

void showNothingReceived(ui::Desktop& desktop) {
    ui::setCursor(desktop.StatusWindow, kNameCol, 0);
    ui::putText(desktop.StatusWindow, ui::LIGHTGRAY, ui::BLACK, "No files were received.");
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) return;
    }
}

// Browsing the finished rows with the highlight on row current.
void browseFrom(ui::Desktop& desktop, ui::StatusRows& table, int current) {
    noteUnexplainedRows(table, RowWork::kReceive);
    desktop.listView.count = table.count();
    desktop.listView.last = static_cast<int16_t>(table.count() - 1);
    desktop.listView.bottom = static_cast<int16_t>(
        std::min<int>(desktop.listView.top + ui::kVisibleRows - 1, desktop.listView.last));
    desktop.listView.current = std::clamp(current, desktop.listView.top, desktop.listView.bottom);
    ui::browseStatusList(desktop, table);
}

void runReceive(ui::Desktop& desktop, Line& line, int mode, print::PrinterKind kind,
                platform::PrinterBackend& printer, ui::RememberedChoices& remembered) {
    ui::showReceiveBar(desktop, mode);
    ui::startStatusList(desktop);
    ui::showWindow(desktop.StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);

    ui::ReadyForDataBox(desktop);
    platform::presentScreen();
    Receiver receiver(line, modeOf(mode));
    ReceivedRows table(receiver);
    MovedBytesFigure figure(desktop, line, ui::TransferBar::Receive);
    FailureWatch failures;
    RowsOnScreen shown(desktop, table, failures, figure);
    const bool intact = receiver.receive(&shown);
    figure.stop();
    ui::hideWindow(desktop.InfoBoxWindow);
    const int received = table.count();
    showFirstRows(desktop, table);

    if (received == 0) {
        showNothingReceived(desktop);
    } else if (!intact) {
        // Nothing is stored after a failed transfer, not even the variables
        // that arrived intact.
        browseFrom(desktop, table, 0);
    } else if (mode == receive_mode::kPrinter) {
        browseFrom(desktop, table, printRows(desktop, table, kind, printer));
    } else {
        // The rows the rows loop stores (a backup's) or shows stored (a
        // group's, stored at once): those received intact, and the group row
        // the store adds behind them.
        std::vector<bool> stored;
        for (const ReceivedRow& row : receiver.rows())
            stored.push_back(row.status == status::kReceived);
        const FailureCause groupCause = mode == receive_mode::kGroupedFile
                                            ? storeGroup(desktop, receiver, failures, remembered)
                                            : FailureCause{};
        for (size_t i = stored.size(); i < receiver.rows().size(); ++i)
            stored.push_back(receiver.rows()[i].kind == varfile::kind::kGrouped);
        browseFrom(desktop, table,
                   disposeRows(desktop, table, stored, failures, groupCause, remembered));
    }
    ui::hideWindow(desktop.StatusWindow);
    ui::showMainBar(desktop);
}

}  // namespace

uint16_t receiveScreen(ui::Desktop& desktop, Line& line, const app::AppState& settings,
                       platform::PrinterBackend& printer, ui::RememberedChoices& remembered) {
    int mode = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.ReceiveMenu, mode);
    if (key != 0) return key;
    if (mode < 0) return 0;

    if (!linkReadyForTransfer(desktop, line, settings)) return 0;
    runReceive(desktop, line, mode, settings.printer, printer, remembered);
    return 0;
}

}  // namespace korvex::screens
