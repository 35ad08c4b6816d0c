// The calculator's characters, and the block characters that draw an image,
// in the character set of whoever reads the text (korvex show, an exported
// text file): in UTF-8 as calc_unicode.h gives them; in another set each
// character the set holds, and the ASCII spelling of calcCodeAscii for the
// others. An image is drawn in quadrant blocks inside box-drawing lines when
// the set holds every one of them, else in ASCII: "+", "-" and "|" for the
// frame, and for each two by two cell " " (light), "'" and "\"" (dark above),
// "." and "_" (dark below), ":" (a dark column), "/" and "\" (a diagonal),
// "#" (three or four dark).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/locale_charset.h"

namespace korvex::print {

class CalcTextEncoding {
  public:
    // UTF-8.
    CalcTextEncoding();
    explicit CalcTextEncoding(const platform::LocaleCharset& charset);

    // The one in UTF-8, for callers that write UTF-8 whatever the locale.
    static const CalcTextEncoding& utf8();

    std::string_view code(uint8_t c) const { return codes_[c]; }
    void append(std::string& out, const uint8_t* codes, size_t count) const;

    // A two by two cell of an image: bit 0 upper left, bit 1 upper right,
    // bit 2 lower left, bit 3 lower right dark.
    std::string_view quadrant(unsigned cell) const { return quadrants_[cell & 15]; }

    enum class Frame : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight, Across, Down };
    std::string_view frame(Frame piece) const { return frame_[static_cast<size_t>(piece)]; }

  private:
    // Marks the codes that are their own text (letters, digits, most of
    // ASCII), which append copies in runs.
    void markPlainCodes();

    std::array<std::string, 256> codes_;
    std::array<bool, 256> plain_{};
    std::array<std::string, 16> quadrants_;
    std::array<std::string, 6> frame_;
};

}  // namespace korvex::print
