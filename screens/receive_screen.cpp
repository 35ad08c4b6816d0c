#include "screens/receive_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "screens/image_save_flow.h"
#include "link/line_driver.h"
#include "screens/link_ready_flow.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "link/screen_image_entry.h"
#include "platform/terminal/keyboard.h"
#include "platform/printer/printer_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "print/print_variables.h"
#include "print/printer_driver.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/status_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "screens/store_flow.h"
#include "varfile/var_file.h"
#include "varfile/var_types.h"

namespace korvex::link {

namespace {

// Rows kept free behind the variables: the separator and the group row.
constexpr int16_t kRowsAfterVariables = 2;
constexpr char kSeparatorName[] = "        ";
constexpr char kStoring[] = "Storing ";
constexpr int16_t kNameCol = 4;
constexpr int16_t kTypeCol = 13;
constexpr int16_t kStatusCol = 21;

// A row's size is a 16-bit count of bytes in the receive buffer.
size_t bytesOf(const ui::StatusListEntry& row) {
    return static_cast<uint16_t>(row.size);
}

// The visible row of a list row, or -1 when it is scrolled out of view.
int16_t visibleRowOf(int16_t index) {
    const int16_t r = static_cast<int16_t>(index - ui::listView.top);
    return r >= 0 && r < ui::kVisibleRows ? r : static_cast<int16_t>(-1);
}

void showStatus(int16_t index, LinkStatus s) {
    ui::statusList[index].status = s;
    const int16_t r = visibleRowOf(index);
    if (r >= 0) ui::showRowStatus(r, s);
}

// Whether the variable just announced is to be refused instead of taken: a
// backup is taken only in the BACKUP mode and is the only thing taken there;
// and nothing is taken that could not be stored whole, or that would leave
// no room in the row table for the row of a variable refused after it, the
// separator and the group row.
bool refuseAnnounced(const ReceiveEngine& engine, int16_t mode, varfile::FileKind kind,
                     int16_t rowsBefore) {
    const bool backup = kind == varfile::kind::kBackup;
    if (backup != (mode == receive_mode::kBackupFile)) return true;
    if (!engine.pendingStorable()) return true;
    return rowsBefore + 1 + 1 + kRowsAfterVariables > ui::kMaxStatusRows;
}

// The transfer, one step of the engine at a time; rows are added as
// variables are announced. True when it ended without a failure.
bool receiveRows(ReceiveEngine& engine, int16_t mode) {
    engine.reset();
    int16_t rows = 0;
    for (;;) {
        armAbort();
        const LinkStatus s = engine.receiveStep();
        disarmAbort();
        releaseLines();
        if (rows > 0) {
            const int16_t previous = static_cast<int16_t>(rows - 1);
            ui::statusList[previous].size = static_cast<int16_t>(engine.lastSize());
            showStatus(previous, s != status::kDone ? s : status::kReceived);
        }
        // A malformed variable is refused: the transfer ends, and the rows
        // before it are stored or printed.
        if (s == kMalformedVariable) return true;
        if (s != status::kDone) return false;
        if (!engine.pending()) return true;

        const varfile::FileKind kind = varfile::kindOfVarType(engine.pendingType());
        const bool refuse = refuseAnnounced(engine, mode, kind, rows);
        ui::addStatusRow(engine.lastName().c_str(), kind, statusWord(status::kReceiving));
        if (refuse) {
            armAbort();
            const LinkStatus r = refuseVariable();
            disarmAbort();
            releaseLines();
            ui::statusList[rows].size = 0;
            showStatus(rows, r != status::kDone ? r : status::kNotAccepted);
            return true;
        }
        ++rows;
    }
}

// Appends a row to the table without drawing it.
void appendRow(const char* name, varfile::FileKind kind, LinkStatus s) {
    ui::StatusListEntry& row = ui::statusList[ui::statusCount];
    row.status = s;
    row.kind = kind;
    row.size = 0;
    std::memset(row.name, 0, sizeof row.name);
    std::memcpy(row.name, name, strnlen(name, varfile::kMaxNameLength));
    ++ui::statusCount;
}

// The rows from the top of the list, as many as fit.
void showFirstRows() {
    ui::resetListView(ui::statusCount);
    for (int16_t i = 0; i <= ui::listView.bottom && i < ui::statusCount; ++i) {
        ui::writeStatusRow(i, i);
    }
    platform::presentScreen();
}

// A print-screen image received alone is saved as a TIFF or EPS file under
// its row's name, or skipped; the row's kind becomes that of the file. The
// image is the entry's data, wherever its header ends.
LinkStatus saveLoneImage() {
    ui::StatusListEntry& row = ui::statusList[0];
    const ScreenImage image = screenImageFromEntry(varfile::fileBuffer(), bytesOf(row));
    const int16_t choice = ui::PrtScrnSaveDialog();
    if (choice != 0 && choice != 1) return status::kSkipped;
    const bool tiff = choice == 0;
    row.kind = tiff ? varfile::kind::kTiff : varfile::kind::kEps;
    std::string name = std::string(row.name) + (tiff ? ".TIF" : ".EPS");
    const int16_t r = visibleRowOf(0);
    return tiff ? display_export::writeTiff(name, image, r, &row)
                : display_export::writeEps(name, image, r, &row);
}

// Mode " to Grouped File ": everything received goes into one group file,
// named by the user. The result for every row received.
LinkStatus storeGroup() {
    size_t total = 0;
    for (int16_t i = 0; i < ui::statusCount; ++i) {
        if (ui::statusList[i].status == status::kReceived) total += bytesOf(ui::statusList[i]);
    }
    if (total == 0) return status::kDone;
    if (ui::statusCount == 1 && ui::statusList[0].kind == varfile::kind::kLcd) {
        return saveLoneImage();
    }
    std::string name;
    if (ui::FilenameDialog(name) != 0) return status::kSkipped;
    appendRow(kSeparatorName, varfile::kind::kSeparator, status::kNoStatus);
    appendRow(name.c_str(), varfile::kind::kGrouped, status::kReceived);
    const int16_t groupRow = static_cast<int16_t>(ui::statusCount - 1);
    return varfile::storeVariables(name + ".47g", varfile::fileBuffer(), total,
                                   varfile::kind::kGrouped, groupRow, -1);
}

// Brings row index into view at the bottom when it is below the visible rows.
void scrollTo(int16_t index) {
    if (index <= ui::listView.top + ui::kVisibleRows - 1) return;
    ui::scrollWindow(ui::StatusWindow, 1, ui::LIGHTGRAY, ui::BLACK);
    ++ui::listView.top;
    const int16_t r = static_cast<int16_t>(ui::kVisibleRows - 1);
    const ui::StatusListEntry& row = ui::statusList[index];
    char shown[9] = "        ";
    for (size_t c = 0; c < varfile::kMaxNameLength && row.name[c] != 0; ++c) shown[c] = row.name[c];
    ui::setCursor(ui::StatusWindow, kNameCol, r);
    ui::putText(ui::StatusWindow, ui::LIGHTGRAY, ui::BLACK, shown);
    ui::setCursor(ui::StatusWindow, kTypeCol, r);
    ui::putText(ui::StatusWindow, ui::LIGHTGRAY, ui::BLACK, varfile::shortName(row.kind));
}

// The results after which no further row is stored or printed.
bool endsRowLoop(LinkStatus s) {
    return s == status::kPrinterError || s == status::kUserAbort || s == status::kNotAccepted ||
           s == status::kDiskError || s == status::kDiskFull;
}

// Goes through the rows, storing what was received; the row where it stopped.
int16_t disposeRows(int16_t mode, LinkStatus groupResult) {
    size_t position = 0;
    int16_t h = 0;
    for (; h < ui::statusCount; ++h) {
        scrollTo(h);
        ui::StatusListEntry& row = ui::statusList[h];
        const int16_t r = visibleRowOf(h);
        if (row.status != status::kReceived) {
            ui::showRowStatus(r, row.status);
            position += bytesOf(row);
            continue;
        }
        ui::setCursor(ui::StatusWindow, kStatusCol, r);
        ui::putText(ui::StatusWindow, ui::LIGHTGRAY, ui::BLACK, kStoring);
        platform::presentScreen();
        LinkStatus result = groupResult;
        if (mode == receive_mode::kBackupFile) {
            const std::string path = varfile::varFileName(row.name, row.kind);
            result = varfile::storeVariables(path, varfile::fileBuffer() + position, bytesOf(row),
                                             row.kind, h, r);
        }
        position += bytesOf(row);
        row.status = result;
        // The whole row again: a RENAME may have changed its name.
        ui::writeStatusRow(h, r);
        platform::presentScreen();
        if (mode == receive_mode::kBackupFile && endsRowLoop(result)) break;
    }
    return std::min<int16_t>(h, static_cast<int16_t>(ui::statusCount - 1));
}

// Mode " to Printer ": one row printed straight from the receive buffer, at
// the position, which moves past it (also past a variable that cannot be
// printed, so that the rows behind it still print). The row's result.
LinkStatus printRow(const ui::StatusListEntry& row, int16_t r, print::BufferPosition& position) {
    const print::PrinterKind printer = app::appState.printer;
    while (print::printerStatus() != platform::kPrinterReady) {
        if (ui::PrinterNotReadyBox() < 0) return status::kPrinterError;
    }
    // Armed, so that a printer that does not take the reset can be left with Esc.
    if (print::printerResetPending()) {
        armAbort();
        const LinkStatus reset = print::resetPrinter(printer);
        disarmAbort();
        if (reset != status::kDone) return status::kPrinterError;
    }
    for (;;) {
        const LinkStatus result =
            print::printVariables(print::kFromBuffer, row.kind, position, printer);
        disarmAbort();
        if (result != status::kPrinterError) return result;
        ui::showRowStatus(r, result);
        if (ui::PrinterErrorBox() < 0) return result;
        ui::showRowStatus(r, status::kPrinting);
    }
}

// Prints every row received intact, in order; a partly filled page is
// ejected at the end. The row where it stopped.
int16_t printRows() {
    size_t received = 0;
    for (int16_t i = 0; i < ui::statusCount; ++i) received += bytesOf(ui::statusList[i]);
    print::BufferPosition position{0, received};
    int16_t h = 0;
    int16_t lastPrinted = -1;
    for (; h < ui::statusCount; ++h) {
        scrollTo(h);
        ui::StatusListEntry& row = ui::statusList[h];
        const int16_t r = visibleRowOf(h);
        if (row.status != status::kReceived) {
            ui::showRowStatus(r, row.status);
            position.offset += bytesOf(row);
            continue;
        }
        ui::showRowStatus(r, status::kPrinting);
        row.status = printRow(row, r, position);
        ui::showRowStatus(r, row.status);
        lastPrinted = h;
        if (endsRowLoop(row.status)) break;
    }
    // Armed, so that a printer that does not take the form feed, or a print
    // command that does not end, can be left with Esc.
    armAbort();
    LinkStatus ended = print::endPrintJob(app::appState.printer);
    if (ended != status::kDone) {
        print::setPrinterResetPending(true);
        ended = abortRequested() ? status::kUserAbort : status::kPrinterError;
    }
    disarmAbort();
    // A job that cannot be delivered fails the last row printed, unless it
    // failed already.
    if (ended != status::kDone && lastPrinted >= 0 &&
        ui::statusList[lastPrinted].status == status::kDone) {
        ui::statusList[lastPrinted].status = ended;
        scrollTo(lastPrinted);
        ui::showRowStatus(visibleRowOf(lastPrinted), ended);
        if (ended == status::kPrinterError) ui::PrinterErrorBox();
    }
    return std::min<int16_t>(h, static_cast<int16_t>(ui::statusCount - 1));
}

void showNothingReceived() {
    ui::setCursor(ui::StatusWindow, kNameCol, 0);
    ui::putText(ui::StatusWindow, ui::LIGHTGRAY, ui::BLACK, "No files were received.");
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) return;
    }
}

// Browsing the finished rows with the highlight on row current.
void browseFrom(int16_t current) {
    ui::listView.count = ui::statusCount;
    ui::listView.last = static_cast<int16_t>(ui::statusCount - 1);
    ui::listView.bottom = static_cast<int16_t>(
        std::min<int>(ui::listView.top + ui::kVisibleRows - 1, ui::listView.last));
    ui::listView.current = std::clamp(current, ui::listView.top, ui::listView.bottom);
    ui::browseStatusList();
}

void runReceive(int16_t mode) {
    ui::showReceiveBar(mode);
    ui::startStatusList();
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);

    ui::ReadyForDataBox();
    platform::presentScreen();
    armAbort();
    const bool escaped = waitForPeer() != status::kDone;
    disarmAbort();
    ui::hideWindow(ui::InfoBoxWindow);

    bool intact = false;
    if (!escaped) {
        ui::ReceivingBox();
        platform::presentScreen();
        ReceiveEngine engine(varfile::fileBuffer(), kReceiveRoom);
        intact = receiveRows(engine, mode);
        ui::hideWindow(ui::InfoBoxWindow);
    }
    const int16_t received = ui::statusCount;
    showFirstRows();

    if (received == 0) {
        showNothingReceived();
    } else if (!intact) {
        // Nothing is stored after a failed transfer, not even the variables
        // that arrived intact.
        browseFrom(0);
    } else {
        if (mode == receive_mode::kPrinter) {
            browseFrom(printRows());
        } else {
            const LinkStatus groupResult =
                mode == receive_mode::kGroupedFile ? storeGroup() : status::kDone;
            browseFrom(disposeRows(mode, groupResult));
        }
    }
    ui::hideWindow(ui::StatusWindow);
    ui::showMainBar();
}

}  // namespace

uint16_t receiveScreen() {
    print::setPrintedLines(0);
    int16_t mode = -1;
    const uint16_t key = ui::openPullDown(ui::ReceiveMenu, mode);
    if (key != 0) return key;
    if (mode < 0) return 0;

    if (!linkReadyForTransfer()) return 0;
    runReceive(mode);
    return 0;
}

}  // namespace korvex::link
