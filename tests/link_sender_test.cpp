// The Sender without any screen, over an in-memory channel: which files of a
// run go, what each is told, and whether the end of transmission follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/sender.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"

namespace korvex::link {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::concatBytes;
using korvex::testing::packetBytes;
using korvex::testing::varEntry;

// Records what the Sender tells; stops the run before file stopAt.
class Recorder final : public SendWatcher {
  public:
    // No file has the index SIZE_MAX, so by default the run is never stopped.
    explicit Recorder(size_t stopAt = SIZE_MAX) : stopAt_(stopAt) {}
    // Returning false stops the run before this file. Its index is noted in begun all the same,
    // but no result is expected for it, so begun can be longer than ended.
    bool begin(size_t index, FileToSend&, LinkStatus&) override {
        begun.push_back(index);
        return index != stopAt_;
    }
    void end(size_t index, LinkStatus result) override {
        ended.push_back(index);
        results.push_back(result);
    }
    std::vector<size_t> begun;
    std::vector<size_t> ended;
    std::vector<LinkStatus> results;

  private:
    size_t stopAt_;
};

// The two helpers differ only in the machine id, which tells whose packet it is.
Bytes program(uint8_t command, const Bytes& data = {}) {
    return packetBytes(machine::kProgram, command, data);
}
Bytes calculator(uint8_t command, const Bytes& data = {}) {
    return packetBytes(machine::kCalculator, command, data);
}

// One variable of a group file as it goes: the program's packets, and the
// calculator's answers when it takes the variable.
struct Sent {
    Bytes entry;
    // For A, entry[0] is 4 + 1 = 5, so the header is bytes 2 to 6.
    Bytes header() const { return Bytes(entry.begin() + 2, entry.begin() + 2 + entry[0]); }
    // Two more bytes, the repeated data length, lie between header and data: with a header of 5
    // the data start at byte 9.
    Bytes data() const { return Bytes(entry.begin() + 4 + entry[0], entry.end()); }
    Bytes programTaken() const {
        return concatBytes({program(command::kVarHeader, header()), program(command::kAck),
                            program(command::kData, data())});
    }
    // The answers to the header and then to the data. The program's acknowledgement falls after
    // the clear to send, but the channel keeps the two directions apart, so only the order within
    // each matters.
    Bytes calculatorTakes() const {
        return concatBytes({calculator(command::kAck), calculator(command::kClearToSend),
                            calculator(command::kAck)});
    }
};

// Both files are written anew for each test, and only once the scratch directory is known to be
// usable.
class SenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(
            korvex::testing::writeBytes("ONE.47G", korvex::testing::varFileImage(a_.entry)));
        ASSERT_TRUE(
            korvex::testing::writeBytes("TWO.47G", korvex::testing::varFileImage(b_.entry)));
    }

    korvex::testing::ScratchDir dir_;
    const Sent a_{varEntry(0, "A", Bytes{0, 0x80, 0x10, 0, 0, 0, 0, 0, 0, 0})};
    const Sent b_{varEntry(12, "S", Bytes{2, 0, 'O', 'K'})};
};

const Bytes kEot = packetBytes(machine::kProgram, command::kEot);
// The answer to the end of transmission, queued last wherever one is expected.
const Bytes kCalcAck = packetBytes(machine::kCalculator, command::kAck);

TEST_F(SenderTest, EachFileInTurnAndTheEndOfTransmissionAfterARunThatReachedTheCalculator) {
    // The results may be fewer than the files: a file the run never got to has none.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        Bytes answers;  // the calculator's, queued in advance
        size_t stopAt;
        std::vector<LinkStatus> results;
        Bytes sent;
    };
    // The calculator first acknowledges the header as usual and only then refuses, so the program
    // sends its header and one acknowledgement before the run ends.
    const Bytes refusal = concatBytes(
        {calculator(command::kAck), calculator(command::kSkipRefuse, Bytes{kRefuseReason})});
    const Case cases[] = {
        {"two files taken",
         {"ONE.47G", "TWO.47G"},
         concatBytes({a_.calculatorTakes(), b_.calculatorTakes(), kCalcAck}),
         SIZE_MAX,
         {status::kDone, status::kDone},
         concatBytes({a_.programTaken(), b_.programTaken(), kEot})},
        {"a missing file is passed over",
         {"GONE.47G", "TWO.47G"},
         concatBytes({b_.calculatorTakes(), kCalcAck}),
         SIZE_MAX,
         {status::kCantOpen, status::kDone},
         concatBytes({b_.programTaken(), kEot})},
        {"nothing reached the calculator: no end of transmission",
         {"GONE.47G"},
         {},
         SIZE_MAX,
         {status::kCantOpen},
         {}},
        {"a refusal ends the run without the end of transmission",
         {"ONE.47G", "TWO.47G"},
         refusal,
         SIZE_MAX,
         {status::kNotAccepted},
         concatBytes({program(command::kVarHeader, a_.header()), program(command::kAck)})},
        {"a watcher with no room left stops the run before a file",
         {"ONE.47G", "TWO.47G"},
         concatBytes({a_.calculatorTakes(), kCalcAck}),
         1,
         {status::kDone},
         concatBytes({a_.programTaken(), kEot})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh channel for each case, so that neither sent bytes nor unread answers carry over.
        MemoryChannel channel;
        // All answers are there before the run starts, so no second thread has to play the
        // calculator.
        channel.give(c.answers);
        std::vector<FileToSend> files;
        for (const std::string& f : c.files)
            files.push_back(FileToSend{f, varfile::kind::kGrouped});
        Recorder watcher(c.stopAt);
        const LinkStatus last = Sender(channel).send(files, watcher);
        EXPECT_EQ(watcher.results, c.results);
        // The run returns the result of the last file that has one. In the case stopped before the
        // second file that is the first file's done.
        EXPECT_EQ(last, c.results.back());
        EXPECT_EQ(watcher.ended.size(), c.results.size());
        EXPECT_EQ(channel.sent(), c.sent);
        // Leftover answers would mean that the Sender stopped listening too early, for example
        // without taking the acknowledgement of the end of transmission.
        EXPECT_EQ(channel.unread(), 0u);
    }
}

// A status the watcher gives a file stands for its result: the file does not
// go, and the run goes on or stops as after that result.
TEST_F(SenderTest, AStatusGivenBeforeAFileIsItsResult) {
    // Returns true for every file, so it is the status set for the first one, not a stop by the
    // watcher, that ends the run.
    class Interrupting final : public SendWatcher {
      public:
        bool begin(size_t index, FileToSend&, LinkStatus& result) override {
            if (index == 0) result = status::kUserAbort;
            return true;
        }
        void end(size_t, LinkStatus result) override { results.push_back(result); }
        std::vector<LinkStatus> results;
    };
    // No answers are queued, since no packet is expected to go out.
    MemoryChannel channel;
    Interrupting watcher;
    EXPECT_EQ(
        Sender(channel).send(
            {{"ONE.47G", varfile::kind::kGrouped}, {"TWO.47G", varfile::kind::kGrouped}}, watcher),
        status::kUserAbort);
    // A single result shows that the second file was not tried after the abort.
    EXPECT_EQ(watcher.results, (std::vector<LinkStatus>{status::kUserAbort}));
    // Not even the end of transmission goes out, as nothing had reached the calculator.
    EXPECT_TRUE(channel.sent().empty());
}

}  // namespace
}  // namespace korvex::link
