// The serial-port backend against the emulated serial port (a library this
// test loads before the C library: it starts itself again with it), whose
// modem lines are the wires of a cable file the test drives by hand or the
// simulated calculator drives: the wiring, the release at open and at
// close, the reasons of the ports that cannot be had, and the line driver
// over a port whose every modem-line call takes 1 ms, as a USB adapter's
// does. The tests that need the emulated port are skipped where it was not
// built (the sanitizer build); the refusals of real files run everywhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/clock.h"
#include "platform/port/port_map.h"
#include "platform/port/serial_port.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_wire.h"
#include "tests/support/cable_view.h"
#include "tests/support/emulated_serial.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"

#ifndef KORVEX_EMULATED_SERIAL
#define KORVEX_EMULATED_SERIAL ""
#endif

namespace korvex::platform {
namespace {

// Loaded before any test runs: the library must come before the C library.
const bool g_loaded = testing::preloadEmulatedSerial(KORVEX_EMULATED_SERIAL);

constexpr uint8_t kWires = 0x30;

#define SKIP_UNLESS_EMULATED(port) \
    if (!(port).whyNot().empty()) GTEST_SKIP() << (port).whyNot()

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        (void)g_loaded;
        // A fresh cable, both ends released.
        ASSERT_TRUE(cable_.write(testing::TempCableFile::image()));
    }
    testing::TempCableFile cable_;
};

TEST_F(SerialPortTest, ControlLinesDriveAndStatusLinesReadTheWires) {
    testing::EmulatedSerial port(cable_.path());
    SKIP_UNLESS_EMULATED(port);
    testing::CableView cable(cable_.path());
    ASSERT_TRUE(cable.ok());
    auto backend = openSerialPort(port.device());
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->readData(), 3);

    // DTR drives wire 0 and RTS wire 1; CTS reads wire 0 (status bit 5) and
    // DSR wire 1 (bit 4); a wire is high while neither end pulls it.
    struct Case {
        const char* what;
        uint8_t pc;
        uint8_t calc;
        uint8_t wires;
    } cases[] = {
        {"both released", 3, 3, 0x30},
        {"the calculator pulls wire 0", 3, 2, 0x10},
        {"the calculator pulls wire 1", 3, 1, 0x20},
        {"the program pulls wire 0 (DTR cleared)", 2, 3, 0x10},
        {"the program pulls wire 1 (RTS cleared)", 1, 3, 0x20},
        {"both pull one wire each", 2, 1, 0x00},
        {"the program pulls both", 0, 3, 0x00},
        {"back to released from both pulled", 3, 3, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cable.setCalc(3);
        backend->readStatus();  // the release of the last case seen
        backend->writeData(c.pc);
        EXPECT_EQ(cable.pcData(), c.pc);
        EXPECT_EQ(backend->readData(), c.pc);
        cable.setCalc(c.calc);
        EXPECT_EQ(backend->readStatus() & kWires, c.wires);
        EXPECT_EQ(backend->readStatus() & kWires, c.wires);
    }
}

// A port found with both control lines cleared (both wires pulled) is
// released by the open; the close leaves both released, which it would not
// if the port's termios kept HUPCL (the last close then drops DTR and RTS).
TEST_F(SerialPortTest, OpenAndCloseReleaseBothWires) {
    testing::EmulatedSerial port(cable_.path(), 0, 0);
    SKIP_UNLESS_EMULATED(port);
    testing::CableView cable(cable_.path());
    ASSERT_TRUE(cable.ok());
    auto backend = openSerialPort(port.device());
    ASSERT_TRUE(backend);
    EXPECT_EQ(cable.pcData(), 3);
    EXPECT_EQ(backend->readData(), 3);
    backend->writeData(2);
    EXPECT_EQ(cable.pcData(), 2);
    EXPECT_EQ(backend->dataAtClose(0), 3);
    backend->close();
    EXPECT_EQ(cable.pcData(), 3);
    const std::vector<std::string> log = port.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "open 0");
    EXPECT_EQ(log.back(), "close 3");
}

// Each write changes the one line it needs with one call; a write that
// changes nothing makes none (each call costs a millisecond on an adapter).
TEST_F(SerialPortTest, OneCallPerChangedLineAndNoneForNoChange) {
    testing::EmulatedSerial port(cable_.path());
    SKIP_UNLESS_EMULATED(port);
    auto backend = openSerialPort(port.device());
    ASSERT_TRUE(backend);
    for (int value : {3, 2, 3, 1, 3, 3, 1, 2, 3}) backend->writeData(static_cast<uint8_t>(value));
    backend->close();
    const std::vector<std::string> expected = {"open 3", "excl",  "bis 3",  "bic 2", "bis 3",
                                               "bic 1",  "bis 3", "bic 1",  "set 2", "bis 3",
                                               "bis 3",  "nxcl",  "close 3"};
    EXPECT_EQ(port.log(), expected);
}

// A modem-line read may come a millisecond after the last: the calculator
// may have released its wire and pulled one again in between. The reading
// after it shows the release once, then the new pull.
TEST_F(SerialPortTest, AReleaseBetweenTwoReadingsIsShownOnce) {
    testing::EmulatedSerial port(cable_.path());
    SKIP_UNLESS_EMULATED(port);
    testing::CableView cable(cable_.path());
    ASSERT_TRUE(cable.ok());
    auto backend = openSerialPort(port.device());
    ASSERT_TRUE(backend);
    cable.setCalc(2);
    EXPECT_EQ(backend->readStatus() & kWires, 0x10);
    cable.setCalc(3);
    cable.setCalc(1);
    EXPECT_EQ(backend->readStatus() & kWires, 0x30);
    EXPECT_EQ(backend->readStatus() & kWires, 0x20);
    EXPECT_EQ(backend->readStatus() & kWires, 0x20) << "a pull that stays is no release";
}

TEST_F(SerialPortTest, PortsThatCannotBeHadSayWhy) {
    char dir[] = "/tmp/korvex-serial-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string plain = std::string(dir) + "/plain";
    { std::ofstream(plain) << "not a port"; }
    struct Case {
        const char* what;
        std::string path;
        PortFault fault;
        std::string reason;
        std::string brief;
    } cases[] = {
        {"/dev/null", "/dev/null", PortFault::kNotSerialPort, "not a serial port",
         "not a serial port"},
        {"a regular file", plain, PortFault::kNotSerialPort, "not a serial port",
         "not a serial port"},
        {"a directory", dir, PortFault::kNotSerialPort, "not a serial port", "not a serial port"},
        {"nothing at the path", std::string(dir) + "/ttyUSB0", PortFault::kNoSuchDevice,
         "no such device", "no such device"},
        {"a path through a file", plain + "/ttyUSB0", PortFault::kNoSuchDevice, "no such device",
         "no such device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortFailure failure;
        EXPECT_FALSE(openSerialPort(c.path, &failure));
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_TRUE(failure.serial);
        EXPECT_EQ(failure.text(), c.path + ": " + c.reason);
        EXPECT_EQ(failure.reason(true), c.brief);
        // Through the port map as serial:PATH.
        PortFailure mapped;
        EXPECT_FALSE(openPortTarget(std::string(kSerialPrefix) + c.path, &mapped));
        EXPECT_EQ(mapped.text(), failure.text());
    }
    unlink(plain.c_str());
    rmdir(dir);

    PortFailure empty;
    EXPECT_FALSE(openPortTarget(kSerialPrefix, &empty));
    EXPECT_EQ(empty.fault, PortFault::kNoSuchDevice);
}

TEST(SerialPortReason, PermissionDeniedNamesTheDialoutGroup) {
    PortFailure failure;
    failure.fault = PortFault::kPermissionDenied;
    failure.serial = true;
    failure.path = "/dev/ttyUSB0";
    EXPECT_EQ(failure.text(),
              "/dev/ttyUSB0: permission denied (serial ports usually belong to the group "
              "\"dialout\")");
    EXPECT_EQ(failure.reason(true), "permission denied (dialout)");
    EXPECT_LE(failure.reason(true).size(), 30u);
}

TEST_F(SerialPortTest, APortHeldByAnotherOpenerIsRefusedUntilItLetsGo) {
    testing::EmulatedSerial port(cable_.path());
    SKIP_UNLESS_EMULATED(port);
    auto holder = openSerialPort(port.device());
    ASSERT_TRUE(holder);
    PortFailure failure;
    EXPECT_FALSE(openSerialPort(port.device(), &failure));
    EXPECT_EQ(failure.fault, PortFault::kHeld);
    EXPECT_EQ(failure.text(), port.device() + ": held by another program");
    holder->close();
    EXPECT_TRUE(openSerialPort(port.device(), &failure));
}

// The line driver over a port whose every modem-line call takes 1 ms: bytes
// both ways with the simulated calculator, and a silent calculator's
// time-out counted in ticks, not in readings.
class SlowSerialLineTest : public SerialPortTest {
  protected:
    void SetUp() override {
        SerialPortTest::SetUp();
        resetKeyboard();
        setTerminal(&terminal_);
        link::resetLineDriver();
        link::installKeyboardHook();
    }
    void TearDown() override {
        calc_.stop();
        line_.close();
        link::resetLineDriver();
        testing::clearPortTargets();
        setTerminal(nullptr);
        resetKeyboard();
    }
    HeadlessTerminal terminal_;
    zq47::CalcWire calc_;
    link::Line line_;
};

TEST_F(SlowSerialLineTest, BytesGoBothWaysAtOneMillisecondACall) {
    testing::EmulatedSerial port(cable_.path(), 1000);
    SKIP_UNLESS_EMULATED(port);
    testing::setPortTarget(1, port.target());
    ASSERT_EQ(line_.open(1), link::status::kDone);
    ASSERT_TRUE(calc_.attach(cable_.path()));

    std::vector<uint8_t> out = {0x00, 0xFF, 0xA5, 0x5A, 0x01, 0x80, 0x33, 0xCC};
    auto taker = std::async(std::launch::async, [&] {
        std::vector<uint8_t> got(out.size());
        const int r = calc_.receiveBytes(got.data(), got.size());
        return r == 0 ? got : std::vector<uint8_t>{};
    });
    EXPECT_EQ(line_.sendBytes(out.data(), static_cast<uint16_t>(out.size())), link::status::kDone);
    EXPECT_EQ(taker.get(), out);

    std::vector<uint8_t> back = {0x7E, 0x81, 0x00, 0xFF, 0x12, 0x34};
    auto giver =
        std::async(std::launch::async, [&] { return calc_.sendBytes(back.data(), back.size()); });
    std::vector<uint8_t> got(back.size());
    EXPECT_EQ(line_.receiveBytes(got.data(), static_cast<uint16_t>(got.size())),
              link::status::kDone);
    EXPECT_EQ(giver.get(), 0);
    EXPECT_EQ(got, back);
}

TEST_F(SlowSerialLineTest, ASilentCalculatorTimesOutAfter33TicksNotAfterSoManyReadings) {
    testing::EmulatedSerial port(cable_.path(), 1000);
    SKIP_UNLESS_EMULATED(port);
    testing::setPortTarget(1, port.target());
    ASSERT_EQ(line_.open(1), link::status::kDone);
    const uint64_t start = tickNow();
    EXPECT_EQ(line_.receiveByte(), link::statusValue(link::status::kTimeout));
    EXPECT_GE(tickNow() - start, 32u) << "the limit is 33 ticks from the wait's first reading";
}

}  // namespace
}  // namespace korvex::platform
