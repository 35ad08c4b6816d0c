/*
 * Receives one transfer after another over a single open link and stores each under a numbered
 * name, with one line of output for it. Every round makes a new Receiver, while the NumberedNames
 * object lives through all rounds and carries the numbering. A number is marked used after a
 * successful store, so a failed round leaves it for the next. The loop has no end condition: it is
 * left when nothing had started or when an interrupt is seen after a round.
 */
#include "cli/collect_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/command_link.h"
#include "cli/command_names.h"
#include "cli/numbered_names.h"
#include "export/image_save.h"
#include "link/receiver.h"
#include "link/status_reasons.h"
#include "platform/files/dos_file.h"
#include "varfile/name_conflict.h"

namespace korvex::cli {

namespace {

// Has the four parameters storeLoneImageAs calls back with; the save options are left out here.
varfile::SaveResult saveImage(display_export::ImageFormat format, const std::string& fileName,
                              const link::ScreenImage& picture, varfile::NameConflict& conflict) {
    return display_export::saveImage(format, fileName, picture, conflict);
}

// The size of the file just stored, as the file layer finds it.
long fileSize(const std::string& name) {
    platform::FindData found;
    platform::FindSearch state;
    if (!platform::dosFindFirst(name, found, state)) return 0;
    platform::dosFindClose(state);
    return found.size;
}

// What a stored transfer held, for its line.
std::string contents(const link::Receiver& receiver) {
    if (receiver.loneImage()) return "a print-screen image";
    size_t variables = 0;
    for (const link::ReceivedRow& row : receiver.rows()) {
        if (row.kind == varfile::kind::kBackup) return "a backup";
        // Separator and group rows are part of the listing but hold no variable, so they are not
        // counted.
        if (row.kind != varfile::kind::kSeparator && row.kind != varfile::kind::kGrouped)
            ++variables;
    }
    return std::to_string(variables) + (variables == 1 ? " variable" : " variables");
}

// The first row that failed, for the line of a failed transfer.
link::LinkStatus failureOf(const link::Receiver& receiver) {
    for (const link::ReceivedRow& row : receiver.rows()) {
        if (row.status != link::status::kReceived && row.status != link::status::kDone)
            return row.status;
    }
    // No row carries a failure, as when the transfer broke off before one was marked: it is told
    // as an abort.
    return link::status::kUserAbort;
}

// "NAME      what it held   N bytes", or the failure and its reason.
void reportStored(const CommandContext& context, const std::string& fileName,
                  const std::string& held) {
    std::string line = fileName;
    // 11 is the length of "CALC001.47G". A longer name, such as "CLASS001.47G", keeps its length
    // and is not cut.
    line.resize(std::max<size_t>(line.size(), 11), ' ');
    line += "  " + held + "  " + groupedDigits(static_cast<unsigned long>(fileSize(fileName))) +
            " bytes\n";
    context.writeOut(line);
}

void reportFailed(const CommandContext& context, link::LinkStatus status,
                  const link::FailureCause& cause) {
    // The trailing spaces of the status word are dropped, as the reason follows it in brackets.
    std::string word = link::statusWord(status);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    std::string line = "failed";
    line.resize(11, ' ');
    line += "  " + word + " (" + link::statusReason(status, link::RowWork::kReceive, cause) + ")\n";
    context.writeOut(line);
}

}  // namespace

std::string groupedDigits(unsigned long value) {
    std::string digits = std::to_string(value);
    // Goes from the right, so that a comma put in does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Up to three digits the loop does not run.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

int runCollectCommand(CommandContext& context, CommandTerminal& terminal) {
    const CommandArgs& args = context.args;
    if (!args.operands.empty())
        return context.usageError("unexpected argument " + args.operands.front());
    std::string prefix = args.has("--prefix") ? args.value("--prefix") : "CALC";
    // The prefix is checked in the form it will be used in, with a number after it.
    std::string probe = prefix + "001";
    if (prefix.empty() || prefix.size() > NumberedNames::kLongestPrefix ||
        checkCommandFileName(probe) != 0)
        return context.usageError("--prefix takes 1 to 5 letters and digits, a letter first");
    // Done before any name is made: the files are stored under bare names and so land in this
    // directory.
    if (args.has("--dir") && !platform::dosSetCurrentDir(args.value("--dir"))) {
        context.error("cannot change to " + args.value("--dir"));
        return kCommandNotDone;
    }

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    NumberedNames names(prefix);
    for (;;) {
        if (context.showProgress) std::fputs("Waiting for the next calculator...\n", context.err);
        link::Receiver receiver(link.line(), link::ReceiveMode::Any);
        ProgressWhileReceiving watcher(link);
        const bool intact = receiver.receive(&watcher);
        link.endProgress();
        // Interrupted while it waited: nothing had begun.
        if (!receiver.started()) return kCommandDone;
        // Empty when no number is free. That is looked at after the transfer, which is then
        // reported as skipped and not stored.
        const std::optional<std::string> base = names.current();
        if (!intact || !receiver.anythingReceived() || !base) {
            const link::LinkStatus failed =
                !base && intact ? link::status::kSkipped : failureOf(receiver);
            if (!base && intact) context.error("every numbered name up to 999 is taken");
            reportFailed(context, failed, context.failures.take());
            if (commandInterrupted()) return kCommandNotDone;
            // A failed transfer does not end the command; the next round tries the same number
            // again.
            continue;
        }
        const std::string held = contents(receiver);
        std::string fileName;
        link::LinkStatus stored;
        if (receiver.loneImage()) {
            stored = receiver.storeLoneImageAs(display_export::ImageFormat::Png, *base + ".png",
                                               &saveImage, names);
            // The name is asked for again after the store, because names took part in it and may
            // have moved to another number than *base.
            fileName = names.current().value_or("") + ".png";
        } else if (receiver.rows().front().kind == varfile::kind::kBackup) {
            stored = receiver.storeRowAs(0, *base + ".47B", names);
            fileName = names.current().value_or("") + ".47B";
        } else {
            stored = receiver.storeGroupAs(*base + ".47G", names).status;
            fileName = names.current().value_or("") + ".47G";
        }
        if (stored == link::status::kDone) {
            reportStored(context, fileName, held);
            // Moves the numbering on; without it the next transfer would start from the name just
            // written.
            names.used();
        } else {
            reportFailed(context, stored, context.failures.take());
        }
        // The transfer has been dealt with and has its line, so an interrupt here ends the command
        // with kCommandDone.
        if (commandInterrupted()) return kCommandDone;
    }
}

}  // namespace korvex::cli
