// Keys typed ahead and pastes in the text fields of whole screens: the file
// name asked for after a transfer from the simulated calculator, and the data
// directory of System Setup. A terminal delivers a paste (and fast typing on a
// slow link) as a burst of keys already waiting when the field asks; the
// fields keep them, and a marked paste enters as typed text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "screens/main_menu.h"
#include "screens/receive_screen.h"
#include "screens/setup_screen.h"
#include "state/app_state.h"
#include "tests/support/send_fixture.h"
#include "tests/support/status_printing.h"

namespace {

using namespace korvex;
using korvex::testing::operator+;
using korvex::testing::Snapshot;
namespace keys = platform::keys;
namespace fs = std::filesystem;
using Keys = std::vector<uint16_t>;

const korvex::testing::Bytes kRealA = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};

// The FilenameDialog's field and the System Setup path field, on the screen.
std::string nameField(const Snapshot& s) {
    return s.text(30, 19, 8);
}
std::string pathField(const Snapshot& s) {
    return s.text(7, 19, 63);
}

std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

class ReceiveNameTest : public korvex::send_test::SendTest {
  protected:
    // G chooses the group file; at the name's first wait the burst arrives,
    // F1 (ignored by the field) lets the screen be seen with it, then Enter
    // stores and Esc leaves the list.
    void receiveNamed(const std::function<void(platform::HeadlessTerminal&)>& deliver,
                      const std::string& name) {
        calc_.store({0, "A", kRealA});
        startCalculator();
        session_.pressSend({});
        script({keys::ch('G'), keys::kF1, keys::kEnter, keys::kEsc}, [&](size_t i) {
            if (i == 1) deliver(headless());
        });
        EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()),
                  0);
        ASSERT_GE(waits(), 3u);
        ASSERT_TRUE(wait(1).shows("Please enter the filename in the"));
        EXPECT_EQ(nameField(wait(2)), name);
        EXPECT_TRUE(wait(2).shows("Please enter the filename in the"));
        EXPECT_EQ(entries(), (std::set<std::string>{name + ".47g"}));
        EXPECT_EQ(keysTyped(), 4u);
        EXPECT_TRUE(headless().bracketedPaste()) << "pastes not marked for the rest of the run";
    }
};

// Sixteen characters into the eight-character field: as typed, the first
// seven stay and the last one overwrites the eighth.
TEST_F(ReceiveNameTest, ANameTypedInOneBurstIsKept) {
    receiveNamed([](platform::HeadlessTerminal& t) { t.pushTypedText("fromcalculator16"); },
                 "FROMCAL6");
}

// Enter inside a marked paste is text: the dialog stays open. A paste stops
// at the field's length.
TEST_F(ReceiveNameTest, ANamePastedWithEnterInItIsKeptAndTheDialogStaysOpen) {
    receiveNamed([](platform::HeadlessTerminal& t) { t.pushPaste("fromcalculator16\r"); },
                 "FROMCALC");
}

std::string currentDir() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// P opens the path field, a space blanks the offered path, the new path
// arrives, F1 shows the field, Enter takes it and Esc leaves.
class SetupPasteTest : public korvex::testing::ScreenRig {
  protected:
    SetupPasteTest() { useCable(); }

    void enterPath(
        const std::function<void(platform::HeadlessTerminal&, const std::string&)>& deliver) {
        ASSERT_EQ(mkdir("Pasted_Dir", 0755), 0);
        const std::string path = dir().path() + "/Pasted_Dir";
        bool onDuringField = false;
        script({keys::ch('P'), keys::ch(' '), keys::kF1, keys::kEnter, keys::kEsc}, [&](size_t i) {
            if (i == 2) {
                onDuringField = headless().bracketedPaste();
                deliver(headless(), path);
            }
        });
        screens::setupScreen(desktop(), line(), settings());
        ASSERT_EQ(keysTyped(), 5u);
        EXPECT_TRUE(onDuringField) << "marked pastes not asked for while the path is edited";
        EXPECT_EQ(pathField(wait(3)), (path + std::string(63, ' ')).substr(0, 63));
        EXPECT_EQ(settings().dataDir, path);
        EXPECT_EQ(currentDir(), path);
        EXPECT_FALSE(wait(4).shows("doesn't exist"));
        EXPECT_TRUE(headless().bracketedPaste()) << "pastes not marked at the menu";
    }
};

TEST_F(SetupPasteTest, APathInAMarkedPasteIsTakenWhole) {
    // Enter and Tab inside the paste are text the field refuses.
    enterPath(
        [](platform::HeadlessTerminal& t, const std::string& path) { t.pushPaste(path + "\r\t"); });
}

TEST_F(SetupPasteTest, APathTypedInOneBurstIsTakenWhole) {
    enterPath(
        [](platform::HeadlessTerminal& t, const std::string& path) { t.pushTypedText(path); });
}

// The options menu still drops keys typed before it asks: L (LASERJET)
// typed while the screen was being drawn chooses nothing; only the Esc typed
// afterwards counts.
TEST_F(SetupPasteTest, TheOptionsMenuStillDropsKeysTypedAhead) {
    script({keys::kEsc});
    headless().pushTypedText("l");
    screens::setupScreen(desktop(), line(), settings());
    EXPECT_EQ(keysTyped(), 1u);
    EXPECT_EQ(settings().printer, print::kEpson);
}

// Pastes where no text field is open. The terminal marks pastes for the whole
// run, so a paste reaches the program as a paste wherever it lands; a menu or
// a box drops it with a short beep and waits for a key. Unmarked, "ok" would
// answer the FileExistsDialog with OVERWRITE and "my notes" the Exit pull-down
// with its y.
class PasteOutsideAFieldTest : public korvex::send_test::SendTest {};

TEST_F(PasteOutsideAFieldTest, AtTheFileExistsDialogAPasteAnswersNothing) {
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    calc_.store({0, "A", kRealA});
    startCalculator();
    session_.pressSend({});
    bool marked = false;
    int bellsBefore = -1;
    int bellsAfter = -1;
    // G, the name, Enter; at the FileExistsDialog two pastes arrive with F1
    // (which the dialog ignores), then the dialog still waits: S skips.
    script(Keys{keys::ch('G')} + korvex::testing::typed("DATA") +
               Keys{keys::kEnter, keys::kF1, keys::ch('S'), keys::kEsc},
           [&](size_t i) {
               if (i == 6) {
                   marked = headless().bracketedPaste();
                   bellsBefore = headless().bells();
                   headless().pushPaste("ok");
                   headless().pushPaste("hello");
               }
               if (i == 7) bellsAfter = headless().bells();
           });
    EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 9u);
    ASSERT_TRUE(wait(6).shows("DATA.47g"));
    EXPECT_TRUE(marked) << "pastes not marked while the FileExistsDialog asks";
    EXPECT_TRUE(wait(7).shows("DATA.47g")) << "a paste answered the FileExistsDialog";
    EXPECT_GE(bellsAfter - bellsBefore, 2) << "a dropped paste without a beep";
    EXPECT_EQ(korvex::testing::fileBytes("DATA.47G"), (korvex::testing::Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));
}

class PullDownPasteTest : public korvex::testing::ScreenRig {};

TEST_F(PullDownPasteTest, AtTheExitPullDownAPasteAnswersNothing) {
    bool marked = false;
    // F10 opens Exit; "my notes" is pasted while it is open; N keeps the
    // program running, and F10 and Y end it.
    script({keys::kF10, keys::kF1, keys::ch('N'), keys::kF10, keys::ch('Y')}, [&](size_t i) {
        if (i == 1) {
            marked = headless().bracketedPaste();
            headless().pushPaste("my notes");
        }
    });
    screens::runMainMenu(desktop(), line(), settings(), printer(), remembered());
    EXPECT_TRUE(marked) << "pastes not marked while the pull-down is open";
    EXPECT_EQ(keysTyped(), 5u) << "the paste ended the program";
    EXPECT_TRUE(wait(2).shows(" Yes ")) << "the paste closed the pull-down";
    EXPECT_TRUE(settings().exitRequested);
}

}  // namespace
