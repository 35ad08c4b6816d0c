// The receive engine against the simulated calculator over a virtual cable:
// what it stores of entries the calculator sends, and what it will not take
// because it would not fit or could not be stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/byte_channel.h"
#include "link/line_driver.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "sim/calculator.h"
#include "tests/support/conversation_rig.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::link {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::Bytes;
using korvex::testing::ConversationRig;

// The engine on the first `room` bytes of a buffer, the rest of which is
// watched for bytes written past the room.
struct SmallReceiver {
    static constexpr uint8_t kUntouched = 0xEE;
    SmallReceiver(ByteChannel& through, size_t room)
        : channel(through), buffer(room + 64, kUntouched), engine(channel, buffer.data(), room) {}

    ByteChannel& channel;
    Bytes buffer;
    ReceiveEngine engine;

    LinkStatus step() {
        armAbort();
        const LinkStatus st = engine.receiveStep();
        disarmAbort();
        channel.releaseLines();
        return st;
    }
    bool untouchedFrom(size_t at) const {
        for (size_t i = at; i < buffer.size(); ++i) {
            if (buffer[i] != kUntouched) return false;
        }
        return true;
    }
    Bytes received() const {
        return Bytes(buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(engine.writePos()));
    }
};

Bytes entryOf(uint8_t type, const std::string& name, const Bytes& data) {
    return korvex::testing::varEntry(type, name, data);
}

TEST(ReceiveEngine, BackupWithAnEmptyPartKeepsItsLengthWord) {
    ConversationRig rig;
    // A backup in another calculator's layout is sent back as it came.
    zq47::Backup foreign;
    foreign.header = {2, 0, 29, 0, 0, 1, 0};
    foreign.parts = {Bytes{7, 8}, Bytes{}, Bytes{9}};
    rig.calc.restoreBackup(foreign);
    ASSERT_TRUE(rig.start());
    rig.session.pressSendBackup();

    SmallReceiver rx(rig.line, 200);
    ASSERT_EQ(rx.step(), status::kDone);
    ASSERT_TRUE(rx.engine.pending());
    EXPECT_TRUE(rx.engine.pendingStorable());
    ASSERT_EQ(rx.step(), status::kDone);
    EXPECT_FALSE(rx.engine.pending());

    Bytes expected;
    appendWord(expected, foreign.header.size());
    appendBytes(expected, foreign.header);
    for (const Bytes& part : foreign.parts) {
        appendWord(expected, part.size());
        appendBytes(expected, part);
    }
    EXPECT_EQ(rx.received(), expected);
    EXPECT_EQ(rx.engine.lastSize(), expected.size());
}

// Whether an announced variable can be taken, with the room left after the
// variables before it.
TEST(ReceiveEngine, AnnouncedVariablesThatCannotBeStoredWhole) {
    const Bytes a(10, 0x11);
    const size_t aEntry = entryOf(0, "A", a).size();  // 19 bytes
    struct Case {
        const char* what;
        zq47::Variable second;
        size_t room;
        bool storable;
    };
    // B's header is 5 bytes: after A's entry, its length word and header take
    // 7 bytes, and its data 2 + D more; their checksum lands behind the room.
    const Case cases[] = {
        {"data fill the room exactly", {4, "B", Bytes(20, 1)}, aEntry + 7 + 22, true},
        {"one byte more than the room", {4, "B", Bytes(21, 1)}, aEntry + 7 + 22, false},
        {"empty variable", {12, "B", {}}, aEntry + 7 + 2, true},
        {"name of eight characters", {0, "ABCDEFGH", Bytes(3, 1)}, 200, true},
        {"name of nine characters", {0, "ABCDEFGHI", Bytes(3, 1)}, 200, false},
        {"type without a kind", {11, "Q", Bytes(3, 1)}, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversationRig rig;
        rig.calc.store({0, "A", a});
        rig.calc.store(c.second);
        ASSERT_TRUE(rig.start());
        rig.session.pressSend({"A", c.second.name});

        SmallReceiver rx(rig.line, c.room);
        ASSERT_EQ(rx.step(), status::kDone);
        EXPECT_TRUE(rx.engine.pendingStorable());
        ASSERT_EQ(rx.step(), status::kDone);
        ASSERT_TRUE(rx.engine.pending());
        EXPECT_EQ(rx.engine.lastName(), c.second.name.substr(0, 8));
        EXPECT_EQ(rx.engine.lastSize(), aEntry);
        EXPECT_EQ(rx.engine.pendingStorable(), c.storable);
        if (c.storable) {
            // B's data, then straight on to the end of transmission.
            ASSERT_EQ(rx.step(), status::kDone);
            EXPECT_FALSE(rx.engine.pending());
            Bytes expected = entryOf(0, "A", a);
            appendBytes(expected, entryOf(c.second.type, c.second.name, c.second.data));
            EXPECT_EQ(rx.received(), expected);
        } else {
            EXPECT_EQ(refuseVariable(rig.line), status::kDone);
            rig.line.releaseLines();
        }
        EXPECT_TRUE(rx.untouchedFrom(c.room + kChecksumBytes));
    }
}

TEST(ReceiveEngine, BackupHeaderLongerThanTheStoreKeepsIsNotStorable) {
    for (const size_t length :
         {size_t{varfile::kMaxStoredHeaderLength}, size_t{varfile::kMaxStoredHeaderLength + 1u}}) {
        SCOPED_TRACE(length);
        ConversationRig rig;
        zq47::Backup foreign;
        foreign.header.assign(length, 0);
        foreign.header[2] = 29;
        foreign.parts = {Bytes{1}, Bytes{2}, Bytes{3}};
        rig.calc.restoreBackup(foreign);
        ASSERT_TRUE(rig.start());
        rig.session.pressSendBackup();
        SmallReceiver rx(rig.line, 200);
        ASSERT_EQ(rx.step(), status::kDone);
        EXPECT_EQ(rx.engine.pendingType(), 29);
        EXPECT_EQ(rx.engine.lastName(), "BACKUP");
        EXPECT_EQ(rx.engine.pendingStorable(), length <= varfile::kMaxStoredHeaderLength);
        EXPECT_EQ(refuseVariable(rig.line), status::kDone);
        rig.line.releaseLines();
    }
}

// Packets that would not fit end the transfer before a byte of their data is
// read: the program moves the 4 header bytes of the packet and nothing more.
TEST(ReceiveEngine, PacketsLargerThanTheRoomEndTheTransfer) {
    struct Case {
        const char* what;
        bool backup;
        size_t room;
        uint32_t bytesMoved;
    };
    // Variable A (10 data bytes): header packet 0-10, ack 11-14, clear to
    // send 15-18, ack 19-22, data packet from 23. The backup's header packet
    // is 13 bytes, so its first data packet begins at 25.
    const Case cases[] = {
        {"variable header", false, 6, 4},
        {"variable data", false, 18, 27},
        {"backup part", true, 20, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversationRig rig;
        rig.calc.store({0, "A", Bytes(10, 0x11)});
        if (c.backup) {
            zq47::Backup foreign;
            foreign.header = {2, 0, 29, 0, 0, 1, 0};
            foreign.parts = {Bytes(30, 5), Bytes{1}, Bytes{2}};
            rig.calc.restoreBackup(foreign);
        }
        ASSERT_TRUE(rig.start());
        if (c.backup) {
            rig.session.pressSendBackup();
        } else {
            rig.session.pressSend({"A"});
        }
        SmallReceiver rx(rig.line, c.room);
        const uint32_t before = rig.programWrites();
        LinkStatus st = rx.step();
        if (st == status::kDone) st = rx.step();
        EXPECT_EQ(st, status::kPacketTooLong);
        EXPECT_EQ((rig.programWrites() - before) / 16, c.bytesMoved);
        EXPECT_TRUE(rx.untouchedFrom(c.room + kChecksumBytes));
    }
}

// A type-20 variable in the calculator's memory goes out as the print-screen
// key sends it, with a 3-byte header; its entry is storable, and like every
// display image it ends the transfer.
TEST(ReceiveEngine, DisplayImageBehindOtherVariablesEndsTheTransfer) {
    ConversationRig rig;
    const Bytes image = korvex::testing::patternBytes(1024, 3);
    rig.calc.store({0, "A", Bytes(10, 0x11)});
    rig.calc.store({12, "E", {}});
    rig.calc.store({20, "", image});
    ASSERT_TRUE(rig.start());
    rig.session.pressSend({});

    korvex::testing::Receiver rx{rig.line};
    std::vector<std::string> names;
    for (;;) {
        ASSERT_EQ(rx.step(), status::kDone);
        if (!rx.pending()) break;
        names.push_back(rx.lastName());
        EXPECT_TRUE(rx.engine.pendingStorable()) << rx.lastName();
    }
    rig.line.releaseLines();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "E", "PRTSCRN"}));
    Bytes expected = entryOf(0, "A", Bytes(10, 0x11));
    appendBytes(expected, entryOf(12, "E", {}));
    appendBytes(expected, Bytes{3, 0, 0, 4, 20, 0, 4});
    appendBytes(expected, image);
    EXPECT_EQ(rx.received(), expected);
    EXPECT_EQ(rx.lastSize(), 7 + image.size());
}

// The calculator's side of a transfer queued in an in-memory channel, for
// conversations whose packets the simulated calculator would not send.
class QueuedTransfer : public ::testing::Test {
  protected:
    // A variable header as the calculator sends it, announcing D data bytes.
    static Bytes headerPacket(uint8_t type, const std::string& name, size_t announced) {
        Bytes h;
        appendWord(h, announced);
        h.push_back(type);
        h.push_back(static_cast<uint8_t>(name.size()));
        h.insert(h.end(), name.begin(), name.end());
        return korvex::testing::packetBytes(machine::kCalculator, command::kVarHeader, h);
    }
    static Bytes calcPacket(uint8_t command, const Bytes& data = {}) {
        return korvex::testing::packetBytes(machine::kCalculator, command, data);
    }
    // One variable whose header and data packet agree, with the calculator's
    // acknowledgement of the clear to send between them.
    static Bytes wellFormed(uint8_t type, const std::string& name, const Bytes& data) {
        return korvex::testing::concatBytes({headerPacket(type, name, data.size()),
                                             calcPacket(command::kAck),
                                             calcPacket(command::kData, data)});
    }
};

// A variable's data packet must carry exactly the data its header announced;
// a packet of another length is a damaged transfer, as a checksum that does
// not match is: it is read to its end, answered with the checksum error, and
// the transfer ends with kLengthMismatch ("Transmit Error "), a code of its
// own, not the one of a checksum that did not match.
TEST_F(QueuedTransfer, DataOfAnotherLengthThanAnnouncedIsADamagedTransfer) {
    const Bytes a(10, 0x11);
    struct Case {
        const char* what;
        size_t announced;
        size_t sent;
    };
    const Case cases[] = {
        {"shorter", 32, 12},
        {"longer", 12, 32},
        {"empty packet", 5, 0},
        {"data for an empty variable", 0, 3},
        {"longer than the room", 12, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryChannel channel;
        const Bytes data = korvex::testing::patternBytes(c.sent, 9);
        channel.give(wellFormed(0, "A", a));
        channel.give(headerPacket(12, "B", c.announced));
        channel.give(calcPacket(command::kAck));
        channel.give(calcPacket(command::kData, data));
        channel.give(calcPacket(command::kEot));

        Bytes buffer(200, 0xEE);
        ReceiveEngine engine(channel, buffer.data(), 200);
        ASSERT_EQ(engine.receiveStep(), status::kDone);
        ASSERT_TRUE(engine.pending());
        ASSERT_EQ(engine.receiveStep(), status::kDone);
        ASSERT_TRUE(engine.pending());
        EXPECT_EQ(engine.lastName(), "B");
        ASSERT_TRUE(engine.pendingStorable());
        EXPECT_EQ(engine.receiveStep(), status::kLengthMismatch);
        EXPECT_STREQ(statusWord(status::kLengthMismatch), "Transmit Error ");
        // B's packet was read to its end, nothing after it; nothing of it
        // landed past the room.
        EXPECT_EQ(channel.unread(), 4u);
        EXPECT_TRUE(
            std::all_of(buffer.begin() + 200, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
        // The program's last packet is the checksum error.
        const Bytes sent = channel.sent();
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(Bytes(sent.end() - 4, sent.end()),
                  korvex::testing::packetBytes(machine::kProgram, command::kChecksumError));
    }
}

// The largest group file the readers take is 42999 bytes: a string variable
// that makes the file exactly that large is taken and stored, one byte more
// is refused when it is announced.
TEST_F(QueuedTransfer, ReceiveRoomReachesTheLargestReadableGroupFile) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // A string named S takes 9 bytes besides its data in the entry.
    const size_t largest = varfile::kFileBufferSize - 1 - varfile::kFileOverhead - 9;
    for (const size_t length : {largest, largest + 1}) {
        SCOPED_TRACE(length);
        MemoryChannel channel;
        const Bytes data = korvex::testing::patternBytes(length, 3);
        channel.give(wellFormed(12, "S", data));
        channel.give(calcPacket(command::kEot));

        std::vector<uint8_t> buffer(varfile::kFileBufferSize);
        ReceiveEngine engine(channel, buffer.data(), kReceiveRoom);
        ASSERT_EQ(engine.receiveStep(), status::kDone);
        ASSERT_TRUE(engine.pending());
        const bool fits = length == largest;
        ASSERT_EQ(engine.pendingStorable(), fits);
        if (!fits) continue;
        ASSERT_EQ(engine.receiveStep(), status::kDone);
        EXPECT_FALSE(engine.pending());
        ASSERT_EQ(engine.writePos(), kReceiveRoom);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kReceiveRoom)),
                  entryOf(12, "S", data));
        ASSERT_EQ(varfile::storeWithoutAsking("BIG.47g", varfile::kind::kGrouped, buffer.data(),
                                              engine.writePos(), false),
                  status::kDone);
        EXPECT_EQ(std::filesystem::file_size("BIG.47g"), 42999u);
        EXPECT_EQ(varfile::readVarFile("BIG.47g").status, status::kDone);
    }
}

}  // namespace
}  // namespace korvex::link
