#include "export/tiff_writer.h"

#include <cstring>

namespace korvex::display_export {

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;

constexpr uint32_t kDirectoryOffset = 8;
constexpr uint16_t kEntryCount = 13;
constexpr uint32_t kXResolutionOffset = 170;
constexpr uint32_t kYResolutionOffset = 178;

struct DirectoryEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t value;
};

// In tag order, as a reader expects them. There is no ResolutionUnit and no
// FillOrder entry: the most significant bit of a byte is its leftmost pixel.
constexpr DirectoryEntry kDirectory[kEntryCount] = {
    {255, kShort, 1},                         // SubfileType
    {256, kShort, kTiffWidth},                // ImageWidth
    {257, kShort, kTiffHeight},               // ImageLength
    {258, kShort, 1},                         // BitsPerSample
    {259, kShort, 1},                         // Compression: none
    {262, kShort, 1},                         // PhotometricInterpretation: 0 is black
    {263, kShort, 1},                         // Thresholding
    {273, kLong, kTiffHeaderSize},            // StripOffsets
    {277, kShort, 1},                         // SamplesPerPixel
    {279, kShort, kTiffRows* kTiffRowBytes},  // StripByteCounts
    {282, kRational, kXResolutionOffset},     // XResolution
    {283, kRational, kYResolutionOffset},     // YResolution
    {284, kShort, 1},                         // PlanarConfiguration
};

class Writer {
  public:
    explicit Writer(TiffFile& out) : out_(out) {}
    void u8(uint8_t v) { out_[at_++] = v; }
    void u16(uint32_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void fill(uint8_t v, size_t n) {
        std::memset(out_.data() + at_, v, n);
        at_ += n;
    }

  private:
    TiffFile& out_;
    size_t at_ = 0;
};

void writeHeader(Writer& w) {
    w.u8('I');
    w.u8('I');
    w.u16(42);
    w.u32(kDirectoryOffset);
    w.u16(kEntryCount);
    for (const DirectoryEntry& e : kDirectory) {
        w.u16(e.tag);
        w.u16(e.type);
        w.u32(1);
        // A 16-bit value sits in the first two bytes of the value field.
        if (e.type == kShort) {
            w.u16(e.value);
            w.u16(0);
        } else {
            w.u32(e.value);
        }
    }
    w.u32(0);   // no further directory
    w.u32(55);  // XResolution 55 / 1
    w.u32(1);
    w.u32(46);  // YResolution 46 / 1
    w.u32(1);
}

void writeRow(Writer& w, uint8_t left, uint8_t middle, uint8_t right) {
    w.u8(left);
    w.fill(middle, kTiffRowBytes - 2);
    w.u8(right);
}

}  // namespace

TiffFile buildTiff(const link::ScreenImage& picture) {
    TiffFile file{};
    Writer w(file);
    writeHeader(w);

    // Bytes 0 and 17 of a row hold the frame (x 6 and x 136) and the white
    // margins; the 16 bytes between are the picture.
    constexpr uint8_t kWhite = 0xFF;
    constexpr uint8_t kLine = 0x00;
    constexpr uint8_t kSideLeft = 0xFD;
    constexpr uint8_t kLineLeft = 0xFC;
    constexpr uint8_t kRight = 0x7F;

    writeRow(w, kWhite, kWhite, kWhite);
    writeRow(w, kWhite, kWhite, kWhite);
    writeRow(w, kLineLeft, kLine, kRight);
    writeRow(w, kSideLeft, kWhite, kRight);
    for (size_t y = 0; y < static_cast<size_t>(link::kScreenHeight); ++y) {
        w.u8(kSideLeft);
        for (size_t i = 0; i < link::kScreenRowBytes; ++i)
            w.u8(static_cast<uint8_t>(~picture[y * link::kScreenRowBytes + i]));
        w.u8(kRight);
    }
    writeRow(w, kLineLeft, kLine, kRight);
    for (int i = 0; i < 3; ++i) writeRow(w, kWhite, kWhite, kWhite);
    return file;
}

}  // namespace korvex::display_export
