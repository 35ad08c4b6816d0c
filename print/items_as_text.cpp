/*
 * Walks the print items in order and appends the text of each to one string. A line item gives its
 * encoded codes, an image its caption line and then a framed block picture. The encoding supplies
 * every character except the line ends, so the same walk serves any character set it offers.
 */
#include "print/items_as_text.h"

#include <array>
#include <string_view>

namespace korvex::print {

namespace {

constexpr size_t kPixelsPerRow = kImageRowBytes * 8;
constexpr size_t kBlocksPerRow = kPixelsPerRow / 2;

// A position past the stored bytes reads as light. The column must stay below 128, or the index
// runs into the next row; row 1, column 10 is byte 17, mask 0x20.
bool pixel(const std::vector<uint8_t>& rows, size_t row, size_t column) {
    const size_t index = row * kImageRowBytes + column / 8;
    if (index >= rows.size()) return false;
    return (rows[index] & (0x80 >> (column % 8))) != 0;
}

using Frame = CalcTextEncoding::Frame;

void appendFrameLine(std::string& out, const CalcTextEncoding& encoding, Frame left, Frame right) {
    out += encoding.frame(left);
    for (size_t i = 0; i < kBlocksPerRow; ++i) out += encoding.frame(Frame::Across);
    out += encoding.frame(right);
    out += '\n';
}

}  // namespace

std::string imageAsBlocks(const std::vector<uint8_t>& rows, const CalcTextEncoding& encoding) {
    // Rounds down, so the bytes of an incomplete last row are not drawn.
    const size_t rowCount = rows.size() / kImageRowBytes;
    std::string out;
    appendFrameLine(out, encoding, Frame::TopLeft, Frame::TopRight);
    for (size_t row = 0; row < rowCount; row += 2) {
        out += encoding.frame(Frame::Down);
        for (size_t block = 0; block < kBlocksPerRow; ++block) {
            const size_t column = block * 2;
            // Bits 1 and 2 are the upper left and right pixels, 4 and 8 the lower ones; dark upper
            // left and lower right give 9.
            unsigned cell = 0;
            if (pixel(rows, row, column)) cell |= 1;
            if (pixel(rows, row, column + 1)) cell |= 2;
            // With 63 rows the last pass has only row 62, and the lower bits stay 0.
            if (row + 1 < rowCount) {
                if (pixel(rows, row + 1, column)) cell |= 4;
                if (pixel(rows, row + 1, column + 1)) cell |= 8;
            }
            out += encoding.quadrant(cell);
        }
        out += encoding.frame(Frame::Down);
        out += '\n';
    }
    appendFrameLine(out, encoding, Frame::BottomLeft, Frame::BottomRight);
    return out;
}

void appendItemText(std::string& out, const PrintItem& item, const CalcTextEncoding& encoding) {
    switch (item.kind) {
        case PrintItem::Kind::BlankLine:
            out += '\n';
            return;
        case PrintItem::Kind::Line:
            encoding.append(out, item.codes.data(), item.codes.size());
            out += '\n';
            return;
        case PrintItem::Kind::Image:
            encoding.append(out, item.codes.data(), item.codes.size());
            out += '\n';
            out += imageAsBlocks(item.image, encoding);
            return;
    }
}

std::string itemsAsText(const PrintItems& items, const CalcTextEncoding& encoding) {
    std::string out;
    for (const PrintItem& item : items) appendItemText(out, item, encoding);
    return out;
}

}  // namespace korvex::print
