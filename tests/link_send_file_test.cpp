// Sending one variable file to the simulated calculator over a virtual cable:
// the packets that go out for each answer of the calculator, the results,
// and what arrives in the calculator's memory.
#include <gtest/gtest.h>

#include <cctype>
#include <future>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "link/send_file.h"
#include "sim/calc_faults.h"
#include "sim/calculator.h"
#include "tests/support/send_fixture.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace {

using namespace korvex;
using korvex::send_test::programPacket;
using korvex::testing::appendBytes;
using korvex::testing::backupEntry;
using korvex::testing::Bytes;
using korvex::testing::varEntry;
namespace status = link::status;

// A type 0 variable is ten bytes with no count in front, unlike the two below.
const Bytes kRealData = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
// The count 2, low byte first, then two elements of ten bytes each: 2 + 2 * 10 = 22 bytes.
const Bytes kListData = {2, 0,    0x00, 0x00, 0xFC, 0x10, 0, 0, 0, 0, 0,
                         0, 0x80, 0x00, 0xFC, 0x20, 0,    0, 0, 0, 0, 0};
// Again a two-byte count, here 3, then one byte for each character: 5 bytes.
const Bytes kStringData = {3, 0, 'a', 'b', 'c'};

// Serves both to build a file and to work out the packets and memory contents expected from it, so
// the two cannot drift apart.
struct Var {
    uint8_t type;
    std::string name;
    Bytes data;
};

// The types, names and data lengths (10, 22 and 5 bytes) all differ, so a packet or a stored
// variable that belongs to another entry fails the comparison.
const std::vector<Var> kThree = {{0, "A", kRealData}, {4, "B", kListData}, {12, "C", kStringData}};

Bytes section(const std::vector<Var>& vars) {
    Bytes s;
    for (const Var& v : vars) appendBytes(s, varEntry(v.type, v.name, v.data));
    return s;
}

// The program's packets for one variable: its header (the entry's header
// bytes), and, when the calculator answered, the acknowledgement of that
// answer and, after a clear to send, the data.
Bytes headerPacket(const Var& v) {
    // The entry opens with a two-byte header length that does not go out. Four fixed bytes and the
    // name follow it: for A the packet carries bytes 2 to 6 of the entry, five bytes.
    const Bytes e = varEntry(v.type, v.name, v.data);
    return programPacket(0x06,
                         Bytes(e.begin() + 2, e.begin() + 6 + static_cast<long>(v.name.size())));
}
// Holds the program's side only, since it is compared with what the calculator received. The
// calculator's own answers fall between these packets and are not in it.
Bytes sentVariable(const Var& v) {
    Bytes b = headerPacket(v);
    appendBytes(b, programPacket(0x56));
    appendBytes(b, programPacket(0x15, v.data));
    return b;
}
// A skip and a refusal look the same from this side: the answer is acknowledged and no data
// follow.
Bytes declinedVariable(const Var& v) {
    Bytes b = headerPacket(v);
    appendBytes(b, programPacket(0x56));
    return b;
}

class SendFileTest : public korvex::send_test::SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        // Without an end of transmission from the program the calculator
        // closes its conversation after this wait.
        calc_.setPacketWaitMs(300);
    }

    // The abort is disarmed and the lines are released after every send, whatever its result, so
    // that a test can send several times in a row from the same starting state.
    link::LinkStatus send(const std::string& name, varfile::FileKind kind) {
        const link::LinkStatus s = sendFile(line(), name, kind);
        link::disarmAbort();
        line().releaseLines();
        return s;
    }

    // Looks only at the variables given and says nothing of others in memory, so a test that cares
    // about extra ones checks for them itself. A missing variable ends this helper at once, before
    // the null pointer is used, but the calling test goes on.
    void expectInMemory(const std::vector<Var>& vars) {
        for (const Var& v : vars) {
            const zq47::Variable* got = calc_.find(v.name);
            ASSERT_NE(got, nullptr) << v.name;
            EXPECT_EQ(got->type, v.type) << v.name;
            EXPECT_EQ(got->data, v.data) << v.name;
        }
    }
};

TEST_F(SendFileTest, GroupGoesVariableByVariable) {
    writeFile("THREE.47G", section(kThree));
    startCalculator();
    EXPECT_EQ(send("THREE.47G", varfile::kind::kGrouped), status::kDone);
    const auto records = calculatorRecords(1);
    expectInMemory(kThree);
    // Catches a stray fourth variable, which expectInMemory would not notice.
    EXPECT_EQ(calc_.variables().size(), 3u);
    Bytes expected;
    for (const Var& v : kThree) appendBytes(expected, sentVariable(v));
    EXPECT_EQ(receivedByCalculator(), expected);
    EXPECT_FALSE(anyEndOfTransmission(records));  // that is the screen's business
}

// Only B, the middle variable, gets the unusual answer. A before it shows that the send had begun
// normally, and C after it shows whether the send went on.
TEST_F(SendFileTest, AnswersToAVariableHeader) {
    struct AnswerCase {
        const char* name;
        zq47::Policy policyForB;
        uint8_t refuseReason;
        varfile::FileKind kind;
        link::LinkStatus result;
        bool thirdSent;  // whether C follows B
    };
    // The file is the same in all cases; the kind passed to the send decides what a skip means. In
    // a group it passes over one variable and the result is still done, while for a
    // single-variable kind it ends the send as skipped. Reason 2 turns a refusal into such a skip;
    // 1 and 7 end the send.
    const AnswerCase cases[] = {
        {"skip inside a group", zq47::Policy::Skip, 1, varfile::kind::kGrouped, status::kDone,
         true},
        {"skip in a file that is not a group", zq47::Policy::Skip, 1, varfile::kind::kList,
         status::kSkipped, false},
        {"refusal", zq47::Policy::Refuse, 1, varfile::kind::kGrouped, status::kNotAccepted, false},
        {"refusal with reason 2 is a skip", zq47::Policy::Refuse, 2, varfile::kind::kGrouped,
         status::kDone, true},
        {"refusal with another reason", zq47::Policy::Refuse, 7, varfile::kind::kGrouped,
         status::kNotAccepted, false},
    };
    writeFile("THREE.47G", section(kThree));
    calc_.setPacketWaitMs(300);
    size_t conversations = 0;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The calculator is changed only while it is stopped.
        stopCalculator();
        // The received bytes pile up over the conversations of one test, so what earlier cases
        // sent has to stand in front of the expected packets.
        const Bytes before = receivedByCalculator();
        // Without this, C left by the first case would still be found in the second, where it must
        // not arrive.
        calc_.clearMemory();
        calc_.setPolicyFor("B", c.policyForB);
        calc_.setRefuseReason(c.refuseReason);
        startCalculator();
        EXPECT_EQ(send("THREE.47G", c.kind), c.result);
        // The number of conversations also counts on from case to case, which is why it is not 1
        // each time.
        calculatorRecords(++conversations);
        Bytes expected = before;
        appendBytes(expected, sentVariable(kThree[0]));
        appendBytes(expected, declinedVariable(kThree[1]));
        if (c.thirdSent) appendBytes(expected, sentVariable(kThree[2]));
        EXPECT_EQ(receivedByCalculator(), expected);
        expectInMemory({kThree[0]});
        EXPECT_EQ(calc_.find("B"), nullptr);
        EXPECT_EQ(calc_.find("C") != nullptr, c.thirdSent);
    }
}

// A calculator that says more than the reason in its refusal: the data
// behind the reason byte are read and dropped, and the answer counts.
TEST_F(SendFileTest, RefusalWithMoreThan64DataBytesIsReadWhole) {
    // The simulated calculator is not started in this test, because the task below answers on the
    // wire in its place.
    writeFile("ONE.47G", section({kThree[0]}));
    struct Case {
        const char* what;
        uint8_t reason;
        link::LinkStatus expected;
    };
    const Case cases[] = {
        {"a skip", 2, status::kDone},
        {"a refusal", 1, status::kNotAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The calculator's end played by hand: take the header, acknowledge
        // it, refuse with 100 data bytes, take the acknowledgement.
        auto calculator = std::async(std::launch::async, [&] {
            // Machine id, command and the data length, low byte first. The data and a two-byte
            // checksum follow: for A the length is 5, so 7 more bytes are read.
            uint8_t head[4];
            if (wire_.receiveBytes(head, 4) != 0) return false;
            std::vector<uint8_t> rest(static_cast<size_t>(head[2] | (head[3] << 8)) + 2);
            if (wire_.receiveBytes(rest.data(), rest.size()) != 0) return false;
            // A packet without data ends after its length and has no checksum, so four bytes are
            // all of it.
            const uint8_t ack[4] = {133, 0x56, 0, 0};
            if (wire_.sendBytes(ack, 4) != 0) return false;
            // The reason comes first and 99 filler bytes follow. With the four leading bytes and
            // the checksum the packet is 106 bytes long.
            Bytes data(100, 0x41);
            data[0] = c.reason;
            const Bytes refusal = korvex::testing::packetBytes(133, 0x36, data);
            if (wire_.sendBytes(refusal.data(), refusal.size()) != 0) return false;
            uint8_t answer[4];
            if (wire_.receiveBytes(answer, 4) != 0) return false;
            // The program must acknowledge the refusal, which it can do only after taking in the
            // whole packet.
            return answer[1] == 0x56;
        });
        // Runs while the task plays the other end; neither side could finish alone.
        EXPECT_EQ(send("ONE.47G", varfile::kind::kGrouped), c.expected);
        // Waits for the task, which holds references to this case and must end before the loop
        // moves on. False means that a transfer on the wire failed or the last packet was no
        // acknowledgement.
        EXPECT_TRUE(calculator.get());
    }
}

// With no variable after the skipped one, the result must still be done and not the skip itself.
TEST_F(SendFileTest, SkipOfTheLastVariableOfAGroupEndsWell) {
    writeFile("THREE.47G", section(kThree));
    calc_.setPolicyFor("C", zq47::Policy::Skip);
    startCalculator();
    EXPECT_EQ(send("THREE.47G", varfile::kind::kGrouped), status::kDone);
    calculatorRecords(1);
    Bytes expected = sentVariable(kThree[0]);
    appendBytes(expected, sentVariable(kThree[1]));
    appendBytes(expected, declinedVariable(kThree[2]));
    EXPECT_EQ(receivedByCalculator(), expected);
}

TEST_F(SendFileTest, BackupGoesInItsThreeParts) {
    // Three different lengths and patterns expose parts that are swapped or cut. 300 is 0x012C, so
    // the last one also needs the high byte of the packet length.
    const std::array<Bytes, 3> parts = {korvex::testing::patternBytes(40, 1),
                                        korvex::testing::patternBytes(7, 2),
                                        korvex::testing::patternBytes(300, 3)};
    const Bytes entry = backupEntry(parts);
    writeFile("BACKUP.47B", entry);
    startCalculator();
    EXPECT_EQ(send("BACKUP.47B", varfile::kind::kBackup), status::kDone);
    const auto records = calculatorRecords(1);
    EXPECT_TRUE(records[0].backupRestored);
    // The backup header is nine bytes, taken from behind the two-byte length as for a variable.
    // One acknowledgement answers the clear to send, then the three parts follow with no other
    // program packet between them.
    Bytes expected = programPacket(0x06, Bytes(entry.begin() + 2, entry.begin() + 2 + 9));
    appendBytes(expected, programPacket(0x56));
    for (const Bytes& part : parts) appendBytes(expected, programPacket(0x15, part));
    EXPECT_EQ(receivedByCalculator(), expected);
}

// A backup has no next variable to go on with, so a skip gives the same result here as a refusal.
TEST_F(SendFileTest, BackupDeclinedForAnyReasonIsNotAccepted) {
    const Bytes entry = backupEntry({Bytes{1}, Bytes{2}, Bytes{3}});
    writeFile("BACKUP.47B", entry);
    calc_.setPacketWaitMs(300);
    size_t conversations = 0;
    for (zq47::Policy p : {zq47::Policy::Skip, zq47::Policy::Refuse}) {
        SCOPED_TRACE(zq47::policyName(p));
        stopCalculator();
        calc_.setPolicyFor("BACKUP", p);
        startCalculator();
        // Nothing has been sent in this round yet, so this is exactly what the earlier rounds
        // left.
        const Bytes before = receivedByCalculator();
        EXPECT_EQ(send("BACKUP.47B", varfile::kind::kBackup), status::kNotAccepted);
        calculatorRecords(++conversations);
        Bytes expected = before;
        appendBytes(expected, programPacket(0x06, Bytes(entry.begin() + 2, entry.begin() + 11)));
        appendBytes(expected, programPacket(0x56));
        EXPECT_EQ(receivedByCalculator(), expected);
    }
}

TEST_F(SendFileTest, HeadersLongerThan28BytesAreRefusedBeforeAnythingIsSent) {
    // H = 4 + 8 + 16 = 28 fits the header packet; one more byte does not.
    Bytes fits = varEntry(0, "LONGNAME", kRealData, 16);
    Bytes tooLong = varEntry(0, "LONGNAME", kRealData, 17);
    // The first entry is fine and only the second is too long. Nothing may go out even for the
    // first, so the headers of the whole file have to be checked before the first packet.
    Bytes laterTooLong = varEntry(0, "A", kRealData);
    appendBytes(laterTooLong, tooLong);
    writeFile("FITS.47G", fits);
    writeFile("LONG.47G", tooLong);
    writeFile("LATER.47G", laterTooLong);
    writeFile("LONGBK.47B", backupEntry({Bytes{1}, Bytes{2}, Bytes{3}}, 29));
    startCalculator();
    EXPECT_EQ(send("LONG.47G", varfile::kind::kGrouped), status::kInvalidFile);
    EXPECT_EQ(send("LATER.47G", varfile::kind::kGrouped), status::kInvalidFile);
    EXPECT_EQ(send("LONGBK.47B", varfile::kind::kBackup), status::kInvalidFile);
    EXPECT_FALSE(link::linkArmed());
    EXPECT_TRUE(receivedByCalculator().empty());

    // The calculator has been running since before the refused files, and a valid send must still
    // work after them.
    EXPECT_EQ(send("FITS.47G", varfile::kind::kGrouped), status::kDone);
    calculatorRecords(1);
    ASSERT_NE(calc_.find("LONGNAME"), nullptr);
    // The 16 extra header bytes must not end up in the variable's data.
    EXPECT_EQ(calc_.find("LONGNAME")->data, kRealData);
    const Bytes sent = receivedByCalculator();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[2], 28);  // the header packet's length
}

TEST_F(SendFileTest, FilesThatCannotBeReadSendNothing) {
    // Built by hand because writeFile takes only the section and makes the rest of the file around
    // it.
    Bytes damaged = korvex::testing::varFileImage(section(kThree));
    damaged[60] ^= 1;  // checksum no longer right
    ASSERT_TRUE(korvex::testing::writeBytes("DAMAGED.47G", damaged));
    // 43000 bytes: one entry whose data fill the rest.
    const size_t dataLength = 43000 - 57 - 8 - 1;
    writeFile("HUGE.47G", varEntry(0, "A", Bytes(dataLength, 0x11)));
    startCalculator();
    EXPECT_EQ(send("MISSING.47G", varfile::kind::kGrouped), status::kCantOpen);
    EXPECT_EQ(send("DAMAGED.47G", varfile::kind::kGrouped), status::kInvalidFile);
    EXPECT_EQ(send("HUGE.47G", varfile::kind::kGrouped), status::kInvalidFile);
    EXPECT_TRUE(stopCalculator().empty());
    EXPECT_TRUE(receivedByCalculator().empty());
}

// A faulty reply from the calculator ends the send at once; nothing goes out
// again.
struct FaultCase {
    const char* name;
    const char* fault;
    link::LinkStatus result;
    size_t packetsSent;  // of the first variable: 1 header, 3 all of it
};

class SendFileFaultTest : public SendFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SendFileFaultTest, EndsTheSend) {
    const FaultCase& c = GetParam();
    writeFile("THREE.47G", section(kThree));
    zq47::Fault fault;
    std::string error;
    // A misspelt fault must stop the test here, or the send would run against a calculator without
    // that fault.
    ASSERT_TRUE(zq47::parseFault(c.fault, fault, error)) << error;
    calc_.faults().add(fault);
    calc_.setPacketWaitMs(300);
    startCalculator();
    EXPECT_EQ(send("THREE.47G", varfile::kind::kGrouped), c.result);
    calculatorRecords(1);
    const Bytes all = sentVariable(kThree[0]);
    const Bytes header = headerPacket(kThree[0]);
    // One packet means that the faulty answer was not even acknowledged. With three, the fault
    // came in the reply to the data, when everything for A had gone out. A repeated packet would
    // make the received bytes longer than either.
    Bytes expected = c.packetsSent == 1 ? header : all;
    EXPECT_EQ(receivedByCalculator(), expected);
    EXPECT_EQ(calc_.find("B"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SendFileFaultTest,
    ::testing::Values(FaultCase{"checksum error after the data", "checksum-reply,on=data",
                                status::kChecksumError, 3},
                      FaultCase{"checksum error after the header", "checksum-reply,on=header",
                                status::kChecksumError, 1},
                      FaultCase{"foreign machine id", "machine-id:7,on=ack", status::kBadMachineId,
                                1},
                      FaultCase{"another command instead of clear to send", "command:0x15,on=cts",
                                status::kWrongCommand, 1}),
    [](const ::testing::TestParamInfo<FaultCase>& caseInfo) {
        // Test names may hold only letters, digits and underscores, so "foreign machine id"
        // becomes "foreign_machine_id".
        std::string n;
        for (const char* p = caseInfo.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
        return n;
    });

}  // namespace
