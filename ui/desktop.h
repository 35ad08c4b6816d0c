// The desktop: the screen the program draws on and everything drawn there.
// It owns the window layer (the window table, the levels windows are shown
// at and the map of which window owns each screen cell), the colour names
// that depend on the display, the cursor shapes, the named windows, the
// pull-downs of the menu bar and the list view; it refers to the screen model
// it draws into and the terminal that shows it. A run of the program owns one
// (app::runProgram) and a test makes its own; everything in ui/ that draws
// outside a window it is handed, or that uses a named window, is handed it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "ui/list_view.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace korvex::ui {

class SelectionRows;
class StatusRows;

// The colour names whose numbers differ between a colour and a monochrome
// display (BLACK, LIGHTGRAY and WHITE are the same on both: window.h).
struct DisplayColours {
    int BLUE = 1;
    int RED = 4;
    int YELLOW = 14;
};

// The text cursor's shape as start and end scan lines.
struct CursorShape {
    uint8_t start = 6;
    uint8_t end = 7;
};

class Desktop {
  public:
    Desktop(platform::VideoMemory& video, platform::TerminalBackend& terminal);
    ~Desktop();
    // Windows point back at the desktop that made them.
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    platform::VideoMemory& video;
    platform::TerminalBackend& terminal;

    // Set by initDisplay for the display in use.
    DisplayColours colours;

    // Where windows take their memory: the heap's unless another was put in
    // its place (a test's, which can run out); the one given must outlive the
    // desktop's use of it, nullptr puts the heap's back.
    WindowMemory& windowMemory();
    void setWindowMemory(WindowMemory* memory) { memory_ = memory; }

    // The desktop window (the main screen as captured at start).
    Window* DesktopWindow = nullptr;

    // The five small bordered windows every message box and dialog is drawn
    // in (box_windows.h).
    Window* ErrorBoxWindow = nullptr;   // 40 x 7, WHITE on RED
    Window* InfoBoxWindow = nullptr;    // 40 x 7, WHITE on BLUE
    Window* InputBoxWindow = nullptr;   // 40 x 7, WHITE on BLACK
    Window* ChoiceBoxWindow = nullptr;  // 40 x 7, WHITE on BLACK
    Window* WideInputWindow = nullptr;  // 70 x 7, WHITE on BLACK

    // The two list windows below the header box (list_windows.h).
    Window* ListWindow = nullptr;    // 80 x 19 at (0, 6)
    Window* StatusWindow = nullptr;  // 40 x 19 at (20, 6)

    // The six pull-downs of the menu bar and their definitions, whose
    // highlighted item is kept between openings (main_menus.h).
    MenuDef SendMenuDef, ReceiveMenuDef, CopyDisplayMenuDef, PrintMenuDef, UtilitiesMenuDef,
        ExitMenuDef;
    Window *SendMenu = nullptr, *ReceiveMenu = nullptr, *CopyDisplayMenu = nullptr,
           *PrintMenu = nullptr, *UtilitiesMenu = nullptr, *ExitMenu = nullptr;

    // The BIOS key word of the last key runMenu read.
    uint16_t LastMenuKey = 0;

    // The viewport of the list shown, and the one saveListView kept.
    ListView listView;
    ListView savedListView;

    // The rows the selection list draws; nullptr draws an empty list.
    SelectionRows* selectionRows = nullptr;
    // The rows of the status list while it is drawn or browsed.
    const StatusRows* shownStatusRows = nullptr;

    // The cursor shape found at start, and the one hideCursor kept.
    CursorShape startCursor;
    CursorShape keptCursor;
    bool haveKeptCursor = false;

    // The window layer's tables (window_levels.cpp).
    static constexpr int kTableSlots = 255;  // slot 0 is never used
    static constexpr int kLevels = 256;      // level 0 means hidden
    static constexpr int kMapRows = 50;
    static constexpr int kMapCols = 132;
    std::unique_ptr<Window> windows[kTableSlots];
    Window* levels[kLevels] = {};
    int highestLevel = 0;  // highest level in use other than the bottom one
    uint8_t owner[kMapRows][kMapCols] = {};

  private:
    WindowMemory* memory_ = nullptr;
};

}  // namespace korvex::ui
