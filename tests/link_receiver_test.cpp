// The receiver without any screen: its rows, its refusal rule and what it
// stores, against the simulated calculator on a virtual cable; and two
// receivers at once, each on an in-memory channel of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/receiver.h"
#include "tests/support/conversation_rig.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/name_conflict.h"

namespace korvex::link {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::ConversationRig;
using korvex::testing::dataSection;
using korvex::testing::fileBytes;
using korvex::testing::varEntry;

// Answers RENAME with the names given, in turn, and records the questions.
class ScriptedConflict final : public varfile::NameConflict {
  public:
    explicit ScriptedConflict(std::vector<std::string> names) : names_(std::move(names)) {}
    // Logs the question and then asks for a rename, so the name comes from the next newName()
    // call.
    varfile::ConflictChoice nameExists(const std::string& fileName) override {
        asked.push_back("exists " + fileName);
        return varfile::ConflictChoice::Rename;
    }
    std::optional<std::string> newName() override {
        // Once the script runs out the answer is nullopt, which also keeps next_ from indexing
        // past the end of names_.
        if (next_ >= names_.size()) return std::nullopt;
        return names_[next_++];
    }
    varfile::ConflictChoice nameRefused(int16_t, const std::string& name) override {
        asked.push_back("refused " + name);
        return varfile::ConflictChoice::Rename;
    }
    // Questions in the order they came, each with a prefix for its kind, so a test can compare the
    // whole exchange at once.
    std::vector<std::string> asked;

  private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

class ReceiverTest : public ::testing::Test {
  protected:
    // The order matters: the variables must be in the calculator before the session starts. A
    // failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        sent_ = {varEntry(0, "A", Bytes{0, 0x80, 0x10, 0, 0, 0, 0, 0, 0, 0}),
                 varEntry(12, "S", Bytes{2, 0, 'O', 'K'})};
        Bytes data;
        for (const Bytes& e : sent_) appendBytes(data, e);
        ASSERT_TRUE(korvex::testing::writeBytes("SOURCE.47G", korvex::testing::varFileImage(data)));
        ASSERT_EQ(rig_.calc.loadVarFile("SOURCE.47G"), 0);
        // The calculator has loaded the variables by now, so the file can go and leaves no extra
        // .47G file beside those a test stores.
        ASSERT_EQ(::unlink("SOURCE.47G"), 0);
        ASSERT_TRUE(rig_.start());
    }
    // Joins the entries in sending order, the same bytes SetUp passes to varFileImage, so a stored
    // group can be compared with what was sent.
    Bytes sentSection() const {
        Bytes data;
        for (const Bytes& e : sent_) appendBytes(data, e);
        return data;
    }

    // Declared before rig_, so it is built first and destroyed after it.
    korvex::testing::ScratchDir dir_;
    ConversationRig rig_;
    // Entry i is what row i must hold, so the order here is the order expected on the link.
    std::vector<Bytes> sent_;
};

TEST_F(ReceiverTest, GroupRowsAndTheGroupFileStored) {
    rig_.session.pressSend({});
    Receiver receiver(rig_.line, ReceiveMode::Group);
    ASSERT_TRUE(receiver.receive());
    ASSERT_EQ(receiver.rows().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ReceivedRow& row = receiver.rows()[i];
        EXPECT_EQ(row.status, status::kReceived);
        const Bytes bytes(receiver.bytesOf(row).begin(), receiver.bytesOf(row).end());
        EXPECT_EQ(bytes, sent_[i]);
    }
    EXPECT_EQ(receiver.rows()[0].name, "A");
    EXPECT_EQ(receiver.rows()[1].kind, varfile::kind::kString);
    EXPECT_FALSE(receiver.loneImage());

    // The name is taken (in another case): RENAME to a reserved name is
    // refused by the store's own check, then a usable one is taken.
    ASSERT_TRUE(korvex::testing::writeBytes("got.47G", Bytes{1, 2, 3}));
    ScriptedConflict conflict({"SIN", "NEW"});
    const varfile::SaveResult result = receiver.storeGroup("GOT", conflict);
    EXPECT_EQ(result.status, status::kDone);
    EXPECT_EQ(result.fileName, "NEW.47g");
    EXPECT_EQ(conflict.asked, (std::vector<std::string>{"exists GOT.47g", "refused SIN"}));
    EXPECT_EQ(dataSection(fileBytes("NEW.47g")), sentSection());
    EXPECT_EQ(fileBytes("got.47G"), (Bytes{1, 2, 3}));

    // The separator and the group row, under the name stored; every row
    // received has the store's result.
    ASSERT_EQ(receiver.rows().size(), 4u);
    EXPECT_EQ(receiver.rows()[2].kind, varfile::kind::kSeparator);
    EXPECT_EQ(receiver.rows()[3].name, "NEW");
    for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(receiver.rows()[i].status, status::kDone) << i;
}

TEST_F(ReceiverTest, BackupModeRefusesAVariableAndStoresNothing) {
    rig_.session.pressSend({});
    Receiver receiver(rig_.line, ReceiveMode::Backup);
    ASSERT_TRUE(receiver.receive());
    ASSERT_EQ(receiver.rows().size(), 1u);
    EXPECT_EQ(receiver.rows()[0].name, "A");
    EXPECT_EQ(receiver.rows()[0].status, status::kNotAccepted);
    EXPECT_EQ(receiver.rows()[0].size, 0u);
    EXPECT_FALSE(receiver.anythingReceived());
    varfile::FixedConflict conflict(false);
    EXPECT_EQ(receiver.storeRow(0, conflict), status::kNotAccepted);
}

TEST_F(ReceiverTest, ALoneImageIsSavedAsAnImageFile) {
    rig_.session.pressSendScreen();
    Receiver receiver(rig_.line, ReceiveMode::Group);
    ASSERT_TRUE(receiver.receive());
    ASSERT_TRUE(receiver.loneImage());
    EXPECT_EQ(receiver.rows()[0].name, "PRTSCRN");
    const LoneImageSave save = [](ImageFormat, const std::string& fileName, const ScreenImage&,
                                  varfile::NameConflict&) {
        return varfile::SaveResult{status::kDone, fileName, "PRTSCRN"};
    };
    varfile::FixedConflict conflict(false);
    EXPECT_EQ(receiver.storeLoneImage(ImageFormat::Eps, save, conflict), status::kDone);
    EXPECT_EQ(receiver.rows()[0].kind, varfile::kind::kEps);
    EXPECT_EQ(receiver.rows()[0].status, status::kDone);
}

// The rows hold the variables, the row of one refused behind them, the
// separator and the group row: of 1498 variables announced, the 1498th is
// refused and the group holds the 1497 before it. The calculator's side is
// queued in memory.
TEST(ReceiverRowsTest, TheRowOfARefusedVariableCountsAgainstTheLimit) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const auto packet = [](uint8_t command, const Bytes& data = {}) {
        return korvex::testing::packetBytes(machine::kCalculator, command, data);
    };
    const Bytes real{0, 0x80, 0x10, 0, 0, 0, 0, 0, 0, 0};
    const size_t announced = static_cast<size_t>(kMaxListRows) - 2;
    MemoryChannel channel;
    Bytes kept;
    for (size_t i = 0; i < announced; ++i) {
        const std::string name = "R" + std::to_string(i);
        Bytes header;
        korvex::testing::appendWord(header, real.size());
        header.push_back(varfile::vartype::kReal);
        header.push_back(static_cast<uint8_t>(name.size()));
        header.insert(header.end(), name.begin(), name.end());
        channel.give(packet(command::kVarHeader, header));
        // The calculator acknowledges the clear to send, or the refusal.
        channel.give(packet(command::kAck));
        if (i + 1 == announced) break;
        channel.give(packet(command::kData, real));
        appendBytes(kept, varEntry(varfile::vartype::kReal, name, real));
    }
    Receiver receiver(channel, ReceiveMode::Group);
    const bool intact = receiver.receive();
    EXPECT_TRUE(intact);
    EXPECT_EQ(channel.unread(), 0u);
    ASSERT_EQ(receiver.rows().size(), announced);
    EXPECT_EQ(receiver.rows()[announced - 2].status, status::kReceived);
    EXPECT_EQ(receiver.rows()[announced - 1].status, status::kNotAccepted);
    varfile::FixedConflict conflict(false);
    EXPECT_EQ(receiver.storeGroup("GOT", conflict).status, status::kDone);
    EXPECT_EQ(receiver.rows().size(), static_cast<size_t>(kMaxListRows));
    EXPECT_EQ(dataSection(fileBytes("GOT.47g")), kept);
}

// A channel that holds its first receive until the other receiver has
// reached its own: both conversations are under way at the same time.
class MeetingChannel final : public ByteChannel {
  public:
    explicit MeetingChannel(std::latch& meeting) : meeting_(meeting) {}
    LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) override {
        return inner.sendBytes(buffer, n);
    }
    LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) override {
        if (!met_) {
            met_ = true;
            meeting_.arrive_and_wait();
        }
        return inner.receiveBytes(buffer, n);
    }
    MemoryChannel inner;

  private:
    std::latch& meeting_;
    bool met_ = false;
};

// What a calculator sends for one variable and the end of transmission.
Bytes oneVariable(const Bytes& entry) {
    const Bytes header(entry.begin() + 2, entry.begin() + 2 + entry[0]);
    const Bytes data(entry.begin() + 4 + entry[0], entry.end());
    return korvex::testing::concatBytes(
        {korvex::testing::packetBytes(machine::kCalculator, command::kVarHeader, header),
         korvex::testing::packetBytes(machine::kCalculator, command::kAck),
         korvex::testing::packetBytes(machine::kCalculator, command::kData, data),
         korvex::testing::packetBytes(machine::kCalculator, command::kEot)});
}

// Two links in one process: each receiver takes what came through its own
// channel, while the other's conversation runs on another thread.
TEST(TwoReceivers, EachTakesItsOwnChannelsVariablesAtTheSameTime) {
    const Bytes first = varEntry(0, "A", Bytes{0, 0x80, 0x10, 0, 0, 0, 0, 0, 0, 0});
    const Bytes second = varEntry(12, "S", Bytes{2, 0, 'O', 'K'});
    std::latch meeting(2);
    MeetingChannel one(meeting);
    MeetingChannel two(meeting);
    one.inner.give(oneVariable(first));
    two.inner.give(oneVariable(second));
    Receiver fromOne(one, ReceiveMode::Group);
    Receiver fromTwo(two, ReceiveMode::Group);
    bool intactOne = false;
    bool intactTwo = false;
    std::thread other([&] { intactTwo = fromTwo.receive(); });
    intactOne = fromOne.receive();
    other.join();

    ASSERT_TRUE(intactOne);
    ASSERT_TRUE(intactTwo);
    ASSERT_EQ(fromOne.rows().size(), 1u);
    ASSERT_EQ(fromTwo.rows().size(), 1u);
    EXPECT_EQ(fromOne.rows()[0].name, "A");
    EXPECT_EQ(fromTwo.rows()[0].name, "S");
    const std::span<const uint8_t> bytesOne = fromOne.receivedBytes();
    const std::span<const uint8_t> bytesTwo = fromTwo.receivedBytes();
    EXPECT_EQ(Bytes(bytesOne.begin(), bytesOne.end()), first);
    EXPECT_EQ(Bytes(bytesTwo.begin(), bytesTwo.end()), second);
    // Each channel carried its own conversation whole: everything queued was
    // taken, and the program's answers are the same on both.
    EXPECT_EQ(one.inner.unread(), 0u);
    EXPECT_EQ(two.inner.unread(), 0u);
    EXPECT_EQ(one.inner.sent(), two.inner.sent());
    EXPECT_FALSE(one.inner.sent().empty());
}

}  // namespace
}  // namespace korvex::link
