// Small helpers for building printed lines in calculator character codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "print/print_item.h"

namespace korvex::print {

constexpr size_t kMaxPrintedName = 8;

inline CalcLine calcLine(std::string_view text) {
    CalcLine line;
    line.reserve(text.size());
    for (char c : text) line.push_back(static_cast<uint8_t>(c));
    return line;
}

inline void appendText(CalcLine& line, std::string_view text) {
    line.insert(line.end(), text.begin(), text.end());
}

inline void appendText(CalcLine& line, std::span<const uint8_t> text) {
    line.insert(line.end(), text.begin(), text.end());
}

// Appends the characters of a name, at most eight of them.
inline void appendName(CalcLine& line, std::span<const uint8_t> name) {
    appendText(line, name.first(name.size() < kMaxPrintedName ? name.size() : kMaxPrintedName));
}

// Writes the characters of a name (at most eight) over columns 0 onward of
// `line`, so that the rest of the prefix stays; the line grows only if the
// name is longer than it.
inline void putName(CalcLine& line, std::span<const uint8_t> name) {
    const size_t count = name.size() < kMaxPrintedName ? name.size() : kMaxPrintedName;
    if (line.size() < count) line.resize(count, ' ');
    for (size_t i = 0; i < count; ++i) line[i] = name[i];
}

}  // namespace korvex::print
