/*
 * Holds the link of one command word and draws its progress figure on err. open() readies the
 * abort, the timer and the keyboard hook, then opens the port and checks the cable; the destructor
 * gives back what open() took. beginProgress hands drawProgress to the terminal as its poll
 * observer, and endProgress takes it off again, so the figure is drawn from the terminal's polling
 * and needs no loop here.
 */
#include "cli/command_link.h"

#include <cstdio>

#include "link/line_driver.h"
#include "platform/port/clock.h"

namespace korvex::cli {

namespace {

constexpr uint64_t kProgressInterval = platform::kClocksPerSecond / 10;

}  // namespace

CommandLink::CommandLink(const CommandContext& context, CommandTerminal& terminal)
    : context_(context), terminal_(terminal) {}

CommandLink::~CommandLink() {
    // The observer captures this, so it comes off before the members it reads are destroyed.
    endProgress();
    if (opened_) {
        line_.releaseLines();
        line_.close();
        link::removeKeyboardHook();
    }
}

bool CommandLink::open() {
    link::disarmAbort();
    link::startLinkTimer();
    link::installKeyboardHook();
    // Set before the port is tried, so that the destructor removes the keyboard hook after a
    // failed open too.
    opened_ = true;
    if (line_.open(context_.port) != link::status::kDone) {
        context_.error("COMM PORT #" + std::to_string(context_.port) + " is unavailable.");
        const platform::PortFailure& cause = line_.openFailure();
        if (cause) std::fprintf(context_.err, "korvex: %s\n", cause.text().c_str());
        return false;
    }
    if (line_.checkCable() != link::status::kDone) {
        context_.error("The Interface Cable is not properly connected.");
        return false;
    }
    return true;
}

void CommandLink::beginProgress(const std::string& name, uint32_t total) {
    if (!context_.showProgress) return;
    progressName_ = shownName(name);
    progressTotal_ = total;
    // The line's count runs on between transfers; this start makes each figure begin at 0.
    progressStart_ = line_.bytesMoved();
    nextDraw_ = 0;
    terminal_.setPollObserver([this] { drawProgress(); });
}

void CommandLink::endProgress() {
    if (!context_.showProgress) return;
    terminal_.setPollObserver(nullptr);
    if (drawn_) {
        // Clears the figure so that the row lands on an empty line.
        std::fputs("\r\033[K", context_.err);
        std::fflush(context_.err);
        drawn_ = false;
    }
}

void CommandLink::drawProgress() {
    const uint64_t now = platform::clockNow();
    if (now < nextDraw_) return;
    nextDraw_ = now + kProgressInterval;
    uint32_t moved = line_.bytesMoved() - progressStart_;
    // drawn_ is tested first because lastDrawn_ may still hold the count of an earlier transfer.
    if (drawn_ && moved == lastDrawn_) return;
    lastDrawn_ = moved;
    if (progressTotal_ != 0) {
        // The packets' own bytes come on top of the data: never show more
        // than the total.
        if (moved > progressTotal_) moved = progressTotal_;
        std::fprintf(context_.err, "\r%s: %u of %u bytes\033[K", progressName_.c_str(), moved,
                     progressTotal_);
    } else {
        std::fprintf(context_.err, "\r%s: %u bytes\033[K", progressName_.c_str(), moved);
    }
    std::fflush(context_.err);
    drawn_ = true;
}

bool ProgressWhileReceiving::started() {
    if (commandInterrupted()) return false;
    link_.beginProgress("receiving", 0);
    return true;
}

}  // namespace korvex::cli
