#include "print/printer_driver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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
// Room for a raster row's head: its mark, five digits and 'W'.
constexpr size_t kRowHeadRoom = 16;

template <size_t A, size_t B>
constexpr std::array<uint8_t, A + B> joined(const uint8_t (&a)[A], const uint8_t (&b)[B]) {
    std::array<uint8_t, A + B> out{};
    for (size_t i = 0; i < A; ++i) out[i] = a[i];
    for (size_t i = 0; i < B; ++i) out[A + i] = b[i];
    return out;
}

// What every LASERJET text line starts with, and the blank rows it ends with.
constexpr auto kLaserJetLineStart = joined(kRasterResolution75, kStartRasterAtLeft);
constexpr auto kLaserJetGap = [] {
    const auto blankRow = joined(kBlankRasterRow, kEndRaster);
    std::array<uint8_t, kLaserJetLineGap * blankRow.size()> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = blankRow[i % blankRow.size()];
    return out;
}();
static_assert(kLaserJetGap.size() >= kRowHeadRoom);

bool isLaserJet(PrinterKind kind) {
    return kind == kLaserJet;
}

// One dot row of a character: the five glyph columns in bits 4 to 0, so that
// each character is three blank dots and five glyph dots wide. For every
// code, its eight rows packed in one word, the top row (bit 7 of the
// columns) in the lowest byte, so that eight characters' words are turned
// into the eight rows' bytes with a few shifts (transposeRows).
using RowBits = std::array<uint64_t, 256>;

RowBits makeRowBits() {
    RowBits table{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t* glyph = glyphColumns(static_cast<uint8_t>(code));
        uint64_t rows = 0;
        for (int row = 0; row < kLaserJetRows; ++row) {
            const auto rowMask = static_cast<uint8_t>(0x80 >> row);
            uint64_t bits = 0;
            for (int c = 0; c < kGlyphColumns; ++c) {
                bits <<= 1;
                if (glyph[c] & rowMask) bits |= 1;
            }
            rows |= bits << (8 * row);
        }
        table[static_cast<size_t>(code)] = rows;
    }
    return table;
}

const RowBits& rowBits() {
    static const RowBits table = makeRowBits();
    return table;
}

// Two words of a square of eight bytes by eight (byte r of word i at row i,
// column r) that lie width rows apart: the blocks of width bytes off the
// diagonal change places. mask holds the low width bytes of each block.
inline void swapBlocks(uint64_t& a, uint64_t& b, int width, uint64_t mask) {
    const int shift = 8 * width;
    const uint64_t low = (a & mask) | ((b << shift) & ~mask);
    b = ((a >> shift) & mask) | (b & ~mask);
    a = low;
}

// Eight words of eight bytes seen as a square: byte r of word i becomes byte
// i of word r. Blocks of four, then two, then one byte change places across
// the diagonal. Plain locals, so that the words stay in registers.
inline void transposeRows(uint64_t& w0, uint64_t& w1, uint64_t& w2, uint64_t& w3, uint64_t& w4,
                          uint64_t& w5, uint64_t& w6, uint64_t& w7) {
    constexpr uint64_t kFours = 0x00000000FFFFFFFFull;
    constexpr uint64_t kTwos = 0x0000FFFF0000FFFFull;
    constexpr uint64_t kOnes = 0x00FF00FF00FF00FFull;
    swapBlocks(w0, w4, 4, kFours);
    swapBlocks(w1, w5, 4, kFours);
    swapBlocks(w2, w6, 4, kFours);
    swapBlocks(w3, w7, 4, kFours);
    swapBlocks(w0, w2, 2, kTwos);
    swapBlocks(w1, w3, 2, kTwos);
    swapBlocks(w4, w6, 2, kTwos);
    swapBlocks(w5, w7, 2, kTwos);
    swapBlocks(w0, w1, 1, kOnes);
    swapBlocks(w2, w3, 1, kOnes);
    swapBlocks(w4, w5, 1, kOnes);
    swapBlocks(w6, w7, 1, kOnes);
}

// The eight bytes of word, lowest first, at out.
inline void storeBytes(uint8_t* out, uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &word, sizeof word);
    } else {
        for (size_t i = 0; i < sizeof word; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// The dot columns of a character on EPSON, for every code: its five glyph
// columns and the blank one, then two more blank bytes, so that a cell is
// copied as one eight-byte word and the next cell written over its tail.
constexpr size_t kEpsonCellStride = 8;
using EpsonCells = std::array<std::array<uint8_t, kEpsonCellStride>, 256>;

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

uint8_t printerStatus() {
    return static_cast<uint8_t>(platform::printer().status() & kPrinterStatusMask);
}

Printer::Printer(PrinterKind kind) : Printer(kind, platform::printer()) {}

Printer::Printer(PrinterKind kind, platform::PrinterBackend& backend)
    : kind_(kind), backend_(backend) {}

uint8_t Printer::status() {
    return static_cast<uint8_t>(backend_.status() & kPrinterStatusMask);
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
    const size_t size = sizeof kEpsonBitImage + 2 + columns + sizeof kLineEnd;
    // Each cell's word reaches two bytes past its six columns, into the next
    // cell or the line end, written after it.
    line_.resize(size);
    uint8_t* out = line_.data();
    for (uint8_t b : kEpsonBitImage) *out++ = b;
    *out++ = static_cast<uint8_t>(columns & 0xFF);
    *out++ = static_cast<uint8_t>(columns >> 8);
    const EpsonCells& cells = epsonCells();
    for (uint16_t i = 0; i < count; ++i) {
        std::memcpy(out, cells[text[i]].data(), kEpsonCellStride);
        out += kEpsonCellColumns;
    }
    for (uint8_t b : kLineEnd) *out++ = b;
    return send({line_.data(), size});
}

bool Printer::laserJetLine(const uint8_t* text, uint16_t count) {
    const RowBits& bits = rowBits();
    // A raster row's head: its mark and the count in decimal, then 'W'.
    std::array<uint8_t, kRowHeadRoom> head{};
    std::copy(std::begin(kRasterRow), std::end(kRasterRow), head.begin());
    size_t headSize = sizeof kRasterRow;
    for (unsigned n = count;; n /= 10) {
        head[headSize++] = static_cast<uint8_t>('0' + n % 10);
        if (n < 10) break;
    }
    std::reverse(head.begin() + sizeof kRasterRow, head.begin() + static_cast<ptrdiff_t>(headSize));
    head[headSize++] = 'W';
    const size_t rowBytes = headSize + count + sizeof kEndRaster;
    const size_t size = kLaserJetLineStart.size() + kLaserJetRows * rowBytes + kLaserJetGap.size();
    // Each head is copied whole: it reaches past its end into the dots and
    // the row's end, written after it (the line's gap is longer than a head).
    line_.resize(size);
    uint8_t* out = line_.data();
    std::memcpy(out, kLaserJetLineStart.data(), kLaserJetLineStart.size());
    out += kLaserJetLineStart.size();
    uint8_t* const firstDots = out + headSize;
    for (size_t row = 0; row < kLaserJetRows; ++row) {
        std::memcpy(out, head.data(), head.size());
        out += headSize + count;
        std::memcpy(out, kEndRaster, sizeof kEndRaster);
        out += sizeof kEndRaster;
    }
    std::memcpy(out, kLaserJetGap.data(), kLaserJetGap.size());
    // The glyphs' dots into all eight rows, eight characters at a time.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8_t* c = text + i;
        uint64_t w0 = bits[c[0]], w1 = bits[c[1]], w2 = bits[c[2]], w3 = bits[c[3]];
        uint64_t w4 = bits[c[4]], w5 = bits[c[5]], w6 = bits[c[6]], w7 = bits[c[7]];
        transposeRows(w0, w1, w2, w3, w4, w5, w6, w7);
        uint8_t* d = firstDots + i;
        for (uint64_t w : {w0, w1, w2, w3, w4, w5, w6, w7}) {
            storeBytes(d, w);
            d += rowBytes;
        }
    }
    for (; i < count; ++i) {
        const uint64_t glyph = bits[text[i]];
        for (size_t row = 0; row < kLaserJetRows; ++row)
            firstDots[row * rowBytes + i] = static_cast<uint8_t>(glyph >> (8 * row));
    }
    return send({line_.data(), size});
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
