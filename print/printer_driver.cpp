#include "print/printer_driver.h"

#include <algorithm>
#include <array>

#include "platform/printer/printer_map.h"
#include "platform/terminal/abort_watch.h"
#include "print/calc_font.h"

namespace korvex::print {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;

constexpr uint8_t kEpsonBitImage[] = {kEsc, 'K'};
constexpr uint8_t kEpsonReset[] = {kEsc, '2'};
constexpr uint8_t kLaserJetReset[] = {kEsc, 'E'};
constexpr uint8_t kRasterResolution75[] = {kEsc, '*', 't', '7', '5', 'R'};
constexpr uint8_t kStartRasterAtLeft[] = {kEsc, '*', 'r', '0', 'A'};
constexpr uint8_t kRasterRow[] = {kEsc, '*', 'b'};
constexpr uint8_t kEndRaster[] = {kEsc, '*', 'r', 'B'};
constexpr uint8_t kBlankRasterRow[] = {kEsc, '*', 'b', '1', 'W', 0x00};
constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};
constexpr uint8_t kFormFeedByte[] = {kFormFeed};

// Blank dot rows between two LASERJET text lines.
constexpr int kLaserJetLineGap = 5;
// Dot columns of a character on EPSON: the glyph and one blank column.
constexpr uint32_t kEpsonCellColumns = kGlyphColumns + 1;
// Dot rows of a LASERJET text line: the eight bits of a glyph column.
constexpr int kLaserJetRows = 8;

bool isLaserJet(PrinterKind kind) {
    return kind == kLaserJet;
}

// One dot row of a character: the five glyph columns in bits 4 to 0, so that
// each character is three blank dots and five glyph dots wide. For every
// code, the eight rows from the top one (bit 7 of the columns) down.
using RowBits = std::array<std::array<uint8_t, kLaserJetRows>, 256>;

RowBits makeRowBits() {
    RowBits table{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t* glyph = glyphColumns(static_cast<uint8_t>(code));
        for (int row = 0; row < kLaserJetRows; ++row) {
            const auto rowMask = static_cast<uint8_t>(0x80 >> row);
            uint8_t bits = 0;
            for (int c = 0; c < kGlyphColumns; ++c) {
                bits = static_cast<uint8_t>(bits << 1);
                if (glyph[c] & rowMask) bits |= 1;
            }
            table[static_cast<size_t>(code)][static_cast<size_t>(row)] = bits;
        }
    }
    return table;
}

const RowBits& rowBits() {
    static const RowBits table = makeRowBits();
    return table;
}

// The dot columns of a character on EPSON, for every code: its five glyph
// columns and the blank one.
using EpsonCells = std::array<std::array<uint8_t, kEpsonCellColumns>, 256>;

EpsonCells makeEpsonCells() {
    EpsonCells table{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t* glyph = glyphColumns(static_cast<uint8_t>(code));
        std::copy(glyph, glyph + kGlyphColumns, table[static_cast<size_t>(code)].begin());
    }
    return table;
}

const EpsonCells& epsonCells() {
    static const EpsonCells table = makeEpsonCells();
    return table;
}

// A delivery or the end of a job succeeded: nothing lost, and the wait for
// the destination not given up.
bool delivered(uint8_t status) {
    return (status & platform::kPrinterByteFailed) == 0;
}

link::LinkStatus result(bool ok) {
    return ok ? link::status::kDone : link::status::kTimeout;
}

}  // namespace

uint8_t printerStatus(platform::PrinterBackend& backend) {
    return static_cast<uint8_t>(backend.status() & kPrinterStatusMask);
}

Printer::Printer(PrinterKind kind, platform::PrinterBackend& backend)
    : kind_(kind), backend_(backend) {}

uint8_t Printer::status() {
    return printerStatus(backend_);
}

bool Printer::send(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        size_t taken = 0;
        const uint8_t status = backend_.writeBlock(bytes, &platform::abortAsked, taken);
        bytes = bytes.subspan(taken);
        if ((status & platform::kPrinterTimeOut) != 0) {
            // The byte at the front was not taken: it is sent again.
            if (platform::abortAsked()) return false;
            continue;
        }
        if ((status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper)) != 0)
            return false;
    }
    return true;
}

uint8_t Printer::sendOnce(std::span<const uint8_t> bytes, size_t& taken) {
    const uint8_t status = backend_.writeBlock(bytes, &platform::abortAsked, taken);
    return static_cast<uint8_t>(status & platform::kPrinterByteFailed);
}

bool Printer::epsonLine(const uint8_t* text, uint16_t count) {
    const uint32_t columns = kEpsonCellColumns * count;
    if (columns > 0xFFFF) return false;
    line_.resize(sizeof kEpsonBitImage + 2 + columns + sizeof kLineEnd);
    uint8_t* out = line_.data();
    for (uint8_t b : kEpsonBitImage) *out++ = b;
    *out++ = static_cast<uint8_t>(columns & 0xFF);
    *out++ = static_cast<uint8_t>(columns >> 8);
    const EpsonCells& cells = epsonCells();
    for (uint16_t i = 0; i < count; ++i) {
        const auto& cell = cells[text[i]];
        out = std::copy(cell.begin(), cell.end(), out);
    }
    for (uint8_t b : kLineEnd) *out++ = b;
    return send(line_);
}

bool Printer::laserJetLine(const uint8_t* text, uint16_t count) {
    const RowBits& bits = rowBits();
    // The count in decimal, as each raster row says it.
    uint8_t digits[5];
    size_t digitCount = 0;
    for (unsigned n = count;; n /= 10) {
        digits[digitCount++] = static_cast<uint8_t>('0' + n % 10);
        if (n < 10) break;
    }
    std::reverse(digits, digits + digitCount);
    const size_t rowBytes = sizeof kRasterRow + digitCount + 1 + count + sizeof kEndRaster;
    line_.resize(sizeof kRasterResolution75 + sizeof kStartRasterAtLeft + kLaserJetRows * rowBytes +
                 kLaserJetLineGap * (sizeof kBlankRasterRow + sizeof kEndRaster));
    uint8_t* out = line_.data();
    const auto put = [&out](std::span<const uint8_t> bytes) {
        out = std::copy(bytes.begin(), bytes.end(), out);
    };
    put(kRasterResolution75);
    put(kStartRasterAtLeft);
    // Each row's frame first, then the glyphs' dots a character at a time
    // into all eight rows.
    std::array<uint8_t*, kLaserJetRows> rowDots{};
    for (size_t row = 0; row < kLaserJetRows; ++row) {
        put(kRasterRow);
        put({digits, digitCount});
        *out++ = 'W';
        rowDots[row] = out;
        out += count;
        put(kEndRaster);
    }
    for (uint16_t i = 0; i < count; ++i) {
        const std::array<uint8_t, kLaserJetRows>& glyph = bits[text[i]];
        for (size_t row = 0; row < kLaserJetRows; ++row) rowDots[row][i] = glyph[row];
    }
    for (int i = 0; i < kLaserJetLineGap; ++i) {
        put(kBlankRasterRow);
        put(kEndRaster);
    }
    return send(line_);
}

link::LinkStatus Printer::printTextLine(const uint8_t* text, uint16_t count) {
    // Esc typed while earlier lines printed is noticed here.
    bool ok = false;
    if (!platform::abortAsked())
        ok = isLaserJet(kind_) ? laserJetLine(text, count) : epsonLine(text, count);
    const link::LinkStatus counted = countPrintedLine();
    return ok ? counted : link::status::kTimeout;
}

link::LinkStatus Printer::endTextLine() {
    if (isLaserJet(kind_)) return link::status::kDone;
    return result(send(kLineEnd));
}

link::LinkStatus Printer::printBlankLine() {
    const bool ok = send(kLineEnd);
    const link::LinkStatus counted = countPrintedLine();
    return ok ? counted : link::status::kTimeout;
}

link::LinkStatus Printer::formFeed() {
    if (!isLaserJet(kind_)) return link::status::kDone;
    return result(send(kFormFeedByte));
}

link::LinkStatus Printer::resetPrinter() {
    const bool ok = isLaserJet(kind_) ? send(kLaserJetReset) : send(kEpsonReset);
    if (!ok || endTextLine() != link::status::kDone) return link::status::kTimeout;
    setResetPending(false);
    return link::status::kDone;
}

link::LinkStatus Printer::countPrintedLine() {
    if (++printedLines_ < kLinesPerPage) return link::status::kDone;
    printedLines_ = 0;
    return formFeed();
}

link::LinkStatus Printer::endPrintJob() {
    bool ok = true;
    if (printedLines_ != 0) {
        ok = formFeed() == link::status::kDone;
        printedLines_ = 0;
    }
    if (!delivered(backend_.endJob(&platform::abortAsked))) ok = false;
    return result(ok);
}

link::LinkStatus Printer::deliverPrintOutput() {
    return result(delivered(backend_.deliver(&platform::abortAsked)));
}

}  // namespace korvex::print
