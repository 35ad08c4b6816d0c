// The simulated calculator's conversations, byte for byte: the program's part
// is written out from the packet layout and fed through a scripted port, and
// what the calculator says is compared with the bytes it must say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/calc_packet.h"
#include "sim/calc_scripted_port.h"
#include "sim/calculator.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/status_printing.h"

namespace zq47 {
namespace {

using Bytes = std::vector<uint8_t>;

// The same layout serves both directions: machine id, command, data length low byte first, the
// data, then the sum of the data bytes in two bytes, also low first. The program speaks as machine
// 5 and the calculator as 133, so one helper writes both the script and the expected answers.
Bytes packet(uint8_t machine, uint8_t command, const Bytes& data) {
    return korvex::testing::packetBytes(machine, command, data);
}

// Builds the data part of a variable header, to be wrapped by packet(). Type 12, name "C" and
// length 1 give 1, 0, 12, 1, 67. The length field has two bytes and the name size one, so a
// dataLength above 65535 or a name over 255 characters would be cut without notice.
Bytes headerData(uint8_t type, const std::string& name, size_t dataLength) {
    Bytes h = {static_cast<uint8_t>(dataLength & 0xFF), static_cast<uint8_t>(dataLength >> 8), type,
               static_cast<uint8_t>(name.size())};
    for (char c : name) h.push_back(static_cast<uint8_t>(c));
    return h;
}

// What the program sends.
Bytes pHeader(uint8_t type, const std::string& name, size_t d) {
    return packet(5, 6, headerData(type, name, d));
}
Bytes pData(const Bytes& data) {
    return packet(5, 21, data);
}
// Packets without data end after the fourth byte: the length is zero and no checksum follows. They
// are spelled out instead of built by packet(), so the expectations do not lean on the helper for
// this case.
const Bytes kPAck = {5, 86, 0, 0};
const Bytes kPCts = {5, 9, 0, 0};
const Bytes kPEot = {5, 146, 0, 0};
const Bytes kPChecksumError = {5, 90, 0, 0};
// The single data byte is the reason, 1 for a refusal and 2 for a skip under the same command 54.
// The checksum of one byte is that byte again, hence 1, 1, 0.
const Bytes kPRefuse = {5, 54, 1, 0, 1, 1, 0};
const Bytes kPSkip = {5, 54, 1, 0, 2, 2, 0};
const Bytes kPScreenRequest = {5, 109, 0, 0};

// What the calculator must send.
const Bytes kCAck = {133, 86, 0, 0};
const Bytes kCCts = {133, 9, 0, 0};
const Bytes kCEot = {133, 146, 0, 0};
const Bytes kCChecksumError = {133, 90, 0, 0};
const Bytes kCSkip = {133, 54, 1, 0, 2, 2, 0};
const Bytes kCRefuse = {133, 54, 1, 0, 1, 1, 0};

// Taking a list of Bytes lets a test mix named packets with bare byte lists such as {133, 0, 0, 0}
// in one expected stream.
Bytes cat(std::initializer_list<Bytes> parts) {
    return korvex::testing::concatBytes(parts);
}

const Bytes kA = {1, 2, 3};
const Bytes kB = {0x10, 0x20};
const Bytes kC = {0xFF};

class SimConversation : public ::testing::Test {
  protected:
    // Several scripts run dry on purpose and end in a time-out, so a short wait keeps the tests
    // quick. Calculators built inside a test do not get this setting and must set it themselves
    // before they talk.
    void SetUp() override { calc.setPacketWaitMs(10); }

    // Clears the records first, so that a test calling it twice counts only the conversations of
    // the latest call.
    int serve() {
        records.clear();
        return calc.serve(port, stop, records);
    }

    Calculator calc;
    ScriptedPort port;
    // No test raises this flag; it is there because each conversation call takes one, and local
    // calculators share it.
    StopFlag stop;
    std::vector<ConversationRecord> records;
};

TEST_F(SimConversation, AcceptsAVariableAndTheEndOfTransmission) {
    // The header draws two packets, acknowledgement and clear to send. The program's
    // acknowledgement draws none, and the data and the end of transmission draw one
    // acknowledgement each.
    port.feed(cat({pHeader(0, "A", 3), kPAck, pData(kA), kPEot}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCCts, kCAck, kCAck}));
    // Nothing unread means the calculator consumed the whole script and did not stop early with
    // the right answers.
    EXPECT_EQ(port.unread(), 0u);
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(calc.find("A"), nullptr);
    EXPECT_EQ(calc.find("A")->data, kA);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ConversationRecord::Kind::Received);
    EXPECT_TRUE(records[0].endOfTransmission);
    ASSERT_EQ(records[0].items.size(), 1u);
    EXPECT_EQ(records[0].items[0].outcome, 0);
}

TEST_F(SimConversation, PolicySkipsAndRefusesByName) {
    // "A" has no policy of its own and falls back to accepting. B and C get their acknowledgement
    // and then a skip or refusal in place of clear to send, so the script holds no data packet for
    // them.
    calc.setPolicyFor("B", Policy::Skip);
    calc.setPolicyFor("C", Policy::Refuse);
    // After a refusal the program stops without an end of transmission.
    port.feed(cat({pHeader(0, "A", 3), kPAck, pData(kA), pHeader(4, "B", 2), kPAck,
                   pHeader(12, "C", 1), kPAck}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCCts, kCAck, kCAck, kCSkip, kCAck, kCRefuse}));
    // Three headers in a row make one conversation with three items, not three conversations. Its
    // status stays 0 although one item was refused.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].endOfTransmission);
    ASSERT_EQ(records[0].items.size(), 3u);
    EXPECT_EQ(records[0].items[1].outcome, result::kSkipped);
    EXPECT_EQ(records[0].items[2].outcome, result::kRefused);
    EXPECT_EQ(calc.variables().size(), 1u);

    // Refusing everything, with another reason byte.
    calc.clearPolicies();
    calc.setPolicy(Policy::Refuse);
    calc.setRefuseReason(7);
    // sent() accumulates over calls, so it is emptied before the second exchange is compared.
    port.clearSent();
    port.feed(cat({pHeader(0, "D", 3), kPAck}));
    EXPECT_EQ(serve(), 0);
    // The reason byte 7 shows up twice, once as data and once as the low checksum byte.
    EXPECT_EQ(port.sent(), cat({kCAck, Bytes{133, 54, 1, 0, 7, 7, 0}}));
    EXPECT_EQ(calc.find("D"), nullptr);
}

TEST_F(SimConversation, BackupFromTheProgramReplacesTheMemory) {
    Calculator source;
    source.store({0, "X", kA});
    source.store({18, "PRGM", Bytes(200, 0x33)});
    Backup b;
    ASSERT_EQ(source.makeBackup(b), 0);
    calc.store({1, "OLD", kB});
    // Clear to send is given once, before the first part; after that each part is simply
    // acknowledged. The last of the four closing acknowledgements answers the end of transmission.
    port.feed(cat({packet(5, 6, b.header), kPAck, pData(b.parts[0]), pData(b.parts[1]),
                   pData(b.parts[2]), kPEot}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCCts, kCAck, kCAck, kCAck, kCAck}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].backupRestored);
    EXPECT_TRUE(records[0].endOfTransmission);
    // Two variables and no "OLD" show that a restore replaces the memory and does not merge into
    // it.
    ASSERT_EQ(calc.variables().size(), 2u);
    EXPECT_EQ(calc.find("OLD"), nullptr);
    EXPECT_EQ(calc.find("PRGM")->data, Bytes(200, 0x33));
}

TEST_F(SimConversation, RefusedBackupKeepsTheMemory) {
    // The backup header below carries no such text; "BACKUP" is the name under which the
    // calculator looks up the policy for a backup.
    calc.setPolicyFor("BACKUP", Policy::Refuse);
    calc.store({1, "OLD", kB});
    port.feed(cat({packet(5, 6, Bytes{8, 0, 29, 1, 0, 1, 0}), kPAck}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCRefuse}));
    EXPECT_NE(calc.find("OLD"), nullptr);
}

TEST_F(SimConversation, ScreenRequestIsAnsweredWithTheDisplay) {
    // Blanks the display, then marks its first and last bytes, so that a shifted or shortened
    // image would not match.
    calc.display().fill(0);
    calc.display()[0] = 0x80;
    calc.display()[1023] = 0x01;
    port.feed(cat({kPScreenRequest, kPAck}));
    EXPECT_EQ(serve(), 0);
    Bytes image(1024, 0);
    image[0] = 0x80;
    image[1023] = 0x01;
    // The image follows the acknowledgement directly, with no header and no clear to send. The
    // script's final acknowledgement answers the image.
    EXPECT_EQ(port.sent(), cat({kCAck, packet(133, 21, image)}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ConversationRecord::Kind::ScreenRequest);
    EXPECT_EQ(records[0].status, 0);
}

TEST_F(SimConversation, ProgramGoingOnWithAScreenRequestStartsANewConversation) {
    // The screen request stands where another header or an end of transmission could come. It
    // closes the first conversation and opens the second within one serve() call, and no packet is
    // lost between them.
    port.feed(cat({pHeader(0, "A", 3), kPAck, pData(kA), kPScreenRequest, kPAck}));
    EXPECT_EQ(serve(), 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, ConversationRecord::Kind::Received);
    EXPECT_FALSE(records[0].endOfTransmission);
    EXPECT_EQ(records[1].kind, ConversationRecord::Kind::ScreenRequest);
    EXPECT_EQ(records[1].number, records[0].number + 1);
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(SimConversation, ZeroLengthDataCarryNoChecksum) {
    // A header announcing zero bytes still goes through clear to send and a data packet, here four
    // bytes long, and the empty variable is stored.
    port.feed(cat({pHeader(12, "E", 0), kPAck, Bytes{5, 21, 0, 0}, kPEot}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCCts, kCAck, kCAck}));
    ASSERT_NE(calc.find("E"), nullptr);
    EXPECT_TRUE(calc.find("E")->data.empty());
}

// A print-screen image goes with its 3-byte header, data length and type;
// for any other type such a header is refused.
TEST_F(SimConversation, PrintScreenHeaderWithoutANameLength) {
    // These bytes sum to 1024 × 129 = 132096, more than two checksum bytes can hold, so this also
    // covers a sum that overflows.
    const Bytes image(1024, 0x81);
    // The length is low byte first: 0 + 4 × 256 = 1024.
    port.feed(cat({packet(5, 6, Bytes{0, 4, 20}), kPAck, pData(image), kPEot}));
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(port.sent(), cat({kCAck, kCCts, kCAck, kCAck}));
    ASSERT_EQ(calc.variables().size(), 1u);
    // Looked up by position because the header gave no name to search for.
    EXPECT_EQ(calc.variables()[0].type, 20);
    EXPECT_EQ(calc.variables()[0].data, image);

    // Sent back, it goes out the same way.
    port.clearSent();
    // In order, the replies answer the header, let the data come, acknowledge the data and
    // acknowledge the end of transmission.
    port.feed(cat({kPAck, kPCts, kPAck, kPAck}));
    ConversationRecord rec;
    // An empty name list sends whatever is stored.
    EXPECT_EQ(calc.sendVariables(port, stop, {}, rec), 0);
    EXPECT_EQ(port.sent(),
              cat({packet(133, 6, Bytes{0, 4, 20}), kCAck, packet(133, 21, image), kCEot}));

    Calculator fresh;
    fresh.setPacketWaitMs(10);
    ScriptedPort p;
    // The same three-byte form with type 0 and length 3 is turned down as a bad packet.
    p.feed(packet(5, 6, Bytes{3, 0, 0}));
    std::vector<ConversationRecord> recs;
    EXPECT_EQ(fresh.serve(p, stop, recs), result::kBadPacket);
}

TEST_F(SimConversation, DamagedOrWrongPacketsFromTheProgram) {
    Bytes badData = pData(kA);
    // Index 5 is the second data byte, after four leading bytes. It turns from 2 into 66 while the
    // checksum still says 6.
    badData[5] ^= 0x40;
    Bytes badHeader = pHeader(0, "A", 3);
    // Here the data stay intact and the high checksum byte changes from 0 to 1.
    badHeader.back() ^= 1;
    struct Case {
        const char* what;
        Bytes feed;
        int status;
        Bytes sent;
    };
    // Damage found by the checksum is answered with a checksum error, while a wrong machine id,
    // command or length ends the conversation without a further reply. In the last case the header
    // promises 5 data bytes and only 2 arrive.
    const Case cases[] = {
        {"damaged data", cat({pHeader(0, "A", 3), kPAck, badData}), result::kChecksum,
         cat({kCAck, kCCts, kCChecksumError})},
        {"damaged header", badHeader, result::kChecksum, kCChecksumError},
        {"machine id", Bytes{9, 6, 5, 0}, result::kBadMachineId, {}},
        {"begins with clear to send", kPCts, result::kWrongCommand, {}},
        {"checksum error instead of acknowledgement", cat({pHeader(0, "A", 3), kPChecksumError}),
         result::kChecksum, cat({kCAck, kCCts})},
        {"header instead of data", cat({pHeader(0, "A", 3), kPAck, pHeader(0, "B", 3)}),
         result::kWrongCommand, cat({kCAck, kCCts})},
        {"data longer than announced", cat({pHeader(0, "A", 2), kPAck, pData(kA)}),
         result::kBadPacket, cat({kCAck, kCCts})},
        {"cut short", Bytes{5, 6, 5, 0, 3, 0}, result::kTimeout, {}},
    };
    for (const Case& c : cases) {
        // A new calculator and port for each case, so that no variable or leftover byte reaches
        // the next one.
        Calculator fresh;
        fresh.setPacketWaitMs(10);
        ScriptedPort p;
        p.feed(c.feed);
        std::vector<ConversationRecord> recs;
        EXPECT_EQ(fresh.serve(p, stop, recs), c.status) << c.what;
        EXPECT_EQ(p.sent(), c.sent) << c.what;
        // A transfer that fails stores nothing, yet it still leaves exactly one record, with the
        // status that serve() returned.
        EXPECT_TRUE(fresh.variables().empty()) << c.what;
        ASSERT_EQ(recs.size(), 1u) << c.what;
        EXPECT_EQ(recs[0].status, c.status) << c.what;
        // The port has to be released on the failure paths too.
        EXPECT_GT(p.releases(), 0) << c.what;
    }
}

TEST_F(SimConversation, SendsVariablesAndEndsWithEndOfTransmission) {
    calc.store({0, "A", kA});
    calc.store({4, "B", kB});
    // Each variable needs three replies: acknowledgement of the header, clear to send,
    // acknowledgement of the data. The seventh answers the end of transmission.
    port.feed(cat({kPAck, kPCts, kPAck, kPAck, kPCts, kPAck, kPAck}));
    ConversationRecord rec;
    // The order of the names decides the order of sending, although "A" was stored first.
    EXPECT_EQ(calc.sendVariables(port, stop, {"B", "A"}, rec), 0);
    EXPECT_EQ(port.sent(),
              cat({packet(133, 6, headerData(4, "B", 2)), kCAck, packet(133, 21, kB),
                   packet(133, 6, headerData(0, "A", 3)), kCAck, packet(133, 21, kA), kCEot}));
    EXPECT_TRUE(rec.endOfTransmission);
    EXPECT_EQ(rec.kind, ConversationRecord::Kind::SentVariables);
    ASSERT_EQ(rec.items.size(), 2u);
    EXPECT_EQ(rec.items[0].name, "B");
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(SimConversation, HonoursTheProgramsSkipAndRefusal) {
    calc.store({0, "A", kA});
    calc.store({4, "B", kB});
    calc.store({12, "C", kC});
    // A skipped (reason 2): go on; B taken; C refused: stop, no end of transmission.
    port.feed(cat({kPAck, kPSkip, kPAck, kPCts, kPAck, kPAck, kPRefuse}));
    ConversationRecord rec;
    // One refusal makes the whole call return kRefused even though B was delivered; the outcome of
    // each item tells them apart. The calculator acknowledges both the skip and the refusal.
    EXPECT_EQ(calc.sendVariables(port, stop, {}, rec), result::kRefused);
    EXPECT_EQ(port.sent(), cat({packet(133, 6, headerData(0, "A", 3)), kCAck,
                                packet(133, 6, headerData(4, "B", 2)), kCAck, packet(133, 21, kB),
                                packet(133, 6, headerData(12, "C", 1)), kCAck}));
    EXPECT_FALSE(rec.endOfTransmission);
    ASSERT_EQ(rec.items.size(), 3u);
    EXPECT_EQ(rec.items[0].outcome, result::kSkipped);
    EXPECT_EQ(rec.items[1].outcome, 0);
    EXPECT_EQ(rec.items[2].outcome, result::kRefused);
}

TEST_F(SimConversation, EmptyVariableGoesAsADataPacketWithoutChecksum) {
    calc.store({12, "S", {}});
    port.feed(cat({kPAck, kPCts, kPAck, kPAck}));
    ConversationRecord rec;
    EXPECT_EQ(calc.sendVariables(port, stop, {"S"}, rec), 0);
    EXPECT_EQ(port.sent(),
              cat({packet(133, 6, headerData(12, "S", 0)), kCAck, Bytes{133, 21, 0, 0}, kCEot}));
}

TEST_F(SimConversation, NothingGoesForAMissingVariableOrAnEmptyMemory) {
    calc.store({0, "A", kA});
    ConversationRecord rec;
    // "A" exists and comes first, yet it is not sent: a missing name is found before the first
    // byte goes out.
    EXPECT_EQ(calc.sendVariables(port, stop, {"A", "NOPE"}, rec), result::kNotFound);
    Calculator empty;
    EXPECT_EQ(empty.sendVariables(port, stop, {}, rec), result::kNotFound);
    EXPECT_TRUE(port.sent().empty());
}

TEST_F(SimConversation, NobodyListeningIsToldApartFromALaterTimeOut) {
    calc.store({0, "A", kA});
    // The port does not take the first send, so nothing counts as sent and the result is
    // kNoAnswer. The second call's header is taken, but the empty script never acknowledges it.
    port.ignoreSends(1);
    ConversationRecord rec;
    EXPECT_EQ(calc.sendVariables(port, stop, {"A"}, rec), result::kNoAnswer);
    EXPECT_TRUE(port.sent().empty());
    EXPECT_EQ(calc.sendVariables(port, stop, {"A"}, rec), result::kTimeout);  // no acknowledgement
    EXPECT_FALSE(port.sent().empty());
}

TEST_F(SimConversation, BackupGoesInThreePartsWithoutEndOfTransmission) {
    calc.store({0, "A", kA});
    calc.store({18, "P", Bytes(500, 0x41)});
    Backup b;
    // Taken before sending, with no change to the memory in between, so its header and parts are
    // what sendBackup() must transmit.
    ASSERT_EQ(calc.makeBackup(b), 0);
    port.feed(cat({kPAck, kPCts, kPAck, kPAck, kPAck}));
    ConversationRecord rec;
    EXPECT_EQ(calc.sendBackup(port, stop, rec), 0);
    EXPECT_EQ(port.unread(), 0u);
    Bytes sent = port.sent();
    EXPECT_EQ(sent, cat({packet(133, 6, b.header), kCAck, packet(133, 21, b.parts[0]),
                         packet(133, 21, b.parts[1]), packet(133, 21, b.parts[2])}));
    EXPECT_FALSE(rec.endOfTransmission);

    // Another calculator, taking the program's place in turn, rebuilds the memory
    // from those very bytes and answers as the program did.
    Calculator twin;
    twin.setPacketWaitMs(10);
    ScriptedPort p;
    // The twin accepts packets from machine 133 as it does from 5. The acknowledgement inside this
    // stream, which answered the program's clear to send, now answers the twin's own.
    p.feed(sent);
    std::vector<ConversationRecord> recs;
    // The stream has no end of transmission, and the conversation still counts as successful after
    // the third part.
    EXPECT_EQ(twin.serve(p, stop, recs), 0);
    EXPECT_EQ(p.sent(), cat({kCAck, kCCts, kCAck, kCAck, kCAck}));
    ASSERT_EQ(twin.variables().size(), 2u);
    EXPECT_EQ(twin.find("P")->data, Bytes(500, 0x41));

    // A skip or a refusal of a backup ends it.
    port.clearSent();
    port.feed(cat({kPAck, kPSkip}));
    // Even a skip gives kRefused here, unlike a skipped variable, which lets sendVariables() go
    // on.
    EXPECT_EQ(calc.sendBackup(port, stop, rec), result::kRefused);
    EXPECT_EQ(port.sent(), cat({packet(133, 6, b.header), kCAck}));
}

TEST_F(SimConversation, PrintScreenIsAType20VariableOf1024BytesWithoutEndOfTransmission) {
    port.feed(cat({kPAck, kPCts, kPAck}));
    ConversationRecord rec;
    EXPECT_EQ(calc.sendScreen(port, stop, rec), 0);
    const DisplayImage& d = calc.display();
    // The header's checksum is 0 + 4 + 20 = 24. The image itself is compared with the calculator's
    // own display, whatever that shows.
    EXPECT_EQ(port.sent(), cat({Bytes{133, 6, 3, 0, 0, 4, 20, 24, 0}, kCAck,
                                packet(133, 21, Bytes(d.begin(), d.end()))}));
    port.clearSent();
    port.feed(cat({kPAck, kPRefuse}));
    EXPECT_EQ(calc.sendScreen(port, stop, rec), result::kRefused);
    EXPECT_EQ(port.sent(), cat({Bytes{133, 6, 3, 0, 0, 4, 20, 24, 0}, kCAck}));
}

// Each fault changes exactly the packet it names.
TEST_F(SimConversation, FaultsOnDemand) {
    // The checksum covers the data only: 3 + 0 + 0 + 1 + 65 = 69. That is why a changed machine
    // id, command or length below leaves it as it was.
    const Bytes header = packet(133, 6, headerData(0, "A", 3));  // 133,6,5,0,3,0,0,1,65,69,0
    const Bytes data = packet(133, 21, kA);                      // 133,21,3,0,1,2,3,6,0
    const Bytes fromProgram = cat({pHeader(0, "A", 3), kPAck, pData(kA), kPEot});
    struct Case {
        const char* text;
        // Chooses the side under test: true runs sendVariables(), false runs serve(), and feed
        // holds the program's part for that direction.
        bool calculatorSends;
        Bytes feed;
        int status;
        Bytes sent;
    };
    // The number after "silent" counts bytes in both directions. With 13, the 11 header bytes go
    // out and silence falls 2 bytes into the program's acknowledgement; with 15, the 11 received
    // header bytes and the 4 of the reply use it up before clear to send. "checksum-reply" reports
    // an error for a packet that arrived intact. "nth=2" hits the second packet sent, and "conv=2"
    // leaves this first conversation untouched.
    const Case cases[] = {
        {"machine-id:7,on=header",
         true,
         {},
         result::kTimeout,
         Bytes{7, 6, 5, 0, 3, 0, 0, 1, 65, 69, 0}},
        // The scripted program takes every byte; the real one stops listening at the
        // faulty packet, which only changes where the calculator's time-out falls.
        {"command,on=ack", true, cat({kPAck, kPCts}), result::kTimeout,
         cat({header, {133, 0, 0, 0}, data})},
        {"checksum,on=data", true, cat({kPAck, kPCts, kPChecksumError}), result::kChecksum,
         cat({header, kCAck, {133, 21, 3, 0, 1, 2, 3, 7, 0}})},
        {"length:+1,on=data", true, cat({kPAck, kPCts}), result::kTimeout,
         cat({header, kCAck, {133, 21, 4, 0, 1, 2, 3, 6, 0}})},
        {"length:=65535,on=data", true, cat({kPAck, kPCts}), result::kTimeout,
         cat({header, kCAck, {133, 21, 255, 255, 1, 2, 3, 6, 0}})},
        {"silent:5", true, {}, result::kSilenced, Bytes(header.begin(), header.begin() + 5)},
        {"silent:13", true, cat({kPAck, kPCts}), result::kSilenced, header},
        {"pause:1,on=data", true, cat({kPAck, kPCts, kPAck, kPAck}), 0,
         cat({header, kCAck, data, kCEot})},
        {"command:0x15,nth=2", true, cat({kPAck, kPCts}), result::kTimeout,
         cat({header, {133, 21, 0, 0}, data})},
        {"checksum-reply", false, fromProgram, result::kChecksum, kCChecksumError},
        {"checksum-reply,on=data", false, fromProgram, result::kChecksum,
         cat({kCAck, kCCts, kCChecksumError})},
        {"silent:3", false, fromProgram, result::kSilenced, {}},
        {"silent:15", false, fromProgram, result::kSilenced, kCAck},
        {"machine-id:5,on=cts", false, fromProgram, 0, cat({kCAck, {5, 9, 0, 0}, kCAck, kCAck})},
        {"checksum,conv=2", false, fromProgram, 0, cat({kCAck, kCCts, kCAck, kCAck})},
    };
    for (const Case& c : cases) {
        Calculator faulty;
        faulty.setPacketWaitMs(10);
        // Needed by the sending cases. In the serving cases the incoming "A" meets an equal one
        // already stored, so the memory is not checked here.
        faulty.store({0, "A", kA});
        Fault f;
        std::string error;
        // Stops the test at a text that does not parse, before a fault that was not filled in is
        // added.
        ASSERT_TRUE(parseFault(c.text, f, error)) << c.text;
        faulty.faults().add(f);
        ScriptedPort p;
        p.feed(c.feed);
        int st;
        if (c.calculatorSends) {
            ConversationRecord rec;
            st = faulty.sendVariables(p, stop, {"A"}, rec);
        } else {
            std::vector<ConversationRecord> recs;
            st = faulty.serve(p, stop, recs);
        }
        EXPECT_EQ(st, c.status) << c.text;
        EXPECT_EQ(p.sent(), c.sent) << c.text;
    }
}

}  // namespace
}  // namespace zq47
