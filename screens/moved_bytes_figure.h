// The bytes moved of the file in transfer, shown on the key row of the Send
// and Receive screens while the file moves (ui::showMovedBytes), from the
// Line's own count: started when a file begins, blanked when it ends. The
// link's waits poll the keyboard all through a transfer; the figure is drawn
// from there (TerminalBackend::setPollObserver), at most ten times a second
// and only when it changed.
#pragma once

#include <cstdint>

#include "link/line.h"
#include "ui/bars.h"

namespace korvex::screens {

class MovedBytesFigure {
  public:
    MovedBytesFigure(ui::Desktop& desktop, const link::Line& line, ui::TransferBar bar)
        : desktop_(desktop), line_(line), bar_(bar) {}
    ~MovedBytesFigure() { stop(); }
    MovedBytesFigure(const MovedBytesFigure&) = delete;
    MovedBytesFigure& operator=(const MovedBytesFigure&) = delete;

    // A file begins to move: counting from here.
    void start();
    // The file ended: the figure is blanked.
    void stop();

  private:
    void draw();

    ui::Desktop& desktop_;
    const link::Line& line_;
    ui::TransferBar bar_;
    bool running_ = false;
    uint32_t start_ = 0;
    uint32_t shown_ = 0;
    uint64_t nextDraw_ = 0;
};

}  // namespace korvex::screens
