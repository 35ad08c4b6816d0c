// Printed output read back from the pages the stream interpreter drew: each
// text line decoded into calculator codes by matching its cells against the
// font, so that a test compares what came out of the printer with the text
// it meant to print.
//
// EPSON output reads as a list of lines in the style of print_items_text.h:
// a text line is its codes, every empty line pitch between two text lines is
// "<blank>" (a blank line after the last text line shows only once another
// line follows it), and an image is "<image>". LASERJET output reads as its
// text lines with the page each landed on, images left out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/printer/printer_stream.h"
#include "print/calc_font.h"

namespace korvex::testing {

// The code a cell's dots show; codes drawn alike read as the lowest of them,
// and a cell no glyph matches reads as '?'.
class FontReader {
  public:
    FontReader() {
        for (int code = print::kGlyphCount; code >= 1; --code) {
            std::array<uint8_t, 5> key{};
            const uint8_t* glyph = print::glyphColumns(static_cast<uint8_t>(code));
            for (size_t i = 0; i < key.size(); ++i) key[i] = glyph[i];
            codes_[key] = static_cast<uint8_t>(code);
        }
    }
    char codeOf(const std::array<uint8_t, 5>& cell) const {
        auto it = codes_.find(cell);
        return it == codes_.end() ? '?' : static_cast<char>(it->second);
    }

  private:
    std::map<std::array<uint8_t, 5>, uint8_t> codes_;
};

// EPSON: one single-density run a text line, six columns a character, each
// column two page dots wide; one sixth of an inch (12 dots) a line.
inline std::vector<std::string> epsonPrintedLines(const platform::PrintedStream& printed) {
    constexpr int kLinePitch = 12;
    const FontReader reader;
    std::vector<std::string> lines;
    int lastY = -1;
    size_t lastPage = 0;
    for (const platform::PrintedRun& run : printed.runs) {
        if (run.kind == platform::PrintedRunKind::kDoubleDensity) {
            if (lines.empty() || lines.back() != "<image>") lines.push_back("<image>");
            lastY = -1;
            continue;
        }
        if (run.kind != platform::PrintedRunKind::kSingleDensity) continue;
        if (lastY >= 0 && run.page == lastPage) {
            for (int y = lastY + 2 * kLinePitch; y <= run.y; y += kLinePitch)
                lines.push_back("<blank>");
        }
        const platform::PrintedPage& page = printed.pages[run.page];
        std::string text;
        for (int i = 0; i < run.count / 6; ++i) {
            std::array<uint8_t, 5> cell{};
            for (int c = 0; c < 5; ++c) {
                for (int r = 0; r < 8; ++r) {
                    if (page.dark(run.x + 2 * (6 * i + c), run.y + r))
                        cell[static_cast<size_t>(c)] |= static_cast<uint8_t>(0x80 >> r);
                }
            }
            text.push_back(reader.codeOf(cell));
        }
        lines.push_back(text);
        lastY = run.y;
        lastPage = run.page;
    }
    return lines;
}

struct PageLine {
    size_t page;
    std::string text;
    bool operator==(const PageLine&) const = default;
};

// LASERJET: a text line is eight raster rows of one byte a character (the
// glyph in bits 4 to 0), followed by blank rows of one byte; other raster
// rows belong to images.
inline std::vector<PageLine> laserJetPrintedLines(const platform::PrintedStream& printed) {
    const FontReader reader;
    const auto& runs = printed.runs;
    std::vector<PageLine> lines;
    for (size_t k = 0; k + 8 < runs.size(); ++k) {
        if (runs[k].kind != platform::PrintedRunKind::kRasterRow || runs[k + 8].count != 1)
            continue;
        bool textLine = true;
        for (size_t r = 1; r < 8; ++r) textLine = textLine && runs[k + r].count == runs[k].count;
        if (!textLine) continue;
        const platform::PrintedPage& page = printed.pages[runs[k].page];
        std::string text;
        for (int i = 0; i < runs[k].count; ++i) {
            std::array<uint8_t, 5> cell{};
            for (size_t r = 0; r < 8; ++r) {
                for (int c = 0; c < 5; ++c) {
                    if (page.dark(runs[k + r].x + 8 * i + 3 + c, runs[k + r].y))
                        cell[static_cast<size_t>(c)] |= static_cast<uint8_t>(0x80 >> r);
                }
            }
            text.push_back(reader.codeOf(cell));
        }
        lines.push_back({runs[k].page, text});
        k += 7 + 5;  // its rows and the five blank rows behind it
    }
    return lines;
}

}  // namespace korvex::testing
