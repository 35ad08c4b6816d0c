// Packets on a virtual cable: the program's operations on LPT1, and the
// calculator's end played byte by byte in a thread by a script in each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "platform/port/port_map.h"
#include "sim/calc_wire.h"
#include "support/scratch_dir.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::link {
namespace {

using Bytes = std::vector<uint8_t>;

// The sum of the bytes modulo 65536, little-endian: worked out apart from
// the program's checksum code.
Bytes checksumOf(const Bytes& data) {
    return korvex::testing::byteSumWord(data);
}

// A packet as the calculator sends it: header, and data with their checksum
// when there are data.
Bytes calcPacket(uint8_t cmd, const Bytes& data) {
    // The packet begins with 133 where the program's own packets in these tests begin with 5. For
    // example, calcPacket(21, {1, 2}) gives 133, 21, 2, 0, then the data 1, 2, then the checksum
    // 3, 0.
    return korvex::testing::packetBytes(133, cmd, data);
}

// The first argument is taken by value, so the caller's vector stays as it was and calls can be
// nested to join three parts.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A packet of four bytes is a machine id, a command and a 16-bit length, low byte first. Length 0
// means that neither data nor a checksum follows.
const Bytes kAck = {5, 86, 0, 0};
const Bytes kCts = {5, 9, 0, 0};
const Bytes kChecksumErrorPacket = {5, 90, 0, 0};
const Bytes kCalcAck = {133, 86, 0, 0};
const Bytes kCalcChecksumError = {133, 90, 0, 0};

// The test's own thread runs the program's end on line_ while peer_ runs the calculator's end on
// calc_. What a script stores through a captured reference may be read only after join(), which
// also orders the two threads' accesses.
class PacketsTest : public ::testing::Test {
  protected:
    // The port must point at the cable before the line is opened, and calc_ is attached to the
    // same path afterwards. The fixture is built anew for each test, so the scratch directory and
    // its cable are not shared between tests.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        const std::string cable = dir_.path() + "/cable";
        testing::setPortTarget(1, std::string(platform::kCablePrefix) + cable);
        ASSERT_EQ(line_.open(1), status::kDone);
        ASSERT_TRUE(calc_.attach(cable));
    }

    // GoogleTest calls this even after a fatal assertion has left the test early, so the thread
    // may still be running. It must be joined, because destroying a joinable std::thread ends the
    // process, and it must be finished before calc_ is detached under it.
    void TearDown() override {
        if (peer_.joinable()) {
            calc_.stop();
            peer_.join();
        }
        calc_.detach();
        line_.close();
        resetLineDriver();
        testing::clearPortTargets();
    }

    // Plays the calculator's end in its own thread until join().
    void calculator(std::function<void(zq47::CalcWire&)> script) {
        // The script is copied into the thread, but whatever it captured by reference must live
        // until join(). The previous script must have been joined too: assigning to a std::thread
        // that is still joinable calls std::terminate.
        peer_ = std::thread([this, script] { script(calc_); });
    }
    // The lines are released after the script has returned, so this does not disturb bytes the
    // script is still taking. Once joined, peer_ is no longer joinable, and TearDown skips its own
    // stop and join.
    void join() {
        if (peer_.joinable()) peer_.join();
        line_.releaseLines();
    }

    // The calculator's end takes n bytes; empty when they did not all come.
    static Bytes take(zq47::CalcWire& wire, size_t n) {
        Bytes b(n);
        // Bytes that came before a failure are dropped: if three of four arrive, the result is
        // empty, and a comparison with the expected packet fails.
        if (wire.receiveBytes(b.data(), n) != 0) return {};
        return b;
    }
    static void give(zq47::CalcWire& wire, const Bytes& b) { wire.sendBytes(b.data(), b.size()); }

    // The calculator sends bytes; the program then runs op; the calculator
    // afterwards takes `after` bytes (what the program sends next).
    LinkStatus exchange(const Bytes& fromCalc, const std::function<LinkStatus()>& op, size_t after,
                        Bytes& seen) {
        seen.clear();
        // The script holds references to this method's parameters, which is sound because join()
        // below runs before the method returns. With `after` at 0 the script ends once its bytes
        // are sent, and `seen` stays empty.
        calculator([&](zq47::CalcWire& wire) {
            give(wire, fromCalc);
            if (after > 0) seen = take(wire, after);
        });
        const LinkStatus result = op();
        join();
        return result;
    }

    korvex::testing::ScratchDir dir_;
    zq47::CalcWire calc_;
    std::thread peer_;
    Line line_;
};

TEST_F(PacketsTest, FixedPacketsGoOutByteForByte) {
    struct Case {
        const char* name;
        LinkStatus (*op)(ByteChannel&);
        Bytes wire;
    };
    const Case cases[] = {
        {"sendAck", sendAck, {5, 86, 0, 0}},
        {"sendCts", sendCts, {5, 9, 0, 0}},
        {"sendEot", sendEot, {5, 146, 0, 0}},
        {"sendChecksumError", sendChecksumError, {5, 90, 0, 0}},
        {"sendScreenRequest", sendScreenRequest, {5, 109, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes seen;
        // The calculator's end is set listening first, since an operation returns kDone here only
        // if somebody takes its bytes.
        calculator([&](zq47::CalcWire& wire) { seen = take(wire, c.wire.size()); });
        EXPECT_EQ(c.op(line_), status::kDone);
        join();
        EXPECT_EQ(seen, c.wire);
    }
    // The constant must hold the same four bytes that sendScreenRequest puts on the wire.
    const uint8_t* request = kScreenRequest.data();
    EXPECT_EQ(Bytes(request, request + 4), Bytes({5, 109, 0, 0}));
}

TEST_F(PacketsTest, GetAckJudgesTheFourReplyBytesAndReadsNoMore) {
    struct Case {
        const char* name;
        Bytes reply;
        LinkStatus expected;
    };
    // The machine id is judged before the command: {0, 90, 0, 0} is a bad id although 90 alone
    // would mean a checksum error. The length is not judged: 0x00, 0x04 announces 1024 bytes, yet
    // the reply counts as an ack and no data are waited for.
    const Case cases[] = {
        {"ack", {133, 86, 0, 0}, status::kDone},
        {"ack from machine 5", {5, 86, 0, 0}, status::kDone},
        {"ack with a length field", {133, 86, 0x00, 0x04}, status::kDone},
        {"checksum error", {133, 90, 0, 0}, status::kChecksumError},
        {"clear to send", {133, 9, 0, 0}, status::kWrongCommand},
        {"data packet", {133, 21, 2, 0}, status::kWrongCommand},
        {"end of transmission", {133, 146, 0, 0}, status::kWrongCommand},
        {"bad machine id", {7, 86, 0, 0}, status::kBadMachineId},
        {"machine id 134", {134, 86, 0, 0}, status::kBadMachineId},
        {"machine id before command", {0, 90, 0, 0}, status::kBadMachineId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's next packet must be the very next thing on the wire:
        // had getAck read past the 4 bytes, both ends would be waiting to
        // receive and the exchange would time out.
        Bytes seen;
        LinkStatus next = status::kTimeout;
        const LinkStatus result = exchange(
            c.reply,
            [&] {
                // The verdict is kept before the next packet is sent, so that both results can be
                // checked separately.
                const LinkStatus r = getAck(line_);
                next = sendCts(line_);
                return r;
            },
            4, seen);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(next, status::kDone);
        EXPECT_EQ(seen, kCts);
    }
}

TEST_F(PacketsTest, GetAckTimesOutOnASilentOrCutOffReply) {
    // The second reply stops after two of its four bytes; a matching command byte is not enough
    // without the rest.
    for (const Bytes& part : {Bytes{}, Bytes{133, 86}}) {
        SCOPED_TRACE(part.size());
        Bytes seen;
        EXPECT_EQ(exchange(
                      part, [this] { return getAck(line_); }, 0, seen),
                  status::kTimeout);
    }
}

TEST_F(PacketsTest, SendEotGetAckSendsTheEndThenJudgesTheReply) {
    struct Case {
        Bytes reply;
        LinkStatus expected;
    };
    const Case cases[] = {
        {kCalcAck, status::kDone},
        {kCalcChecksumError, status::kChecksumError},
        {{133, 54, 0, 0}, status::kWrongCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Bytes seen;
        // The reply is given only after all four bytes have been taken, so an operation that
        // waited for the reply before sending its packet would time out.
        calculator([&](zq47::CalcWire& wire) {
            seen = take(wire, 4);
            give(wire, c.reply);
        });
        EXPECT_EQ(sendEotGetAck(line_), c.expected);
        join();
        EXPECT_EQ(seen, Bytes({5, 146, 0, 0}));
    }
}

TEST_F(PacketsTest, SendEotGetAckFailsWhenTheEndIsNotTaken) {
    // No script is started, so nobody takes the first byte. The time-out comes from the sending
    // half and must be passed on as it is.
    EXPECT_EQ(sendEotGetAck(line_), status::kTimeout);
}

TEST_F(PacketsTest, RefuseVariableSendsTheSevenBytesThenTakesTheReply) {
    struct Case {
        Bytes reply;
        LinkStatus expected;
    };
    const Case cases[] = {
        {kCalcAck, status::kDone},
        {kCalcChecksumError, status::kChecksumError},
        {{133, 9, 0, 0}, status::kWrongCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Bytes seen;
        calculator([&](zq47::CalcWire& wire) {
            // The seven bytes are a four-byte header announcing one data byte, that data byte 1,
            // and its checksum 1, 0. The reply follows only when the whole packet has been taken.
            seen = take(wire, 7);
            give(wire, c.reply);
        });
        EXPECT_EQ(refuseVariable(line_), c.expected);
        join();
        EXPECT_EQ(seen, Bytes({5, 54, 1, 0, 1, 1, 0}));
    }
}

TEST_F(PacketsTest, ReceivePacketHeaderTestsTheMachineIdAndExposesTheFields) {
    struct Case {
        Bytes bytes;
        LinkStatus expected;
        uint16_t length;
    };
    // The length is read low byte first: 0x34, 0x12 gives 0x1234. The fields must be filled in
    // even when the id is refused, as with {134, 21, 0, 4}, whose length still reads 4 * 256 =
    // 1024.
    const Case cases[] = {
        {{133, 21, 0x34, 0x12}, status::kDone, 0x1234},
        {{5, 6, 11, 0}, status::kDone, 11},
        {{133, 146, 0, 0}, status::kDone, 0},
        {{134, 21, 0, 4}, status::kBadMachineId, 1024},
        {{0, 86, 0, 0}, status::kBadMachineId, 0},
        {{255, 9, 1, 0}, status::kBadMachineId, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bytes[0]));
        PacketHeader header;
        Bytes seen;
        EXPECT_EQ(exchange(
                      c.bytes, [&] { return receivePacketHeader(line_, header); }, 0, seen),
                  c.expected);
        EXPECT_EQ(header.machineId, c.bytes[0]);
        EXPECT_EQ(header.command, c.bytes[1]);
        EXPECT_EQ(header.length, c.length);
    }
}

TEST_F(PacketsTest, ReceivePacketHeaderPassesATimeOutThrough) {
    PacketHeader header;
    EXPECT_EQ(receivePacketHeader(line_, header), status::kTimeout);
}

// Buffers are filled with this value before a packet arrives, so a place where it has changed was
// written to.
constexpr uint8_t kGuard = 0xEE;

// The program's side of one incoming data packet: header, then its data into
// a buffer of `room` bytes followed by guard bytes; unchecked, only the first
// data byte is kept, in buffer[0], as a skip/refuse reason is taken.
struct Landing {
    // Both results start as something other than kDone, so a step that was never reached cannot
    // pass for a success.
    LinkStatus headerResult = status::kTimeout;
    LinkStatus dataResult = status::kTimeout;
    Bytes buffer;
};

Landing landPacket(ByteChannel& line, size_t room, bool checked) {
    Landing l;
    // The eight extra bytes lie past the limit handed to the receiver, so an overrun shows up as a
    // changed guard instead of damaging other memory. They also make buffer[0] exist when `room`
    // is 0.
    l.buffer.assign(room + 8, kGuard);
    PacketHeader header;
    l.headerResult = receivePacketHeader(line, header);
    if (l.headerResult != status::kDone) return l;
    // For checked data `room` has to hold the checksum as well as the data. The unchecked call is
    // given no room because it stores a single byte, however long the packet is.
    l.dataResult = checked ? receivePacketData(line, header, l.buffer.data(), room)
                           : receivePacketFirstByte(line, header, l.buffer[0]);
    return l;
}

TEST_F(PacketsTest, IntactDataLandWithTheirChecksumAndNothingBeyond) {
    const Bytes data = {0x00, 0xFF, 0x80, 0x01, 0xFE};
    Bytes seen;
    Landing l;
    exchange(
        calcPacket(21, data),
        [&] {
            l = landPacket(line_, 16, true);
            return sendAck(line_);
        },
        4, seen);
    ASSERT_EQ(l.headerResult, status::kDone);
    EXPECT_EQ(l.dataResult, status::kDone);
    EXPECT_EQ(Bytes(l.buffer.begin(), l.buffer.begin() + 5), data);
    // The checksum is stored right behind the data. Here the sum is 0 + 255 + 128 + 1 + 254 = 638
    // = 0x027E, so bytes 5 and 6 hold 0x7E and 0x02.
    EXPECT_EQ(Bytes(l.buffer.begin() + 5, l.buffer.begin() + 7), checksumOf(data));
    // This covers both the unused part of the room, bytes 7 to 15, and the guards behind it, 16 to
    // 23.
    for (size_t i = 7; i < l.buffer.size(); ++i) EXPECT_EQ(l.buffer[i], kGuard) << i;
    // No checksum error went out: the program's next packet is its ack.
    EXPECT_EQ(seen, kAck);
}

TEST_F(PacketsTest, ZeroLengthDataPacketHasNoChecksum) {
    Bytes seen;
    Landing l;
    exchange(
        {133, 21, 0, 0},
        [&] {
            // A room of 0 is enough here: with no data there is no checksum to store either, so
            // the two checksum bytes must not be counted against the room.
            l = landPacket(line_, 0, true);
            return sendAck(line_);
        },
        4, seen);
    EXPECT_EQ(l.headerResult, status::kDone);
    EXPECT_EQ(l.dataResult, status::kDone);
    EXPECT_EQ(l.buffer, Bytes(8, kGuard));
    EXPECT_EQ(seen, kAck);
}

TEST_F(PacketsTest, OneDamagedByteBringsAChecksumErrorPacket) {
    const Bytes data = {'H', 'E', 'L', 'L', 'O', 0x00, 0x7F};
    const Bytes good = calcPacket(21, data);
    struct Case {
        const char* name;
        size_t at;  // index in the packet
        uint8_t flip;
    };
    // The packet has 13 bytes: the header at 0 to 3, seven data bytes at 4 to 10, and the checksum
    // at 11 and 12. Each case flips a single bit, which changes the sum or the stored checksum by
    // a power of two below 65536, so the damage cannot cancel out.
    const Case cases[] = {
        {"first data byte", 4, 0x01},
        {"last data byte", 4 + data.size() - 1, 0x80},
        {"checksum low byte", 4 + data.size(), 0x10},
        {"checksum high byte", 4 + data.size() + 1, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        bad[c.at] ^= c.flip;
        Bytes seen;
        Landing l;
        exchange(
            bad,
            [&] {
                // Nothing is sent by this lambda itself, so the four bytes the calculator then
                // takes must come from the receiving of the data.
                l = landPacket(line_, 64, true);
                return status::kDone;
            },
            4, seen);
        EXPECT_EQ(l.dataResult, status::kChecksumError);
        EXPECT_STREQ(statusWord(l.dataResult), "Transmit Error ");
        EXPECT_EQ(seen, kChecksumErrorPacket);
    }
}

TEST_F(PacketsTest, UncheckedDataAreTakenAsTheyComeWithNoReply) {
    Bytes bad = calcPacket(54, {2});
    // The packet is 133, 54, 1, 0, 2, 2, 0, so index 5 is the checksum's low byte, which turns
    // from 2 into 0xFD.
    bad[5] ^= 0xFF;  // damage the checksum
    Bytes seen;
    Landing l;
    exchange(
        bad,
        [&] {
            l = landPacket(line_, 3, false);
            return sendAck(line_);
        },
        4, seen);
    EXPECT_EQ(l.dataResult, status::kDone);
    EXPECT_EQ(l.buffer[0], 2);
    EXPECT_EQ(seen, kAck);

    // A reason with more data behind it than the reason's room: all of them
    // are read, the first one kept.
    Bytes longer = calcPacket(54, Bytes(100, 7));
    // Index 4 is the first data byte. It is made different from the 99 sevens behind it, so
    // keeping a later byte instead of the first would show.
    longer[4] = 3;
    longer[longer.size() - 1] ^= 0xFF;
    seen.clear();
    exchange(
        longer,
        [&] {
            l = landPacket(line_, 1, false);
            return sendAck(line_);
        },
        4, seen);
    EXPECT_EQ(l.dataResult, status::kDone);
    EXPECT_EQ(l.buffer[0], 3);
    // The 99 bytes after the first were read off the wire but must not have been stored.
    EXPECT_EQ(l.buffer[1], kGuard);
    EXPECT_EQ(seen, kAck);
}

TEST_F(PacketsTest, DataThatDoNotFitAreRefusedBeforeAnyByteIsStored) {
    struct Case {
        const char* name;
        uint16_t length;
        size_t room;
        bool checked;
        LinkStatus expected;
    };
    // Data and checksum are weighed together: 10 + 2 = 12 fits a room of 12 but not one of 11. For
    // the longest length the sum is 65537, which would wrap to 1 in 16 bits and seem to fit, so
    // the test needs a wider type.
    const Case cases[] = {
        {"data and checksum fit exactly", 10, 12, true, status::kDone},
        {"checksum would not fit", 10, 11, true, status::kPacketTooLong},
        {"last data byte would not fit", 10, 9, true, status::kPacketTooLong},
        {"no room at all", 1, 0, true, status::kPacketTooLong},
        {"longest length, large buffer", 0xFFFF, 43000, true, status::kPacketTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data(c.length, 0x5A);
        // A refused packet's data are never asked for, so the calculator end
        // sends only what fits: a program that read on would time out.
        const Bytes sent = c.expected == status::kDone
                               ? calcPacket(21, data)
                               : Bytes{133, 21, static_cast<uint8_t>(c.length & 0xFF),
                                       static_cast<uint8_t>(c.length >> 8)};
        Bytes seen;
        Landing l;
        exchange(
            sent,
            [&] {
                l = landPacket(line_, c.room, c.checked);
                return status::kDone;
            },
            0, seen);
        ASSERT_EQ(l.headerResult, status::kDone);
        EXPECT_EQ(l.dataResult, c.expected);
        if (c.expected == status::kDone) {
            EXPECT_EQ(Bytes(l.buffer.begin(), l.buffer.begin() + c.length), data);
            for (size_t i = c.room; i < l.buffer.size(); ++i) EXPECT_EQ(l.buffer[i], kGuard);
        } else {
            EXPECT_NE(l.dataResult, status::kDone);
            // The whole buffer is compared, the room included, so even a partial store before the
            // refusal would be noticed.
            EXPECT_EQ(l.buffer, Bytes(c.room + 8, kGuard));
        }
    }
}

TEST_F(PacketsTest, SendVarHeaderSendsPrefixLengthHeaderAndChecksum) {
    Bytes zzz = {0x20, 0x01, 0x01, 8};
    zzz.insert(zzz.end(), 8, 'Z');             // sum 762 = 0x02FA: the checksum's high byte counts
    Bytes longest(kMaxVarHeaderLength, 0xFF);  // sum 0xFF00
    // The length 256 goes out low byte first as 0x00, 0x01. This is the longest header accepted,
    // and it no longer fits in a single length byte.
    Bytes longestWire = {5, 6, 0x00, 0x01};
    longestWire.insert(longestWire.end(), longest.begin(), longest.end());
    longestWire.insert(longestWire.end(), {0x00, 0xFF});
    struct Case {
        const char* name;
        Bytes header;
        Bytes wire;
    };
    // In the first case the checksum is 10 + 0 + 0 + 1 + 88 = 99, with 'X' counting as 88.
    const Case cases[] = {
        {"one-letter name", {10, 0, 0x00, 1, 'X'}, {5, 6, 5, 0, 10, 0, 0, 1, 'X', 99, 0}},
        {"checksum over 255", zzz, concat(concat({5, 6, 12, 0}, zzz), {0xFA, 0x02})},
        {"longest header", longest, longestWire},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes seen;
        calculator([&](zq47::CalcWire& wire) { seen = take(wire, c.wire.size()); });
        EXPECT_EQ(sendVarHeader(line_, c.header.data(), static_cast<uint16_t>(c.header.size())),
                  status::kDone);
        join();
        EXPECT_EQ(seen, c.wire);
    }
}

TEST_F(PacketsTest, SendVarHeaderEdgeLengths) {
    // An empty header carries no checksum: the program's next packet follows
    // the 4 bytes at once.
    Bytes seen;
    // One script takes both packets in a single run of eight bytes, so a stray checksum between
    // them would shift the ack and spoil the comparison.
    calculator([&](zq47::CalcWire& wire) { seen = take(wire, 8); });
    EXPECT_EQ(sendVarHeader(line_, nullptr, 0), status::kDone);
    EXPECT_EQ(sendAck(line_), status::kDone);
    join();
    EXPECT_EQ(seen, concat({5, 6, 0, 0}, kAck));

    // A header too long for one block is refused before anything is sent.
    const Bytes tooLong(kMaxVarHeaderLength + 1, 1);
    // Had any part of the refused header gone out, these four bytes would be its beginning and not
    // the ack.
    calculator([&](zq47::CalcWire& wire) { seen = take(wire, 4); });
    EXPECT_EQ(sendVarHeader(line_, tooLong.data(), static_cast<uint16_t>(tooLong.size())),
              status::kInvalidFile);
    EXPECT_EQ(sendAck(line_), status::kDone);
    join();
    EXPECT_EQ(seen, kAck);
}

TEST_F(PacketsTest, SendDataPacketSendsHeaderDataAndChecksum) {
    // The length 300 is 0x012C, so it goes out as 0x2C, 0x01, and the wrapped sum as 0xD4, 0x2A.
    const Bytes many(300, 0xFF);  // sum 76500, 0x2AD4 modulo 65536
    struct Case {
        const char* name;
        Bytes data;
        Bytes wire;
    };
    const Case cases[] = {
        {"three bytes", {1, 2, 3}, {5, 21, 3, 0, 1, 2, 3, 6, 0}},
        {"sum wraps at 65536", many, concat(concat({5, 21, 0x2C, 0x01}, many), {0xD4, 0x2A})},
        // No data, no checksum: the program's ack follows the 4 bytes.
        {"empty", {}, concat({5, 21, 0, 0}, kAck)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes seen;
        calculator([&](zq47::CalcWire& wire) { seen = take(wire, c.wire.size()); });
        EXPECT_EQ(sendDataPacket(line_, c.data.data(), static_cast<uint16_t>(c.data.size())),
                  status::kDone);
        // The expected bytes of the empty case include the ack, so it has to be sent before
        // join(); otherwise the script would still be waiting for its last four bytes.
        if (c.data.empty()) {
            EXPECT_EQ(sendAck(line_), status::kDone);
        }
        join();
        EXPECT_EQ(seen, c.wire);
    }
}

TEST_F(PacketsTest, SendDataPacketStopsAtTheFirstFailure) {
    // The calculator takes the 4 header bytes and then stops listening.
    const Bytes data = {1, 2, 3};
    Bytes seen;
    calculator([&](zq47::CalcWire& wire) { seen = take(wire, 4); });
    // The header was taken whole, so the failure arises in the data that follow, and the call must
    // report it although its first part succeeded.
    EXPECT_EQ(sendDataPacket(line_, data.data(), 3), status::kTimeout);
    join();
    EXPECT_EQ(seen, Bytes({5, 21, 3, 0}));
}

}  // namespace
}  // namespace korvex::link
