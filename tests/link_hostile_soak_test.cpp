// A soak against a hostile calculator: transfer after transfer in every
// direction (sending a group file and a backup, receiving to a group file, to
// a backup file and to the printer, asking for the display), each with one
// of the simulated calculator's faults chosen at random, or none. The status
// of every transfer is the one its fault calls for, and a transfer that
// failed leaves no file.
//
// The choices are seeded: KORVEX_SOAK_SEED (default 47) and
// KORVEX_SOAK_TRANSFERS (default 40) choose the run; the seed is printed so
// that a failing run can be repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/line_driver.h"
#include "link/screen_request.h"
#include "link/send_file.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "screens/receive_screen.h"
#include "sim/calc_faults.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "tests/support/send_fixture.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::Snapshot;
namespace keys = platform::keys;
namespace fs = std::filesystem;
namespace status = link::status;

enum class Mode { SendGroup, SendBackup, ReceiveGroup, ReceiveBackup, ReceivePrinter, Screen };
const char* modeName(Mode m) {
    switch (m) {
        case Mode::SendGroup:
            return "send group file";
        case Mode::SendBackup:
            return "send backup";
        case Mode::ReceiveGroup:
            return "receive to group file";
        case Mode::ReceiveBackup:
            return "receive to backup file";
        case Mode::ReceivePrinter:
            return "receive to printer";
        case Mode::Screen:
            return "screen request";
    }
    return "?";
}
bool receiving(Mode m) {
    return m == Mode::ReceiveGroup || m == Mode::ReceiveBackup || m == Mode::ReceivePrinter;
}
bool sending(Mode m) {
    return m == Mode::SendGroup || m == Mode::SendBackup;
}

const Bytes kRealA = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
const Bytes kListB = {1, 0, 0x80, 0x00, 0xFC, 0x25, 0, 0, 0, 0, 0, 0};
const Bytes kStringC = {2, 0, 'h', 'i'};

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == 0) return fallback;
    return std::strtol(text, nullptr, 0);
}

// One transfer's fault (none when text is empty) and the statuses it may
// end with.
struct Planned {
    Mode mode;
    std::string fault;
    std::set<link::LinkStatus> expected;
};

// The packets the calculator sends in each mode, by command name and count:
// a fault aimed at one of them always meets it.
struct Target {
    const char* command;
    int count;
    bool hasData;
};
std::vector<Target> calculatorPackets(Mode m) {
    switch (m) {
        case Mode::SendGroup:
            return {{"ack", 6, false}, {"cts", 3, false}};
        case Mode::SendBackup:
            return {{"ack", 4, false}, {"cts", 1, false}};
        case Mode::ReceiveGroup:
        case Mode::ReceivePrinter:
            return {{"header", 3, true}, {"ack", 3, false}, {"data", 3, true}, {"eot", 1, false}};
        case Mode::ReceiveBackup:
            return {{"header", 1, true}, {"data", 3, true}};
        case Mode::Screen:
            return {{"ack", 1, false}, {"data", 1, true}};
    }
    return {};
}

Planned plan(std::mt19937& rng, Mode mode) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Target> all = calculatorPackets(mode);
    std::vector<Target> withData;
    for (const Target& t : all) {
        if (t.hasData) withData.push_back(t);
    }
    auto aim = [&](const std::vector<Target>& from) {
        const Target& t = from[static_cast<size_t>(pick(static_cast<int>(from.size())))];
        return std::string(",on=") + t.command + ",nth=" + std::to_string(1 + pick(t.count));
    };
    Planned p{mode, "", {status::kDone}};
    // none, silent, machine id, command, checksum, checksum reply, length, pause
    const int weights[] = {2, 1, 2, 2, 2, 2, 2, 1};
    int total = 0;
    for (int w : weights) total += w;
    int roll = pick(total);
    int kind = 0;
    while (roll >= weights[kind]) roll -= weights[kind++];
    switch (kind) {
        case 0:
            break;
        case 1:
            // The calculator stops: a time-out, or Esc where the program waits
            // without a limit (for the calculator's user).
            p.fault = "silent:" + std::to_string(pick(40));
            p.expected = {status::kTimeout, status::kUserAbort};
            break;
        case 2: {
            const int ids[] = {0, 7, 132, 134, 255};
            p.fault = "machine-id:" + std::to_string(ids[pick(5)]) + aim(all);
            p.expected = {status::kBadMachineId};
            break;
        }
        case 3:
            p.fault = "command:0x77" + aim(all);
            p.expected = {status::kWrongCommand};
            break;
        case 4:
        case 5:
            if (sending(mode)) {
                // The calculator says the program's header or data came damaged.
                const int headers = mode == Mode::SendGroup ? 3 : 1;
                const bool header = pick(2) == 0;
                p.fault = std::string("checksum-reply,on=") + (header ? "header" : "data") +
                          ",nth=" + std::to_string(1 + pick(header ? headers : 3));
            } else {
                p.fault = "checksum" + aim(withData);
            }
            p.expected = {status::kChecksumError};
            break;
        case 6:
            if (sending(mode)) {
                // No packet of the calculator's carries data here.
                p.fault = "command:0x77" + aim(all);
                p.expected = {status::kWrongCommand};
                break;
            }
            {
                const int deltas[] = {-5, -1, 1, 3};
                const int choice = pick(5);
                p.fault = choice == 4 ? "length:=65535"
                                      : "length:" + std::string(deltas[choice] > 0 ? "+" : "") +
                                            std::to_string(deltas[choice]);
                const Target& t =
                    withData[static_cast<size_t>(pick(static_cast<int>(withData.size())))];
                const int nth = 1 + pick(t.count);
                p.fault += std::string(",on=") + t.command + ",nth=" + std::to_string(nth);
                if ((mode == Mode::ReceiveGroup || mode == Mode::ReceivePrinter) &&
                    std::string(t.command) == "data") {
                    // A variable's data of another length than its header
                    // announced: a damaged transfer, or more bytes awaited
                    // than come.
                    p.expected = {status::kChecksumError, status::kTimeout};
                } else {
                    // Too long for its room, more bytes awaited than come, or
                    // the checksum read from the wrong bytes.
                    p.expected = {status::kWrongCommand, status::kTimeout, status::kChecksumError};
                }
            }
            break;
        default:
            p.fault = "pause:" + std::to_string(20 + pick(130)) + aim(all);
            break;
    }
    return p;
}

class HostileCalculatorSoak : public korvex::send_test::SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        calc_.setPacketWaitMs(400);
        session_.setIdlePollMs(5);
        session_.setSendRetry(100, 0);
        session_.setLogListener([this](const std::string&) { ++actions_; });
        calc_.store({0, "A", kRealA});
        calc_.store({4, "B", kListB});
        calc_.store({12, "C", kStringC});
        zq47::Backup backup;
        ASSERT_EQ(calc_.makeBackup(backup), 0);
        // The files sent are the calculator's own memory, so that what it
        // receives changes nothing it sends later.
        Bytes group = korvex::testing::varEntry(0, "A", kRealA);
        appendBytes(group, korvex::testing::varEntry(4, "B", kListB));
        appendBytes(group, korvex::testing::varEntry(12, "C", kStringC));
        ASSERT_TRUE(korvex::testing::writeBytes("GROUP.47G", korvex::testing::varFileImage(group)));
        Bytes entry;
        korvex::testing::appendWord(entry, backup.header.size());
        appendBytes(entry, backup.header);
        for (const Bytes& part : backup.parts) {
            korvex::testing::appendWord(entry, part.size());
            appendBytes(entry, part);
        }
        ASSERT_TRUE(
            korvex::testing::writeBytes("MEMORY.47B", korvex::testing::varFileImage(entry)));
        auto capture = std::make_unique<platform::CapturePrinter>();
        usePrinter(std::move(capture));

        // A program waiting without a limit for a calculator that went
        // silent is left with Esc, as its user would: after 3 s in which
        // neither end moved a wire. A transfer that is only slow (a loaded
        // machine) is left to finish.
        headless().setPollFeeder([this](platform::HeadlessTerminal& t) {
            if (!escWhenStuck_ || escTyped_) return;
            const auto now = std::chrono::steady_clock::now();
            const uint64_t moves = uint64_t{cableView().pcCount()} + cableView().calcCount();
            if (moves != lastMoves_) {
                lastMoves_ = moves;
                started_ = now;
                return;
            }
            if (now - started_ > std::chrono::seconds(3)) {
                escTyped_ = true;
                t.pushTypedKey(keys::kEsc);
            }
        });
        startCalculator();
        base_ = entries();
    }
    void TearDown() override { SendTest::TearDown(); }

    static std::set<std::string> entries() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator("."))
            names.insert(e.path().filename().string());
        return names;
    }

    // Runs the calculator's actions and waits until it has done them.
    void act(std::vector<zq47::CalcAction> actions) {
        const int target = actions_.load() + static_cast<int>(actions.size());
        for (auto& a : actions) session_.enqueue(std::move(a));
        for (int i = 0; i < 2000 && actions_.load() < target; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(actions_.load(), target) << "the calculator did not take its actions";
    }

    // The receive screen in a mode, the keys chosen from what it shows: the
    // mode's key, the name DATA when a file name is asked, Esc otherwise.
    std::string receiveWith(uint16_t modeKey) {
        std::vector<uint16_t> typing;
        size_t waitNo = 0;
        std::string lastScreen;
        headless().setFeeder([&](platform::HeadlessTerminal& t) {
            const Snapshot s{platform::videoMemory()};
            lastScreen += "-- wait " + std::to_string(waitNo) + "\n";
            for (int r = 0; r < platform::kScreenRows; ++r)
                lastScreen += s.text(0, r, platform::kScreenCols) + "\n";
            if (waitNo++ == 0) {
                t.pushKey(modeKey);
            } else if (typing.empty() && s.shows("Please enter the filename")) {
                typing = korvex::testing::typed("DATA");
                typing.push_back(keys::kEnter);
                std::reverse(typing.begin(), typing.end());
                t.pushKey(typing.back());
                typing.pop_back();
            } else if (!typing.empty()) {
                t.pushKey(typing.back());
                typing.pop_back();
            } else {
                t.pushKey(keys::kEsc);
            }
            return true;
        });
        EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()),
                  0);
        headless().setFeeder(nullptr);
        return lastScreen;
    }

    // One transfer: the status for an engine, the screen's last words for
    // the receive screen (where the status is read off the rows).
    link::LinkStatus runEngine(Mode mode) {
        link::LinkStatus result = status::kNoStatus;
        if (mode == Mode::Screen) {
            link::armAbort();
            link::ScreenImage image{};
            result = requestScreenImage(line(), image);
        } else {
            result = sendFile(
                line(), mode == Mode::SendGroup ? "GROUP.47G" : "MEMORY.47B",
                mode == Mode::SendGroup ? varfile::kind::kGrouped : varfile::kind::kBackup);
        }
        link::disarmAbort();
        line().releaseLines();
        return result;
    }

    std::atomic<int> actions_{0};
    bool escWhenStuck_ = true;
    bool escTyped_ = false;
    std::chrono::steady_clock::time_point started_;
    uint64_t lastMoves_ = 0;
    std::set<std::string> base_;
};

TEST_F(HostileCalculatorSoak, StatusesMatchTheFaultsAndFailuresLeaveNoFile) {
    const long seed = envNumber("KORVEX_SOAK_SEED", 47);
    const long transfers = envNumber("KORVEX_SOAK_TRANSFERS", 40);
    std::printf("hostile-calculator soak: seed %ld, %ld transfers\n", seed, transfers);
    std::mt19937 rng(static_cast<uint32_t>(seed));
    const Mode modes[] = {Mode::SendGroup,     Mode::SendBackup,     Mode::ReceiveGroup,
                          Mode::ReceiveBackup, Mode::ReceivePrinter, Mode::Screen};
    int failed = 0;
    int faulty = 0;
    for (long i = 0; i < transfers; ++i) {
        const Mode mode = modes[rng() % 6];
        const Planned p = plan(rng, mode);
        SCOPED_TRACE(::testing::Message()
                     << "transfer " << i + 1 << " (seed " << seed << "): " << modeName(mode)
                     << ", fault " << (p.fault.empty() ? "none" : p.fault));
        if (!p.fault.empty()) ++faulty;
        std::vector<zq47::CalcAction> actions(1);
        actions[0].kind = zq47::CalcAction::Kind::ClearFaults;
        if (!p.fault.empty()) {
            zq47::CalcAction add;
            add.kind = zq47::CalcAction::Kind::AddFault;
            std::string error;
            ASSERT_TRUE(zq47::parseFault(p.fault, add.fault, error)) << error;
            actions.push_back(add);
        }
        const size_t recordsBefore = session_.records().size();
        act(std::move(actions));
        if (receiving(mode)) {
            // The calculator's user presses SEND; the program takes it below.
            zq47::CalcAction send;
            send.kind = mode == Mode::ReceiveBackup ? zq47::CalcAction::Kind::SendBackup
                                                    : zq47::CalcAction::Kind::SendVariables;
            session_.enqueue(send);
        }
        escTyped_ = false;
        started_ = std::chrono::steady_clock::now();

        if (receiving(mode)) {
            const uint16_t key = mode == Mode::ReceiveGroup    ? keys::ch('G')
                                 : mode == Mode::ReceiveBackup ? keys::ch('B')
                                                               : keys::ch('P');
            const std::string screen = receiveWith(key);
            const bool done = p.expected.count(status::kDone) == 1;
            const std::string file = mode == Mode::ReceiveGroup    ? "DATA.47g"
                                     : mode == Mode::ReceiveBackup ? "BACKUP.47B"
                                                                   : "";
            std::set<std::string> want = base_;
            if (done && !file.empty()) want.insert(file);
            EXPECT_EQ(entries(), want) << screen;
            if (done) {
                EXPECT_EQ(screen.find("Transmit Error"), std::string::npos) << screen;
                if (!file.empty()) {
                    EXPECT_EQ(varfile::readVarFile(file).status, status::kDone);
                    fs::remove(file);
                }
            } else {
                // The failing variable's row says why; a failure before the
                // first variable was announced leaves no row at all.
                const bool aborted = screen.find("User Abort") != std::string::npos;
                const bool transmit = screen.find("Transmit Error") != std::string::npos;
                const bool nothing = screen.find("No files were received.") != std::string::npos;
                EXPECT_TRUE(transmit || nothing ||
                            (aborted && p.expected.count(status::kUserAbort)))
                    << screen;
                ++failed;
            }
        } else {
            const link::LinkStatus result = runEngine(mode);
            EXPECT_EQ(p.expected.count(result), 1u) << "status " << result;
            if (result != status::kDone) ++failed;
            EXPECT_EQ(entries(), base_);
        }
        // The calculator has put the conversation behind it before the next.
        ASSERT_TRUE(session_.waitForRecords(recordsBefore + 1, 20000))
            << "the calculator never ended the conversation";
        if (::testing::Test::HasFatalFailure()) return;
    }
    std::printf("hostile-calculator soak: seed %ld, %ld transfers, %d with a fault, %d failed\n",
                seed, transfers, faulty, failed);
}

}  // namespace
