#include "screens/copy_display_screen.h"

#include <string>

#include "link/line.h"
#include "link/line_driver.h"
#include "link/screen_image.h"
#include "link/screen_request.h"
#include "link/status_reasons.h"
#include "platform/printer/printer_backend.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "print/image_print.h"
#include "print/printer_driver.h"
#include "screens/image_save_flow.h"
#include "screens/link_ready_flow.h"
#include "screens/printer_not_ready.h"
#include "state/app_state.h"
#include "types/link_status.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/status_list.h"
#include "ui/window.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::display_export;  // NOLINT(google-build-using-namespace)

namespace {

using link::LinkStatus;
namespace status = link::status;

constexpr int kTypeCol = 13;
constexpr int kStatusCol = 21;

// The name every copy is offered under.
constexpr char kDefaultName[] = "COPYDISP";

const char* const kTypeTexts[] = {"SMALL", "LARGE", "TIFF", "EPS"};

void putAt(ui::Desktop& desktop, int col, int row, const char* text) {
    ui::setCursor(desktop.StatusWindow, col, row);
    ui::putText(desktop.StatusWindow, ui::LIGHTGRAY, ui::BLACK, text);
    platform::presentScreen();
}

// Prints the picture framed, at the scale of the destination. Every print
// starts on a fresh page and ends with its page ejected.
LinkStatus printPicture(ui::Desktop& desktop, print::PrinterKind kind,
                        platform::PrinterBackend& backend, int scale, int row,
                        const link::ScreenImage& picture) {
    print::Printer printer(kind, backend);
    while (printer.status() != platform::kPrinterReady) {
        if (printerNotReadyBox(desktop, backend) != 0) return status::kPrinterError;
    }
    putAt(desktop, kStatusCol, row, "Printing ");
    const print::FramedImage framed = print::frameImage(picture.data(), picture.size(), true);

    const link::ArmedAbort armed;
    bool ok = true;
    if (printer.resetPending()) ok = printer.resetPrinter() == status::kDone;
    if (ok) ok = printer.printBlankLine() == status::kDone;
    if (ok) ok = print::printFramedImage(framed, static_cast<int16_t>(scale), printer) == 0;
    if (ok) ok = printer.formFeed() == status::kDone;
    printer.setPrintedLines(0);
    if (ok) ok = printer.endPrintJob() == status::kDone;
    if (ok) return status::kDone;

    // Whatever the printer was left in the middle of, the next print starts
    // with a reset.
    printer.setResetPending(true);
    const LinkStatus failed = link::abortRequested() ? status::kUserAbort : status::kPrinterError;
    printer.formFeed();
    printer.setPrintedLines(0);
    printer.endPrintJob();
    return failed;
}

// Asks for the file name (COPYDISP offered) and saves the picture.
LinkStatus savePicture(ui::Desktop& desktop, int destination, int row,
                       const link::ScreenImage& picture, ui::RememberedChoices& remembered) {
    std::string typed;
    if (ui::FilenameDialog(desktop, typed, kDefaultName) != 0) return status::kSkipped;
    ui::setRowName(desktop, typed.c_str(), row);
    putAt(desktop, kStatusCol, row, "Storing  ");
    if (destination == kToTiffFile) {
        std::string name = typed + ".TIF";
        return writeTiff(desktop, name, picture, row, remembered);
    }
    std::string name = typed + ".EPS";
    return writeEps(desktop, name, picture, row, remembered);
}

// One copy of the display on visible row `row`.
// A copy for the printer goes to one of kind.
LinkStatus copyOnce(ui::Desktop& desktop, link::Line& line, print::PrinterKind kind,
                    platform::PrinterBackend& printer, int destination, int row,
                    ui::RememberedChoices& remembered) {
    ui::setRowName(desktop, kDefaultName, row);
    putAt(desktop, kTypeCol, row, kTypeTexts[destination]);
    putAt(desktop, kStatusCol, row, "Receiving");

    link::ScreenImage picture{};
    LinkStatus result;
    {
        const link::ArmedAbort armed;
        result = link::requestScreenImage(line, picture);
    }
    line.releaseLines();
    if (result != status::kDone) return result;

    if (destination == kToPrinterSmall || destination == kToPrinterLarge)
        return printPicture(desktop, kind, printer, destination, row, picture);
    return savePicture(desktop, destination, row, picture, remembered);
}

void runCopies(ui::Desktop& desktop, link::Line& line, print::PrinterKind kind,
               platform::PrinterBackend& printer, int destination,
               ui::RememberedChoices& remembered) {
    ui::showCopyDisplayBar(desktop, destination);
    ui::clearWindow(desktop.StatusWindow, &desktop.StatusWindow->ownColours, ui::LIGHTGRAY,
                    ui::BLACK, -1);
    ui::showWindow(desktop.StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    // The rows of this visit are kept nowhere but on the screen: the newest
    // is on the last visible row once the window is full.
    int rows = 0;
    link::FailureWatch failures;
    failures.watchPrinter(&printer);
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) break;
        if (key != 'C' && key != platform::keys::kF1) continue;
        if (rows > ui::kVisibleRows - 1) {
            ui::scrollWindow(desktop.StatusWindow, 1, ui::LIGHTGRAY, ui::BLACK);
            --rows;
        }
        ui::showRowReason(desktop, "", "");
        const LinkStatus result =
            copyOnce(desktop, line, kind, printer, destination, rows, remembered);
        ui::showRowStatus(desktop, rows, result);
        // The rows are not browsed: the newest copy's reason stays until the
        // next copy starts.
        ui::showRowReason(desktop, "",
                          link::statusReason(result, link::RowWork::kAny, failures.take()));
        ++rows;
    }
    ui::hideWindow(desktop.StatusWindow);
    ui::showMainBar(desktop);
}

}  // namespace

uint16_t copyDisplay(ui::Desktop& desktop, link::Line& line, const app::AppState& settings,
                     platform::PrinterBackend& printer, ui::RememberedChoices& remembered) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.CopyDisplayMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    if (!linkReadyForTransfer(desktop, line, settings)) return 0;
    runCopies(desktop, line, settings.printer, printer, item, remembered);
    return 0;
}

}  // namespace korvex::screens
