// The glyphs of code page 437, the character set of the text screen. Every
// byte of the video memory model is shown through this table, so no byte of
// a file name, a file or the calculator ever reaches the terminal as a
// control code.
#pragma once

#include <cstdint>

namespace korvex::platform {

// The Unicode character the byte shows on a PC screen. 0x00 is a blank, 0x01
// to 0x1F and 0x7F the symbols PC fonts draw there, 0xFF a no-break space.
// Never a control character.
char32_t cp437ToUnicode(uint8_t byte);

// The byte from 0x80 to 0xFF that shows the Unicode character c (é gives
// 0x82, £ 0x9C), or 0 when code page 437 has none there. The bytes below
// 0x80 are not looked up: ASCII is itself, and the symbols PC fonts draw
// for 0x01-0x1F and 0x7F stand for control codes and keys.
uint8_t cp437HighByteFor(char32_t c);

// For a terminal whose locale cannot show Unicode: the line-drawing character
// of the terminal's alternate character set that stands in for the byte
// (double lines become single ones), or None.
enum class AltGlyph : uint8_t {
    None,
    UpperLeft,
    UpperRight,
    LowerLeft,
    LowerRight,
    Horizontal,
    Vertical,
    TeeRight,   // ├: line from the left edge, branch to the right
    TeeLeft,    // ┤
    TeeDown,    // ┬
    TeeUp,      // ┴
    Cross,      // ┼
    Shade,      // ░ ▒ ▓
    Block,      // █ and the half blocks
    Diamond,    // ♦
    Degree,     // °
    PlusMinus,  // ±
    LessEqual,
    GreaterEqual,
    Pi,
    Sterling,
    Bullet,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
};
AltGlyph cp437AltGlyph(uint8_t byte);

// A printable ASCII character (0x20-0x7E) resembling the byte's glyph: the
// byte itself for 0x20-0x7E, the base letter for accented ones, '+', '-',
// '|', '=' for lines, '#' for blocks, a space for 0x00 and 0xFF.
char cp437AsciiFallback(uint8_t byte);

}  // namespace korvex::platform
