// Print items as text for a terminal or a file: each text line in the
// calculator's symbols (calc_text_encoding.h: UTF-8 unless told otherwise),
// blank lines as empty lines, and an image as its caption line followed by
// the picture drawn in quadrant block characters (two by two pixels per
// character) inside a thin frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/calc_text_encoding.h"
#include "print/print_item.h"

namespace korvex::print {

// One line of text per printed line, each ended by "\n".
std::string itemsAsText(const PrintItems& items,
                        const CalcTextEncoding& encoding = CalcTextEncoding::utf8());

// The text of one item, with its line ends.
void appendItemText(std::string& out, const PrintItem& item,
                    const CalcTextEncoding& encoding = CalcTextEncoding::utf8());

// The rows of an image (16 bytes each, top row first, most significant bit
// leftmost, a set bit dark) as block characters: 64 characters for 128
// pixels, one text line for two pixel rows (an odd last row is paired with a
// light one), framed with box-drawing lines.
std::string imageAsBlocks(const std::vector<uint8_t>& rows,
                          const CalcTextEncoding& encoding = CalcTextEncoding::utf8());

}  // namespace korvex::print
