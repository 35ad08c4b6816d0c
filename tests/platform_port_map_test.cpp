// LPT1-LPT4 to backends: the default devices, the environment, and what each
// kind of target opens.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/port/port_map.h"
#include "tests/support/cable_view.h"

namespace korvex::platform {
namespace {

// Clears KORVEX_LPT1 to KORVEX_LPT4 around each test, so that neither the caller's environment nor
// an earlier test decides which target a port gets.
class PortMapTest : public ::testing::Test {
  protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        for (int n = 1; n <= 4; ++n) unsetenv(("KORVEX_LPT" + std::to_string(n)).c_str());
    }
};

// Port n maps to /dev/parport(n-1), so LPT4 is parport3. Numbers outside 1 to 4 give an empty
// target, and opening them gives no backend.
TEST_F(PortMapTest, DefaultsAreTheParportDevices) {
    EXPECT_EQ(portTarget(1), "/dev/parport0");
    EXPECT_EQ(portTarget(2), "/dev/parport1");
    EXPECT_EQ(portTarget(3), "/dev/parport2");
    EXPECT_EQ(portTarget(4), "/dev/parport3");
    EXPECT_EQ(portTarget(0), "");
    EXPECT_EQ(portTarget(5), "");
    EXPECT_FALSE(openPortBackend(0));
    EXPECT_FALSE(openPortBackend(5));
}

TEST_F(PortMapTest, TheEnvironmentOverridesTheDefault) {
    setenv("KORVEX_LPT2", "cable:/tmp/somewhere", 1);
    setenv("KORVEX_LPT3", "", 1);
    EXPECT_EQ(portTarget(2), "cable:/tmp/somewhere");
    EXPECT_EQ(portTarget(3), "/dev/parport2") << "an empty variable changes nothing";
    EXPECT_EQ(portTarget(1), "/dev/parport0");

    // Read at every open: a change made later counts from then on.
    setenv("KORVEX_LPT2", "/dev/parport7", 1);
    EXPECT_EQ(portTarget(2), "/dev/parport7");
    unsetenv("KORVEX_LPT2");
    EXPECT_EQ(portTarget(2), "/dev/parport1");
    // The variable is set on purpose: the empty target below shows that the range of port numbers
    // holds even when the environment names a device for the number.
    setenv("KORVEX_LPT9", "/dev/parport0", 1);  // no such port
    EXPECT_EQ(portTarget(9), "");
    // The fixture clears only the variables of ports 1 to 4, so this one has to be removed here.
    unsetenv("KORVEX_LPT9");
}

// Opens targets directly first, then one through a port number, which adds the lookup in the
// environment. A cable prefix without a path is refused just as an empty target is.
TEST_F(PortMapTest, TargetsOpenTheirBackend) {
    testing::TempCableFile file;
    EXPECT_TRUE(openPortTarget(file.target()));
    EXPECT_FALSE(openPortTarget("cable:"));
    EXPECT_FALSE(openPortTarget(""));
    EXPECT_FALSE(openPortTarget("/nonexistent-korvex/parport0"));
    EXPECT_FALSE(openPortTarget("/dev/null")) << "not a parport: it cannot be claimed";

    setenv("KORVEX_LPT4", file.target().c_str(), 1);
    auto port = openPortBackend(4);
    ASSERT_TRUE(port);
    // Both wires of a fresh cable are released, bits 5 and 4, which gives 0x30. The whole byte is
    // compared, so no other bit may be set.
    EXPECT_EQ(port->readStatus(), 0x30);
}

// Each cause that can be made without hardware, as the port records it and
// as the error stream and the box word it.
TEST_F(PortMapTest, AFailedOpenSaysWhichPathAndWhy) {
    testing::TempCableFile shortFile;
    ASSERT_TRUE(shortFile.write(std::vector<uint8_t>(100, 'x')));
    // 4096 zero bytes get past the size check, so this file is refused for its magic, while the
    // 100 bytes above already fail on size.
    testing::TempCableFile noMagic;
    ASSERT_TRUE(noMagic.write(std::vector<uint8_t>(4096, 0)));
    struct Case {
        const char* what;
        std::string target;
        PortFault fault;
        // The full wording is the path, a colon and the reason. The path appears without the cable
        // prefix of the target.
        std::string text;
        std::string brief;
    } cases[] = {
        {"missing device", "/nonexistent-korvex/parport0", PortFault::kNoSuchDevice,
         "/nonexistent-korvex/parport0: no such device", "no such device"},
        {"cable in a missing directory", "cable:/nonexistent-korvex/cable",
         PortFault::kNoSuchDevice, "/nonexistent-korvex/cable: no such directory",
         "no such directory"},
        {"not a parport", "/dev/null", PortFault::kNotParallelPort,
         "/dev/null: not a parallel-port device", "not a parallel-port device"},
        {"a directory as the device", "/tmp", PortFault::kNotParallelPort,
         "/tmp: not a parallel-port device", "not a parallel-port device"},
        {"cable file of another size", shortFile.target(), PortFault::kNotCableFile,
         shortFile.path() + ": not a cable file (wrong size)", "not a cable file (wrong size)"},
        {"cable file without the magic", noMagic.target(), PortFault::kNotCableFile,
         noMagic.path() + ": not a cable file (wrong magic)", "not a cable file (wrong magic)"},
        {"cable that is a directory", "cable:/tmp", PortFault::kNotCableFile,
         "/tmp: not a cable file (a directory)", "not a cable file (a directory)"},
        {"cable that is a device", "cable:/dev/null", PortFault::kNotCableFile,
         "/dev/null: not a cable file (not a regular file)",
         "not a cable file (not a regular file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through the variable of LPT3 rather than opening the target directly, so the
        // failure has to come back through the lookup by port number as well.
        setenv("KORVEX_LPT3", c.target.c_str(), 1);
        // A new object for each row, so a fault left by the row before cannot satisfy the checks.
        PortFailure failure;
        EXPECT_FALSE(openPortBackend(3, &failure));
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_EQ(failure.text(), c.text);
        EXPECT_EQ(failure.reason(true), c.brief);
        // The short wording must stay within 40 characters; a longer reason needs a brief form of
        // its own, as the permission one has.
        EXPECT_LE(failure.reason(true).size(), 40u);
    }
    // The files that are not cables were left as they were.
    EXPECT_EQ(shortFile.read(), std::vector<uint8_t>(100, 'x'));
    EXPECT_EQ(noMagic.read(), std::vector<uint8_t>(4096, 0));

    // A port that opens, or a number that is no port, leaves no failure
    // from before.
    testing::TempCableFile good;
    setenv("KORVEX_LPT3", good.target().c_str(), 1);
    // Starts from a recorded failure, since an object that was empty from the start could not show
    // that a successful open clears it.
    PortFailure failure = failureFromErrno("/dev/parport2", false, ENOENT);
    EXPECT_TRUE(openPortBackend(3, &failure));
    EXPECT_FALSE(failure);
    // Recorded again because the open above cleared it. Port 5 returns no backend, yet it must
    // leave no failure either: no backend with an empty failure means that there is no such port.
    failure = failureFromErrno("/dev/parport2", false, ENOENT);
    EXPECT_FALSE(openPortBackend(5, &failure));
    EXPECT_FALSE(failure);
}

// The system's refusals that a test run as root cannot provoke on a real
// file, worded from the errno the open gave.
TEST_F(PortMapTest, RefusalsFromTheSystemAreWordedForDevicesAndCables) {
    // Rows pair an errno and the kind of target with the expected wording. EACCES mentions the
    // group lp for a device but not for a cable, and EBUSY, which has no wording of its own here,
    // falls through to the system's text.
    struct Case {
        int err;
        bool cable;
        PortFault fault;
        // Held as a string because strerror may reuse its buffer on a later call.
        std::string reason;
        std::string brief;
    } cases[] = {
        {EACCES, false, PortFault::kPermissionDenied,
         "permission denied (parallel ports usually belong to the group \"lp\")",
         "permission denied (group lp)"},
        {EPERM, false, PortFault::kPermissionDenied,
         "permission denied (parallel ports usually belong to the group \"lp\")",
         "permission denied (group lp)"},
        {EACCES, true, PortFault::kPermissionDenied, "permission denied", "permission denied"},
        {ENXIO, false, PortFault::kNoSuchDevice, "no such device", "no such device"},
        {ENODEV, false, PortFault::kNoSuchDevice, "no such device", "no such device"},
        {EBUSY, false, PortFault::kOther, std::strerror(EBUSY), std::strerror(EBUSY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.err) + (c.cable ? " cable" : " device"));
        // The path stays the same even for the cable row, so only the flag and the errno can
        // change the wording.
        const PortFailure failure = failureFromErrno("/dev/parport0", c.cable, c.err);
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_EQ(failure.reason(), c.reason);
        EXPECT_EQ(failure.reason(true), c.brief);
        // The text carries the long reason, not the brief one: ENXIO gives "/dev/parport0: no such
        // device".
        EXPECT_EQ(failure.text(), "/dev/parport0: " + c.reason);
    }
}

}  // namespace
}  // namespace korvex::platform
