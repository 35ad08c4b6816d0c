#include "cli/print_command.h"

#include <cctype>
#include <string>

#include "link/line_driver.h"
#include "platform/printer/printer_backend.h"
#include "platform/printer/printer_map.h"
#include "print/print_job.h"
#include "print/printer_driver.h"

namespace korvex::cli {

namespace {

// The printer kind of --kind: "ep" or "lj" in any case, as the full-screen
// program takes them on its command line.
bool parseKind(std::string text, print::PrinterKind& kind) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "ep") {
        kind = print::kEpson;
    } else if (text == "lj") {
        kind = print::kLaserJet;
    } else {
        return false;
    }
    return true;
}

// No printer is configured and no lp device is there: that, and the ways to
// give one.
void sayHowToGiveAPrinter(const CommandContext& context) {
    std::string devices;
    for (const char* device : platform::kDefaultPrinterDevices) {
        if (!devices.empty()) devices += ", ";
        devices += device;
    }
    context.error("no printer configured, and none of " + devices + " exists");
    context.error("give one with --printer DEST or KORVEX_PRINTER=DEST");
    context.error("DEST is a device, a file, |COMMAND, or preview:DIR for PNG pages");
}

// Nobody answers: a printer that is not ready, or that failed, ends the job.
class CommandPrintWatcher : public print::PrintJobWatcher {};

}  // namespace

int runPrintCommand(CommandContext& context, CommandTerminal&) {
    if (context.args.operands.empty()) return context.usageError("no file to print");
    print::PrinterKind kind = context.printer;
    if (context.args.has("--kind") && !parseKind(context.args.value("--kind"), kind))
        return context.usageError("--kind takes ep or lj");
    // The printer of --printer, or the one KORVEX_PRINTER names, is this
    // command's, closed at its end; a printer the caller gave stays the
    // caller's.
    std::unique_ptr<platform::PrinterBackend> own;
    if (context.args.has("--printer")) {
        const std::string target = context.args.value("--printer");
        if (target.empty()) return context.usageError("--printer needs a destination");
        own = platform::openPrinterTarget(target);
    } else if (context.printerBackend == nullptr) {
        own = platform::openConfiguredPrinter();
    }
    platform::PrinterBackend& printer = own ? *own : *context.printerBackend;
    // The rows' reasons quote the printer while the command runs.
    context.failures.watchPrinter(&printer);
    const auto closeOwn = [&own, &context] {
        context.failures.watchPrinter(nullptr);
        if (own) own->close();
    };
    CommandPrintWatcher watcher;
    // Nobody is there to answer the PrinterNotReadyBox: a printer that is not
    // ready ends the command.
    if (!print::waitForPrinter(printer, watcher)) {
        context.error("ERROR.  Printer is not ready.");
        if (printer.noneConfigured()) {
            sayHowToGiveAPrinter(context);
        } else {
            const std::string why = printer.failure();
            if (!why.empty()) context.error(why);
        }
        closeOwn();
        return kCommandNotDone;
    }
    // The abort watch: an interruption reaches a waiting printer byte as Esc.
    link::installKeyboardHook();
    RowTally tally;
    bool rowSaysPrinterError = false;
    // One job over every file, as the Print screen prints the marked files: it
    // ends at a file that cannot be printed or at a failure of the printer,
    // with one form feed at its end. A name that is not there, or a backup,
    // is passed over with its row.
    print::PrintJob job(kind, printer, watcher, print::PrintJob::Refusals::kArePassedOver);
    size_t shown = 0;
    const auto showRows = [&](size_t upTo) {
        for (; shown < upTo; ++shown) {
            const print::PrintRow& row = job.rows()[shown];
            // The row's reason line tells why it failed: a backup, the
            // printer's own reason.
            if (row.status == link::status::kPrinterError) rowSaysPrinterError = true;
            printStatusRow(context, row.name, row.kind, row.status);
            tally.add(row.status);
        }
    };
    for (const std::string& path : context.args.operands) {
        if (job.ended() || commandInterrupted()) break;
        job.addFile(path);
        // The last row waits for the end of the job, which may still fail it.
        showRows(job.rows().size() - 1);
    }
    const link::LinkStatus ended = job.finish();
    link::removeKeyboardHook();
    if (ended != link::status::kDone) tally.add(ended);
    showRows(job.rows().size());
    // A printer that failed at the job's end with no row of its own to say so.
    if (ended == link::status::kPrinterError && !rowSaysPrinterError) {
        const std::string why = printer.failure();
        context.error(why.empty() ? "the printer failed" : why);
    }
    closeOwn();
    return tally.exitStatus();
}

}  // namespace korvex::cli
