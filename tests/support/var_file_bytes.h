// Variable files built byte by byte in the tests, straight from the file
// layout (signature, 42-byte comment, N, entries, checksum), so that the
// readers are checked against the format and not against the program's own
// writer.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace korvex::testing {

using Bytes = std::vector<uint8_t>;

inline void appendWord(Bytes& b, size_t value) {
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void appendBytes(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// The sum of the bytes modulo 65536, as the two little-endian bytes that
// follow data in files and on the link.
inline Bytes byteSumWord(const Bytes& data) {
    unsigned sum = 0;
    for (uint8_t b : data) sum += b;
    Bytes word;
    appendWord(word, sum & 0xFFFF);
    return word;
}

// One variable entry: H (= 4 + n + headerExtra), D, type, n, name, any extra
// header bytes, D again, data.
inline Bytes varEntry(uint8_t type, const std::string& name, const Bytes& data,
                      size_t headerExtra = 0) {
    Bytes e;
    appendWord(e, 4 + name.size() + headerExtra);
    appendWord(e, data.size());
    e.push_back(type);
    e.push_back(static_cast<uint8_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    for (size_t i = 0; i < headerExtra; ++i) e.push_back(static_cast<uint8_t>(0xA0 + i));
    appendWord(e, data.size());
    appendBytes(e, data);
    return e;
}

// A backup entry: a header of headerLength bytes whose third byte is the type
// 29, then the three parts, each a length word and its bytes.
inline Bytes backupEntry(const std::array<Bytes, 3>& parts, size_t headerLength = 9) {
    Bytes e;
    appendWord(e, headerLength);
    appendWord(e, parts[0].size());
    e.push_back(29);
    for (size_t i = 3; i < headerLength; ++i) e.push_back(static_cast<uint8_t>(0x40 + i));
    for (const Bytes& part : parts) {
        appendWord(e, part.size());
        appendBytes(e, part);
    }
    return e;
}

// Count bytes of a simple pattern, so that data are recognisable.
inline Bytes patternBytes(size_t count, uint8_t seed) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

inline Bytes fileSignatureBytes() {
    return {'*', '*', 'Z', 'Q', '4', '7', '*', '*', 26, 12, 0};
}

// A whole file around a data section: the comment is copied into the 42-byte
// field (zero-filled behind it), the checksum is the 16-bit byte sum.
inline Bytes varFileImage(const Bytes& data, const std::string& comment = "Test file") {
    Bytes f = fileSignatureBytes();
    Bytes field(42, 0);
    std::memcpy(field.data(), comment.data(), std::min<size_t>(comment.size(), 42));
    appendBytes(f, field);
    appendWord(f, data.size());
    appendBytes(f, data);
    appendBytes(f, byteSumWord(data));
    return f;
}

// The comment of a file image: its 42-byte field after the 11-byte
// signature, up to the first zero byte.
inline std::string varFileComment(const uint8_t* image) {
    const char* text = reinterpret_cast<const char*>(image + 11);
    size_t length = 0;
    while (length < 42 && text[length] != '\0') ++length;
    return std::string(text, length);
}

inline bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The whole of a file; empty when it cannot be read.
inline Bytes fileBytes(const std::string& path) {
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
}

// The data section of a variable file's bytes: after the 55-byte head,
// before the checksum; empty for a file too short to have one.
inline Bytes dataSection(const Bytes& file) {
    if (file.size() < 57) return {};
    return Bytes(file.begin() + 55, file.end() - 2);
}

}  // namespace korvex::testing
