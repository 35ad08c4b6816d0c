// The whole run of the program: start-up, the main menu loop and shut-down.
#pragma once

#include <cstdio>
#include <memory>

#include "app/config.h"
#include "link/line.h"
#include "link/line_driver.h"
#include "platform/files/files.h"
#include "platform/printer/printer_backend.h"
#include "screens/main_menu.h"
#include "state/app_state.h"
#include "ui/desktop.h"
#include "ui/disk_error_dialog.h"

namespace korvex::app {

constexpr int kExitOk = 0;
constexpr int kExitOutOfMemory = 255;

// What one run of the program owns: its file layer (in use while the run
// lives, on the file system of the one before it), the link, the settings
// the screens and the command line share, the configuration they came from
// and go back to, and what start-up has taken so far, so that shutDown gives
// back exactly that; and the desktop it draws on, which its holder owns.
struct Run {
    ui::Desktop& desktop;
    // What start-up gives the file layer to ask after a device failure.
    ui::DiskErrorQuestion diskErrorQuestion{desktop};
    platform::Files files{platform::fileSystem()};
    const platform::FilesInUse filesInUse{files};
    link::Line line;
    // The printer the screens print on: the one KORVEX_PRINTER names, opened
    // at start-up unless the run was given one before; closed at shut-down.
    std::unique_ptr<platform::PrinterBackend> printer;
    AppState settings;
    Configuration config;

    link::BreakSignals breaks;
    bool hooksInstalled = false;
    bool displayTaken = false;
};

// Runs the program on the terminal backend already chosen (platform::
// setTerminal), on a desktop of its own over the video memory. The version
// line and messages go to out. Returns the exit status. A key of the main
// menu that opens no pull-down goes to otherKey.
int runProgram(int argc, const char* const* argv, std::FILE* out,
               const screens::OtherMenuKey& otherKey = {});
// The same in a run the caller holds, which keeps the settings as the run
// left them.
int runProgram(Run& run, int argc, const char* const* argv, std::FILE* out,
               const screens::OtherMenuKey& otherKey = {});

// Brings the machine into the state the screens rely on, with run.line open
// on the configured port when it can be had. 0, or -1 when memory for a menu
// or window could not be had.
int startUp(int argc, const char* const* argv, Run& run);

// Undoes the start-up in a fixed order (line closed); safe to call after a
// partial start-up and more than once.
void shutDown(Run& run);

// Writes the version line and the notice that ends every run.
void printVersion(std::FILE* out);

}  // namespace korvex::app
