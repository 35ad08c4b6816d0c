#include "screens/send_screen.h"

#include <string>
#include <vector>

#include "link/line.h"
#include "link/sender.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "screens/file_list_screen.h"
#include "screens/link_ready_flow.h"
#include "screens/moved_bytes_figure.h"
#include "screens/row_reasons.h"
#include "state/app_state.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/selection_list.h"
#include "ui/status_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"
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
                 const std::vector<const varfile::FileListEntry*>& rows, MovedBytesFigure& figure)
        : desktop_(desktop), table_(table), rows_(rows), figure_(figure) {}

    bool begin(size_t index, FileToSend&, LinkStatus&) override {
        const varfile::FileListEntry& row = *rows_[index];
        visibleRow_ = ui::addStatusRow(desktop_, table_, row.displayName, row.kind, "Sending");
        if (visibleRow_ < 0) return false;
        figure_.start();
        return true;
    }
    void end(size_t, LinkStatus result) override {
        figure_.stop();
        table_.back().status = result;
        noteRowReason(table_, static_cast<int16_t>(table_.count() - 1), RowWork::kAny,
                      failures_.take());
        ui::showRowStatus(desktop_, visibleRow_, result);
    }

  private:
    ui::Desktop& desktop_;
    FailureWatch failures_;
    ui::StatusTable& table_;
    const std::vector<const varfile::FileListEntry*>& rows_;
    MovedBytesFigure& figure_;
    int visibleRow_ = -1;
};

void transmit(ui::Desktop& desktop, Line& line, varfile::Catalogue& catalogue) {
    if (!ui::anyIncluded(desktop))
        catalogue[static_cast<size_t>(desktop.listView.current)].entry.include = 0xFF;
    ui::saveListView(desktop);
    ui::StatusTable sent;
    ui::startStatusList(desktop, sent);
    ui::showWindow(desktop.StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar(desktop);

    std::vector<FileToSend> files;
    std::vector<const varfile::FileListEntry*> marked;
    for (const varfile::CatalogueRow& listed : catalogue) {
        const varfile::FileListEntry& row = listed.entry;
        if (!row.include) continue;
        files.push_back(FileToSend{row.diskName, row.kind});
        marked.push_back(&row);
    }
    MovedBytesFigure figure(desktop, line, ui::TransferBar::Cancel);
    RowsOnScreen shown(desktop, sent, marked, figure);
    Sender(line).send(files, shown);
    figure.stop();

    ui::browseStatusList(desktop, sent);
    ui::restoreListView(desktop);
    ui::showSendBar(desktop);
    ui::hideWindow(desktop.StatusWindow);
    ui::drawSelectionList(desktop);
}

void runList(ui::Desktop& desktop, Line& line, varfile::Catalogue& catalogue) {
    ui::showSendBar(desktop);
    CatalogueList list(desktop, catalogue);
    list.show();
    ui::resetListView(desktop, list.rowCount());
    ui::showWindow(desktop.ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    ui::drawSelectionList(desktop);
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        switch (key) {
            case platform::screen_keys::kEnter:
            case 'S':
            case platform::keys::kF2:
                ui::toggleIncludeExclusive(desktop);
                break;
            case 'X':
            case platform::keys::kF1:
                transmit(desktop, line, catalogue);
                break;
            case platform::screen_keys::kEsc:
            case platform::keys::kTerminateKey:
                ui::hideWindow(desktop.ListWindow);
                ui::showMainBar(desktop);
                return;
            default:
                ui::navigateList(desktop, ui::kSelectionList, key);
                break;
        }
    }
}

}  // namespace

uint16_t sendScreen(ui::Desktop& desktop, Line& line, const app::AppState& settings) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.SendMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    if (!linkReadyForTransfer(desktop, line, settings)) return 0;
    ui::SearchingBox(desktop);
    varfile::Catalogue catalogue;
    const int16_t count = varfile::scanVarFiles(
        item == 0 ? varfile::kFilterGrouped : varfile::kFilterBackup, catalogue);
    ui::hideWindow(desktop.InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox(desktop, platform::dosGetCurrentDir());
        return 0;
    }
    runList(desktop, line, catalogue);
    return 0;
}

}  // namespace korvex::screens
