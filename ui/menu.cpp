/*
 * Builds pull-down windows from menu definitions and runs the key loop that chooses an item in
 * them. buildMenu measures the items, creates the window, ties the definition to it and highlights
 * the first item; runMenu needs that tie and the counts stored with it. The highlighted row is
 * kept in the definition's currentItem, which setHighlight changes together with the cell colours,
 * so a menu opens again on the item it was left at.
 */
#include "ui/menu.h"

#include <cstring>

#include "platform/terminal/keyboard.h"
#include "ui/desktop.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

int itemLength(const MenuDef* def, int item) {
    return static_cast<int>(std::strlen(def->items[item]));
}

// An index outside the item's text counts as no hot letter, so the result can be used as a
// subscript once it is not negative: for "Exit", 0 to 3 pass and 4 gives -1.
int hotIndexOf(const MenuDef* def, int item) {
    if (def->hotIndex == nullptr) return -1;
    const int index = def->hotIndex[item];
    return index >= 0 && index < itemLength(def, item) ? index : -1;
}

uint8_t upper(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

void setRowAttribute(Window* window, int item, uint8_t attr) {
    const int row = 1 + item;
    // Item 0 sits on row 1, under the top border; a row that would reach the bottom border is left
    // alone.
    if (row >= window->height - 1) return;
    for (int col = 1; col < window->width - 1; ++col) {
        window->cells[static_cast<size_t>(row * window->width + col)].attr = attr;
    }
}

void markHotLetter(Window* window, const MenuDef* def, int item) {
    if (def->colours->hotMark == -1) return;
    const int index = hotIndexOf(def, item);
    if (index < 0) return;
    const int col = 1 + index;
    if (col >= window->width - 1 || 1 + item >= window->height - 1) return;
    // The item's two colours change places for this one cell; hotMark only turns the marking on or
    // off.
    window->cells[static_cast<size_t>((1 + item) * window->width + col)].attr =
        detail::attribute(def->colours->itemBg, def->colours->itemFg);
}

void setHighlight(Window* window, MenuDef* def, int item) {
    const MenuColours& c = *def->colours;
    if (def->currentItem >= 0 && def->currentItem < def->rows) {
        // The bar also covered the hot letter, so the row left behind gets its plain colours first
        // and its mark after them.
        setRowAttribute(window, def->currentItem, detail::attribute(c.itemFg, c.itemBg));
        markHotLetter(window, def, def->currentItem);
    }
    setRowAttribute(window, item, detail::attribute(c.barFg, c.barBg));
    def->currentItem = static_cast<int>(item);
    redrawWindow(window);
}

// The item whose hot letter the key's character is, or -1.
int itemForLetter(const MenuDef* def, uint16_t key) {
    const uint8_t ch = upper(static_cast<uint8_t>(key & 0xFF));
    if (ch == 0) return -1;
    for (int item = 0; item < def->rows; ++item) {
        const int index = hotIndexOf(def, item);
        // If two items share a letter, the upper one wins.
        if (index >= 0 && upper(static_cast<uint8_t>(def->items[item][index])) == ch) return item;
    }
    return -1;
}

bool isExitKey(const MenuKeys& keys, uint16_t key) {
    for (const uint16_t* k = keys.exitKeys; k != nullptr && *k != 0; ++k) {
        if (*k == key) return true;
    }
    return false;
}

}  // namespace

int buildMenu(Desktop& desktop, Window*& window, MenuDef* def) {
    int count = 0;
    int longest = 0;
    while (def->items[count] != nullptr) {
        const int length = itemLength(def, count);
        if (length > longest) longest = length;
        ++count;
    }
    // An empty menu ends with lastItem -1 and rows 0, and runMenu then reacts to exit keys alone.
    def->lastItem = static_cast<int>(count - 1);
    def->rows = static_cast<int>(count);

    // The border adds two each way: 4 items of at most 9 characters give a window 11 wide and 6
    // high.
    const int id =
        createWindow(desktop, window, static_cast<int>(longest + 2), static_cast<int>(count + 2));
    if (id < 0) return id;
    window->menu = def;

    const MenuColours& c = *def->colours;
    window->ownBorder = *def->border;
    drawBorder(window, &window->ownBorder, -1, -1, -1, -1);
    writeText(window, def->titleCol, 0, def->titleFg, def->titleBg, def->title);
    clearWindow(window, nullptr, c.itemFg, c.itemBg, def->fill);
    for (int item = 0; item < count; ++item) {
        writeText(window, 1, static_cast<int>(1 + item), c.itemFg, c.itemBg, def->items[item]);
        markHotLetter(window, def, item);
    }
    def->currentItem = 0;
    if (count > 0) setHighlight(window, def, 0);
    return 0;
}

int runMenu(Desktop& desktop, Window* window) {
    if (window == nullptr || window->menu == nullptr) return -1;
    MenuDef* def = window->menu;
    const MenuKeys& keys = *def->keys;
    for (;;) {
        uint8_t scan = 0;
        uint8_t ch = 0;
        platform::readKey(scan, ch);
        const uint16_t key = static_cast<uint16_t>(scan << 8 | ch);
        // Stored before any test, so that after -1 the caller can still see which exit key it was.
        desktop.LastMenuKey = key;
        if (isExitKey(keys, key)) return -1;
        if (def->rows <= 0) continue;
        if (key == keys.first) {
            setHighlight(window, def, 0);
        } else if (key == keys.last) {
            setHighlight(window, def, def->lastItem);
        } else if (key == keys.up) {
            setHighlight(window, def, def->currentItem > 0 ? def->currentItem - 1 : def->lastItem);
        } else if (key == keys.down) {
            setHighlight(window, def, def->currentItem < def->lastItem ? def->currentItem + 1 : 0);
        } else if (key == keys.select) {
            return def->currentItem;
        } else if (key == keys.pageUp || key == keys.pageDown) {
            // Nothing to page in a pull-down.
        } else {
            const int item = itemForLetter(def, key);
            if (item >= 0) {
                // A hot letter chooses at once, without the select key; the bar moves first so
                // that currentItem agrees with the result.
                setHighlight(window, def, item);
                return static_cast<int>(item);
            }
        }
    }
}

}  // namespace korvex::ui
