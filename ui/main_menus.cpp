/*
 * Defines the contents of the six pull-downs, builds their windows and draws the screen behind
 * them. mainMenuDef gives a definition made of pointers to the constant tables here, and
 * createMainMenus passes the definitions held by the desktop to buildMenu, so those must be filled
 * in beforehand. pullDownColumn then finds where a built menu belongs under the bar.
 */
#include "ui/main_menus.h"

#include "platform/terminal/keyboard.h"
#include "ui/bars.h"
#include "ui/desktop.h"

namespace korvex::ui {

namespace {

namespace keys = platform::keys;

// One colour set, border and key table serve all six menus.
constexpr MenuColours kMenuColours{7, 0, 15, 0, 7};
constexpr BorderDescriptor kMenuBorder{14, 0, 'd', 'd'};
// The list ends with 0, as the item lists below end with nullptr.
constexpr uint16_t kExitKeys[] = {keys::kLeft, keys::kRight, keys::kEsc, 0};
constexpr MenuKeys kMenuKeys{keys::kHome,  keys::kEnd,  keys::kUp,   keys::kDown,
                             keys::kEnter, keys::kPgUp, keys::kPgDn, kExitKeys};

const char* const kSendItems[] = {" Grouped ", " Backup ", nullptr};
// Position of the hot letter in the item at the same index, counted from 0 with the leading space.
// The two arrays must be changed together.
const int kSendHot[] = {1, 1};
const char* const kReceiveItems[] = {" to Grouped File ", " to Printer ", " to BACKUP File ",
                                     nullptr};
const int kReceiveHot[] = {4, 4, 4};
const char* const kCopyDisplayItems[] = {" to Printer (Small) ", " to Printer (Large) ",
                                         " to TIFF File ", " to EPS File ", nullptr};
// The first two items both have P at position 4, so their hot letters are the S and L of the size
// at position 13.
const int kCopyDisplayHot[] = {13, 13, 4, 4};
const char* const kPrintItems[] = {" Grouped ", nullptr};
const int kPrintHot[] = {1};
const char* const kUtilitiesItems[] = {" Modify File Comment ", " Import ASCII File ",
                                       " System Setup ", nullptr};
const int kUtilitiesHot[] = {1, 1, 1};
const char* const kExitItems[] = {" Yes  ", " No  ", nullptr};
const int kExitHot[] = {1, 1};

// Stores the pointers without copying the texts, so items and hot must outlive the definition, as
// the constants above do.
constexpr MenuDef menuDef(const char* title, const char* const* items, const int* hot) {
    return MenuDef{&kMenuColours, &kMenuBorder, &kMenuKeys, 14, 0,   1, title,
                   ' ',           items,        0,          0,  hot, 0};
}

}  // namespace

MenuDef mainMenuDef(MainMenu menu) {
    switch (menu) {
        case MainMenu::Send:
            return menuDef("Send", kSendItems, kSendHot);
        case MainMenu::Receive:
            return menuDef("Receive", kReceiveItems, kReceiveHot);
        case MainMenu::CopyDisplay:
            return menuDef("CopyDisplay", kCopyDisplayItems, kCopyDisplayHot);
        case MainMenu::Print:
            return menuDef("Print", kPrintItems, kPrintHot);
        case MainMenu::Utilities:
            return menuDef("Utilities", kUtilitiesItems, kUtilitiesHot);
        case MainMenu::Exit:
            break;
    }
    // Exit is handled after the switch, so every path returns a definition.
    return menuDef("Exit", kExitItems, kExitHot);
}

int pullDownColumn(const Desktop& d, const Window* menu) {
    const struct {
        const Window* window;
        int col;
    } places[] = {
        {d.SendMenu, kSendMenuCol},
        {d.ReceiveMenu, kReceiveMenuCol},
        {d.CopyDisplayMenu, kCopyDisplayMenuCol},
        {d.PrintMenu, kPrintMenuCol},
        {d.UtilitiesMenu, kUtilitiesMenuCol},
        {d.ExitMenu, kExitMenuCol},
    };
    for (const auto& place : places) {
        // Menus not yet built are null too, so without the null test a null menu would match one
        // of them and get its column instead of -1.
        if (menu != nullptr && place.window == menu) return place.col;
    }
    return -1;
}

int createMainMenus(Desktop& d) {
    struct Build {
        Window** window;
        MenuDef* def;
    };
    const Build builds[] = {
        {&d.SendMenu, &d.SendMenuDef},
        {&d.ReceiveMenu, &d.ReceiveMenuDef},
        {&d.ExitMenu, &d.ExitMenuDef},
        {&d.UtilitiesMenu, &d.UtilitiesMenuDef},
        {&d.CopyDisplayMenu, &d.CopyDisplayMenuDef},
        {&d.PrintMenu, &d.PrintMenuDef},
    };
    for (const Build& build : builds) {
        const int result = buildMenu(d, *build.window, build.def);
        // Stops at the first failure; menus built before it remain, and the later ones are not
        // attempted.
        if (result < 0) return result;
    }
    return 0;
}

void drawMainScreen(Desktop& d) {
    // The fill covers all 80 by 25 cells, so it must come before the header box in rows 0 to 4 and
    // the bar.
    fillScreen(d, 0, 0, 79, 24, LIGHTGRAY, BLACK, ' ');
    drawScreenBox(d, 0, 0, 79, 4, 'd', 'd', d.colours.YELLOW, BLACK);
    showMainBar(d);
}

}  // namespace korvex::ui
