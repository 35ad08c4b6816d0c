#include "ui/main_menus.h"

#include "platform/terminal/keyboard.h"
#include "ui/bars.h"

namespace korvex::ui {

namespace {

namespace keys = platform::keys;

// One colour set, border and key table serve all six menus.
MenuColours g_menuColours{7, 0, 15, 0, 7};
BorderDescriptor g_menuBorder{14, 0, 'd', 'd'};
const uint16_t kExitKeys[] = {keys::kLeft, keys::kRight, keys::kEsc, 0};
MenuKeys g_menuKeys{keys::kHome,  keys::kEnd,  keys::kUp,   keys::kDown,
                    keys::kEnter, keys::kPgUp, keys::kPgDn, kExitKeys};

const char* const kSendItems[] = {" Grouped ", " Backup ", nullptr};
const int kSendHot[] = {1, 1};
const char* const kReceiveItems[] = {" to Grouped File ", " to Printer ", " to BACKUP File ",
                                     nullptr};
const int kReceiveHot[] = {4, 4, 4};
const char* const kCopyDisplayItems[] = {" to Printer (Small) ", " to Printer (Large) ",
                                         " to TIFF File ", " to EPS File ", nullptr};
const int kCopyDisplayHot[] = {13, 13, 4, 4};
const char* const kPrintItems[] = {" Grouped ", nullptr};
const int kPrintHot[] = {1};
const char* const kUtilitiesItems[] = {" Modify File Comment ", " Import ASCII File ",
                                       " System Setup ", nullptr};
const int kUtilitiesHot[] = {1, 1, 1};
const char* const kExitItems[] = {" Yes  ", " No  ", nullptr};
const int kExitHot[] = {1, 1};

constexpr MenuDef menuDef(const char* title, const char* const* items, const int* hot) {
    return MenuDef{
        &g_menuColours, &g_menuBorder, &g_menuKeys, 14, 0, 1, title, ' ', items, 0, 0, hot, 0};
}

}  // namespace

MenuDef SendMenuDef = menuDef("Send", kSendItems, kSendHot);
MenuDef ReceiveMenuDef = menuDef("Receive", kReceiveItems, kReceiveHot);
MenuDef CopyDisplayMenuDef = menuDef("CopyDisplay", kCopyDisplayItems, kCopyDisplayHot);
MenuDef PrintMenuDef = menuDef("Print", kPrintItems, kPrintHot);
MenuDef UtilitiesMenuDef = menuDef("Utilities", kUtilitiesItems, kUtilitiesHot);
MenuDef ExitMenuDef = menuDef("Exit", kExitItems, kExitHot);

Window* SendMenu = nullptr;
Window* ReceiveMenu = nullptr;
Window* CopyDisplayMenu = nullptr;
Window* PrintMenu = nullptr;
Window* UtilitiesMenu = nullptr;
Window* ExitMenu = nullptr;

int pullDownColumn(const Window* menu) {
    struct Place {
        Window* const* window;
        int col;
    };
    static const Place kPlaces[] = {
        {&SendMenu, kSendMenuCol},
        {&ReceiveMenu, kReceiveMenuCol},
        {&CopyDisplayMenu, kCopyDisplayMenuCol},
        {&PrintMenu, kPrintMenuCol},
        {&UtilitiesMenu, kUtilitiesMenuCol},
        {&ExitMenu, kExitMenuCol},
    };
    for (const Place& place : kPlaces) {
        if (menu != nullptr && *place.window == menu) return place.col;
    }
    return -1;
}

int createMainMenus() {
    struct Build {
        Window** window;
        MenuDef* def;
    };
    const Build builds[] = {
        {&SendMenu, &SendMenuDef},
        {&ReceiveMenu, &ReceiveMenuDef},
        {&ExitMenu, &ExitMenuDef},
        {&UtilitiesMenu, &UtilitiesMenuDef},
        {&CopyDisplayMenu, &CopyDisplayMenuDef},
        {&PrintMenu, &PrintMenuDef},
    };
    for (const Build& build : builds) {
        const int result = buildMenu(*build.window, build.def);
        if (result < 0) return result;
    }
    return 0;
}

void drawMainScreen() {
    fillScreen(0, 0, 79, 24, LIGHTGRAY, BLACK, ' ');
    drawScreenBox(0, 0, 79, 4, 'd', 'd', YELLOW, BLACK);
    showMainBar();
}

void resetMainMenus() {
    SendMenu = ReceiveMenu = CopyDisplayMenu = PrintMenu = UtilitiesMenu = ExitMenu = nullptr;
}

}  // namespace korvex::ui
