// Whole conversations over a virtual cable: the program's packet operations
// on LPT1, the simulated calculator on the other end in a thread of its own.
// What arrives is compared with the calculator's memory and display, what the
// calculator saw is read from its records, and how many bytes the program
// moved is read from the cable's count of the program's writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_faults.h"
#include "sim/calc_packet.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "support/cable_view.h"
#include "support/conversation_rig.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"
#include "varfile/var_file.h"

namespace korvex::link {
namespace {

using Bytes = std::vector<uint8_t>;
using korvex::testing::Receiver;
using Kind = zq47::ConversationRecord::Kind;

// Every bit the program sends or receives is one full handshake, in which it
// writes its data register twice: pull a wire, release it.
constexpr uint32_t kWritesPerByte = 16;

void put16(Bytes& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A variable's header as it travels: data length, type, name length, name.
Bytes headerOf(const zq47::Variable& v) {
    Bytes h;
    put16(h, v.data.size());
    h.push_back(v.type);
    h.push_back(static_cast<uint8_t>(v.name.size()));
    h.insert(h.end(), v.name.begin(), v.name.end());
    return h;
}

// A variable as an entry of a variable file's data section.
Bytes entryOf(const zq47::Variable& v) {
    const Bytes h = headerOf(v);
    Bytes e;
    put16(e, h.size());
    e.insert(e.end(), h.begin(), h.end());
    put16(e, v.data.size());
    e.insert(e.end(), v.data.begin(), v.data.end());
    return e;
}

const Bytes kA = {0x00, 0x80, 0x10, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97};

// The rig with variable A in the calculator's memory.
struct Rig : korvex::testing::ConversationRig {
    Rig() { calc.store({0, "A", kA}); }
};

// Each test sets up the calculator, then starts it: its memory is not touched
// while its session runs.
class LinkConversation : public ::testing::Test {
  protected:
    Rig rig_;
};

// --- the calculator's user presses SEND

TEST_F(LinkConversation, VariablesFromTheCalculatorArriveAsItsMemoryHoldsThem) {
    // A sum of data bytes past 65535, and an empty variable whose data packet
    // has no checksum.
    rig_.calc.store({4, "BIG", Bytes(300, 0xFF)});
    rig_.calc.store({12, "E", {}});
    ASSERT_TRUE(rig_.start());
    rig_.session.pressSend({});

    Receiver rx{rig_.line};
    std::vector<std::string> names;
    ASSERT_EQ(rx.receiveAll(&names), status::kDone);
    EXPECT_FALSE(rx.pending());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "BIG", "E"}));

    Bytes expected;
    for (const zq47::Variable& v : rig_.calc.variables()) {
        const Bytes e = entryOf(v);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(rx.received(), expected);
    EXPECT_EQ(rx.lastSize(), entryOf(rig_.calc.variables().back()).size());

    // Every header and data packet was acknowledged, every clear to send
    // taken, and the end of transmission acknowledged.
    zq47::ConversationRecord rec;
    ASSERT_TRUE(rig_.firstRecord(rec));
    EXPECT_EQ(rec.kind, Kind::SentVariables);
    EXPECT_EQ(rec.status, 0);
    EXPECT_TRUE(rec.endOfTransmission);
    ASSERT_EQ(rec.items.size(), 3u);
    for (const auto& item : rec.items) EXPECT_EQ(item.outcome, 0) << item.name;
}

// The program refuses a pending variable instead of asking for its data: the
// refusal is its last packet, the calculator records it and sends no end of
// transmission.
TEST(LinkConversationRefusal, RefusedVariableEndsTheTransfer) {
    enum class Press { TwoVariables, Backup, Screen };
    struct Case {
        const char* what;
        Press press;
        size_t accepted;  // variables taken before the refused one
        Kind kind;
    };
    const Case cases[] = {
        {"second of two variables", Press::TwoVariables, 1, Kind::SentVariables},
        {"backup", Press::Backup, 0, Kind::SentBackup},
        {"print-screen image", Press::Screen, 0, Kind::SentScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.calc.store(
            {1, "Z", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}});
        ASSERT_TRUE(rig.start());
        if (c.press == Press::TwoVariables) rig.session.pressSend({"A", "Z"});
        if (c.press == Press::Backup) rig.session.pressSendBackup();
        if (c.press == Press::Screen) rig.session.pressSendScreen();

        Receiver rx{rig.line};
        ASSERT_EQ(rx.step(), status::kDone);
        for (size_t i = 0; i < c.accepted; ++i) ASSERT_EQ(rx.step(), status::kDone);
        ASSERT_TRUE(rx.pending());

        const uint32_t before = rig.programWrites();
        EXPECT_EQ(refuseVariable(rig.line), status::kDone);
        // Seven bytes out, the four of the acknowledgement in, nothing more.
        EXPECT_EQ(rig.programWrites() - before, 11 * kWritesPerByte);
        rig.line.releaseLines();

        zq47::ConversationRecord rec;
        ASSERT_TRUE(rig.firstRecord(rec));
        EXPECT_EQ(rec.kind, c.kind);
        EXPECT_EQ(rec.status, zq47::result::kRefused);
        EXPECT_FALSE(rec.endOfTransmission);
        ASSERT_EQ(rec.items.size(), c.accepted + 1);
        for (size_t i = 0; i < c.accepted; ++i) EXPECT_EQ(rec.items[i].outcome, 0);
        EXPECT_EQ(rec.items.back().outcome, zq47::result::kRefused);
        if (c.accepted == 1) {
            // A's entry, then the refused variable's header length and header.
            Bytes expected = entryOf(rig.calc.variables()[0]);
            const Bytes h = headerOf(rig.calc.variables()[1]);
            put16(expected, h.size());
            expected.insert(expected.end(), h.begin(), h.end());
            EXPECT_EQ(rx.received(), expected);
        }
    }
}

TEST_F(LinkConversation, BackupArrivesInThreePartsWithoutEndOfTransmission) {
    rig_.calc.store({4, "L1", {9, 8, 7, 6, 5}});
    zq47::Backup backup;
    ASSERT_EQ(rig_.calc.makeBackup(backup), 0);
    ASSERT_TRUE(rig_.start());
    rig_.session.pressSendBackup();

    Receiver rx{rig_.line};
    ASSERT_EQ(rx.step(), status::kDone);
    ASSERT_TRUE(rx.pending());
    EXPECT_EQ(rx.pendingType(), 29);
    EXPECT_EQ(rx.lastName(), "BACKUP");
    // Clear to send, three data packets each acknowledged, and the transfer
    // is over: nothing is waited for after the third part.
    ASSERT_EQ(rx.step(), status::kDone);
    EXPECT_FALSE(rx.pending());

    Bytes expected;
    put16(expected, backup.header.size());
    expected.insert(expected.end(), backup.header.begin(), backup.header.end());
    for (const Bytes& part : backup.parts) {
        put16(expected, part.size());
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(rx.received(), expected);
    EXPECT_EQ(rx.lastSize(), expected.size());

    zq47::ConversationRecord rec;
    ASSERT_TRUE(rig_.firstRecord(rec));
    EXPECT_EQ(rec.kind, Kind::SentBackup);
    EXPECT_EQ(rec.status, 0);
    EXPECT_FALSE(rec.endOfTransmission);
}

TEST_F(LinkConversation, PrintScreenImageArrivesAsAType20VariableBehindItsEntryHeader) {
    zq47::DisplayImage& d = rig_.calc.display();
    d.fill(0);
    d[0] = 0x80;     // top left pixel
    d[1023] = 0x01;  // bottom right pixel
    d[500] = 0x5A;
    ASSERT_TRUE(rig_.start());
    rig_.session.pressSendScreen();

    Receiver rx{rig_.line};
    ASSERT_EQ(rx.step(), status::kDone);
    ASSERT_TRUE(rx.pending());
    EXPECT_EQ(rx.pendingType(), 20);
    EXPECT_EQ(rx.lastName(), "PRTSCRN");
    ASSERT_EQ(rx.step(), status::kDone);
    EXPECT_FALSE(rx.pending());

    // Header length 3, the header (data length 1024, type 20), data length
    // 1024, then the image from offset 7.
    const Bytes got = rx.received();
    ASSERT_EQ(got.size(), 7 + zq47::kDisplayBytes);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 7), (Bytes{3, 0, 0, 4, 20, 0, 4}));
    EXPECT_EQ(Bytes(got.begin() + 7, got.end()), Bytes(d.begin(), d.end()));
    EXPECT_EQ(rx.lastSize(), got.size());

    zq47::ConversationRecord rec;
    ASSERT_TRUE(rig_.firstRecord(rec));
    EXPECT_EQ(rec.kind, Kind::SentScreen);
    EXPECT_EQ(rec.status, 0);
    EXPECT_FALSE(rec.endOfTransmission);
}

// --- the program asks for the display

// Screen request, acknowledgement, the image's data packet (without
// waitForPeer: the calculator answers at once), acknowledgement. The image
// lands at the start of buffer.
LinkStatus requestImage(ByteChannel& line, Bytes& buffer, PacketHeader* dataHeader = nullptr) {
    buffer.assign(varfile::kFileBufferSize, 0);
    LinkStatus st = sendScreenRequest(line);
    if (st == status::kDone) st = getAck(line);
    if (st != status::kDone) return st;
    PacketHeader header;
    st = receivePacketHeader(line, header);
    if (st != status::kDone) return st;
    if (dataHeader) *dataHeader = header;
    if (header.command != command::kData) return status::kWrongCommand;
    st = receivePacketData(line, header, buffer.data(), buffer.size());
    if (st != status::kDone) return st;
    return sendAck(line);
}

TEST_F(LinkConversation, ScreenRequestBringsTheCalculatorsDisplay) {
    zq47::DisplayImage& d = rig_.calc.display();
    d = zq47::Calculator::defaultDisplay();
    d[0] |= 0x80;
    d[1023] |= 0x01;
    ASSERT_TRUE(rig_.start());

    Bytes buffer;
    PacketHeader header;
    ASSERT_EQ(requestImage(rig_.line, buffer, &header), status::kDone);
    rig_.line.releaseLines();
    EXPECT_EQ(header.machineId, machine::kCalculator);
    EXPECT_EQ(header.length, zq47::kDisplayBytes);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + zq47::kDisplayBytes),
              Bytes(d.begin(), d.end()));

    zq47::ConversationRecord rec;
    ASSERT_TRUE(rig_.firstRecord(rec));
    EXPECT_EQ(rec.kind, Kind::ScreenRequest);
    EXPECT_EQ(rec.status, 0);
}

// --- the program sends, packet by packet

// The header of the variable named, with no data of its own (type 0).
Bytes smallHeader(const std::string& name, size_t dataLength) {
    return headerOf(zq47::Variable{0, name, Bytes(dataLength, 0)});
}

// The program's part of sending one variable: header, acknowledgement, the
// calculator's answer after waitForPeer, and on clear to send the
// acknowledgement, the data and their acknowledgement.
LinkStatus sendVariable(ByteChannel& line, const Bytes& header, const Bytes& data,
                        PacketHeader& answer) {
    LinkStatus st = sendVarHeader(line, header.data(), static_cast<uint16_t>(header.size()));
    if (st == status::kDone) st = getAck(line);
    if (st == status::kDone) st = line.waitForPeer();
    if (st == status::kDone) st = receivePacketHeader(line, answer);
    if (st != status::kDone) return st;
    if (answer.command != command::kClearToSend) return status::kWrongCommand;
    st = sendAck(line);
    if (st == status::kDone)
        st = sendDataPacket(line, data.data(), static_cast<uint16_t>(data.size()));
    if (st == status::kDone) st = getAck(line);
    return st;
}

// What only the packet level shows: an empty variable goes as a data packet
// without checksum, and the reason of a skip is taken as it comes even when
// its checksum is off.
TEST_F(LinkConversation, EmptyVariableAndASkipWithADamagedChecksum) {
    rig_.calc.setPolicyFor("S", zq47::Policy::Skip);
    rig_.addFault("checksum,on=skip");
    ASSERT_TRUE(rig_.start());

    PacketHeader answer;
    const Bytes none;
    ASSERT_EQ(sendVariable(rig_.line, smallHeader("E", 0), none, answer), status::kDone);

    const Bytes header = smallHeader("S", 2);
    ASSERT_EQ(sendVarHeader(rig_.line, header.data(), static_cast<uint16_t>(header.size())),
              status::kDone);
    ASSERT_EQ(getAck(rig_.line), status::kDone);
    ASSERT_EQ(rig_.line.waitForPeer(), status::kDone);
    ASSERT_EQ(receivePacketHeader(rig_.line, answer), status::kDone);
    ASSERT_EQ(answer.command, command::kSkipRefuse);
    ASSERT_EQ(answer.length, 1);
    uint8_t reason = 0;
    ASSERT_EQ(receivePacketFirstByte(rig_.line, answer, reason), status::kDone);
    EXPECT_EQ(reason, kSkipReason);
    ASSERT_EQ(sendAck(rig_.line), status::kDone);
    ASSERT_EQ(sendEotGetAck(rig_.line), status::kDone);
    rig_.line.releaseLines();

    zq47::ConversationRecord rec;
    ASSERT_TRUE(rig_.firstRecord(rec));
    EXPECT_EQ(rec.kind, Kind::Received);
    EXPECT_EQ(rec.status, 0);
    EXPECT_TRUE(rec.endOfTransmission);
    ASSERT_EQ(rec.items.size(), 2u);
    EXPECT_EQ(rec.items[0].outcome, 0);
    EXPECT_EQ(rec.items[1].outcome, zq47::result::kSkipped);
    ASSERT_NE(rig_.calc.find("E"), nullptr);
    EXPECT_TRUE(rig_.calc.find("E")->data.empty());
    EXPECT_EQ(rig_.calc.find("S"), nullptr);
}

// --- the calculator's user taking their time

// A pause well beyond the 33-tick limit of a bit, where the calculator's user
// decides: before the answer to a header the program sends, and before the
// next header of a transfer the program receives. waitForPeer waits it out.
TEST(LinkConversationPause, WaitsBeforeAHeaderOrItsAnswerHaveNoLimit) {
    constexpr auto kPause = std::chrono::milliseconds(3000);
    constexpr auto kHandshakeLimit = std::chrono::milliseconds(33LL * 1000 * 65536 / 1193182 + 1);
    static_assert(kPause > kHandshakeLimit);

    {
        SCOPED_TRACE("answer to the program's header");
        Rig rig;
        rig.addFault("pause:3000,on=cts");
        ASSERT_TRUE(rig.start());
        const auto t0 = std::chrono::steady_clock::now();
        PacketHeader answer;
        ASSERT_EQ(sendVariable(rig.line, smallHeader("P", 3), {7, 7, 7}, answer), status::kDone);
        EXPECT_GE(std::chrono::steady_clock::now() - t0, kPause);
        ASSERT_EQ(sendEotGetAck(rig.line), status::kDone);
        rig.line.releaseLines();
        zq47::ConversationRecord rec;
        ASSERT_TRUE(rig.firstRecord(rec));
        EXPECT_EQ(rec.status, 0);
        ASSERT_NE(rig.calc.find("P"), nullptr);
        EXPECT_EQ(rig.calc.find("P")->data, (Bytes{7, 7, 7}));
    }
    {
        SCOPED_TRACE("next header of a transfer");
        Rig rig;
        rig.addFault("pause:3000,on=header,nth=2");
        rig.calc.store({0, "B", {1}});
        ASSERT_TRUE(rig.start());
        const auto t0 = std::chrono::steady_clock::now();
        rig.session.pressSend({"A", "B"});
        Receiver rx{rig.line};
        std::vector<std::string> names;
        ASSERT_EQ(rx.receiveAll(&names), status::kDone);
        EXPECT_GE(std::chrono::steady_clock::now() - t0, kPause);
        EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
        zq47::ConversationRecord rec;
        ASSERT_TRUE(rig.firstRecord(rec));
        EXPECT_EQ(rec.status, 0);
        EXPECT_TRUE(rec.endOfTransmission);
    }
}

// --- the fault table

enum class Direction {
    Receive,  // the calculator's user sends A; the program takes it
    Send,     // the program sends A (header, data, end of transmission)
    Screen,   // the program asks for the display
};

LinkStatus play(Rig& rig, Direction direction) {
    switch (direction) {
        case Direction::Receive: {
            rig.session.pressSend({"A"});
            Receiver rx{rig.line};
            LinkStatus st;
            do {
                st = rx.step();
            } while (st == status::kDone && rx.pending());
            return st;
        }
        case Direction::Send: {
            PacketHeader answer;
            const LinkStatus st = sendVariable(rig.line, smallHeader("A", kA.size()), kA, answer);
            return st != status::kDone ? st : sendEotGetAck(rig.line);
        }
        case Direction::Screen: {
            Bytes buffer;
            return requestImage(rig.line, buffer);
        }
    }
    return status::kDone;
}

constexpr int kUnchecked = 1;

// Each fault of the calculator, the status the program's operations end
// with, and how far the program got: the bytes it moved in both directions.
// That count shows it stopped at the faulty packet and sent nothing after
// it, except the checksum-error packet after damaged data (the calculator's
// own record then says it received one).
//
// Byte positions, counted over the conversation:
//   Receive and Send alike, A having 10 bytes of data: header 0-10, ack
//   11-14, clear to send 15-18, ack 19-22, data 23-38, ack 39-42, end of
//   transmission 43-46, ack 47-50.
//   Screen:  request 0-3, ack 4-7, data 8-1037, ack 1038-1041.
TEST(LinkConversationFaults, EachFaultGivesItsStatusAndNothingIsSentAfterIt) {
    struct Case {
        const char* fault;  // as zq47sim takes it; null for none
        Direction direction;
        LinkStatus status;
        uint32_t bytesMoved;
        int calculatorStatus;  // kUnchecked, or its conversation's status
    };
    const Case cases[] = {
        // No fault, and a machine id of 5 where 133 belongs: both accepted.
        {nullptr, Direction::Receive, status::kDone, 51, 0},
        {"machine-id:5,on=header", Direction::Receive, status::kDone, 51, 0},
        {"machine-id:5,on=cts", Direction::Send, status::kDone, 51, 0},
        {nullptr, Direction::Screen, status::kDone, 1042, 0},

        // The calculator stops in the middle of a packet or never answers.
        {"silent:6", Direction::Receive, status::kTimeout, 6, kUnchecked},
        {"silent:4", Direction::Screen, status::kTimeout, 4, kUnchecked},

        // Another machine: nothing of the packet is read past its header.
        {"machine-id:7,on=header", Direction::Receive, status::kBadMachineId, 4, kUnchecked},
        {"machine-id:0,on=ack", Direction::Receive, status::kBadMachineId, 23, kUnchecked},
        {"machine-id:7,on=eot", Direction::Receive, status::kBadMachineId, 47, kUnchecked},
        {"machine-id:0,on=ack", Direction::Send, status::kBadMachineId, 15, kUnchecked},
        {"machine-id:7,on=data", Direction::Screen, status::kBadMachineId, 12, kUnchecked},

        // Another command than the one expected.
        {"command:0x15,on=header", Direction::Receive, status::kWrongCommand, 4, kUnchecked},
        {"command:0x09,on=ack", Direction::Receive, status::kWrongCommand, 23, kUnchecked},
        {"command:0x06,on=data", Direction::Receive, status::kWrongCommand, 27, kUnchecked},
        {"command:0x15,on=cts", Direction::Send, status::kWrongCommand, 19, kUnchecked},
        {"command:0x09,on=ack,nth=3", Direction::Send, status::kWrongCommand, 51, kUnchecked},
        {"command:0x06,on=data", Direction::Screen, status::kWrongCommand, 12, kUnchecked},

        // Damaged data: the program answers with a checksum error and stops.
        {"checksum,on=header", Direction::Receive, status::kChecksumError, 15,
         zq47::result::kChecksum},
        {"checksum,on=data", Direction::Receive, status::kChecksumError, 43,
         zq47::result::kChecksum},
        {"checksum,on=data", Direction::Screen, status::kChecksumError, 1042,
         zq47::result::kChecksum},

        // The calculator found the program's data damaged.
        {"checksum-reply,on=header", Direction::Send, status::kChecksumError, 15, kUnchecked},
        {"checksum-reply,on=data", Direction::Send, status::kChecksumError, 43, kUnchecked},

        // A length that disagrees with the header. A variable header that
        // announces other data than its data packet carries is damage: the
        // packet is read to its end and answered with a checksum error. A
        // length field that disagrees with the bytes behind it is read as far
        // as it says: more than come runs into the handshake limit, fewer
        // leave the calculator sending, and its checksum error goes nowhere; a
        // display image longer than the buffer holds is refused before a byte
        // of it is read.
        {"announce:-1", Direction::Receive, status::kLengthMismatch, 43, zq47::result::kChecksum},
        {"announce:+3", Direction::Receive, status::kLengthMismatch, 43, zq47::result::kChecksum},
        {"length:+1,on=data", Direction::Receive, status::kTimeout, 39, kUnchecked},
        {"length:-1,on=data", Direction::Receive, status::kLengthMismatch, 38, kUnchecked},
        {"length:+1,on=data", Direction::Screen, status::kTimeout, 1038, kUnchecked},
        {"length:=65535,on=data", Direction::Receive, status::kTimeout, 39, kUnchecked},
        {"length:=65535,on=data", Direction::Screen, status::kPacketTooLong, 12, kUnchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.fault ? c.fault : "no fault") << " while "
                     << (c.direction == Direction::Receive ? "receiving"
                         : c.direction == Direction::Send  ? "sending"
                                                           : "asking for the display"));
        Rig rig;
        if (c.fault) rig.addFault(c.fault);
        ASSERT_TRUE(rig.start());
        const uint32_t before = rig.programWrites();
        EXPECT_EQ(play(rig, c.direction), c.status);
        const uint32_t writes = rig.programWrites() - before;
        EXPECT_EQ(writes % kWritesPerByte, 0u) << "a bit left half done";
        EXPECT_EQ(writes / kWritesPerByte, c.bytesMoved);
        rig.line.releaseLines();
        if (c.calculatorStatus != kUnchecked) {
            zq47::ConversationRecord rec;
            ASSERT_TRUE(rig.firstRecord(rec));
            EXPECT_EQ(rec.status, c.calculatorStatus);
        }
    }
}

}  // namespace
}  // namespace korvex::link
