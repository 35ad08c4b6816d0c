// korvex watch's frames per second on a virtual cable with the simulated
// calculator at the other end: the frames of its loop (the screen request,
// then the changed cells of the picture written for the terminal) against the
// limit the link gives, the pause limit of about 7457 bytes a second over the
// 1030 bytes of a frame's data packet (about 7.2 frames a second). The goal
// is at least 0.8 of it. Also the cells a frame writes when the display did
// not change (0) and when it changed wholly.
//
//   watch_bench [frames]   (default 30)
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/watch_command.h"
#include "link/line.h"
#include "link/line_driver.h"
#include "link/screen_request.h"
#include "platform/port/port_map.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "tests/support/port_targets.h"

int main(int argc, char** argv) {
    using namespace korvex;
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    char path[] = "/tmp/korvex-bench-watch-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    korvex::testing::setPortTarget(1, std::string("cable:") + path);
    link::startLinkTimer();
    link::Line line;
    if (line.open(1) != link::status::kDone) return 1;

    zq47::Calculator calc;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) zq47::setDisplayPixel(calc.display(), x, y, true);
    zq47::CalcSession session(calc);
    if (!session.start(path)) return 1;

    cli::WatchView view(print::CalcTextEncoding::utf8());
    view.resize(140, 40);
    std::FILE* sink = std::fopen("/dev/null", "w");
    int good = 0;
    size_t unchanged = 0, whole = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        link::ScreenImage image{};
        link::LinkStatus status;
        {
            const link::ArmedAbort armed;
            status = link::requestScreenImage(line, image);
        }
        line.releaseLines();
        if (status != link::status::kDone) continue;
        ++good;
        const std::string out = view.frame(image) + view.statusLine("bench");
        std::fwrite(out.data(), 1, out.size(), sink);
        if (i == 0) whole = view.cellsWritten();
        if (i == 1) unchanged = view.cellsWritten();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.stop();
    line.close();
    std::fclose(sink);
    unlink(path);

    const double limit = 1193182.0 / 160.0 / 1030.0;
    const double fps = good / seconds;
    std::printf("watch: %d of %d frames in %.2f s, %.2f frames/s\n", good, frames, seconds, fps);
    std::printf("ratio to the link's limit (%.2f frames/s): %.3f (goal 0.8)\n", limit, fps / limit);
    std::printf("cells written: %zu for the first frame, %zu for an unchanged one\n", whole,
                unchanged);
    return good == frames ? 0 : 1;
}
