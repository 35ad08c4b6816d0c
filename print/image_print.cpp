#include "print/image_print.h"

#include <span>

#include "platform/terminal/abort_watch.h"

namespace korvex::print {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSpace = 0x20;

constexpr uint8_t kLightRow[kFramedRowBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// First and last byte of a row: the frame's left side at x = 6 (with the
// light gap at x = 7) and its right side at x = 136.
constexpr uint8_t kFrameLeft = 0xFD;
constexpr uint8_t kLineLeft = 0xFC;
constexpr uint8_t kFrameRight = 0x7F;
constexpr int kTopLine = 2;
constexpr int kImageTop = 4;
constexpr int kBottomLine = 68;

// How one scale draws a dot.
struct Scale {
    uint8_t pattern;      // the bits of a dark dot
    int bits;             // its width in bits
    int bandRows;         // EPSON: image rows in a band
    int columnRepeat;     // EPSON: printer columns per dot
    int margin;           // EPSON: spaces before a band
    int rasterRepeat;     // LASERJET: times each raster row is sent
    int rasterBytes;      // LASERJET: bytes of a raster row, margin included
    char rasterCount[3];  // LASERJET: that count in decimal
};

constexpr Scale kSmall = {0x03, 2, 4, 3, 8, 2, 39, {'3', '9', '\0'}};
constexpr Scale kLarge = {0x0F, 4, 2, 6, 7, 4, 75, {'7', '5', '\0'}};

// LASERJET: 24 blank dots before each raster row.
constexpr int kRasterMargin = 3;

void setRow(FramedImage& framed, int y, const uint8_t* bytes) {
    for (int i = 0; i < kFramedRowBytes; ++i)
        framed.bytes[static_cast<size_t>(y * kFramedRowBytes + i)] = bytes[i];
}

void setFramedRow(FramedImage& framed, int y, uint8_t left, uint8_t inside) {
    uint8_t row[kFramedRowBytes];
    row[0] = left;
    for (int i = 1; i < kFramedRowBytes - 1; ++i) row[i] = inside;
    row[kFramedRowBytes - 1] = kFrameRight;
    setRow(framed, y, row);
}

// Sends the bytes once each, testing only the status of the last one: the
// failure bits of the last byte, 0 when it was taken.
uint8_t sendTestingLast(Printer& printer, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        size_t taken = 0;
        const uint8_t failure = printer.sendOnce(bytes, taken);
        if (failure == 0) return 0;
        if (taken + 1 >= bytes.size()) return static_cast<uint8_t>(failure & kImageFailureMask);
        bytes = bytes.subspan(taken + 1);
    }
    return 0;
}

uint8_t sendEach(Printer& printer, std::span<const uint8_t> bytes) {
    size_t taken = 0;
    return static_cast<uint8_t>(printer.sendOnce(bytes, taken) & kImageFailureMask);
}

uint8_t printEpson(const FramedImage& framed, const Scale& s, Printer& printer) {
    static constexpr uint8_t kLineSpacing8[] = {kEsc, 'A', 8};
    static constexpr uint8_t kLineSpacingSixth[] = {kEsc, '2'};
    static constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};
    uint8_t margin[8];
    for (uint8_t& b : margin) b = kSpace;
    // Reused for every band: the bit-image command and 864 columns at most.
    uint8_t band[4 + kFramedWidth * 6];
    uint8_t* columns = band + 4;

    if (uint8_t f = sendEach(printer, kLineSpacing8)) return f;
    for (int top = 0; top < kFramedHeight; top += s.bandRows) {
        int used = 0;
        int n = 0;
        for (int x = 0; x < kFramedWidth; ++x) {
            unsigned pins = 0;
            for (int r = 0; r < s.bandRows; ++r) {
                pins <<= s.bits;
                if (framed.dotDark(x, top + r)) pins |= s.pattern;
            }
            for (int k = 0; k < s.columnRepeat; ++k) columns[n++] = static_cast<uint8_t>(pins);
            if (pins != 0) used = n;
        }
        if (used != 0) {
            if (uint8_t f = sendTestingLast(printer, {margin, static_cast<size_t>(s.margin)}))
                return f;
            band[0] = kEsc;
            band[1] = 'L';
            band[2] = static_cast<uint8_t>(used & 0xFF);
            band[3] = static_cast<uint8_t>(used >> 8);
            if (uint8_t f = sendEach(printer, {band, static_cast<size_t>(4 + used)})) return f;
            if (platform::abortAsked()) return kImageAborted;
        }
        if (uint8_t f = sendTestingLast(printer, kLineEnd)) return f;
    }
    if (uint8_t f = sendEach(printer, kLineSpacingSixth)) return f;
    return 0;
}

uint8_t printLaserJet(const FramedImage& framed, const Scale& s, Printer& printer) {
    static constexpr uint8_t kStart[] = {kEsc, '*', 't', '7', '5', 'R', kEsc, '*', 'r', '0', 'A'};
    static constexpr uint8_t kEnd[] = {kEsc, '*', 'r', 'B'};
    const uint8_t command[] = {kEsc,
                               '*',
                               'b',
                               static_cast<uint8_t>(s.rasterCount[0]),
                               static_cast<uint8_t>(s.rasterCount[1]),
                               'W'};
    // Reused for every row: the row with its command, as often as it is
    // sent (4 times 81 bytes at most).
    uint8_t rows[4 * (sizeof command + kRasterMargin + kFramedWidth / 2)];

    if (uint8_t f = sendEach(printer, kStart)) return f;
    const int dotsPerByte = 8 / s.bits;
    for (int y = 0; y < kFramedHeight; ++y) {
        size_t n = 0;
        for (uint8_t b : command) rows[n++] = b;
        for (int i = 0; i < kRasterMargin; ++i) rows[n++] = 0x00;
        for (int x = 0; x < kFramedWidth; x += dotsPerByte) {
            unsigned bits = 0;
            for (int d = 0; d < dotsPerByte; ++d) {
                bits <<= s.bits;
                if (framed.dotDark(x + d, y)) bits |= s.pattern;
            }
            rows[n++] = static_cast<uint8_t>(bits);
        }
        const size_t one = n;
        for (int k = 1; k < s.rasterRepeat; ++k) {
            for (size_t i = 0; i < one; ++i) rows[n++] = rows[i];
        }
        if (uint8_t f = sendEach(printer, {rows, n})) return f;
        if (platform::abortAsked()) return kImageAborted;
    }
    if (uint8_t f = sendEach(printer, kEnd)) return f;
    return 0;
}

}  // namespace

FramedImage frameImage(const uint8_t* image, size_t available, bool fullScreen) {
    FramedImage framed;
    const int rows = static_cast<int>(fullScreen ? kScreenRows : kPictureRows);
    if (image == nullptr) available = 0;
    for (int y = 0; y < kFramedHeight; ++y) setRow(framed, y, kLightRow);
    setFramedRow(framed, kTopLine, kLineLeft, 0x00);
    setFramedRow(framed, kTopLine + 1, kFrameLeft, 0xFF);
    for (int r = 0; r < rows; ++r) {
        uint8_t row[kFramedRowBytes];
        row[0] = kFrameLeft;
        for (size_t i = 0; i < kImageRowBytes; ++i) {
            const size_t at = static_cast<size_t>(r) * kImageRowBytes + i;
            const uint8_t pixels = at < available ? image[at] : 0x00;
            row[1 + i] = static_cast<uint8_t>(~pixels);
        }
        row[kFramedRowBytes - 1] = kFrameRight;
        setRow(framed, kImageTop + r, row);
    }
    if (!fullScreen) setFramedRow(framed, kImageTop + rows, kFrameLeft, 0xFF);
    setFramedRow(framed, kBottomLine, kLineLeft, 0x00);
    return framed;
}

bool FramedImage::dotDark(int x, int y) const {
    if (x < 0 || x >= kFramedWidth || y < 0 || y >= kFramedHeight) return false;
    const uint8_t b = bytes[static_cast<size_t>(y * kFramedRowBytes + x / 8)];
    return (b & (0x80 >> (x % 8))) == 0;
}

uint8_t printFramedImage(const FramedImage& framed, int16_t scale, Printer& printer) {
    const Scale& s = scale == kSmallImage ? kSmall : kLarge;
    const uint8_t failure = printer.kind() == kLaserJet ? printLaserJet(framed, s, printer)
                                                        : printEpson(framed, s, printer);
    if (failure != 0) return failure;
    // Ends the image with a blank line; the image itself is complete, so a
    // failure here is left to the next output.
    printer.printBlankLine();
    return 0;
}

}  // namespace korvex::print
