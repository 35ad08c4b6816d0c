// Token streams (programs, equations, graph-database functions) turned back
// into text in calculator character codes. Literals inside a stream, numbers
// included, are carried as text and copied unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex::print {

// Token codes decoded specially: their operands follow them in the stream.
namespace token {
constexpr uint8_t kStringLiteral = 0x2D;   // text up to a NUL, printed in double quotes
constexpr uint8_t kCountedName = 0x32;     // count byte n, n characters
constexpr uint8_t kShortNameFirst = 0x33;  // 0x33 to 0x3A: c - 0x32 characters
constexpr uint8_t kShortNameLast = 0x3A;
constexpr uint8_t kCountedName2 = 0x3B;
constexpr uint8_t kCountedName3 = 0x3C;
constexpr uint8_t kSystemValue = 0x3D;  // index byte into systemValueTable
constexpr uint8_t kConvertNext = 0x3E;  // a space; the next short name gets the arrow
constexpr uint8_t kInlineText = 0x44;   // text up to a NUL
constexpr uint8_t kLabel = 0xE0;        // "Lbl ", optional 0xFF, text up to a NUL
constexpr uint8_t kGoto = 0xE1;         // "Goto ", two bytes, optional 0xFF, text up to a NUL
constexpr uint8_t kRawText = 0xFF;      // text up to a NUL
constexpr uint8_t kLineBreak = 0x6F;
}  // namespace token

// Most characters a stream of `bytes` bytes can decode to (a short name of
// eight characters with its spaces and arrow from nine bytes is the densest).
constexpr size_t detokenizedCapacity(size_t bytes) {
    return bytes * 9 + 8;
}

// Decodes the stream [start, end). Decoding stops at end also inside an
// inline text or an operand: what is present is written (a string literal cut
// short gets no closing quote). Code 0x00, a count byte 0 and a system-value
// index above 52 write nothing and leave the spacing as it was.
std::vector<uint8_t> detokenize(const uint8_t* start, const uint8_t* end);

}  // namespace korvex::print
