#include "tests/support/program_fixture.h"

#include <cstdlib>

#include "app/app_state.h"
#include "app/config.h"
#include "app/program.h"
#include "link/line_driver.h"
#include "platform/dos_file.h"
#include "platform/port_map.h"
#include "ui/choice_dialogs.h"
#include "varfile/var_file.h"

void ProgramTest::SetUp() {
    UiTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    korvex::app::resetConfigState();
    korvex::ui::resetRememberedChoices();
    korvex::varfile::resetVarFileState();
    korvex::link::resetLineDriver();
    // No port unless a test puts one on a cable.
    for (int n = 1; n <= korvex::platform::kPortCount; ++n)
        korvex::platform::setPortTarget(n, "/nonexistent/parport");
    screens_.clear();
    output_.clear();
}

void ProgramTest::TearDown() {
    korvex::link::resetLineDriver();
    korvex::platform::clearPortTargets();
    UiTest::TearDown();
}

int ProgramTest::run(const std::vector<std::string>& args, const std::vector<uint16_t>& keys) {
    std::vector<const char*> argv{"korvex"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    size_t next = 0;
    headless().setFeeder([&](korvex::platform::HeadlessTerminal& t) {
        screens_.push_back(korvex::platform::videoMemory());
        if (next >= keys.size()) return false;
        t.pushKey(keys[next++]);
        return true;
    });
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const int status = korvex::app::runProgram(static_cast<int>(argv.size()), argv.data(), out);
    std::fclose(out);
    output_.assign(buffer, size);
    std::free(buffer);
    headless().setFeeder(nullptr);
    return status;
}

std::string ProgramTest::textOf(const korvex::platform::VideoMemory& video, int col, int row,
                                int len) {
    std::string s;
    for (int c = col; c < col + len && c < korvex::platform::kScreenCols; ++c)
        s.push_back(static_cast<char>(video.bytes[(row * korvex::platform::kScreenCols + c) * 2]));
    return s;
}
