// Why a base name typed for a new variable file is refused, and the words
// that say so: the BadFilenameDialog shows them on its two lines, the command
// words on one. Plain codes and texts, usable from every floor.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::varfile {

namespace name_check {
constexpr int16_t kUsable = 0;
constexpr int16_t kReserved = 1;
constexpr int16_t kInvalidCharacters = 2;
constexpr int16_t kNoLeadingLetter = 3;
}  // namespace name_check

// The text for a reason: the first line is before, the name and after; then
// the second line.
struct BadNameText {
    const char* before;
    const char* after;
    const char* secondLine;
};

// Null for a reason without a text (0, or outside 1 to 3).
inline const BadNameText* badNameText(int16_t reason) {
    static constexpr BadNameText kTexts[] = {
        {"The filename  ", "  is a reserved", "name."},
        {"The filename  ", "  contains ", "invalid characters."},
        {"The Filename  ", "  doesn't begin", "with an alpha character."},
    };
    if (reason < name_check::kReserved || reason > name_check::kNoLeadingLetter) return nullptr;
    return &kTexts[reason - name_check::kReserved];
}

// Both lines as one sentence; empty for a reason without a text.
inline std::string badNameMessage(int16_t reason, const std::string& name) {
    const BadNameText* text = badNameText(reason);
    if (text == nullptr) return std::string();
    std::string first = std::string(text->before) + name + text->after;
    while (!first.empty() && first.back() == ' ') first.pop_back();
    return first + " " + text->secondLine;
}

}  // namespace korvex::varfile
