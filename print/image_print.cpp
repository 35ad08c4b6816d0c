#include "print/image_print.h"

#include "link/line_driver.h"
#include "link/link_abort_watch.h"
#include "platform/port/clock.h"
#include "platform/printer/printer_map.h"

namespace korvex::print {

namespace {

std::array<uint8_t, kFramedImageSize> g_framed{};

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

void setRow(int y, const uint8_t* bytes) {
    for (int i = 0; i < kFramedRowBytes; ++i)
        g_framed[static_cast<size_t>(y * kFramedRowBytes + i)] = bytes[i];
}

void setFramedRow(int y, uint8_t left, uint8_t inside) {
    uint8_t row[kFramedRowBytes];
    row[0] = left;
    for (int i = 1; i < kFramedRowBytes - 1; ++i) row[i] = inside;
    row[kFramedRowBytes - 1] = kFrameRight;
    setRow(y, row);
}

// A byte sent once: the failure bits of its status, 0 when it was taken.
uint8_t sendImageByte(uint8_t b) {
    const uint8_t status = platform::printer().write(b, &detail::printerGiveUp);
    return static_cast<uint8_t>(status & kImageFailureMask);
}

uint8_t sendImageBytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t failure = sendImageByte(bytes[i]);
        if (failure != 0) return failure;
    }
    return 0;
}

// Sends n bytes, testing only the status of the last one.
uint8_t sendImageBytesTestingLast(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i + 1 < n; ++i) sendImageByte(bytes[i]);
    return n == 0 ? 0 : sendImageByte(bytes[n - 1]);
}

// Takes in the typed keys, so that the abort watch sees an Esc typed while
// the image printed.
bool abortPressed() {
    link::detail::pumpKeyboardNow(platform::clockNow());
    return link::abortRequested();
}

uint8_t printEpson(const Scale& s) {
    static constexpr uint8_t kLineSpacing8[] = {kEsc, 'A', 8};
    static constexpr uint8_t kLineSpacingSixth[] = {kEsc, '2'};
    static constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};
    uint8_t margin[8];
    for (uint8_t& b : margin) b = kSpace;
    // Reused for every band: 864 columns at most.
    uint8_t columns[kFramedWidth * 6];

    if (uint8_t f = sendImageBytes(kLineSpacing8, sizeof kLineSpacing8)) return f;
    for (int top = 0; top < kFramedHeight; top += s.bandRows) {
        int used = 0;
        int n = 0;
        for (int x = 0; x < kFramedWidth; ++x) {
            unsigned pins = 0;
            for (int r = 0; r < s.bandRows; ++r) {
                pins <<= s.bits;
                if (framedDotDark(x, top + r)) pins |= s.pattern;
            }
            for (int k = 0; k < s.columnRepeat; ++k) columns[n++] = static_cast<uint8_t>(pins);
            if (pins != 0) used = n;
        }
        if (used != 0) {
            if (uint8_t f = sendImageBytesTestingLast(margin, static_cast<size_t>(s.margin)))
                return f;
            const uint8_t command[] = {kEsc, 'L', static_cast<uint8_t>(used & 0xFF),
                                       static_cast<uint8_t>(used >> 8)};
            if (uint8_t f = sendImageBytes(command, sizeof command)) return f;
            if (uint8_t f = sendImageBytes(columns, static_cast<size_t>(used))) return f;
            if (abortPressed()) return kImageAborted;
        }
        if (uint8_t f = sendImageBytesTestingLast(kLineEnd, sizeof kLineEnd)) return f;
    }
    if (uint8_t f = sendImageBytes(kLineSpacingSixth, sizeof kLineSpacingSixth)) return f;
    return 0;
}

uint8_t printLaserJet(const Scale& s) {
    static constexpr uint8_t kStart[] = {kEsc, '*', 't', '7', '5', 'R', kEsc, '*', 'r', '0', 'A'};
    static constexpr uint8_t kEnd[] = {kEsc, '*', 'r', 'B'};
    const uint8_t command[] = {kEsc,
                               '*',
                               'b',
                               static_cast<uint8_t>(s.rasterCount[0]),
                               static_cast<uint8_t>(s.rasterCount[1]),
                               'W'};
    // Reused for every row: 75 bytes at most.
    uint8_t row[kRasterMargin + kFramedWidth / 2];

    if (uint8_t f = sendImageBytes(kStart, sizeof kStart)) return f;
    const int dotsPerByte = 8 / s.bits;
    for (int y = 0; y < kFramedHeight; ++y) {
        int n = 0;
        for (int i = 0; i < kRasterMargin; ++i) row[n++] = 0x00;
        for (int x = 0; x < kFramedWidth; x += dotsPerByte) {
            unsigned bits = 0;
            for (int d = 0; d < dotsPerByte; ++d) {
                bits <<= s.bits;
                if (framedDotDark(x + d, y)) bits |= s.pattern;
            }
            row[n++] = static_cast<uint8_t>(bits);
        }
        for (int k = 0; k < s.rasterRepeat; ++k) {
            if (uint8_t f = sendImageBytes(command, sizeof command)) return f;
            if (uint8_t f = sendImageBytes(row, static_cast<size_t>(n))) return f;
        }
        if (abortPressed()) return kImageAborted;
    }
    if (uint8_t f = sendImageBytes(kEnd, sizeof kEnd)) return f;
    return 0;
}

}  // namespace

void frameImage(const uint8_t* image, size_t available, bool fullScreen) {
    const int rows = static_cast<int>(fullScreen ? kScreenRows : kPictureRows);
    if (image == nullptr) available = 0;
    for (int y = 0; y < kFramedHeight; ++y) setRow(y, kLightRow);
    setFramedRow(kTopLine, kLineLeft, 0x00);
    setFramedRow(kTopLine + 1, kFrameLeft, 0xFF);
    for (int r = 0; r < rows; ++r) {
        uint8_t row[kFramedRowBytes];
        row[0] = kFrameLeft;
        for (size_t i = 0; i < kImageRowBytes; ++i) {
            const size_t at = static_cast<size_t>(r) * kImageRowBytes + i;
            const uint8_t pixels = at < available ? image[at] : 0x00;
            row[1 + i] = static_cast<uint8_t>(~pixels);
        }
        row[kFramedRowBytes - 1] = kFrameRight;
        setRow(kImageTop + r, row);
    }
    if (!fullScreen) setFramedRow(kImageTop + rows, kFrameLeft, 0xFF);
    setFramedRow(kBottomLine, kLineLeft, 0x00);
}

const std::array<uint8_t, kFramedImageSize>& framedImage() {
    return g_framed;
}

bool framedDotDark(int x, int y) {
    if (x < 0 || x >= kFramedWidth || y < 0 || y >= kFramedHeight) return false;
    const uint8_t b = g_framed[static_cast<size_t>(y * kFramedRowBytes + x / 8)];
    return (b & (0x80 >> (x % 8))) == 0;
}

uint8_t printFramedImage(int16_t scale, PrinterKind kind) {
    const Scale& s = scale == kSmallImage ? kSmall : kLarge;
    const uint8_t failure = kind == kLaserJet ? printLaserJet(s) : printEpson(s);
    if (failure != 0) return failure;
    // Ends the image with a blank line; the image itself is complete, so a
    // failure here is left to the next output.
    printBlankLine(kind);
    return 0;
}

}  // namespace korvex::print
