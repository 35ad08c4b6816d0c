/*
 * Runs the program's own start-up and shut-down around each test, with started_ carrying from
 * SetUp to TearDown whether there is a run to shut down.
 */
#include "tests/support/screen_rig.h"

#include "app/program.h"
#include "platform/port/port_map.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/port_targets.h"

namespace korvex::testing {

void ScreenRig::SetUp() {
    UiTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    // Ports are redirected before app::startUp, which opens LPT1; the cable then replaces port 1's
    // dead target.
    for (int n = 1; n <= platform::kPortCount; ++n) {
        testing::setPortTarget(n, "/nonexistent/parport");
    }
    if (wantCable_) {
        ASSERT_FALSE(cable_.path().empty());
        testing::setPortTarget(1, cable_.target());
    }
    std::vector<const char*> argv{"korvex"};
    const std::vector<std::string> given = args();
    for (const std::string& a : given) argv.push_back(a.c_str());
    // Set before the assertion: gtest calls TearDown even after a fatal failure in SetUp, so a
    // failed start-up is still shut down.
    started_ = true;
    ASSERT_EQ(app::startUp(static_cast<int>(argv.size()), argv.data(), run_), 0);
    startScreen_ = Snapshot{platform::videoMemory()};
}

void ScreenRig::TearDown() {
    headless().setFeeder(nullptr);
    headless().setPollFeeder(nullptr);
    if (started_) app::shutDown(run_);
    started_ = false;
    testing::clearPortTargets();
    UiTest::TearDown();
}

}  // namespace korvex::testing
