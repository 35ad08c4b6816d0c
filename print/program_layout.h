// Detokenized text laid out as printed lines, and whole program variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/print_item.h"
#include "types/link_status.h"

namespace korvex::print {

constexpr size_t kTextLineWidth = 75;

// Lays out `text` behind `prefix` (columns 0 to indent - 1, indent being the
// prefix's length, at most 74) and appends the printed lines to `out`.
// A line break marker ends a line; the next line starts with ":" in column 0
// over the columns the line before began with (the prefix, or the spaces of
// a continuation line), so "E       = A" is followed by ":       = B". A line that reaches 75
// columns is printed and continues on a line of indent spaces; a line break right after such a wrap
// prints nothing more, but a second one prints its empty ":" line. The last
// line is always printed, even when it holds only the prefix.
void printTokenText(CalcLine prefix, std::span<const uint8_t> text, PrintItems& out);

// A program variable: its name (at most 8 characters are used) and its data,
// a 16-bit length m and m bytes: a token stream, or, when the first byte is 0,
// plain text in the m - 1 bytes behind it. Appends the header line
// " PROGRAM: " and the name, then the text behind ":". kInvalidFile when the
// data cannot hold the length word or m bytes (nothing is appended), else
// kDone.
link::LinkStatus printProgram(std::span<const uint8_t> name, std::span<const uint8_t> data,
                              PrintItems& out);

}  // namespace korvex::print
