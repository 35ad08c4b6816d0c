// Fixture for the send tests: the screen rig (screen_rig.h) with LPT1 open
// on a virtual cable, and the simulated calculator on the other end of the
// cable, on a thread of its own, behind a tap that keeps every byte it takes
// in.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "link/packets.h"
#include "platform/files/dos_file.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "sim/calc_port.h"
#include "sim/calc_session.h"
#include "sim/calc_wire.h"
#include "sim/calculator.h"
#include "state/app_state.h"
#include "tests/support/cable_view.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_rig.h"
#include "tests/support/ui_fixture.h"
#include "tests/support/var_file_bytes.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/window.h"
#include "varfile/var_file.h"

namespace korvex::send_test {

using korvex::testing::Bytes;

// The calculator's port with a tap: every byte the calculator receives is
// kept, in order.
class TapPort : public zq47::CalcPort {
  public:
    explicit TapPort(zq47::CalcPort& inner) : inner_(inner) {}

    int sendBytes(const uint8_t* data, size_t n) override {
        const int st = inner_.sendBytes(data, n);
        if (st == 0) sentCount_ += n;
        return st;
    }
    int receiveBytes(uint8_t* data, size_t n) override {
        const int st = inner_.receiveBytes(data, n);
        if (st == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.insert(received_.end(), data, data + n);
        }
        return st;
    }
    int waitForProgram(int timeoutMs) override {
        const int st = inner_.waitForProgram(timeoutMs);
        if (st == 0) programPulls();
        return st;
    }
    void release() override { inner_.release(); }
    bool linesIdle() override {
        const bool idle = inner_.linesIdle();
        if (!idle) programPulls();
        return idle;
    }
    void stop() override { inner_.stop(); }
    void clearStop() override { inner_.clearStop(); }

    Bytes received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // How many bytes the calculator has sent, each taken by the program.
    size_t sentCount() const { return sentCount_; }

    // Runs once, on the calculator's thread, when the calculator first sees
    // the program pull a wire. The program then waits for the calculator to
    // acknowledge its first bit, so it stands still while this runs.
    void onFirstPull(std::function<void()> hook) { firstPull_ = std::move(hook); }

  private:
    void programPulls() {
        if (firstPull_ && !pulled_) {
            pulled_ = true;
            firstPull_();
        }
    }

    std::function<void()> firstPull_;
    bool pulled_ = false;
    zq47::CalcPort& inner_;
    mutable std::mutex mutex_;
    Bytes received_;
    std::atomic<size_t> sentCount_{0};
};

// A packet as the program sends it: machine id 5, the command, the length,
// and for data the data and their 16-bit sum.
inline Bytes programPacket(uint8_t command, const Bytes& data = {}) {
    return korvex::testing::packetBytes(5, command, data);
}

class SendTest : public korvex::testing::ScreenRig {
  protected:
    SendTest() { useCable(); }

    void SetUp() override {
        ScreenRig::SetUp();
        ASSERT_EQ(settings().portReady, 1);

        // The program answers at once; a conversation it leaves unfinished
        // is given up by the calculator after this long.
        calc_.setPacketWaitMs(1000);
        cableView_ = std::make_unique<korvex::testing::CableView>(cablePath());
        ASSERT_TRUE(cableView_->ok());
        ASSERT_TRUE(wire_.attach(cablePath()));
        wirePort_ = std::make_unique<zq47::WirePort>(wire_);
        tap_ = std::make_unique<TapPort>(*wirePort_);
    }

    void TearDown() override {
        session_.stop();
        ScreenRig::TearDown();
    }

    // Starts the calculator once the test has set its policies and faults.
    void startCalculator() { ASSERT_TRUE(session_.start(*tap_)); }

    // True when the text appears anywhere on the screen.
    static bool shows(const korvex::testing::Snapshot& s, const std::string& text) {
        return s.shows(text);
    }

    // Visible row r of the status list: name, Type and status columns.
    static std::string statusRow(const korvex::testing::Snapshot& s, int r) {
        return s.text(25, 7 + r, 32);
    }

    // The calculator's records once at least n conversations are over.
    std::vector<zq47::ConversationRecord> calculatorRecords(size_t n) {
        EXPECT_TRUE(session_.waitForRecords(n, 30000)) << "the calculator saw fewer conversations";
        return session_.records();
    }
    // Stops the calculator (a conversation under way ends and is recorded)
    // and returns everything it recorded.
    std::vector<zq47::ConversationRecord> stopCalculator() {
        session_.stop();
        return session_.records();
    }
    static bool anyEndOfTransmission(const std::vector<zq47::ConversationRecord>& records) {
        for (const auto& r : records) {
            if (r.endOfTransmission) return true;
        }
        return false;
    }

    Bytes receivedByCalculator() const { return tap_->received(); }

    // Watches, at every poll of the keyboard, whether the program pulls a
    // wire once the first row of the status list shows its final word on the
    // terminal: after a failed exchange nothing more may go out, not even an
    // end of transmission. extra, when given, runs at every poll as well.
    void watchWiresAfterTheResult(
        std::function<void(platform::HeadlessTerminal&)> extra = nullptr) {
        pulledAfterResult_ = false;
        headless().setPollFeeder([this, extra](platform::HeadlessTerminal& t) {
            if (extra) extra(t);
            if (resultShown(t.lastPresented()) && (cableView_->pcData() & 3) != 3)
                pulledAfterResult_ = true;
        });
    }
    bool pulledAfterResult() const { return pulledAfterResult_; }

    static void writeFile(const std::string& name, const Bytes& data) {
        ASSERT_TRUE(korvex::testing::writeBytes(name, korvex::testing::varFileImage(data))) << name;
    }

    zq47::Calculator calc_;
    zq47::CalcWire wire_;
    std::unique_ptr<zq47::WirePort> wirePort_;
    std::unique_ptr<TapPort> tap_;
    zq47::CalcSession session_{calc_};

    // The cable's two bytes and write counts, as the calculator's end sees them.
    korvex::testing::CableView& cableView() { return *cableView_; }

  private:
    // The status word of the first status row, read from the cells.
    static bool resultShown(const platform::VideoMemory& video) {
        std::string word;
        for (int c = 42; c < 42 + 15; ++c)
            word.push_back(static_cast<char>(video.bytes[(7 * platform::kScreenCols + c) * 2]));
        return word != "Sending        " && word != std::string(15, ' ') &&
               word.compare(0, 7, "Sending") != 0;
    }

    std::unique_ptr<korvex::testing::CableView> cableView_;
    bool pulledAfterResult_ = false;
};

}  // namespace korvex::send_test
