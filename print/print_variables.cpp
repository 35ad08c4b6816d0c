#include "print/print_variables.h"

#include <algorithm>

#include "platform/terminal/abort_watch.h"
#include "print/image_print.h"
#include "print/variable_layouts.h"
#include "varfile/var_file.h"

namespace korvex::print {

namespace {

using link::LinkStatus;
namespace st = link::status;

// The end of a variable that failed to print: the printer is reset before
// the next output, and Esc tells a user abort from a printer failure.
LinkStatus printFailed(Printer& printer) {
    printer.setResetPending(true);
    return platform::abortRequested() ? st::kUserAbort : st::kPrinterError;
}

LinkStatus printImage(const PrintItem& item, Printer& printer) {
    if (item.needsPageRoom) {
        if (printer.printedLines() + kPictureRoomLines > kPageLines) {
            if (printer.formFeed() != st::kDone) return st::kTimeout;
            printer.setPrintedLines(0);
        }
        printer.setPrintedLines(
            static_cast<uint16_t>(printer.printedLines() + kPictureCountedLines));
    }
    if (printer.printTextLine(item.codes.data(), static_cast<uint16_t>(item.codes.size())) !=
        st::kDone)
        return st::kTimeout;
    const FramedImage framed = frameImage(item.image.data(), item.image.size(), item.fullScreen);
    return printFramedImage(framed, kSmallImage, printer) == 0 ? st::kDone : st::kTimeout;
}

}  // namespace

LinkStatus printItems(const PrintItems& items, Printer& printer) {
    for (const PrintItem& item : items) {
        LinkStatus result = st::kDone;
        switch (item.kind) {
            case PrintItem::Kind::Line:
                result = printer.printTextLine(item.codes.data(),
                                               static_cast<uint16_t>(item.codes.size()));
                break;
            case PrintItem::Kind::BlankLine:
                result = printer.printBlankLine();
                break;
            case PrintItem::Kind::Image:
                result = printImage(item, printer);
                break;
        }
        if (result != st::kDone) return st::kTimeout;
    }
    return st::kDone;
}

LinkStatus printEntries(std::span<const uint8_t> data, size_t& at, varfile::FileKind kind,
                        Printer& printer) {
    const uint8_t* bytes = data.data();
    const size_t end = data.size();
    size_t p = std::min(at, end);
    PrintItems items;
    for (;;) {
        const platform::ArmedAbort armed;
        if (printer.resetPending() && printer.resetPrinter() != st::kDone)
            return printFailed(printer);

        // The next entry is found from the entry's own sizes, never from where
        // its layout stopped reading.
        const auto entry = readEntry(bytes + p, end - p);
        items.clear();
        const LinkStatus laidOut = entry ? layoutEntry(*entry, items) : st::kInvalidFile;
        if (laidOut != st::kDone) {
            // Received variables are printed one call each: the next call
            // starts behind the one that could not be printed.
            at = entry ? p + entry->size : end;
            return st::kInvalidFile;
        }
        if (printItems(items, printer) != st::kDone) return printFailed(printer);

        p += entry->size;
        if (kind == varfile::kind::kGrouped && p < end) continue;
        // The source's output is handed on now, so that bytes the printer
        // cannot take fail this source rather than pass unnoticed.
        if (printer.deliverPrintOutput() != st::kDone) return printFailed(printer);
        at = p;
        return st::kDone;
    }
}

}  // namespace korvex::print
