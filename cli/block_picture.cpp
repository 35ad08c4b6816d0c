/*
 * Turns a bitmap of 16-byte rows into lines of block characters fitted to a terminal.
 * blockPictureFor runs the whole path: the width picks the cell shape, drawBlocks makes one string
 * per cell, and blockPictureText joins them after an indent. A width of 0, for output that is no
 * terminal, needs no branch of its own: it leads to 2 x 2 cells and no indent.
 */
#include "cli/block_picture.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace korvex::cli {

namespace {

bool dark(std::span<const uint8_t> rows, size_t row, int x) {
    // A row past the end reads as light, so drawBlocks can ask for top + 1 on a last line that has
    // a single row.
    if (row >= rows.size() / kPictureRowBytes) return false;
    const uint8_t byte = rows[row * kPictureRowBytes + static_cast<size_t>(x / 8)];
    // x = 10 is in byte 1 at shift 7 - 2 = 5, the third bit from the left.
    return (byte >> (7 - x % 8) & 1) != 0;
}

}  // namespace

BlockCells blockCellsFor(int columns) {
    return columns >= kPictureWidth ? BlockCells::kOneByTwo : BlockCells::kTwoByTwo;
}

BlockPicture drawBlocks(std::span<const uint8_t> rows, BlockCells cells,
                        const print::CalcTextEncoding& encoding) {
    const size_t rowCount = rows.size() / kPictureRowBytes;
    BlockPicture picture;
    const int across = cells == BlockCells::kOneByTwo ? 1 : 2;
    picture.columns = kPictureWidth / across;
    // Rounded up: 63 rows give 32 lines.
    picture.lines = static_cast<int>((rowCount + 1) / 2);
    picture.cells.reserve(static_cast<size_t>(picture.columns * picture.lines));
    for (int line = 0; line < picture.lines; ++line) {
        const size_t top = static_cast<size_t>(line) * 2;
        for (int column = 0; column < picture.columns; ++column) {
            const int x = column * across;
            // A quadrant cell: bit 0 upper left, 1 upper right, 2 lower left,
            // 3 lower right. A 1 x 2 cell fills both halves of its row.
            unsigned cell = 0;
            if (across == 2) {
                cell = (dark(rows, top, x) ? 1U : 0U) | (dark(rows, top, x + 1) ? 2U : 0U) |
                       (dark(rows, top + 1, x) ? 4U : 0U) | (dark(rows, top + 1, x + 1) ? 8U : 0U);
            } else {
                // 3 sets both upper bits and 12 both lower ones, so one pixel spans the cell's
                // width.
                cell = (dark(rows, top, x) ? 3U : 0U) | (dark(rows, top + 1, x) ? 12U : 0U);
            }
            picture.cells.emplace_back(encoding.quadrant(cell));
        }
    }
    return picture;
}

std::string blockPictureText(const BlockPicture& picture, int indent) {
    std::string text;
    const std::string margin(static_cast<size_t>(std::max(indent, 0)), ' ');
    for (int line = 0; line < picture.lines; ++line) {
        text += margin;
        for (int column = 0; column < picture.columns; ++column) text += picture.at(line, column);
        text += '\n';
    }
    return text;
}

int centredIndent(int width, int columns) {
    // 128 columns in 140 leave 12, so 6 go on the left; a picture wider than the terminal gets no
    // indent.
    return std::max(0, (columns - width) / 2);
}

int terminalColumns(std::FILE* out) {
    const int fd = fileno(out);
    if (fd < 0 || isatty(fd) != 1) return 0;
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

std::string blockPictureFor(std::FILE* out, std::span<const uint8_t> rows,
                            const print::CalcTextEncoding& encoding) {
    const int columns = terminalColumns(out);
    const BlockPicture picture = drawBlocks(rows, blockCellsFor(columns), encoding);
    return blockPictureText(picture, centredIndent(picture.columns, columns));
}

}  // namespace korvex::cli
