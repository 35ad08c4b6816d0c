/*
 * Sends items to the printer in order and stops at the first failure, reducing every cause to -1.
 * Text and blank lines go straight to the driver, while printImage first settles the page room,
 * then prints the caption and the bitmap.
 */
#include "print/print_items.h"

#include "print/image_print.h"

namespace korvex::print {

namespace {

link::LinkStatus printImage(const PrintItem& item, PrinterKind kind) {
    if (item.needsPageRoom) {
        // With 42 lines printed the picture still fits, as 42 + 14 = 56; with 43 the page is
        // ejected first.
        if (printedLines() + kPictureRoomLines > kPageLines) {
            if (formFeed(kind) != 0) return -1;
            setPrintedLines(0);
        }
        setPrintedLines(static_cast<uint16_t>(printedLines() + kPictureCountedLines));
    }
    if (printTextLine(kind, item.codes.data(), static_cast<uint16_t>(item.codes.size())) != 0)
        return -1;
    // frameImage must run first, because printFramedImage takes its dots from the shared
    // framedImage.
    frameImage(item.image.data(), item.image.size(), item.fullScreen);
    return printFramedImage(kSmallImage, kind) == 0 ? 0 : -1;
}

}  // namespace

link::LinkStatus printItems(const PrintItems& items, PrinterKind kind) {
    for (const PrintItem& item : items) {
        link::LinkStatus s = 0;
        switch (item.kind) {
            case PrintItem::Kind::Line:
                s = printTextLine(kind, item.codes.data(),
                                  static_cast<uint16_t>(item.codes.size()));
                break;
            case PrintItem::Kind::BlankLine:
                s = printBlankLine(kind);
                break;
            case PrintItem::Kind::Image:
                s = printImage(item, kind);
                break;
        }
        if (s != 0) return -1;
    }
    return 0;
}

}  // namespace korvex::print
