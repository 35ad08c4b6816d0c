// What the print layouts produce: a sequence of items, each one printed line,
// one blank line, or one framed image. A printer step prints them with the
// printer driver; a text view shows the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvex::print {

// One line of calculator character codes (at most 75).
using CalcLine = std::vector<uint8_t>;

// Page room a picture needs, in text lines: a picture is printed on the
// current page only when printedLines + kPictureRoomLines stays within
// kPageLines; it then counts kPictureCountedLines besides its caption line
// and the image's own line end.
constexpr int kPictureRoomLines = 14;
constexpr int kPictureCountedLines = 12;
constexpr int kPageLines = 56;

constexpr size_t kImageRowBytes = 16;
constexpr size_t kPictureRows = 63;
constexpr size_t kScreenImageRows = 64;

struct PrintItem {
    enum class Kind : uint8_t {
        Line,       // print `codes` as one text line (all of them, possibly none)
        BlankLine,  // one empty line (the driver's blank line, not a text line of 0 codes)
        Image,      // print `codes` as the caption line, then frame and print `image`
    };

    Kind kind = Kind::Line;
    CalcLine codes;

    // Image only: the rows of the image, 16 bytes each, top row first, most
    // significant bit leftmost, a set bit dark; 63 rows for a picture, 64 for
    // a display image from the calculator's print-screen (`fullScreen`).
    std::vector<uint8_t> image;
    bool fullScreen = false;
    // Image only: a picture asks for page room (kPictureRoomLines) before its
    // caption line; a display image does not.
    bool needsPageRoom = false;

    size_t imageRows() const { return image.size() / kImageRowBytes; }
};

using PrintItems = std::vector<PrintItem>;

inline PrintItem lineItem(CalcLine codes) {
    PrintItem item;
    item.codes = std::move(codes);
    return item;
}

inline PrintItem blankLineItem() {
    PrintItem item;
    item.kind = PrintItem::Kind::BlankLine;
    return item;
}

}  // namespace korvex::print
