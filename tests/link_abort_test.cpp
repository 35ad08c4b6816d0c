// Esc and the keyboard hook: while a transfer is armed every typed key is
// taken away and Esc ends the transfer with -2; outside one, keys stay.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "platform/terminal/error_beep.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_wire.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::link {
namespace {

using platform::keys::ch;
using platform::keys::kEsc;

// Drives a Line opened on port 1 over a temporary cable file, while keys are fed in through a
// headless terminal. The abort flag and the armed state belong to the driver, not to the Line, so
// the fixture resets driver and keyboard before and after each test. Where a test needs a peer,
// calc_ attaches to the same cable and runs through std::async, since both ends of a handshake
// must act at the same time.
class LinkAbortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::resetKeyboard();
        platform::setTerminal(&terminal_);
        resetLineDriver();
        installKeyboardHook();
        // Port 1 is mapped to the cable file before open(1), so that the line opens onto the
        // temporary cable.
        testing::setPortTarget(1, cable_.target());
        ASSERT_EQ(line_.open(1), status::kDone);
    }
    // The terminal was registered by address, so it is unregistered here, before terminal_ is
    // destroyed with the fixture.
    void TearDown() override {
        calc_.stop();
        line_.close();
        resetLineDriver();
        testing::clearPortTargets();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }

    // Queues the keys in the terminal in the order given; the hook gets to act on them when the
    // keyboard is next pumped.
    void typeNow(std::initializer_list<uint16_t> keys) {
        for (uint16_t key : keys) terminal_.pushTypedKey(key);
    }

    // Declared first and so destroyed last, after the calculator and the line that use the cable.
    testing::TempCableFile cable_;
    platform::HeadlessTerminal terminal_;
    zq47::CalcWire calc_;
    Line line_;
};

// The peer stays silent, so only Esc can end these waits early.
TEST_F(LinkAbortTest, EscWhileArmedAbortsEveryWaitAndTheTypedKeysAreGone) {
    uint8_t buffer[4] = {1, 2, 3, 4};
    // Each result as a number: receiveByte gives a byte or a code.
    const std::vector<std::pair<std::string, std::function<int()>>> operations = {
        {"receiveByte", [this] { return int{line_.receiveByte()}; }},
        {"sendByte", [this] { return int{statusValue(line_.sendByte(0x0F))}; }},
        {"receiveBytes", [&] { return int{statusValue(line_.receiveBytes(buffer, 4))}; }},
        {"sendBytes", [&] { return int{statusValue(line_.sendBytes(buffer, 4))}; }},
        {"waitForPeer", [this] { return int{statusValue(line_.waitForPeer())}; }},
    };
    for (const auto& [name, operation] : operations) {
        // Arming must come before typing, because armAbort forgets an earlier Esc. The 'b' behind
        // Esc shows that keys after it are taken too.
        armAbort();
        typeNow({ch('a'), kEsc, ch('b')});
        EXPECT_EQ(operation(), statusValue(status::kUserAbort)) << name;
        EXPECT_TRUE(abortRequested()) << name;
        disarmAbort();
        // Gives the wires back after the broken-off operation, so that the next one starts from an
        // idle line.
        line_.releaseLines();
        EXPECT_FALSE(abortRequested()) << name;
        EXPECT_EQ(platform::keyAvailable(), 0) << name << ": the typed keys were taken";
    }
}

TEST_F(LinkAbortTest, EscDuringABlockEndsItBeforeTheNextByte) {
    ASSERT_TRUE(calc_.attach(cable_.path()));
    testing::CableView view(cable_.path());
    auto calc = std::async(std::launch::async, [this] {
        uint8_t got[200];
        return calc_.receiveBytes(got, sizeof got);
    });
    // Esc is typed once two bytes (16 bits, two writes each) have gone.
    const uint32_t start = view.pcCount();
    bool typed = false;
    terminal_.setPollFeeder([&](platform::HeadlessTerminal& t) {
        // Two bytes of 8 bits at two writes each make 32. The unsigned difference stays right even
        // if the counter wraps, and the flag keeps later polls from typing Esc again.
        if (!typed && view.pcCount() - start >= 32) {
            typed = true;
            t.pushTypedKey(kEsc);
        }
    });
    armAbort();
    // Long enough (about 27 ms) for the key buffer to be pumped many times.
    std::vector<uint8_t> block(200, 0x5A);
    EXPECT_EQ(line_.sendBytes(block.data(), 200), status::kUserAbort);
    disarmAbort();
    line_.releaseLines();
    EXPECT_TRUE(typed);
    // The calculator still expects the rest of the 200 bytes; stopping it first ends that wait, so
    // get() can return.
    calc_.stop();
    EXPECT_LT(calc.get(), 0) << "the calculator did not get the whole block";
}

TEST_F(LinkAbortTest, KeysTypedWhileArmedAreSwallowedWithoutAborting) {
    ASSERT_TRUE(calc_.attach(cable_.path()));
    auto calc = std::async(std::launch::async, [this] { return calc_.sendByte(0x5A); });
    armAbort();
    // 0x1A1B carries character 27 but is not the Esc key.
    typeNow({ch('x'), platform::keys::kEnter, platform::keys::kF1, 0x1A1B});
    EXPECT_EQ(line_.receiveByte(), 0x5A);
    EXPECT_EQ(calc.get(), 0);
    // Takes any key the receive left unpumped while the line is still armed; after disarmAbort it
    // would stay in the buffer.
    platform::pumpKeyboard();
    disarmAbort();
    EXPECT_FALSE(abortRequested());
    EXPECT_EQ(platform::keyAvailable(), 0);
}

TEST_F(LinkAbortTest, EscWhileNotArmedStaysInTheBuffer) {
    ASSERT_TRUE(calc_.attach(cable_.path()));
    auto calc = std::async(std::launch::async, [this] { return calc_.sendByte(0xC3); });
    typeNow({kEsc});
    EXPECT_EQ(line_.receiveByte(), 0xC3);
    EXPECT_EQ(calc.get(), 0);
    EXPECT_FALSE(abortRequested());
    uint8_t scan = 0;
    uint8_t character = 0;
    platform::readKey(scan, character);
    // A key holds its scan code in the high byte and its character in the low one: Esc is 0x011B,
    // hence 0x01 and 27.
    EXPECT_EQ(scan, 0x01);
    EXPECT_EQ(character, 27);
}

TEST_F(LinkAbortTest, ArmingAndDisarmingForgetAnEarlierEsc) {
    armAbort();
    typeNow({kEsc});
    // No line operation runs here, so the keyboard is pumped by hand to let the hook see Esc.
    platform::pumpKeyboard();
    ASSERT_TRUE(abortRequested());
    armAbort();
    EXPECT_FALSE(abortRequested());
    EXPECT_TRUE(linkArmed());
    typeNow({kEsc});
    platform::pumpKeyboard();
    ASSERT_TRUE(abortRequested());
    disarmAbort();
    EXPECT_FALSE(abortRequested());
    EXPECT_FALSE(linkArmed());
}

TEST_F(LinkAbortTest, ErrorBeepRingsTheTerminalBell) {
    platform::ErrorBeep();
    EXPECT_EQ(terminal_.bells(), 1);
}

}  // namespace
}  // namespace korvex::link
