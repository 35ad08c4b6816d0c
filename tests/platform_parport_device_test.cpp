// The parport backend against parport_fuse, a parallel port in user space
// whose wires are on a cable file the test drives by hand: the registers as
// the backend reads and writes them, the release a slow reading would miss,
// the claim that waits for another opener, and the devices that cannot be
// had. Skipped where parport_fuse was not built or FUSE cannot be mounted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/port/parport_port.h"
#include "tests/support/cable_view.h"
#include "tests/support/emulated_port.h"

#ifndef KORVEX_PARPORT_FUSE
#define KORVEX_PARPORT_FUSE ""
#endif

namespace korvex::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kWires = 0x30;
constexpr uint8_t kFloating = 0xCF;

// parport_fuse mounted with these options, for the life of the object.
class EmulatedPort : public testing::EmulatedPort {
  public:
    explicit EmulatedPort(std::vector<std::string> options)
        : testing::EmulatedPort(KORVEX_PARPORT_FUSE, std::move(options)) {}
};

#define SKIP_UNLESS_MOUNTED(port) \
    if (!(port).whyNot().empty()) GTEST_SKIP() << (port).whyNot()

class ParportDeviceTest : public ::testing::Test {
  protected:
    testing::TempCableFile cable_;
};

TEST_F(ParportDeviceTest, RegistersReadAndWrittenAsOnARealPort) {
    EmulatedPort port({"--cable", cable_.path(), "--initial-data", "0x40"});
    SKIP_UNLESS_MOUNTED(port);
    testing::CableView cable(cable_.path());
    ASSERT_TRUE(cable.ok());

    auto backend = openParport(port.device());
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->readData(), 0x40) << "the data register as found";
    backend->writeData(3);
    EXPECT_EQ(backend->readData(), 3);
    EXPECT_EQ(cable.pcData(), 3);

    // The two wires on bits 5 and 4; the other bits float, set and clear in
    // turn.
    struct Case {
        const char* what;
        uint8_t pc;
        uint8_t calc;
        uint8_t wires;
    } cases[] = {
        {"both released", 3, 3, 0x30},
        {"the calculator pulls wire 0", 3, 2, 0x10},
        {"the calculator pulls wire 1", 3, 1, 0x20},
        {"the program pulls wire 0", 2, 3, 0x10},
        {"the program pulls wire 1", 1, 3, 0x20},
        {"both pull one wire each", 2, 1, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cable.setCalc(3);
        backend->readStatus();  // the release of the last case seen
        backend->writeData(c.pc);
        EXPECT_EQ(cable.pcData(), c.pc);
        EXPECT_EQ(backend->readData(), c.pc);
        cable.setCalc(c.calc);
        const uint8_t first = backend->readStatus();
        const uint8_t second = backend->readStatus();
        EXPECT_EQ(first & kWires, c.wires);
        EXPECT_EQ(second & kWires, c.wires);
        EXPECT_EQ((first ^ second) & kFloating, kFloating) << "floating bits change";
    }

    // Closing gives back the bits found, with both wires released.
    backend->writeData(backend->dataAtClose(0x40));
    backend->close();
    EXPECT_EQ(cable.pcData(), 0x43);
}

// A reading through FUSE is slow: the calculator may release its wire and
// pull one again before the next reading. The reading after it shows the
// release once, then the new pull, whether the other wire or the same one.
TEST_F(ParportDeviceTest, AReleaseBetweenTwoReadingsIsShownOnce) {
    EmulatedPort port({"--cable", cable_.path()});
    SKIP_UNLESS_MOUNTED(port);
    testing::CableView cable(cable_.path());
    ASSERT_TRUE(cable.ok());
    auto backend = openParport(port.device());
    ASSERT_TRUE(backend);
    backend->writeData(3);

    cable.setCalc(2);
    EXPECT_EQ(backend->readStatus() & kWires, 0x10);
    cable.setCalc(3);
    cable.setCalc(1);  // the other wire
    EXPECT_EQ(backend->readStatus() & kWires, 0x30);
    EXPECT_EQ(backend->readStatus() & kWires, 0x20);
    cable.setCalc(3);
    cable.setCalc(1);  // the same wire again
    EXPECT_EQ(backend->readStatus() & kWires, 0x30);
    EXPECT_EQ(backend->readStatus() & kWires, 0x20);
    EXPECT_EQ(backend->readStatus() & kWires, 0x20) << "a pull that stays is no release";
}

TEST_F(ParportDeviceTest, AClaimWaitsForAnotherOpenerAndGivesUpAfterAboutASecond) {
    EmulatedPort port({"--cable", cable_.path()});
    SKIP_UNLESS_MOUNTED(port);
    auto holder = openParport(port.device());
    ASSERT_TRUE(holder);

    PortFailure failure;
    const auto start = Clock::now();
    EXPECT_FALSE(openParport(port.device(), &failure));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(failure.fault, PortFault::kHeld);
    EXPECT_EQ(failure.text(), port.device() + ": held by another program");

    // A holder that lets go while the claim waits hands the port over.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->close();
    });
    auto next = openParport(port.device(), &failure);
    release.join();
    EXPECT_TRUE(next);
}

TEST_F(ParportDeviceTest, DevicesThatCannotBeHadSayWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        PortFault fault;
        std::string reason;
    } cases[] = {
        {"refuses the requests",
         {"--refuse-requests"},
         PortFault::kNotParallelPort,
         "not a parallel-port device"},
        {"refuses the open",
         {"--cable", cable_.path(), "--deny-open"},
         PortFault::kPermissionDenied,
         "permission denied (parallel ports usually belong to the group \"lp\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedPort port(c.options);
        SKIP_UNLESS_MOUNTED(port);
        PortFailure failure;
        EXPECT_FALSE(openParport(port.device(), &failure));
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_EQ(failure.text(), port.device() + ": " + c.reason);
    }
}

}  // namespace
}  // namespace korvex::platform
