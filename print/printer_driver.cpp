/*
 * Draws calculator text as dot graphics for the two printer kinds and sends it to
 * platform::printer() one byte at a time. printTextLine picks the EPSON or LASERJET drawing, both
 * of which go through sendPrinterByte, and then hands over to countPrintedLine, which ejects a
 * full page. The line count and the pending reset are shared by the whole module, so they outlive
 * a job. A pending reset belongs before the first output and endPrintJob after the last. Waits on
 * the printer poll printerGiveUp, so Esc can end them.
 */
#include "print/printer_driver.h"

#include <string>

#include "link/line_driver.h"
#include "link/link_abort_watch.h"
#include "platform/port/clock.h"
#include "platform/printer/printer_map.h"
#include "print/calc_font.h"

namespace korvex::print {

namespace {

uint16_t g_printedLines = 0;
// Starts true so that the first job resets the printer; afterwards only a successful resetPrinter
// clears it.
bool g_printerResetPending = true;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;

// Must be followed by the number of dot columns as two bytes, low byte first, and then exactly
// that many column bytes.
constexpr uint8_t kEpsonBitImage[] = {kEsc, 'K'};
constexpr uint8_t kEpsonReset[] = {kEsc, '2'};
constexpr uint8_t kLaserJetReset[] = {kEsc, 'E'};
constexpr uint8_t kRasterResolution75[] = {kEsc, '*', 't', '7', '5', 'R'};
constexpr uint8_t kStartRasterAtLeft[] = {kEsc, '*', 'r', '0', 'A'};
// Continued by the row's byte count in decimal digits, a 'W' and the data bytes; kBlankRasterRow
// is the same command complete, with one empty byte.
constexpr uint8_t kRasterRow[] = {kEsc, '*', 'b'};
constexpr uint8_t kEndRaster[] = {kEsc, '*', 'r', 'B'};
constexpr uint8_t kBlankRasterRow[] = {kEsc, '*', 'b', '1', 'W', 0x00};
constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};

// Blank dot rows between two LASERJET text lines.
constexpr int kLaserJetLineGap = 5;
// Dot columns of a character on EPSON: the glyph and one blank column.
constexpr uint32_t kEpsonCellColumns = kGlyphColumns + 1;

bool isLaserJet(PrinterKind kind) {
    return kind == kLaserJet;
}

// One byte with the retry rule: a byte the printer did not take in time is
// sent again for as long as it takes, unless the user asked to abort; an I/O
// error or the paper end fails at once.
bool sendPrinterByte(uint8_t b) {
    for (;;) {
        const uint8_t status = platform::printer().write(b, &detail::printerGiveUp);
        // The time-out is tested before the error bits, so a status that carries both is retried
        // instead of failing.
        if (status & platform::kPrinterTimeOut) {
            if (detail::printerGiveUp()) return false;
            continue;
        }
        return (status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper)) == 0;
    }
}

bool sendPrinterBytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!sendPrinterByte(bytes[i])) return false;
    }
    return true;
}

// Takes the length from the array type, so the 0x00 that ends kBlankRasterRow is sent too.
template <size_t N>
bool sendPrinterBytes(const uint8_t (&bytes)[N]) {
    return sendPrinterBytes(bytes, N);
}

// A delivery or the end of a job succeeded: nothing lost, and the wait for
// the destination not given up.
bool delivered(uint8_t status) {
    return (status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper |
                      platform::kPrinterTimeOut)) == 0;
}

link::LinkStatus result(bool ok) {
    return ok ? link::status::kDone : link::status::kTimeout;
}

bool epsonLine(const uint8_t* text, uint16_t count) {
    // Computed in 32 bits so that the check below sees the true width: 10922 characters give 65532
    // columns and pass, 10923 give 65538 and are refused before anything is sent. A 75-character
    // line gives 450, sent as 0xC2, 0x01.
    const uint32_t columns = kEpsonCellColumns * count;
    if (columns > 0xFFFF) return false;
    if (!sendPrinterBytes(kEpsonBitImage)) return false;
    if (!sendPrinterByte(static_cast<uint8_t>(columns & 0xFF))) return false;
    if (!sendPrinterByte(static_cast<uint8_t>(columns >> 8))) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (!sendPrinterBytes(glyphColumns(text[i]), kGlyphColumns)) return false;
        // The blank sixth column is part of the announced count; without it the printer would take
        // the following bytes as dots.
        if (!sendPrinterByte(0x00)) return false;
    }
    return endTextLine(kEpson) == link::status::kDone;
}

// One dot row of a character: the five glyph columns in bits 4 to 0, so that
// each character is three blank dots and five glyph dots wide.
uint8_t glyphRowBits(const uint8_t* glyph, uint8_t rowMask) {
    // Shifting first puts column 0 in bit 4. With the row's bit set in columns 0 and 4 only, the
    // result is 0x11.
    uint8_t bits = 0;
    for (int c = 0; c < kGlyphColumns; ++c) {
        bits = static_cast<uint8_t>(bits << 1);
        if (glyph[c] & rowMask) bits |= 1;
    }
    return bits;
}

bool laserJetLine(const uint8_t* text, uint16_t count) {
    if (!sendPrinterBytes(kRasterResolution75)) return false;
    if (!sendPrinterBytes(kStartRasterAtLeft)) return false;
    // The count goes out as text: for 75 characters each row starts with ESC * b 7 5 W, then one
    // byte per character.
    const std::string digits = std::to_string(count);
    // Eight rows, from bit 7 down to bit 0; the mask ends the loop when it is shifted out to 0.
    for (unsigned rowMask = 0x80; rowMask != 0; rowMask >>= 1) {
        if (!sendPrinterBytes(kRasterRow)) return false;
        for (char d : digits) {
            if (!sendPrinterByte(static_cast<uint8_t>(d))) return false;
        }
        if (!sendPrinterByte('W')) return false;
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t bits = glyphRowBits(glyphColumns(text[i]), static_cast<uint8_t>(rowMask));
            if (!sendPrinterByte(bits)) return false;
        }
        if (!sendPrinterBytes(kEndRaster)) return false;
    }
    for (int i = 0; i < kLaserJetLineGap; ++i) {
        if (!sendPrinterBytes(kBlankRasterRow)) return false;
        if (!sendPrinterBytes(kEndRaster)) return false;
    }
    return true;
}

}  // namespace

namespace detail {

bool printerGiveUp() {
    // Keys are taken in before the question, so that an Esc just typed already counts.
    link::detail::pumpKeyboardNow(platform::clockNow());
    return link::abortRequested();
}

}  // namespace detail

uint8_t printerStatus() {
    return static_cast<uint8_t>(platform::printer().status() & kPrinterStatusMask);
}

link::LinkStatus printTextLine(PrinterKind kind, const uint8_t* text, uint16_t count) {
    // Esc typed while earlier lines printed is noticed here.
    link::detail::pumpKeyboardNow(platform::clockNow());
    // Stays false after an abort, so nothing is drawn, yet the line is still counted below.
    bool ok = false;
    if (!link::abortRequested())
        ok = isLaserJet(kind) ? laserJetLine(text, count) : epsonLine(text, count);
    const link::LinkStatus counted = countPrintedLine(kind);
    return ok ? counted : link::status::kTimeout;
}

link::LinkStatus endTextLine(PrinterKind kind) {
    // The raster rows have already moved the position down, so a CR LF would add unwanted space.
    if (isLaserJet(kind)) return link::status::kDone;
    return result(sendPrinterBytes(kLineEnd));
}

link::LinkStatus printBlankLine(PrinterKind kind) {
    const bool ok = sendPrinterBytes(kLineEnd);
    const link::LinkStatus counted = countPrintedLine(kind);
    return ok ? counted : link::status::kTimeout;
}

link::LinkStatus formFeed(PrinterKind kind) {
    if (!isLaserJet(kind)) return link::status::kDone;
    return result(sendPrinterByte(kFormFeed));
}

link::LinkStatus resetPrinter(PrinterKind kind) {
    const bool ok =
        isLaserJet(kind) ? sendPrinterBytes(kLaserJetReset) : sendPrinterBytes(kEpsonReset);
    if (!ok || endTextLine(kind) != link::status::kDone) return link::status::kTimeout;
    // Reached only when every byte was taken; after a failure the reset stays pending and is tried
    // again.
    g_printerResetPending = false;
    return link::status::kDone;
}

link::LinkStatus countPrintedLine(PrinterKind kind) {
    if (++g_printedLines < kLinesPerPage) return link::status::kDone;
    // Cleared before the form feed, so the next page counts from 0 even if the feed fails. With 56
    // lines counted, the next one lands here.
    g_printedLines = 0;
    return formFeed(kind);
}

link::LinkStatus endPrintJob(PrinterKind kind) {
    bool ok = true;
    // A count of 0 means that no page is partly filled, so no empty sheet is ejected.
    if (g_printedLines != 0) {
        ok = formFeed(kind) == link::status::kDone;
        g_printedLines = 0;
    }
    // Called even when the form feed failed, because the job must be closed either way; the
    // earlier failure is kept in ok.
    if (!delivered(platform::printer().endJob(&detail::printerGiveUp))) ok = false;
    return result(ok);
}

link::LinkStatus deliverPrintOutput() {
    return result(delivered(platform::printer().deliver(&detail::printerGiveUp)));
}

uint16_t printedLines() {
    return g_printedLines;
}

void setPrintedLines(uint16_t lines) {
    g_printedLines = lines;
}

bool printerResetPending() {
    return g_printerResetPending;
}

void setPrinterResetPending(bool pending) {
    g_printerResetPending = pending;
}

void resetPrinterDriver() {
    g_printedLines = 0;
    g_printerResetPending = true;
}

}  // namespace korvex::print
