// The calculator's session: its loop of user actions and served
// conversations on a scripted port, and whole conversations over a virtual
// cable with the program's line driver moving the program's bytes (the
// program's packets are written out here by hand).

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_scripted_port.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "tests/support/cable_view.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace zq47 {
namespace {

using Bytes = std::vector<uint8_t>;
using korvex::link::status::kDone;

// The framing adds six bytes around the data, four before and two after, which is where the
// lengths the tests read come from: three data bytes make a packet of 9, five make 11. An empty
// data packet is not built this way here; the four-byte constants below stand for those.
Bytes packet(uint8_t machine, uint8_t command, const Bytes& data) {
    return korvex::testing::packetBytes(machine, command, data);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    return korvex::testing::concatBytes(parts);
}

// Packets whose first byte is 5 come from the program's end and those with 133 from the
// calculator's. The P constants are therefore fed or sent, and the C constants are what a test
// expects to read back.
const Bytes kPAck = {5, 86, 0, 0};
const Bytes kPCts = {5, 9, 0, 0};
const Bytes kPEot = {5, 146, 0, 0};
const Bytes kCAck = {133, 86, 0, 0};
const Bytes kCCts = {133, 9, 0, 0};
const Bytes kA = {1, 2, 3};
// Begins with the size of kA, low byte first (3, 0); the 1 is the length of the name that follows.
const Bytes kAHeader = {3, 0, 0, 1, 'A'};

// Names, policy and count keep their defaults, so a caller sets the ones its kind needs before
// queueing the action.
CalcAction action(CalcAction::Kind kind) {
    CalcAction a;
    a.kind = kind;
    return a;
}

TEST(SimSession, UnansweredSendIsTriedAgainAndNumberedOnce) {
    Calculator calc;
    calc.setPacketWaitMs(10);
    calc.store({0, "A", kA});
    ScriptedPort port;
    port.ignoreSends(3);
    // The program's side of one successful send, fed in advance: header acknowledged, clearance
    // given, data acknowledged, end acknowledged.
    port.feed(cat({kPAck, kPCts, kPAck, kPAck}));
    CalcSession session(calc);
    session.setSendRetry(0, 0);
    session.pressSend({"A"});
    // Queued before run because run works on this thread, leaving the test no later chance to end
    // the loop.
    session.enqueue(action(CalcAction::Kind::Quit));
    EXPECT_EQ(session.run(port), 0);
    auto recs = session.records();
    // The ignored tries must leave no records of their own, so the conversation that succeeds is
    // still number 1.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].number, 1);
    EXPECT_EQ(recs[0].status, 0);
    EXPECT_TRUE(recs[0].endOfTransmission);
}

TEST(SimSession, LimitedTriesGiveUp) {
    Calculator calc;
    calc.store({0, "A", kA});
    ScriptedPort port;
    // Far more than the three tries allowed below, so the session has to stop at its own limit;
    // giving up still leaves one record.
    port.ignoreSends(100);
    CalcSession session(calc);
    session.setSendRetry(0, 3);
    session.pressSend({"A"});
    session.enqueue(action(CalcAction::Kind::Quit));
    EXPECT_EQ(session.run(port), 0);
    auto recs = session.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].status, result::kNoAnswer);
}

TEST(SimSession, ActionsRunInOrderAroundServedConversations) {
    Calculator calc;
    calc.setPacketWaitMs(10);
    ScriptedPort port;
    // The program first sends A, then answers the calculator's send of it.
    port.feed(cat({packet(5, 6, kAHeader), kPAck, packet(5, 21, kA), kPEot}));
    port.feed(cat({kPAck, kPCts, kPAck, kPAck}));
    std::vector<CalcAction> script;
    CalcAction policy = action(CalcAction::Kind::SetPolicyFor);
    policy.names = {"B"};
    policy.policy = Policy::Refuse;
    CalcAction serve = action(CalcAction::Kind::Serve);
    // One conversation ends the serving, which lets the queued send have its turn.
    serve.count = 1;
    CalcAction send = action(CalcAction::Kind::SendVariables);
    // A is never stored by the test. It exists only because the served conversation delivered it,
    // so serve must stay ahead of send.
    send.names = {"A"};
    CalcSession session(calc);
    std::vector<std::string> logged;
    session.setLogListener([&](const std::string& line) { logged.push_back(line); });
    for (const auto& a : {policy, serve, send, action(CalcAction::Kind::Quit)}) session.enqueue(a);
    EXPECT_EQ(session.run(port), 0);
    auto recs = session.records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].kind, ConversationRecord::Kind::Received);
    EXPECT_EQ(recs[1].kind, ConversationRecord::Kind::SentVariables);
    EXPECT_EQ(recs[1].status, 0);
    EXPECT_EQ(calc.policyFor("B"), Policy::Refuse);
    // Nothing left over shows that each conversation took exactly its own share of the fed bytes.
    EXPECT_EQ(port.unread(), 0u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "policy for B: refuse");
}

TEST(SimSession, StopsFromAnotherThreadWhileIdle) {
    Calculator calc;
    ScriptedPort port;
    CalcSession session(calc);
    ASSERT_TRUE(session.start(port));
    EXPECT_TRUE(session.running());
    // A second start is refused while the first is still running.
    EXPECT_FALSE(session.start(port));
    session.stop();
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(session.records().empty());
}

// Over the cable: the program's end is the line driver on LPT1.
class SimOnCable : public ::testing::Test {
  protected:
    // The order matters: the port target must be set before the line opens LPT1, and the
    // calculator is given its wait and variable before its thread starts using them.
    void SetUp() override {
        korvex::platform::resetKeyboard();
        korvex::platform::setTerminal(&terminal_);
        korvex::link::resetLineDriver();
        korvex::link::installKeyboardHook();
        ASSERT_FALSE(cable_.path().empty());
        korvex::testing::setPortTarget(1, cable_.target());
        ASSERT_EQ(line_.open(1), kDone);
        calc_.setPacketWaitMs(3000);
        calc_.store({0, "A", kA});
        ASSERT_TRUE(session_.start(cable_.path()));
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so the session may never have
    // started. The session stops first, while the cable and calculator its thread uses still
    // exist, and the terminal is unset because it dies with the fixture.
    void TearDown() override {
        session_.stop();
        line_.close();
        korvex::link::resetLineDriver();
        korvex::testing::clearPortTargets();
        korvex::platform::setTerminal(nullptr);
        korvex::platform::resetKeyboard();
    }

    korvex::link::LinkStatus send(const Bytes& b) {
        return line_.sendBytes(b.data(), static_cast<uint16_t>(b.size()));
    }
    // A failed read gives an empty vector, so a comparison with an expected packet fails instead
    // of judging a partly filled buffer.
    Bytes receive(size_t n) {
        Bytes b(n);
        if (line_.receiveBytes(b.data(), static_cast<uint16_t>(n)) != kDone) b.clear();
        return b;
    }

    korvex::testing::TempCableFile cable_;
    korvex::platform::HeadlessTerminal terminal_;
    Calculator calc_;
    // Holds on to calc_, so it is declared after it and destroyed before it.
    CalcSession session_{calc_};
    korvex::link::Line line_;
};

TEST_F(SimOnCable, ProgramSendsAVariable) {
    const Bytes data = {9, 8, 7, 6};
    ASSERT_EQ(send(packet(5, 6, {4, 0, 4, 2, 'L', '1'})), kDone);
    EXPECT_EQ(receive(4), kCAck);
    ASSERT_EQ(line_.waitForPeer(), kDone);
    EXPECT_EQ(receive(4), kCCts);
    ASSERT_EQ(send(kPAck), kDone);
    ASSERT_EQ(send(packet(5, 21, data)), kDone);
    EXPECT_EQ(receive(4), kCAck);
    ASSERT_EQ(send(kPEot), kDone);
    EXPECT_EQ(receive(4), kCAck);
    line_.releaseLines();
    // The conversation finishes on the session's thread; waiting for its record comes before
    // looking at what the calculator stored.
    ASSERT_TRUE(session_.waitForRecords(1, 20000));
    auto recs = session_.records();
    EXPECT_EQ(recs[0].status, 0);
    EXPECT_TRUE(recs[0].endOfTransmission);
    ASSERT_NE(calc_.find("L1"), nullptr);
    EXPECT_EQ(calc_.find("L1")->data, data);
}

TEST_F(SimOnCable, CalculatorSendsWhenItsUserPressesSend) {
    // Abort stays armed for the whole exchange and is disarmed before the lines are released, the
    // same order Receiver::receiveAll keeps for each step.
    korvex::link::armAbort();
    session_.pressSend({"A"});
    ASSERT_EQ(line_.waitForPeer(), kDone);
    EXPECT_EQ(receive(11), packet(133, 6, kAHeader));
    ASSERT_EQ(send(kPAck), kDone);
    ASSERT_EQ(send(kPCts), kDone);
    EXPECT_EQ(receive(4), kCAck);
    EXPECT_EQ(receive(9), packet(133, 21, kA));
    ASSERT_EQ(send(kPAck), kDone);
    ASSERT_EQ(line_.waitForPeer(), kDone);
    EXPECT_EQ(receive(4), (Bytes{133, 146, 0, 0}));
    ASSERT_EQ(send(kPAck), kDone);
    korvex::link::disarmAbort();
    line_.releaseLines();
    ASSERT_TRUE(session_.waitForRecords(1, 20000));
    EXPECT_EQ(session_.records()[0].status, 0);
    EXPECT_TRUE(session_.records()[0].endOfTransmission);
}

TEST_F(SimOnCable, ScreenRequestBringsTheDisplay) {
    ASSERT_EQ(send({5, 109, 0, 0}), kDone);
    EXPECT_EQ(receive(4), kCAck);
    // 1024 bytes of display plus the six of framing.
    Bytes image = receive(1030);
    const DisplayImage& d = calc_.display();
    EXPECT_EQ(image, packet(133, 21, Bytes(d.begin(), d.end())));
    ASSERT_EQ(send(kPAck), kDone);
    line_.releaseLines();
    ASSERT_TRUE(session_.waitForRecords(1, 20000));
    EXPECT_EQ(session_.records()[0].kind, ConversationRecord::Kind::ScreenRequest);
    EXPECT_EQ(session_.records()[0].status, 0);
}

}  // namespace
}  // namespace zq47
