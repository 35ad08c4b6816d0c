// Start-up to the first full frame: the time from the program's entry to the
// moment the main screen has been presented and the program waits for its
// first key, on the headless terminal (so the figure is the program's own
// work, not the terminal's). Prints the median and the worst of many runs.
//
//   app_startup_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/program.h"
#include "app/run_state.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "state/app_state.h"
#include "tests/support/port_targets.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/window.h"
#include "varfile/var_file.h"

using namespace korvex;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    char dir[] = "/tmp/korvex-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
    for (int n = 1; n <= platform::kPortCount; ++n)
        korvex::testing::setPortTarget(n, "/nonexistent");

    platform::HeadlessTerminal terminal;
    std::vector<double> ms;
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (int i = 0; i < runs; ++i) {
        app::resetRunState();
        terminal.reset();
        platform::setTerminal(&terminal);

        const auto start = Clock::now();
        bool first = true;
        int step = 0;
        terminal.setFeeder([&](platform::HeadlessTerminal& t) {
            if (first) {
                first = false;
                ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            const uint16_t script[] = {platform::keys::kF10, 'y'};
            if (step >= 2) return false;
            t.pushKey(script[step++]);
            return true;
        });
        const char* args[] = {"korvex"};
        app::runProgram(1, args, sink);
    }
    std::fclose(sink);
    platform::setTerminal(nullptr);
    rmdir(dir);

    std::sort(ms.begin(), ms.end());
    std::printf(
        "start-up to first full frame over %d runs: median %.3f ms, worst %.3f ms "
        "(limit 50 ms)\n",
        runs, ms[ms.size() / 2], ms.back());
    return 0;
}
