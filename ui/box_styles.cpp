#include "ui/window_internal.h"

namespace korvex::ui::detail {

namespace {

int upper(int style) {
    return (style >= 'a' && style <= 'z') ? static_cast<int>(style - 'a' + 'A') : style;
}

}  // namespace

BoxChars boxChars(int hStyle, int vStyle) {
    const int h = upper(hStyle);
    int v = upper(vStyle);
    if (h == 'D' || h == 'S') {
        // A line style needs a line style on the sides too; anything else
        // takes the same kind of line as the top and bottom.
        if (v != 'D' && v != 'S') v = h;
        if (h == 'D' && v == 'D') return {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8};
        if (h == 'D' && v == 'S') return {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4};
        if (h == 'S' && v == 'D') return {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3};
        return {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0};
    }
    // Any other letter is itself the character of the corners and the top and
    // bottom edges; the vertical letter is the character of the sides.
    const auto hc = static_cast<uint8_t>(hStyle);
    const auto vc = static_cast<uint8_t>(vStyle);
    return {hc, hc, hc, vc, hc, hc};
}

}  // namespace korvex::ui::detail
