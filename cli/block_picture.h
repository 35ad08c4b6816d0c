// A picture drawn in block characters for a terminal, as korvex watch,
// show --blocks and capture --show draw the calculator's display: each
// character cell is 2 x 2 pixels (64 columns for the 128 pixels of a row) or,
// where the terminal is wide enough, 1 x 2 pixels (128 columns), two pixel
// rows a line. A dark pixel is drawn in the terminal's own foreground: the
// cells carry no colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "print/calc_text_encoding.h"

namespace korvex::cli {

// Pixels of a picture row: 16 bytes, the most significant bit leftmost, a set
// bit dark.
constexpr int kPictureWidth = 128;
constexpr size_t kPictureRowBytes = 16;

enum class BlockCells { kTwoByTwo, kOneByTwo };

// The cells for a terminal `columns` wide: 1 x 2 where 128 columns fit.
BlockCells blockCellsFor(int columns);

struct BlockPicture {
    int columns = 0;
    int lines = 0;
    // lines x columns cells, line by line: each the text of one character
    // (a block character, or its ASCII stand-in in a set without them).
    std::vector<std::string> cells;

    const std::string& at(int line, int column) const {
        return cells[static_cast<size_t>(line * columns + column)];
    }
};

// The rows (whole rows of 16 bytes, top row first; an odd last row is paired
// with a light one) in cells, with the block characters of encoding.
BlockPicture drawBlocks(std::span<const uint8_t> rows, BlockCells cells,
                        const print::CalcTextEncoding& encoding);

// The picture as text lines, each after `indent` spaces and ended by "\n".
std::string blockPictureText(const BlockPicture& picture, int indent);

// The indent that centres a picture `width` columns wide in `columns`.
int centredIndent(int width, int columns);

// The width of the terminal out writes to; 0 when it is not a terminal.
int terminalColumns(std::FILE* out);

// rows drawn for out: in the cells its terminal's width takes, centred in
// it; 2 x 2 cells from the left margin when out is no terminal.
std::string blockPictureFor(std::FILE* out, std::span<const uint8_t> rows,
                            const print::CalcTextEncoding& encoding);

}  // namespace korvex::cli
