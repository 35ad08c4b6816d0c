/*
 * Maps a code page 437 byte to what a display can show for it: a Unicode character, a symbolic
 * line-drawing glyph or a plain ASCII look-alike. The Unicode and ASCII tables cover only
 * 0x00-0x1F and 0x80-0xFF; the range between is handled in code, with 0x7F as a special case. The
 * reverse lookup searches the upper Unicode table, so a changed entry there alters both
 * directions. No state is kept between calls.
 */
#include "platform/terminal/cp437.h"

#include <cstddef>

namespace korvex::platform {

namespace {

// 0x00-0x1F: the symbols of the PC character ROM (0x00 shows blank).
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

// 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// ASCII look-alikes, index = byte for 0x00-0x1F, byte - 0x80 + 32 above.
constexpr char kFallbackLow[] = " @@*****#o#mfdd*><|!PS_|^v><L-^v";
// Indexed by byte - 0x80, one string of 16 per row: 0xC4 gives entry 0x44, the '-' in row C0.
constexpr char kFallbackHigh[] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--24!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0 (CD is the double horizontal)
    "+++++++++++#####"   // D0
    "aBGpSsutFTOd8fen"   // E0
    "=+><||/~o..vn2# ";  // F0

// 32 characters and the closing NUL. A lost or extra character would shift the later look-alikes
// to the wrong bytes, so it stops the build; two swapped ones do not.
static_assert(sizeof kFallbackLow == 33);
static_assert(sizeof kFallbackHigh == 129);

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    // Has to come before the ASCII test, which would pass 0x7F on as the DEL control code.
    if (byte == 0x7F) return 0x2302;
    if (byte < 0x80) return byte;
    return kHigh[byte - 0x80];
}

// Linear search in which the position gives the byte: 0x03C0 stands at index 0x63 and gives 0xE3.
// Zero can mean no match because a hit is at least 0x80. Characters that only kLow holds give 0
// too, such as 0x00A7, shown for byte 0x15.
uint8_t cp437HighByteFor(char32_t c) {
    if (c < 0x80) return 0;
    for (std::size_t i = 0; i < sizeof kHigh / sizeof kHigh[0]; ++i) {
        // The entry is widened and c is not narrowed, so 0x100E9 does not pass for 0x00E9.
        if (kHigh[i] == c) return static_cast<uint8_t>(0x80 + i);
    }
    return 0;
}

// For corners, tees and crosses, the single, the double and the two mixed forms share one result,
// so a frame keeps its shape whatever its line style. Bytes without a case, letters among them,
// give None.
AltGlyph cp437AltGlyph(uint8_t byte) {
    switch (byte) {
        case 0xDA:
        case 0xC9:
        case 0xD5:
        case 0xD6:
            return AltGlyph::UpperLeft;
        case 0xBF:
        case 0xBB:
        case 0xB8:
        case 0xB7:
            return AltGlyph::UpperRight;
        case 0xC0:
        case 0xC8:
        case 0xD4:
        case 0xD3:
            return AltGlyph::LowerLeft;
        case 0xD9:
        case 0xBC:
        case 0xBE:
        case 0xBD:
            return AltGlyph::LowerRight;
        case 0xC4:
        case 0xCD:
            return AltGlyph::Horizontal;
        case 0xB3:
        case 0xBA:
            return AltGlyph::Vertical;
        case 0xC3:
        case 0xC6:
        case 0xC7:
        case 0xCC:
            return AltGlyph::TeeRight;
        case 0xB4:
        case 0xB5:
        case 0xB6:
        case 0xB9:
            return AltGlyph::TeeLeft;
        case 0xC2:
        case 0xCB:
        case 0xD1:
        case 0xD2:
            return AltGlyph::TeeDown;
        case 0xC1:
        case 0xCA:
        case 0xCF:
        case 0xD0:
            return AltGlyph::TeeUp;
        case 0xC5:
        case 0xCE:
        case 0xD7:
        case 0xD8:
            return AltGlyph::Cross;
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return AltGlyph::Shade;
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE:
            return AltGlyph::Block;
        case 0x04:
            return AltGlyph::Diamond;
        case 0xF8:
            return AltGlyph::Degree;
        case 0xF1:
            return AltGlyph::PlusMinus;
        case 0xF3:
            return AltGlyph::LessEqual;
        case 0xF2:
            return AltGlyph::GreaterEqual;
        case 0xE3:
            return AltGlyph::Pi;
        case 0x9C:
            return AltGlyph::Sterling;
        case 0x07:
        case 0xF9:
        case 0xFA:
            return AltGlyph::Bullet;
        case 0x18:
        case 0x1E:
            return AltGlyph::ArrowUp;
        case 0x19:
        case 0x1F:
            return AltGlyph::ArrowDown;
        case 0x1B:
        case 0x11:
            return AltGlyph::ArrowLeft;
        case 0x1A:
        case 0x10:
            return AltGlyph::ArrowRight;
        default:
            return AltGlyph::None;
    }
}

// Splits the byte range as cp437ToUnicode does. The highest indexes used are 0x1F and 0x7F, so the
// closing NUL of either string is never returned.
char cp437AsciiFallback(uint8_t byte) {
    if (byte < 0x20) return kFallbackLow[byte];
    if (byte == 0x7F) return '^';
    if (byte < 0x80) return static_cast<char>(byte);
    return kFallbackHigh[byte - 0x80];
}

}  // namespace korvex::platform
