/*
 * Rewrites code page 437 bytes as UTF-8: runs of printable ASCII are copied whole, and each other
 * byte becomes the encoding of its cp437ToUnicode character.
 */
#include "platform/terminal/cp437_text.h"

#include "platform/terminal/cp437.h"

namespace korvex::platform {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // 0x2500, the single horizontal line, comes out as E2 94 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp437TextUtf8(std::string_view bytes) {
    std::string out;
    // A lower bound: each byte gives at least one, and those from 0x80 up give two or three.
    out.reserve(bytes.size());
    appendCp437TextUtf8(out, bytes);
    return out;
}

void appendCp437TextUtf8(std::string& out, std::string_view bytes) {
    // Printable ASCII is its own text: it goes in runs.
    const auto plain = [](char b) { return b >= 0x20 && b < 0x7F; };
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = i;
        while (run < bytes.size() && plain(bytes[run])) ++run;
        out.append(bytes.data() + i, run - i);
        // Leaves before bytes[run] would be read past the end.
        if (run == bytes.size()) return;
        // A line feed gets here too and becomes the glyph 0x25D9, not a line break.
        appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(bytes[run])));
        i = run + 1;
    }
}

}  // namespace korvex::platform
