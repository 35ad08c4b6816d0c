// screenImageFromEntry on arbitrary bytes taken as one received entry. The
// image holds the entry's data where the entry has them and light pixels
// everywhere else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/screen_image_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly size bytes, so that a read past the entry is seen.
    const std::vector<uint8_t> entry(data, data + size);
    const korvex::link::ScreenImage image = korvex::link::screenImageFromEntry(entry.data(), size);
    size_t start = 0, n = 0;
    if (size >= 4) {
        const size_t h = static_cast<size_t>(entry[0]) | static_cast<size_t>(entry[1]) << 8;
        if (h + 4 <= size) {
            const size_t d = static_cast<size_t>(entry[h + 2]) | static_cast<size_t>(entry[h + 3])
                                                                     << 8;
            start = h + 4;
            n = d;
            if (n > size - start) n = size - start;
            if (n > image.size()) n = image.size();
        }
    }
    for (size_t i = 0; i < image.size(); ++i) {
        const uint8_t expected = i < n ? entry[start + i] : 0;
        if (image[i] != expected) std::abort();
    }
    return 0;
}
