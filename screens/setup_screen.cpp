#include "screens/setup_screen.h"

#include <array>
#include <cstdint>
#include <string>

#include "link/line.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "state/app_state.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/list_windows.h"
#include "ui/message_boxes.h"
#include "ui/window.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::app;  // NOLINT(google-build-using-namespace)

namespace {

// Where the texts go, as positions inside ListWindow (border included).
constexpr int16_t kHeadingCol = 8;
constexpr int16_t kLabelCol = 10;
constexpr int16_t kValueCol = 27;
constexpr int16_t kHeadingRow = 1;
constexpr int16_t kPortRow = 3;
constexpr int16_t kPrinterRow = 4;
constexpr int16_t kDirLabelRow = 5;
constexpr int16_t kDirRow = 6;
constexpr int16_t kDirRowLength = 68;
constexpr int16_t kOptionCol = 23;
constexpr int16_t kSeparatorRow = 8;
constexpr int16_t kFirstOptionRow = kSeparatorRow + 1;

struct SetupOption {
    const char* line;  // 33 characters
    uint16_t hotKey;   // the screen key that chooses it (upper case)
    int16_t hotIndex;  // where that key's character stands in the line
};

// These numbers are positions in kOptions, and perform chooses the action by them, so a change in
// the order of the table must be made here too. The port options have to stay first, because the
// port number is worked out from the index.
constexpr int16_t kPortOptions = 4;
constexpr int16_t kEpsonOption = 4;
constexpr int16_t kLaserJetOption = 5;
constexpr int16_t kPathOption = 6;
constexpr int16_t kExitOption = 7;
constexpr int16_t kOptionCount = 8;

// hotIndex counts from 0 and includes the two leading spaces: in the first line "LPT" fills 18 to
// 20, so the '1' stands at 21. For Exit the marked character is the small x at 3, while the key
// compared is the capital 'X'.
constexpr std::array<SetupOption, kOptionCount> kOptions{{
    {"  Use Serial Port LPT1           ", '1', 21},
    {"  Use Serial Port LPT2           ", '2', 21},
    {"  Use Serial Port LPT3           ", '3', 21},
    {"  Use Serial Port LPT4           ", '4', 21},
    {"  Printer is EPSON Compatible    ", 'E', 13},
    {"  Printer is LASERJET Compatible ", 'L', 13},
    {"  Modify Data Directory Pathname ", 'P', 24},
    {"  Exit SETUP Utility             ", 'X', 3},
}};

// Both names are eight characters wide, so EPSON written over LASERJET leaves no letters behind.
constexpr std::array<const char*, 2> kPrinterNames{"EPSON   ", "LASERJET"};

// An option line in the list colours, or highlighted; its hot-key character
// stands out in both.
void drawOption(ui::Desktop& desktop, int16_t index, bool highlighted) {
    const SetupOption& option = kOptions[static_cast<size_t>(index)];
    const int fg = highlighted ? ui::BLACK : ui::LIGHTGRAY;
    const int bg = highlighted ? ui::LIGHTGRAY : ui::BLACK;
    const int16_t row = static_cast<int16_t>(kFirstOptionRow + index);
    ui::writeText(desktop.ListWindow, kOptionCol, row, fg, bg, option.line);
    ui::writeChar(desktop.ListWindow, static_cast<int16_t>(kOptionCol + option.hotIndex), row,
                  desktop.colours.YELLOW, bg, static_cast<uint8_t>(option.line[option.hotIndex]));
}

// Returns the position in kOptions, or -1 for a key that belongs to no option; the caller must
// test for -1 before using the result as an index.
int16_t optionForKey(uint16_t key) {
    for (int16_t i = 0; i < kOptionCount; ++i) {
        if (kOptions[static_cast<size_t>(i)].hotKey == key) return i;
    }
    return -1;
}

// One visit of the screen: the run's link and settings it changes, and the
// option highlighted, the first at every visit.
class SetupScreen {
  public:
    SetupScreen(ui::Desktop& desktop, link::Line& line, AppState& settings)
        : desktop_(desktop), line_(line), settings_(settings) {}
    void run();

  private:
    void highlight(int16_t index);
    void showPort();
    void showPrinter();
    void showDataDir();
    void drawScreen();
    void usePort(int16_t n);
    void usePrinter(print::PrinterKind kind);
    void modifyDataDir();
    bool perform(int16_t index);

    ui::Desktop& desktop_;
    link::Line& line_;
    AppState& settings_;
    int16_t highlighted_ = 0;
};

void SetupScreen::highlight(int16_t index) {
    drawOption(desktop_, highlighted_, false);
    highlighted_ = index;
    drawOption(desktop_, highlighted_, true);
}

void SetupScreen::showPort() {
    const std::string text = "LPT" + std::to_string(settings_.port);
    ui::writeText(desktop_.ListWindow, kValueCol, kPortRow, ui::LIGHTGRAY, ui::BLACK, text.c_str());
}

void SetupScreen::showPrinter() {
    const size_t kind = settings_.printer == print::kLaserJet ? 1 : 0;
    ui::writeText(desktop_.ListWindow, kValueCol, kPrinterRow, ui::LIGHTGRAY, ui::BLACK,
                  kPrinterNames[kind]);
}

void SetupScreen::showDataDir() {
    const std::string blank(kDirRowLength, ' ');
    ui::writeText(desktop_.ListWindow, kLabelCol, kDirRow, ui::LIGHTGRAY, ui::BLACK, blank.c_str());
    ui::writeText(desktop_.ListWindow, kLabelCol, kDirRow, ui::LIGHTGRAY, ui::BLACK,
                  settings_.dataDir.c_str());
}

void SetupScreen::drawScreen() {
    ui::clearWindow(desktop_.ListWindow, nullptr, ui::LIGHTGRAY, ui::BLACK, ' ');
    ui::writeText(desktop_.ListWindow, kHeadingCol, kHeadingRow, ui::LIGHTGRAY, ui::BLACK,
                  "Your Settings:");
    ui::writeText(desktop_.ListWindow, kLabelCol, kPortRow, ui::LIGHTGRAY, ui::BLACK,
                  "Serial Port:");
    ui::writeText(desktop_.ListWindow, kLabelCol, kPrinterRow, ui::LIGHTGRAY, ui::BLACK,
                  "Printer Type:");
    ui::writeText(desktop_.ListWindow, kLabelCol, kDirLabelRow, ui::LIGHTGRAY, ui::BLACK,
                  "Data Directory:");
    showPort();
    showPrinter();
    showDataDir();
    ui::writeText(desktop_.ListWindow, kOptionCol, kSeparatorRow, ui::LIGHTGRAY, ui::BLACK,
                  "---------Setup Options-----------");
    for (int16_t i = 0; i < kOptionCount; ++i) drawOption(desktop_, i, i == highlighted_);
}

// The port in use is given back before the new one is opened; when the new
// one cannot be had, the previous one is taken again.
void SetupScreen::usePort(int16_t n) {
    if (settings_.portReady) {
        line_.close();
        settings_.portReady = 0;
    }
    if (line_.open(n) == link::status::kDone) {
        settings_.port = n;
        settings_.portReady = 1;
        showPort();
        return;
    }
    ui::PortUnavailableBox(desktop_, n, line_.openFailure());
    if (line_.open(settings_.port) == link::status::kDone) settings_.portReady = 1;
}

void SetupScreen::usePrinter(print::PrinterKind kind) {
    settings_.printer = kind;
    showPrinter();
}

// The path is taken as typed, in the case typed: directory names are
// case-sensitive here, and there are no drive letters, so "D:\DATA" is just
// a name. Enter on the offered path changes nothing, even when the
// directory has gone meanwhile.
void SetupScreen::modifyDataDir() {
    std::string path;
    if (ui::PathnameDialog(desktop_, path, settings_.dataDir) != 0) return;
    if (path == settings_.dataDir) return;
    const auto changed = platform::diskCall(platform::OnDiskError::kReportNothing,
                                            [&] { return platform::dosSetCurrentDir(path); });
    if (changed.cancelled || !changed.value) {
        ui::PathNotFoundBox(desktop_);
        return;
    }
    const std::string current = platform::dosGetCurrentDir();
    if (current.empty()) {
        // The directory cannot be named: back to the one the run knows.
        platform::dosSetCurrentDir(settings_.dataDir);
        ui::PathNotFoundBox(desktop_);
        return;
    }
    settings_.dataDir = current;
    showDataDir();
}

// False when the option leaves the screen.
bool SetupScreen::perform(int16_t index) {
    if (index < kPortOptions) {
        usePort(static_cast<int16_t>(index + 1));
    } else if (index == kEpsonOption) {
        usePrinter(print::kEpson);
    } else if (index == kLaserJetOption) {
        usePrinter(print::kLaserJet);
    } else if (index == kPathOption) {
        modifyDataDir();
    } else {
        return false;
    }
    return true;
}

void SetupScreen::run() {
    ui::showSetupBar(desktop_);
    drawScreen();
    ui::showWindow(desktop_.ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        int16_t chosen = -1;
        if (key == platform::keys::kUp) {
            highlight(highlighted_ == 0 ? kExitOption : static_cast<int16_t>(highlighted_ - 1));
        } else if (key == platform::keys::kDown) {
            highlight(highlighted_ == kExitOption ? 0 : static_cast<int16_t>(highlighted_ + 1));
        } else if (key == platform::screen_keys::kEnter) {
            chosen = highlighted_;
        } else if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) {
            break;
        } else {
            chosen = optionForKey(key);
            if (chosen >= 0) highlight(chosen);
        }
        if (chosen >= 0 && !perform(chosen)) break;
    }
    ui::hideWindow(desktop_.ListWindow);
    ui::showMainBar(desktop_);
}

}  // namespace

void setupScreen(ui::Desktop& desktop, link::Line& line, AppState& settings) {
    SetupScreen(desktop, line, settings).run();
}

}  // namespace korvex::screens
