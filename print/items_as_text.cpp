/*
 * Builds one UTF-8 string by appending to a single output. itemsAsText hands the items in order to
 * appendItemText, which converts character codes or, for an image, writes the caption and then the
 * drawing from imageAsBlocks. That drawing walks the bitmap in two by two cells, gathers the four
 * pixels of a cell into a number from 0 to 15 and uses it as the index into kQuadrants.
 */
#include "print/items_as_text.h"

#include <array>
#include <string_view>

#include "print/calc_unicode.h"

namespace korvex::print {

namespace {

constexpr size_t kPixelsPerRow = kImageRowBytes * 8;
constexpr size_t kBlocksPerRow = kPixelsPerRow / 2;

// Quadrant characters indexed by the dark pixels of a 2x2 cell: bit 0 upper
// left, bit 1 upper right, bit 2 lower left, bit 3 lower right.
constexpr std::array<std::string_view, 16> kQuadrants = {
    " ", "▘", "▝", "▀", "▖", "▌", "▞", "▛", "▗", "▚", "▐", "▜", "▄", "▙", "▟", "█",
};

// A pixel past the end of the data counts as light, so short data cannot cause a read outside the
// vector. Column 10 is bit mask 0x20 of the row's second byte.
bool pixel(const std::vector<uint8_t>& rows, size_t row, size_t column) {
    const size_t index = row * kImageRowBytes + column / 8;
    if (index >= rows.size()) return false;
    return (rows[index] & (0x80 >> (column % 8))) != 0;
}

void appendFrameLine(std::string& out, std::string_view left, std::string_view right) {
    out += left;
    for (size_t i = 0; i < kBlocksPerRow; ++i) out += "─";
    out += right;
    out += '\n';
}

}  // namespace

std::string imageAsBlocks(const std::vector<uint8_t>& rows) {
    // The division drops an incomplete last row. A picture of 1008 bytes gives 63 rows and so 32
    // text lines.
    const size_t rowCount = rows.size() / kImageRowBytes;
    std::string out;
    appendFrameLine(out, "┌", "┐");
    for (size_t row = 0; row < rowCount; row += 2) {
        out += "│";
        for (size_t block = 0; block < kBlocksPerRow; ++block) {
            const size_t column = block * 2;
            unsigned cell = 0;
            if (pixel(rows, row, column)) cell |= 1;
            if (pixel(rows, row, column + 1)) cell |= 2;
            // Without this test, stray bytes after an odd last row would be drawn as its lower
            // half.
            if (row + 1 < rowCount) {
                if (pixel(rows, row + 1, column)) cell |= 4;
                if (pixel(rows, row + 1, column + 1)) cell |= 8;
            }
            out += kQuadrants[cell];
        }
        out += "│\n";
    }
    appendFrameLine(out, "└", "┘");
    return out;
}

void appendItemText(std::string& out, const PrintItem& item) {
    switch (item.kind) {
        case PrintItem::Kind::BlankLine:
            out += '\n';
            return;
        case PrintItem::Kind::Line:
            appendCalcTextUtf8(out, item.codes.data(), item.codes.size());
            out += '\n';
            return;
        case PrintItem::Kind::Image:
            appendCalcTextUtf8(out, item.codes.data(), item.codes.size());
            out += '\n';
            out += imageAsBlocks(item.image);
            return;
    }
}

std::string itemsAsText(const PrintItems& items) {
    std::string out;
    for (const PrintItem& item : items) appendItemText(out, item);
    return out;
}

}  // namespace korvex::print
