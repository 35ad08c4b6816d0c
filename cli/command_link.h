// The link of one command word: the start-up steps of the interface that
// the conversations rely on (the link timer, the tick counter, the keyboard
// hook that turns Esc into the abort), the port opened as a Line and the
// cable checked as the link screens check them; all given back when the
// object goes (the Line releases the wires and closes the port). A progress figure on the error
// stream while a transfer runs, when that stream is a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "cli/command_context.h"
#include "cli/command_terminal.h"
#include "link/line.h"
#include "link/receiver.h"

namespace korvex::cli {

class CommandLink {
  public:
    CommandLink(const CommandContext& context, CommandTerminal& terminal);
    ~CommandLink();
    CommandLink(const CommandLink&) = delete;
    CommandLink& operator=(const CommandLink&) = delete;

    // Opens context.port and checks the cable. False after writing the
    // message of the box the link screens show.
    bool open();
    // The link the conversations of the command go through.
    link::Line& line() { return line_; }

    // Shows "name: N of TOTAL bytes" (or "name: N bytes" without a total)
    // while the link moves bytes, until endProgress.
    void beginProgress(const std::string& name, uint32_t total);
    void endProgress();

  private:
    void drawProgress();

    const CommandContext& context_;
    CommandTerminal& terminal_;
    bool opened_ = false;
    link::Line line_;
    std::string progressName_;
    uint32_t progressTotal_ = 0;
    uint32_t progressStart_ = 0;
    uint64_t nextDraw_ = 0;
    uint32_t lastDrawn_ = 0;
    bool drawn_ = false;
};

// The receive of a command word: the progress figure from the calculator's
// first byte; an interruption that came during the first wait ends the
// receive before it.
class ProgressWhileReceiving final : public link::ReceiveWatcher {
  public:
    explicit ProgressWhileReceiving(CommandLink& link) : link_(link) {}
    bool started() override;
    void announced(size_t, const link::ReceivedRow&) override {}
    void finished(size_t, const link::ReceivedRow&) override {}

  private:
    CommandLink& link_;
};

}  // namespace korvex::cli
