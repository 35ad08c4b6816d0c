// The six pull-downs: their windows as built, and choosing in them with keys.
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/faulting_window_memory.h"
#include "tests/support/ui_fixture.h"
#include "ui/main_menus.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace ui = korvex::ui;
namespace platform = korvex::platform;
namespace keys = korvex::platform::keys;

namespace {

constexpr uint8_t kItemAttr = 0x07;
constexpr uint8_t kInverted = 0x70;  // hot letters and the highlight bar

// What one pull-down should look like. The window is named by a pointer to member, so this table
// can outlive the desktop of a single test; desktop().*p.window finds the window in the current
// one.
struct PullDown {
    ui::Window* ui::Desktop::*window;
    int col;
    // Both sizes include the border: " Grouped " has 9 characters and Send two items, which gives
    // 11 by 4.
    int width, height;
    std::string title;
    std::vector<std::string> items;
    // Letter j belongs to item j and is searched for with its case. The T of " to TIFF File " is
    // therefore found at character 4 and not at the small t at character 1.
    std::string hotLetters;  // one per item
};

const std::vector<PullDown>& pullDowns() {
    static const std::vector<PullDown> all = {
        {&ui::Desktop::SendMenu, 12, 11, 4, "Send", {" Grouped ", " Backup "}, "GB"},
        {&ui::Desktop::ReceiveMenu,
         22,
         19,
         5,
         "Receive",
         {" to Grouped File ", " to Printer ", " to BACKUP File "},
         "GPB"},
        {&ui::Desktop::CopyDisplayMenu,
         32,
         22,
         6,
         "CopyDisplay",
         {" to Printer (Small) ", " to Printer (Large) ", " to TIFF File ", " to EPS File "},
         "SLTE"},
        {&ui::Desktop::PrintMenu, 46, 11, 3, "Print", {" Grouped "}, "G"},
        {&ui::Desktop::UtilitiesMenu,
         57,
         23,
         5,
         "Utilities",
         {" Modify File Comment ", " Import ASCII File ", " System Setup "},
         "MIS"},
        {&ui::Desktop::ExitMenu, 67, 8, 4, "Exit", {" Yes  ", " No  "}, "YN"},
    };
    return all;
}

class MenuTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The screen is drawn before the desktop is captured, so the captured picture contains the
        // main bar that has to reappear when a pull-down is hidden.
        ui::drawMainScreen(desktop());
        ASSERT_EQ(ui::createMainMenus(desktop()), 0);
        ASSERT_GT(ui::captureDesktop(desktop(), 80, 25), 0);
    }

    // Shows the pull-down, runs it on the keys and hides it again.
    int choose(ui::Window* menu, int col, std::initializer_list<uint16_t> keyWords) {
        // The keys are queued before the menu runs, because runMenu returns only after it has read
        // a key that ends it. The list must therefore end with a hot letter, Enter or an exit key.
        headless().pushKeys(keyWords);
        EXPECT_EQ(ui::showWindow(menu, col, 1, 1), 0);
        const int item = ui::runMenu(desktop(), menu);
        // Hidden after a choice and after an exit alike, so that the same menu can be shown again
        // by the next call.
        EXPECT_EQ(ui::hideWindow(menu), 0);
        return item;
    }

    // The item whose row on the screen carries the highlight bar.
    int highlightedRow(const ui::Window* menu) {
        int found = -1;
        // The limit leaves out the two border rows: a height of 6 gives items 0 to 3.
        for (int item = 0; item + 2 < menu->height; ++item) {
            // Hot letters have the same attribute as the bar, so one inverted cell proves nothing.
            // A row counts only when its whole interior, without the two border columns, is
            // inverted.
            bool bar = true;
            for (int col = 1; col < menu->width - 1; ++col) {
                bar = bar && attrAt(menu->left + col, menu->top + 1 + item) == kInverted;
            }
            if (bar) {
                // A second bar is reported, but the search goes on and the lowest highlighted row
                // is returned. Without a bar the result is -1.
                EXPECT_EQ(found, -1) << "two rows highlighted";
                found = item;
            }
        }
        return found;
    }
};

TEST_F(MenuTest, EveryPullDownHasItsSizeTitleItemsAndHotLetters) {
    for (const PullDown& p : pullDowns()) {
        SCOPED_TRACE(p.title);
        ui::Window* menu = desktop().*p.window;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->width, p.width);
        EXPECT_EQ(menu->height, p.height);
        ASSERT_NE(menu->menu, nullptr);
        // rows is a count and lastItem an index, so they differ by one.
        EXPECT_EQ(menu->menu->rows, static_cast<int>(p.items.size()));
        EXPECT_EQ(menu->menu->lastItem, static_cast<int>(p.items.size() - 1));

        ASSERT_EQ(ui::showWindow(menu, p.col, 1, 1), 0);
        // Both are inclusive: Send covers columns 12 to 22 and rows 1 to 4.
        const int right = p.col + p.width - 1;
        const int bottom = 1 + p.height - 1;
        EXPECT_LE(right, 79);
        EXPECT_EQ(platform::cellChar(p.col, 1), 0xC9);
        EXPECT_EQ(platform::cellChar(right, 1), 0xBB);
        EXPECT_EQ(platform::cellChar(p.col, bottom), 0xC8);
        EXPECT_EQ(platform::cellChar(right, bottom), 0xBC);
        EXPECT_EQ(attrAt(p.col, bottom), 0x0E);
        // The title lies in the top border straight after the left corner and has the border's
        // colour. The double line goes on in the next cell, for Send in column 17.
        EXPECT_EQ(screenText(p.col + 1, 1, static_cast<int>(p.title.size())), p.title);
        EXPECT_EQ(attrAt(p.col + 1, 1), 0x0E);
        EXPECT_EQ(platform::cellChar(p.col + 1 + static_cast<int>(p.title.size()), 1), 0xCD);

        for (size_t j = 0; j < p.items.size(); ++j) {
            SCOPED_TRACE(p.items[j]);
            const int row = 2 + static_cast<int>(j);
            // An item is padded with blanks over the full interior: " Backup " has 8 characters
            // and gets one more to fill the 9 of Send.
            EXPECT_EQ(screenText(p.col + 1, row, p.width - 2),
                      p.items[j] +
                          std::string(static_cast<size_t>(p.width - 2) - p.items[j].size(), ' '));
            EXPECT_EQ(platform::cellChar(p.col, row), 0xBA);
            if (j == 0) continue;  // the highlight bar covers the first item
            // Window column, border and place in the text add up: the B of " Backup " is character
            // 1, so it is on screen column 12 + 1 + 1 = 14.
            const int hotCol = p.col + 1 + static_cast<int>(p.items[j].find(p.hotLetters[j]));
            // Exactly one cell of the row may be inverted, so a second marked letter or a shifted
            // one fails here.
            for (int col = p.col + 1; col < right; ++col) {
                EXPECT_EQ(attrAt(col, row), col == hotCol ? kInverted : kItemAttr) << col;
            }
        }
        EXPECT_EQ(highlightedRow(menu), 0);
        // Neighbouring pull-downs overlap, Send ending on column 22 where Receive begins, so one
        // has to go before the next is shown.
        ASSERT_EQ(ui::hideWindow(menu), 0);
    }
}

TEST_F(MenuTest, UtilitiesPullDownEndsAtTheLastColumn) {
    ASSERT_EQ(ui::showWindow(desktop().UtilitiesMenu, 57, 1, 1), 0);
    // 57 + 23 - 1 = 79, the last column of an 80-column screen. One more column in this menu would
    // not fit.
    EXPECT_EQ(desktop().UtilitiesMenu->right, 79);
    EXPECT_EQ(platform::cellChar(79, 1), 0xBB);
    EXPECT_EQ(platform::cellChar(79, 5), 0xBC);
}

// The ids follow the order in which createMainMenus builds the windows and not their places along
// the bar: Exit is furthest to the right and has id 3.
TEST_F(MenuTest, MenusAreBuiltInStartUpOrder) {
    EXPECT_EQ(desktop().SendMenu->id, 1);
    EXPECT_EQ(desktop().ReceiveMenu->id, 2);
    EXPECT_EQ(desktop().ExitMenu->id, 3);
    EXPECT_EQ(desktop().UtilitiesMenu->id, 4);
    EXPECT_EQ(desktop().CopyDisplayMenu->id, 5);
    EXPECT_EQ(desktop().PrintMenu->id, 6);
}

TEST_F(MenuTest, BuildFailurePassesOnTheCreateWindowResult) {
    // SetUp has already built the menus, so a new desktop is needed. The failure is set on that
    // desktop and has to come after renewDesktop.
    renewDesktop();
    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Cells);
    // Failed memory for the cells gives -2, and a failed window record gives -1 below. The menu
    // functions hand these numbers on unchanged.
    EXPECT_EQ(ui::createMainMenus(desktop()), -2);
    renewDesktop();
    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Record);
    ui::Window* w = nullptr;
    EXPECT_EQ(ui::buildMenu(desktop(), w, &desktop().PrintMenuDef), -1);
    EXPECT_EQ(w, nullptr);
}

TEST_F(MenuTest, ArrowsWrapAroundAndEnterChooses) {
    ui::Window* menu = desktop().CopyDisplayMenu;
    // Shown by hand and not through choose, because the feeder has to look at the screen between
    // the keys.
    ASSERT_EQ(ui::showWindow(menu, 32, 1, 1), 0);
    // Up on the first item goes to " to EPS File ", Down from there back to the first.
    // The terminal runs a copy of the feeder, so the step lives out here.
    int step = 0;
    // Each step first checks what the keys of the step before have done and then pushes new ones.
    // Returning true says that there are more keys to read, false that the script is over.
    headless().setFeeder([&](platform::HeadlessTerminal& t) {
        switch (step++) {
            case 0:
                t.pushKey(keys::kUp);
                return true;
            case 1:
                // Item 3 stands on screen row 5: the window's top row 1, one border row and three
                // items above it.
                EXPECT_EQ(highlightedRow(menu), 3);
                EXPECT_EQ(screenText(33, 5, 13), " to EPS File ");
                // The first item's hot letter is marked again.
                EXPECT_EQ(attrAt(33 + 13, 2), kInverted);
                // The S of "(Small)" is character 13 of the item and the bracket character 12. The
                // bar must give way to one inverted letter and not leave the row inverted.
                EXPECT_EQ(attrAt(33 + 12, 2), kItemAttr);
                t.pushKey(keys::kDown);
                return true;
            case 2:
                EXPECT_EQ(highlightedRow(menu), 0);
                // Three keys go in at once, so just the position after the last of them is
                // checked: PgDn ends on the last item.
                t.pushKeys({keys::kEnd, keys::kPgUp, keys::kPgDn});
                return true;
            case 3:
                EXPECT_EQ(highlightedRow(menu), 3);
                t.pushKeys({keys::kHome, keys::kDown});
                return true;
            case 4:
                EXPECT_EQ(highlightedRow(menu), 1);
                t.pushKey(keys::kEnter);
                return true;
            default:
                return false;
        }
    });
    EXPECT_EQ(ui::runMenu(desktop(), menu), 1);
    EXPECT_EQ(desktop().LastMenuKey, keys::kEnter);
}

// The third key word has the ASCII t, 0x74, in its low byte and something in its high byte as
// well. It must choose the same item, and LastMenuKey must keep the whole word.
TEST_F(MenuTest, HotLetterChoosesAtOnceInEitherCase) {
    for (uint16_t key : {keys::ch('t'), keys::ch('T'), static_cast<uint16_t>(0x1474)}) {
        SCOPED_TRACE(key);
        // No Enter follows: a menu that waited for one would run out of keys.
        EXPECT_EQ(choose(desktop().CopyDisplayMenu, 32, {key}), 2);
        EXPECT_EQ(desktop().LastMenuKey, key);
        EXPECT_EQ(headless().pendingKeys(), 0u);
    }
    // A choice by hot letter moves the bar too: the menu opens again on " to TIFF File ", item 2.
    ASSERT_EQ(ui::showWindow(desktop().CopyDisplayMenu, 32, 1, 1), 0);
    EXPECT_EQ(highlightedRow(desktop().CopyDisplayMenu), 2);
    ui::hideWindow(desktop().CopyDisplayMenu);

    EXPECT_EQ(choose(desktop().ExitMenu, 67, {keys::ch('n')}), 1);
    EXPECT_EQ(choose(desktop().UtilitiesMenu, 57, {keys::ch('s')}), 2);
    EXPECT_EQ(choose(desktop().ReceiveMenu, 22, {keys::ch('b')}), 2);
}

TEST_F(MenuTest, KeysThatAreNoHotLetterAreIgnored) {
    // x is in no hot position of CopyDisplay; F1 has no character at all.
    EXPECT_EQ(choose(desktop().CopyDisplayMenu, 32,
                     {keys::ch('x'), keys::kF1, keys::ch('o'), keys::kEsc}),
              -1);
    // Three ignored keys came first, yet the key that ended the menu is the one recorded.
    EXPECT_EQ(desktop().LastMenuKey, 0x011B);
    ASSERT_EQ(ui::showWindow(desktop().CopyDisplayMenu, 32, 1, 1), 0);
    // The ignored keys must not have moved the bar either.
    EXPECT_EQ(highlightedRow(desktop().CopyDisplayMenu), 0);
}

TEST_F(MenuTest, ExitKeysLeaveEveryPullDownWithoutAChoice) {
    for (const PullDown& p : pullDowns()) {
        for (uint16_t key : {keys::kEsc, keys::kLeft, keys::kRight}) {
            SCOPED_TRACE(p.title + " " + std::to_string(key));
            // Down comes first so that the bar has left its first item, where there is more than
            // one. The answer must still be -1, not the item under the bar.
            EXPECT_EQ(choose(desktop().*p.window, p.col, {keys::kDown, key}), -1);
            EXPECT_EQ(desktop().LastMenuKey, key);
        }
    }
    // Hiding the pull-down gave the desktop's main bar back.
    EXPECT_EQ(screenText(12, 1, 7), "F1-Send");
    // The first row below the bar, over the 11 columns that Send had covered, is blank again.
    EXPECT_EQ(screenText(12, 2, 11), std::string(11, ' '));
}

TEST_F(MenuTest, PullDownOpensOnTheItemChosenLastTime) {
    EXPECT_EQ(choose(desktop().ReceiveMenu, 22, {keys::kDown, keys::kEnter}), 1);
    ASSERT_EQ(ui::showWindow(desktop().ReceiveMenu, 22, 1, 1), 0);
    EXPECT_EQ(highlightedRow(desktop().ReceiveMenu), 1);
    EXPECT_EQ(screenText(23, 3, 17), " to Printer      ");
    ui::hideWindow(desktop().ReceiveMenu);
    // Enter alone gives item 1, so the bar the user sees and the item that is chosen agree after
    // reopening.
    EXPECT_EQ(choose(desktop().ReceiveMenu, 22, {keys::kEnter}), 1);
}

TEST_F(MenuTest, RunMenuWithoutAMenuReturnsAtOnce) {
    ui::Window* plain = nullptr;
    ASSERT_GT(ui::createWindow(desktop(), plain, 5, 5), 0);
    // No keys are queued, so runMenu has to find out that there is no menu before it reads one.
    // The result is the same -1 as for leaving without a choice.
    EXPECT_EQ(ui::runMenu(desktop(), plain), -1);
    EXPECT_EQ(ui::runMenu(desktop(), nullptr), -1);
}

}  // namespace
