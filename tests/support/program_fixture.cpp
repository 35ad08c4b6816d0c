/*
 * Runs the whole program inside the test process. run() scripts the keys, collects what the
 * program prints in memory and keeps the Run object, so that screens, output and settings can
 * still be read after it returns.
 */
#include "tests/support/program_fixture.h"

#include <cstdlib>

#include "app/program.h"
#include "platform/port/port_map.h"
#include "tests/support/port_targets.h"

void ProgramTest::SetUp() {
    UiTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    // No port unless a test puts one on a cable.
    for (int n = 1; n <= korvex::platform::kPortCount; ++n)
        korvex::testing::setPortTarget(n, "/nonexistent/parport");
    output_.clear();
}

void ProgramTest::TearDown() {
    korvex::testing::clearPortTargets();
    UiTest::TearDown();
}

int ProgramTest::run(const std::vector<std::string>& args, const std::vector<uint16_t>& keys) {
    std::vector<const char*> argv{"korvex"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    keys_.start(headless(), keys);
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    // On the test's desktop, so that a test can hand it a window memory.
    run_ = std::make_unique<korvex::app::Run>(desktop());
    const int status =
        korvex::app::runProgram(*run_, static_cast<int>(argv.size()), argv.data(), out);
    // Closing comes first: it flushes the stream and settles buffer and size. The buffer is then
    // ours to free.
    std::fclose(out);
    output_.assign(buffer, size);
    std::free(buffer);
    // The feeder points into keys_, so it is taken off once the run ends; the kept screens stay.
    headless().setFeeder(nullptr);
    return status;
}

std::string ProgramTest::textOf(const korvex::platform::VideoMemory& video, int col, int row,
                                int len) {
    std::string s;
    // A cell is two bytes, character first; the run stops at the right edge.
    for (int c = col; c < col + len && c < korvex::platform::kScreenCols; ++c)
        s.push_back(static_cast<char>(video.bytes[(row * korvex::platform::kScreenCols + c) * 2]));
    return s;
}
