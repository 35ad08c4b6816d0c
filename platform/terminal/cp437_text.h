// Text in code page 437 (file names, comments, anything the text screen
// shows) as UTF-8, glyph for glyph as the screen shows it, so that no byte
// reaches a terminal or a pipe as a control code.
#pragma once

#include <string>
#include <string_view>

namespace korvex::platform {

// Appends the UTF-8 form of one Unicode character.
void appendUtf8(std::string& out, char32_t c);

// Every byte through cp437ToUnicode.
std::string cp437TextUtf8(std::string_view bytes);
// The same, appended to out.
void appendCp437TextUtf8(std::string& out, std::string_view bytes);

}  // namespace korvex::platform
