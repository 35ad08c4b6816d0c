// korvex collect: calculators one after another on the same cable, each
// transfer stored under the next free numbered name, byte for byte; a failed
// transfer stores nothing; no file is ever replaced; an interruption between
// transfers ends the run with 0, during one with 1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "cli/collect_command.h"
#include "cli/command_terminal.h"
#include "link/line_driver.h"
#include "sim/calc_faults.h"
#include "tests/support/command_fixture.h"
#include "tests/support/status_printing.h"
#include "varfile/default_comment.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::dataSection;
using korvex::testing::fileBytes;
using korvex::testing::varEntry;

const Bytes kRealA = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
const Bytes kListB = {1, 0, 0x80, 0x00, 0xFC, 0x25, 0, 0, 0, 0, 0, 0};
const Bytes kStringC = {2, 0, 'h', 'i'};

std::set<std::string> filesHere() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

class CollectTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        varfile::setCommentClock([] { return varfile::CommentDateTime{2027, 1, 3, 9, 15}; });
    }
    void TearDown() override {
        if (collector_.joinable()) {
            cli::interruptCommand();
            collector_.join();
        }
        varfile::resetCommentClock();
        CommandTest::TearDown();
    }

    // korvex collect with args, on a thread of its own until it ends.
    void startCollect(std::vector<std::string> args) {
        args.insert(args.begin(), "collect");
        collector_ = std::thread([this, args] { result_ = run(args); });
    }
    CommandRun endCollect() {
        collector_.join();
        return result_;
    }

    // A calculator of its own is plugged in, its user presses SEND (with
    // prepare's memory and faults) or sends what send says, and it is taken
    // away once the transfer is over.
    void oneCalculator(const std::function<void(zq47::Calculator&)>& prepare,
                       const std::function<void(zq47::CalcSession&)>& send) {
        zq47::Calculator calc;
        calc.setPacketWaitMs(1000);
        prepare(calc);
        zq47::CalcSession session(calc);
        session.setSendRetry(100, 0);
        ASSERT_TRUE(session.start(cable_.path()));
        send(session);
        EXPECT_TRUE(session.waitForRecords(1, 10000));
        session.stop();
    }

    // Waits until the file exists (the collector stored it).
    static bool appears(const std::string& name) {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::thread collector_;
    CommandRun result_;
};

const std::function<void(zq47::CalcSession&)> kPressSend = [](zq47::CalcSession& s) {
    s.pressSend({});
};

TEST_F(CollectTest, TwoCalculatorsInTurnAndAFailedTransferBetween) {
    startCollect({});
    oneCalculator(
        [](zq47::Calculator& c) {
            c.store({0, "A", kRealA});
            c.store({4, "B", kListB});
        },
        kPressSend);
    ASSERT_TRUE(appears("CALC001.47G"));
    // A damaged data packet: the transfer fails and nothing is stored.
    oneCalculator(
        [](zq47::Calculator& c) {
            c.store({12, "C", kStringC});
            zq47::Fault fault;
            std::string error;
            ASSERT_TRUE(zq47::parseFault("checksum,on=data", fault, error)) << error;
            c.faults().add(fault);
        },
        kPressSend);
    oneCalculator([](zq47::Calculator& c) { c.store({12, "C", kStringC}); }, kPressSend);
    ASSERT_TRUE(appears("CALC002.47G"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cli::interruptCommand();
    const CommandRun r = endCollect();

    EXPECT_EQ(r.status, 0) << r.err;
    const std::string first = std::to_string(fileBytes("CALC001.47G").size());
    const std::string second = std::to_string(fileBytes("CALC002.47G").size());
    EXPECT_EQ(r.out, "CALC001.47G  2 variables  " + first +
                         " bytes\n"
                         "failed       Transmit Error (a checksum did not match)\n"
                         "CALC002.47G  1 variable  " +
                         second + " bytes\n");
    EXPECT_EQ(filesHere(), (std::set<std::string>{"CALC001.47G", "CALC002.47G"}));
    Bytes both = varEntry(0, "A", kRealA);
    appendBytes(both, varEntry(4, "B", kListB));
    const std::string comment = "Grouped file dated 01/03/27, 09:15";
    EXPECT_EQ(fileBytes("CALC001.47G"), korvex::testing::varFileImage(both, comment));
    EXPECT_EQ(fileBytes("CALC002.47G"),
              korvex::testing::varFileImage(varEntry(12, "C", kStringC), comment));
}

// A backup and a print-screen image, into --dir with --prefix; a name that is
// taken, in any case, is passed over and left as it was.
TEST_F(CollectTest, ABackupAndAnImageUnderTheNextFreeNames) {
    std::filesystem::create_directory("class");
    const Bytes mine = {'m', 'i', 'n', 'e'};
    ASSERT_TRUE(korvex::testing::writeBytes("class/room001.47b", mine));
    startCollect({"--dir", "class", "--prefix", "ROOM"});
    // The collector works in class from now on: the paths are whole.
    const std::string room = dir_.path() + "/class/";
    oneCalculator(
        [&](zq47::Calculator& c) {
            c.store({0, "A", kRealA});
            c.store({12, "C", kStringC});
        },
        [](zq47::CalcSession& s) { s.pressSendBackup(); });
    ASSERT_TRUE(appears(room + "ROOM002.47B"));
    oneCalculator([](zq47::Calculator& c) { c.display().fill(0xF0); },
                  [](zq47::CalcSession& s) { s.pressSendScreen(); });
    ASSERT_TRUE(appears(room + "ROOM003.png"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cli::interruptCommand();
    const CommandRun r = endCollect();

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("class/room001.47b"), mine);
    const Bytes backup = fileBytes("class/ROOM002.47B");
    ASSERT_FALSE(dataSection(backup).empty());
    EXPECT_EQ(dataSection(backup)[4], 29);  // the backup's type
    const Bytes png = fileBytes("class/ROOM003.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(r.out, "ROOM002.47B  a backup  " + cli::groupedDigits(backup.size()) +
                         " bytes\n"
                         "ROOM003.png  a print-screen image  " +
                         cli::groupedDigits(png.size()) + " bytes\n");
}

// An interruption during a transfer gives it up: nothing of it is stored and
// the status is 1.
TEST_F(CollectTest, AnInterruptionDuringATransferStoresNothing) {
    startCollect({});
    oneCalculator(
        [](zq47::Calculator& c) {
            c.store({0, "A", kRealA});
            zq47::Fault fault;
            std::string error;
            ASSERT_TRUE(zq47::parseFault("pause:3000,on=data", fault, error)) << error;
            c.faults().add(fault);
        },
        [](zq47::CalcSession& s) {
            s.pressSend({});
            // The transfer has begun once the program waits armed for data.
            for (int i = 0; i < 300 && !link::linkArmed(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cli::interruptCommand();
        });
    const CommandRun r = endCollect();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "failed       User Abort (interrupted)\n");
    EXPECT_TRUE(filesHere().empty());
}

TEST(CollectSizes, DigitsInGroupsOfThree) {
    EXPECT_EQ(cli::groupedDigits(0), "0");
    EXPECT_EQ(cli::groupedDigits(999), "999");
    EXPECT_EQ(cli::groupedDigits(1236), "1,236");
    EXPECT_EQ(cli::groupedDigits(1234567), "1,234,567");
}

}  // namespace
}  // namespace korvex::command_test
