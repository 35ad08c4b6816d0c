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
    RowsOnScreen(ui::StatusTable& table, const std::vector<const varfile::FileListEntry*>& rows,
                 MovedBytesFigure& figure)
        : table_(table), rows_(rows), figure_(figure) {}

    bool begin(size_t index, FileToSend&, LinkStatus&) override {
        const varfile::FileListEntry& row = *rows_[index];
        visibleRow_ = ui::addStatusRow(table_, row.displayName, row.kind, "Sending");
        if (visibleRow_ < 0) return false;
        figure_.start();
        return true;
    }
    void end(size_t, LinkStatus result) override {
        figure_.stop();
        table_.back().status = result;
        noteRowReason(table_, static_cast<int16_t>(table_.count() - 1), RowWork::kAny,
                      failures_.take());
        ui::showRowStatus(visibleRow_, result);
    }

  private:
    FailureWatch failures_;
    ui::StatusTable& table_;
    const std::vector<const varfile::FileListEntry*>& rows_;
    MovedBytesFigure& figure_;
    int visibleRow_ = -1;
};

void transmit(Line& line, varfile::Catalogue& catalogue) {
    if (!ui::anyIncluded())
        catalogue[static_cast<size_t>(ui::listView.current)].entry.include = 0xFF;
    ui::saveListView();
    ui::StatusTable sent;
    ui::startStatusList(sent);
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    std::vector<FileToSend> files;
    std::vector<const varfile::FileListEntry*> marked;
    for (const varfile::CatalogueRow& listed : catalogue) {
        const varfile::FileListEntry& row = listed.entry;
        if (!row.include) continue;
        files.push_back(FileToSend{row.diskName, row.kind});
        marked.push_back(&row);
    }
    MovedBytesFigure figure(line, ui::TransferBar::Cancel);
    RowsOnScreen shown(sent, marked, figure);
    Sender(line).send(files, shown);
    figure.stop();

    ui::browseStatusList(sent);
    ui::restoreListView();
    ui::showSendBar();
    ui::hideWindow(ui::StatusWindow);
    ui::drawSelectionList();
}

void runList(Line& line, varfile::Catalogue& catalogue) {
    ui::showSendBar();
    CatalogueList list(catalogue);
    list.show();
    ui::resetListView(list.rowCount());
    ui::showWindow(ui::ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    ui::drawSelectionList();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        switch (key) {
            case platform::screen_keys::kEnter:
            case 'S':
            case platform::keys::kF2:
                ui::toggleIncludeExclusive();
                break;
            case 'X':
            case platform::keys::kF1:
                transmit(line, catalogue);
                break;
            case platform::screen_keys::kEsc:
            case platform::keys::kTerminateKey:
                ui::hideWindow(ui::ListWindow);
                ui::showMainBar();
                return;
            default:
                ui::navigateList(ui::kSelectionList, key);
                break;
        }
    }
}

}  // namespace

uint16_t sendScreen(Line& line, const app::AppState& settings) {
    int item = -1;
    const uint16_t key = ui::openPullDown(ui::SendMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    if (!linkReadyForTransfer(line, settings)) return 0;
    ui::SearchingBox();
    varfile::Catalogue catalogue;
    const int16_t count = varfile::scanVarFiles(
        item == 0 ? varfile::kFilterGrouped : varfile::kFilterBackup, catalogue);
    ui::hideWindow(ui::InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox(platform::dosGetCurrentDir());
        return 0;
    }
    runList(line, catalogue);
    return 0;
}

}  // namespace korvex::screens
