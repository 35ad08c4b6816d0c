#include "print/calc_unicode.h"

#include <array>

namespace korvex::print {

namespace {

constexpr std::string_view kNoGlyph = "\uFFFD";

// Codes 0x00 to 0x1F.
constexpr std::array<std::string_view, 32> kLowCodes = {
    kNoGlyph,  // 00 no glyph
    "𝐛",       // 01 bold b
    "𝐨",       // 02 bold o
    "𝐝",       // 03 bold d
    "𝐡",       // 04 bold h
    "▸",       // 05 small right triangle
    "⬆",       // 06 thick up arrow
    "⬇",       // 07 thick down arrow
    "∫",       // 08 integral
    "×",       // 09 multiplication cross
    "𝐀",       // 0A bold A (hexadecimal digits)
    "𝐁",       // 0B
    "𝐂",       // 0C
    "𝐃",       // 0D
    "𝐄",       // 0E
    "𝐅",       // 0F
    "√",       // 10 square root
    "⁻¹",      // 11 raised -1
    "²",       // 12 raised 2
    "∠",       // 13 angle
    "°",       // 14 degree
    "ʳ",       // 15 raised r
    "ᵀ",       // 16 raised T
    "≤",       // 17 less or equal
    "≠",       // 18 not equal
    "≥",       // 19 greater or equal
    "⁻",       // 1A negative sign
    "ᴇ",       // 1B exponent mark
    "→",       // 1C store arrow
    "⏨",       // 1D small 10
    "↑",       // 1E thin up arrow
    "↓",       // 1F thin down arrow
};

// Codes 0x7F to 0xE0; 0xE1 to 0xFF have no glyph.
constexpr std::array<std::string_view, 0xE1 - 0x7F> kHighCodes = {
    "⊜",        // 7F inverse equals (selected function)
    "₀",        // 80
    "₁",        // 81
    "₂",        // 82
    "₃",        // 83
    "₄",        // 84
    "₅",        // 85
    "₆",        // 86
    "₇",        // 87
    "₈",        // 88
    "₉",        // 89
    "Á",        // 8A
    "À",        // 8B
    "Â",        // 8C
    "Ä",        // 8D
    "á",        // 8E
    "à",        // 8F
    "â",        // 90
    "ä",        // 91
    "É",        // 92
    "È",        // 93
    "Ê",        // 94
    "Ë",        // 95
    "é",        // 96
    "è",        // 97
    "ê",        // 98
    "ë",        // 99
    "Í",        // 9A
    "Ì",        // 9B
    "Î",        // 9C
    "Ï",        // 9D
    "í",        // 9E
    "ì",        // 9F
    "î",        // A0
    "ï",        // A1
    "Ó",        // A2
    "Ò",        // A3
    "Ô",        // A4
    "Ö",        // A5
    "ó",        // A6
    "ò",        // A7
    "ô",        // A8
    "ö",        // A9
    "Ú",        // AA
    "Ù",        // AB
    "Û",        // AC
    "Ü",        // AD
    "ú",        // AE
    "ù",        // AF
    "û",        // B0
    "ü",        // B1
    "Ç",        // B2
    "ç",        // B3
    "Ñ",        // B4
    "ñ",        // B5
    "´",        // B6 acute accent
    "ˋ",        // B7 grave accent
    "¨",        // B8 diaeresis
    "¿",        // B9
    "¡",        // BA
    "α",        // BB
    "β",        // BC
    "γ",        // BD
    "Δ",        // BE
    "δ",        // BF
    "ε",        // C0
    "θ",        // C1
    "λ",        // C2
    "μ",        // C3
    "π",        // C4
    "ρ",        // C5
    "Σ",        // C6
    "σ",        // C7
    "τ",        // C8
    "φ",        // C9
    "Ω",        // CA
    "x\u0304",  // CB x bar
    "ȳ",        // CC y bar
    "ˣ",        // CD raised x
    "…",        // CE ellipsis
    "◂",        // CF small left triangle
    "▪",        // D0 small filled square
    "∕",        // D1 slanted bar
    "‐",        // D2 short centred dash
    "²",        // D3 raised 2, second form
    "ᵒ",        // D4 raised small o
    "³",        // D5 raised 3
    " ",        // D6 blank
    "▶",        // D7 filled right triangle
    "█",        // D8 full black cell
    "⇧",        // D9 inverse up arrow
    "Ⓐ",        // DA inverse A
    "ⓐ",        // DB inverse a
    "▁",        // DC underline
    "↑\u0332",  // DD up arrow, underlined
    "A\u0332",  // DE A, underlined
    "a\u0332",  // DF a, underlined
    "▒",        // E0 checkerboard
};

// The printable ASCII characters 0x20 to 0x7E, each one entry of two bytes.
constexpr std::array<char, 2 * 95> kAscii = [] {
    std::array<char, 2 * 95> chars{};
    for (int i = 0; i < 95; ++i) chars[static_cast<size_t>(2 * i)] = static_cast<char>(0x20 + i);
    return chars;
}();

// The ASCII spellings of codes 0x00 to 0x1F.
constexpr std::array<std::string_view, 32> kLowAscii = {
    "?",  "b",  "o",  "d",  "h", ">",    "^",   "v",  "integral", "*",   "A",
    "B",  "C",  "D",  "E",  "F", "sqrt", "^-1", "^2", "/_",       "deg", "^r",
    "^T", "<=", "!=", ">=", "-", "E",    "->",  "10", "^",        "v",
};

// The ASCII spellings of codes 0x7F to 0xE0, in the order of kHighCodes.
constexpr std::array<std::string_view, 0xE1 - 0x7F> kHighAscii = {
    "=",                                                                          // 7F
    "0",      "1",    "2",     "3",     "4",     "5",       "6",     "7",   "8",  // 80-88
    "9",                                                                          // 89
    "A",      "A",    "A",     "A",     "a",     "a",       "a",     "a",         // 8A-91
    "E",      "E",    "E",     "E",     "e",     "e",       "e",     "e",         // 92-99
    "I",      "I",    "I",     "I",     "i",     "i",       "i",     "i",         // 9A-A1
    "O",      "O",    "O",     "O",     "o",     "o",       "o",     "o",         // A2-A9
    "U",      "U",    "U",     "U",     "u",     "u",       "u",     "u",         // AA-B1
    "C",      "c",    "N",     "n",                                               // B2-B5
    "'",      "`",    "\"",    "?",     "!",                                      // B6-BA
    "alpha",  "beta", "gamma", "Delta", "delta", "epsilon", "theta",              // BB-C1
    "lambda", "mu",   "pi",    "rho",   "Sigma", "sigma",   "tau",   "phi",       // C2-C9
    "Omega",                                                                      // CA
    "xbar",   "ybar", "^x",    "...",   "<",     "#",       "/",     "-",         // CB-D2
    "^2",     "^o",   "^3",    " ",     ">",     "#",       "^",     "A",   "a",  // D3-DB
    "_",      "^",    "A",     "a",     "#",                                      // DC-E0
};

}  // namespace

std::string_view calcCodeAscii(uint8_t code) {
    if (code < 0x20) return kLowAscii[code];
    if (code < 0x7F) return std::string_view(&kAscii[static_cast<size_t>(2 * (code - 0x20))], 1);
    if (code <= 0xE0) return kHighAscii[static_cast<size_t>(code - 0x7F)];
    return "?";
}

std::string_view calcCodeUtf8(uint8_t code) {
    if (code < 0x20) return kLowCodes[code];
    if (code < 0x7F) return std::string_view(&kAscii[static_cast<size_t>(2 * (code - 0x20))], 1);
    if (code <= 0xE0) return kHighCodes[static_cast<size_t>(code - 0x7F)];
    return kNoGlyph;
}

}  // namespace korvex::print
