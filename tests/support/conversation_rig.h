// Two ends of a virtual cable for conversation tests: the program's port LPT1
// and the simulated calculator's session on a thread of its own, with the
// cable's count of the program's writes and the calculator's records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_faults.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "varfile/var_file.h"

namespace korvex::testing {

// One end of a cable each: the program's port LPT1 and a calculator session.
struct ConversationRig {
    korvex::testing::TempCableFile cable;
    platform::HeadlessTerminal terminal;
    zq47::Calculator calc;
    zq47::CalcSession session{calc};
    std::unique_ptr<korvex::testing::CableView> view;
    link::Line line;  // the program's end, LPT1

    ConversationRig() {
        platform::resetKeyboard();
        platform::setTerminal(&terminal);
        link::resetLineDriver();
        link::installKeyboardHook();
        // Long enough for any answer of the program, short enough that a
        // conversation the program left ends soon.
        calc.setPacketWaitMs(2500);
    }
    ~ConversationRig() {
        session.stop();
        view.reset();
        line.close();
        link::resetLineDriver();
        testing::clearPortTargets();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }
    ConversationRig(const ConversationRig&) = delete;
    ConversationRig& operator=(const ConversationRig&) = delete;

    // Opens LPT1 on the cable and starts the calculator on its end.
    bool start() {
        if (cable.path().empty()) return false;
        testing::setPortTarget(1, cable.target());
        if (line.open(1) != link::status::kDone) return false;
        view = std::make_unique<korvex::testing::CableView>(cable.path());
        return view->ok() && session.start(cable.path());
    }

    uint32_t programWrites() { return view->pcCount(); }

    // The calculator's record of its first conversation.
    bool firstRecord(zq47::ConversationRecord& out) {
        if (!session.waitForRecords(1, 20000)) return false;
        out = session.records()[0];
        return true;
    }

    void addFault(const char* text) {
        zq47::Fault f;
        std::string error;
        ASSERT_TRUE(zq47::parseFault(text, f, error)) << text << ": " << error;
        calc.faults().add(f);
    }
};

// The receive engine on a buffer of its own, through a channel (the rig's
// line), with the steps a whole transfer takes.
struct Receiver {
    explicit Receiver(link::ByteChannel& through) : channel(through) {}
    link::ByteChannel& channel;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(varfile::kFileBufferSize);
    link::ReceiveEngine engine{channel, buffer.data(), link::kReceiveRoom};

    link::LinkStatus step() { return engine.receiveStep(); }
    bool pending() const { return engine.pending(); }
    uint8_t pendingType() const { return engine.pendingType(); }
    const std::string& lastName() const { return engine.lastName(); }
    uint16_t lastSize() const { return engine.lastSize(); }
    // The entries received so far, back to back.
    std::vector<uint8_t> received() const {
        return std::vector<uint8_t>(
            buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(engine.writePos()));
    }

    // A whole transfer, taking every variable: the names announced, in
    // order, and the first failure or 0. Each step is bracketed as the
    // receive screen brackets it: abort armed, then disarmed and the lines
    // released.
    link::LinkStatus receiveAll(std::vector<std::string>* names = nullptr) {
        for (;;) {
            link::armAbort();
            const link::LinkStatus st = step();
            link::disarmAbort();
            channel.releaseLines();
            if (st != link::status::kDone || !pending()) return st;
            if (names) names->push_back(lastName());
        }
    }
};

}  // namespace korvex::testing
