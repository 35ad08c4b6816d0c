// korvex watch [--port N] [--frames N] [--save DIR]: the calculator's
// display live in the terminal. The display is asked for again and again
// (the screen request, one conversation after another, as fast as the link
// allows) and each frame drawn in block characters (block_picture.h),
// centred, only the cells that changed written again. A status line says
// frames per second and the link's state; when the calculator does not
// answer, the last frame stays and the line says why, and watching goes on
// when it answers again. Keys: q or Esc ends, s saves the frame shown as
// SCREEN001.png, SCREEN002.png ... (the next free name, in DIR or the current
// directory); Ctrl-C and SIGTERM end it too, --frames N after N frames. The
// terminal is given back as it was on every way out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/block_picture.h"
#include "cli/command_context.h"
#include "cli/command_terminal.h"
#include "link/screen_image.h"

namespace korvex::cli {

int runWatchCommand(CommandContext& context, CommandTerminal& terminal);

// What a frame of watch writes to the terminal: the cells of the picture that
// differ from the ones drawn before (all of them after a change of size),
// each after a cursor move, and the status line. Kept apart from the
// terminal so that it can be measured and tested.
class WatchView {
  public:
    explicit WatchView(const print::CalcTextEncoding& encoding) : encoding_(encoding) {}

    // The terminal's size now; a change draws everything again.
    void resize(int columns, int lines);
    // The bytes that bring the screen to image (kept as the current frame).
    std::string frame(const link::ScreenImage& image);
    // The bytes of the status line, at the terminal's last line.
    std::string statusLine(const std::string& text) const;
    // How many cells the last frame wrote.
    size_t cellsWritten() const { return cellsWritten_; }

  private:
    const print::CalcTextEncoding& encoding_;
    int columns_ = 0;
    int lines_ = 0;
    bool fresh_ = true;
    std::vector<std::string> shown_;
    size_t cellsWritten_ = 0;
};

// Frames per second over the frames of the last few seconds.
class FrameRate {
  public:
    // A frame was shown at seconds.
    void add(double seconds);
    // 0 before two frames.
    double perSecond() const;

  private:
    std::vector<double> times_;
};

}  // namespace korvex::cli
