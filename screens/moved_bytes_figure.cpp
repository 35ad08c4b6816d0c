/*
 * Draws a transfer's byte count from the terminal's poll observer, which is installed by start()
 * and removed by stop(); a second stop() returns at once.
 */
#include "screens/moved_bytes_figure.h"

#include "platform/port/clock.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::screens {

namespace {

constexpr uint64_t kDrawInterval = platform::kClocksPerSecond / 10;

}  // namespace

void MovedBytesFigure::start() {
    stop();
    running_ = true;
    start_ = line_.bytesMoved();
    shown_ = 0;
    nextDraw_ = 0;
    platform::terminal().setPollObserver([this] { draw(); });
}

void MovedBytesFigure::stop() {
    if (!running_) return;
    running_ = false;
    platform::terminal().setPollObserver(nullptr);
    if (shown_ != 0) {
        ui::clearMovedBytes(desktop_, bar_);
        platform::presentScreen();
    }
    shown_ = 0;
}

void MovedBytesFigure::draw() {
    const uint64_t now = platform::clockNow();
    if (now < nextDraw_) return;
    nextDraw_ = now + kDrawInterval;
    // Unsigned, so a wrapped 32-bit count still gives the right difference: from 0xFFFFFFF0 to
    // 0x10 is 0x20 bytes.
    const uint32_t moved = line_.bytesMoved() - start_;
    if (moved == shown_) return;
    shown_ = moved;
    ui::showMovedBytes(desktop_, bar_, moved);
    platform::presentScreen();
}

}  // namespace korvex::screens
