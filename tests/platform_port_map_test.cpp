// LPT1-LPT4 to backends: the default devices, the environment, the
// in-process setting, and what each kind of target opens.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/port/port_map.h"
#include "tests/support/cable_view.h"

namespace korvex::platform {
namespace {

class PortMapTest : public ::testing::Test {
  protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        clearPortTargets();
        for (int n = 1; n <= 4; ++n) unsetenv(("KORVEX_LPT" + std::to_string(n)).c_str());
    }
};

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

TEST_F(PortMapTest, EnvironmentThenInProcessSettingOverride) {
    setenv("KORVEX_LPT2", "cable:/tmp/somewhere", 1);
    setenv("KORVEX_LPT3", "", 1);
    EXPECT_EQ(portTarget(2), "cable:/tmp/somewhere");
    EXPECT_EQ(portTarget(3), "/dev/parport2") << "an empty variable changes nothing";
    EXPECT_EQ(portTarget(1), "/dev/parport0");

    setPortTarget(2, "/dev/parport7");
    EXPECT_EQ(portTarget(2), "/dev/parport7");
    setPortTarget(2, "");
    EXPECT_EQ(portTarget(2), "cable:/tmp/somewhere");
    setPortTarget(9, "/dev/parport0");  // ignored
    EXPECT_EQ(portTarget(9), "");
}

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
    EXPECT_EQ(port->readStatus(), 0x30);
}

}  // namespace
}  // namespace korvex::platform
