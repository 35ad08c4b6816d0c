#include "cli/print_command.h"

#include <string>

#include "link/line_driver.h"
#include "platform/printer/printer_backend.h"
#include "platform/printer/printer_map.h"
#include "print/print_variables.h"
#include "print/printer_driver.h"
#include "varfile/catalogue.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

std::string rowName(const std::string& path, varfile::FileKind& kind) {
    std::string name, extension;
    varfile::splitFileName(baseNameOf(path), name, extension);
    kind = varfile::kind::kNone;
    return name;
}

// Ends the file's job: each file is a job of its own, handed over when the
// file is printed. Armed, so that an interruption ends a wait for a print
// command that does not end. The file's result, failed by a job that could
// not be delivered.
link::LinkStatus endJob(print::PrinterKind kind, link::LinkStatus printed) {
    link::armAbort();
    link::LinkStatus result = printed;
    if (print::endPrintJob(kind) != link::status::kDone) {
        print::setPrinterResetPending(true);
        if (printed == link::status::kDone)
            result = link::abortRequested() || commandInterrupted() ? link::status::kUserAbort
                                                                    : link::status::kPrinterError;
    }
    link::disarmAbort();
    return result;
}

}  // namespace

int runPrintCommand(CommandContext& context, CommandTerminal&) {
    if (context.args.operands.empty()) return context.usageError("no file to print");
    const bool ownPrinter = context.args.has("--printer");
    if (ownPrinter) {
        const std::string target = context.args.value("--printer");
        if (target.empty()) return context.usageError("--printer needs a destination");
        platform::installPrinter(platform::openPrinterTarget(target));
    }
    // Nobody is there to answer the PrinterNotReadyBox: a printer that is not
    // ready ends the command.
    if (print::printerStatus() != platform::kPrinterReady) {
        context.error("ERROR.  Printer is not ready.");
        const std::string why = platform::printer().failure();
        if (!why.empty()) context.error(why);
        if (ownPrinter) platform::closePrinter();
        return kCommandNotDone;
    }
    const print::PrinterKind kind = context.printer;
    // The abort watch: an interruption reaches a waiting printer byte as Esc.
    link::installKeyboardHook();
    RowTally tally;
    for (const std::string& path : context.args.operands) {
        varfile::FileKind rowKind = varfile::kind::kNone;
        std::string name = rowName(path, rowKind);
        link::LinkStatus status = varfile::readVarFile(path);
        if (status == 0) {
            const uint8_t* image = varfile::fileBuffer();
            const varfile::VarEntry first(varfile::varFileData(image));
            rowKind = varfile::kindOfFile(baseNameOf(path), first.type());
            if (rowKind != varfile::kind::kGrouped && rowKind != varfile::kind::kBackup)
                name = first.nameText().substr(0, varfile::kMaxNameLength);
            print::BufferPosition unused;
            status = print::printVariables(path, rowKind, unused, kind);
            status = endJob(kind, status);
        }
        if (status == link::status::kPrinterError) {
            const std::string why = platform::printer().failure();
            context.error(why.empty() ? "the printer failed" : why);
        }
        printStatusRow(context, name, rowKind, status);
        tally.add(status);
        if (status == link::status::kUserAbort || status == link::status::kPrinterError) break;
        if (commandInterrupted()) break;
    }
    link::removeKeyboardHook();
    // A printer of --printer is this command's; the one of KORVEX_PRINTER is
    // the run's, closed at its end.
    if (ownPrinter) platform::closePrinter();
    return tally.exitStatus();
}

}  // namespace korvex::cli
