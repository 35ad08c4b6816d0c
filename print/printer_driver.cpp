#include "print/printer_driver.h"

#include <algorithm>
#include <array>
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

// Sixteen bytes at once (the compiler's vectors: SSE2 or NEON), seen as
// bytes, pairs, quads or eights of bytes.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Pairs8 = uint16_t __attribute__((vector_size(16)));
using Quads4 = uint32_t __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));

// The units of the low halves of a and b in turn: a0 b0 a1 b1 ...; and of
// the high halves.
Bytes16 interleaveLow(Bytes16 a, Bytes16 b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Pairs8 interleaveLow(Pairs8 a, Pairs8 b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
Pairs8 interleaveHigh(Pairs8 a, Pairs8 b) {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
Quads4 interleaveLow(Quads4 a, Quads4 b) {
    return __builtin_shufflevector(a, b, 0, 4, 1, 5);
}
Quads4 interleaveHigh(Quads4 a, Quads4 b) {
    return __builtin_shufflevector(a, b, 2, 6, 3, 7);
}

// A glyph's eight rows in the low half of a vector, taken through a word so
// that they go straight into a register (in their order in memory, on any
// machine).
Bytes16 glyphVector(const RowBits& bits, uint8_t code) {
    uint64_t word = 0;
    std::memcpy(&word, bits[code].data(), sizeof word);
    return reinterpret_cast<Bytes16>(Words2{word, 0});
}

// Rows 2k and 2k + 1 of eight characters, in the two halves of both, to
// row 2k at rows and row 2k + 1 a stride further on.
void putRowPair(Quads4 both, uint8_t* rows, size_t stride) {
    const auto words = reinterpret_cast<Words2>(both);
    const uint64_t first = words[0];
    const uint64_t second = words[1];
    std::memcpy(rows, &first, sizeof first);
    std::memcpy(rows + stride, &second, sizeof second);
}

// The dots of eight characters into the eight rows: row r of them at
// rows + r * stride. The glyphs' eight by eight bytes are turned over by
// interleaving bytes, then pairs, then quads (each step in plain locals, so
// that it stays in registers).
void putEightGlyphRows(const RowBits& bits, const uint8_t* text, uint8_t* rows, size_t stride) {
    // Pair r: row r of characters 2k and 2k + 1.
    const auto pairs01 = reinterpret_cast<Pairs8>(
        interleaveLow(glyphVector(bits, text[0]), glyphVector(bits, text[1])));
    const auto pairs23 = reinterpret_cast<Pairs8>(
        interleaveLow(glyphVector(bits, text[2]), glyphVector(bits, text[3])));
    const auto pairs45 = reinterpret_cast<Pairs8>(
        interleaveLow(glyphVector(bits, text[4]), glyphVector(bits, text[5])));
    const auto pairs67 = reinterpret_cast<Pairs8>(
        interleaveLow(glyphVector(bits, text[6]), glyphVector(bits, text[7])));
    // Quad r: row r (Low) or r + 4 (High) of characters 0-3 or 4-7.
    const auto low03 = reinterpret_cast<Quads4>(interleaveLow(pairs01, pairs23));
    const auto high03 = reinterpret_cast<Quads4>(interleaveHigh(pairs01, pairs23));
    const auto low47 = reinterpret_cast<Quads4>(interleaveLow(pairs45, pairs67));
    const auto high47 = reinterpret_cast<Quads4>(interleaveHigh(pairs45, pairs67));
    putRowPair(interleaveLow(low03, low47), rows, stride);
    putRowPair(interleaveHigh(low03, low47), rows + 2 * stride, stride);
    putRowPair(interleaveLow(high03, high47), rows + 4 * stride, stride);
    putRowPair(interleaveHigh(high03, high47), rows + 6 * stride, stride);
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
    for (; i + 8 <= count; i += 8) putEightGlyphRows(bits, text + i, firstDots + i, rowBytes);
    for (; i < count; ++i) {
        for (size_t row = 0; row < kLaserJetRows; ++row)
            firstDots[row * rowBytes + i] = bits[text[i]][row];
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
