#include "app/program.h"

#include <new>
#include <string>

#include "app/command_line.h"
#include "app/config.h"
#include "app/run_state.h"
#include "link/line_driver.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/files/files.h"
#include "platform/files/install_paths.h"
#include "platform/printer/printer_map.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "screens/main_menu.h"
#include "state/app_state.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/disk_error_dialog.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/window.h"

namespace korvex::app {

namespace {

int createWindows(ui::Desktop& desktop) {
    if (ui::createMainMenus(desktop) < 0) return -1;
    if (ui::createListWindows(desktop) < 0) return -1;
    if (ui::createBoxWindows(desktop) < 0) return -1;
    ui::drawMainScreen(desktop);
    if (ui::captureDesktop(desktop, 80, 25) < 0) return -1;
    return 0;
}

}  // namespace

int startUp(int argc, const char* const* argv, Run& run) {
    run.settings.startDir = platform::dosGetCurrentDir();
    run.settings.dataDir = run.settings.startDir;

    run.settings.portReady = 0;
    link::disarmAbort();

    ui::initDisplay(run.desktop);
    ui::setTextMode(run.desktop);
    ui::hideCursor(run.desktop);
    // Pastes marked for the whole run: a paste where no field is open is
    // then dropped, never taken as keys that answer a menu or a box.
    platform::terminal().setBracketedPaste(true);
    run.displayTaken = true;

    run.breaks.ignore();
    link::installKeyboardHook();
    link::startLinkTimer();
    run.hooksInstalled = true;

    // A device failure is asked about in the disk-error dialog from here on.
    run.files.setPrompt(&run.diskErrorQuestion);

    run.settings.printer = print::kEpson;
    run.settings.port = 1;
    run.config.read(run.settings);
    applyCommandLine(argc, argv, run.settings);

    run.settings.portReady = 0;
    if (run.line.open(run.settings.port) == link::status::kDone) run.settings.portReady = 1;
    if (!run.printer) run.printer = platform::openConfiguredPrinter();

    try {
        if (createWindows(run.desktop) < 0) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

void shutDown(Run& run) {
    if (run.settings.portReady) {
        run.line.close();
        run.settings.portReady = 0;
    }
    if (run.printer) {
        run.printer->close();  // an unfinished job is ended
        run.printer.reset();
    }
    if (run.hooksInstalled) {
        link::removeKeyboardHook();
        run.breaks.restore();
        run.hooksInstalled = false;
    }
    if (run.displayTaken) {
        ui::restoreDisplay(run.desktop);
        platform::presentScreen();
        platform::terminal().setBracketedPaste(false);
        platform::terminal().restore();
        run.displayTaken = false;
    }
    // The configuration goes into the directory it was read in, held open
    // since then, whichever directory is current now.
    platform::dosSetCurrentDir(run.settings.startDir);
    run.config.write(run.settings);
}

void printVersion(std::FILE* out) {
    std::fputs("KORVEX 1.0\n", out);
    // The licence is where the package installed it, or in the source tree.
    const std::string licence = platform::installedDocFile("copyright");
    std::fprintf(out, "Copyright (C) 2026 the KORVEX authors. MIT licence: see %s.\n",
                 licence.empty() ? "LICENSE" : licence.c_str());
    std::fflush(out);
}

int runProgram(int argc, const char* const* argv, std::FILE* out,
               const screens::OtherMenuKey& otherKey) {
    ui::Desktop desktop{platform::terminal().video(), platform::terminal()};
    Run run{desktop};
    return runProgram(run, argc, argv, out, otherKey);
}

int runProgram(Run& run, int argc, const char* const* argv, std::FILE* out,
               const screens::OtherMenuKey& otherKey) {
    // Each choice dialog offers first what was chosen last in this run, on
    // whichever visit of whichever screen that was.
    ui::RememberedChoices remembered;
    int started = -1;
    try {
        started = startUp(argc, argv, run);
    } catch (const std::bad_alloc&) {
        started = -1;
    }
    if (started < 0) {
        shutDown(run);
        std::fputs("Not enough available memory to run program.\n\n", out);
        printVersion(out);
        return kExitOutOfMemory;
    }
    screens::runMainMenu(run.desktop, run.line, run.settings, *run.printer, remembered, otherKey);
    shutDown(run);
    printVersion(out);
    return kExitOk;
}

}  // namespace korvex::app
