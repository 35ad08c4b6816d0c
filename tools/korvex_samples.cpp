// Writes a few sample group and backup files into a directory, with the
// program's own file writer, so that a newcomer has something to send.
//
//   korvex_samples DIR
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "types/var_types.h"
#include "varfile/default_comment.h"
#include "varfile/real_number.h"
#include "varfile/var_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace korvex;

// Builds each sample's data section in memory and hands it to the program's file writer. Small
// helpers turn numbers, counts and text into byte vectors, entry wraps them with a type and name,
// and concat joins entries into one section. main changes to the target directory first, because
// writeFile is given bare file names. Words are stored low byte first, so 300 becomes 2C 01.
void appendWord(Bytes& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

void appendReal(Bytes& out, const char* text) {
    const auto real = varfile::parseReal(text);
    if (!real) {
        std::fprintf(stderr, "korvex_samples: bad number %s\n", text);
        return;
    }
    out.insert(out.end(), real->begin(), real->end());
}

// One entry: H, D, type, name length, name, D again, data.
Bytes entry(varfile::VarType type, const std::string& name, const Bytes& data) {
    Bytes out;
    // H counts the bytes after it up to the end of the name: two for D, one each for type and name
    // length, then the name. For A that is 5, and the entry with a ten-byte real takes 2 + 5 + 2 +
    // 10 = 19 bytes.
    appendWord(out, static_cast<uint16_t>(4 + name.size()));
    appendWord(out, static_cast<uint16_t>(data.size()));
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendWord(out, static_cast<uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes realData(const char* text) {
    Bytes d;
    appendReal(d, text);
    return d;
}

Bytes listData(const std::vector<const char*>& values) {
    Bytes d;
    // The count is in elements, not bytes: L1 has 04 00 and then four ten-byte reals, 42 bytes in
    // all.
    appendWord(d, static_cast<uint16_t>(values.size()));
    for (const char* v : values) appendReal(d, v);
    return d;
}

Bytes matrixData(int rows, int cols, const std::vector<const char*>& values) {
    // The column count comes first, the reverse of the parameters, so 2 rows by 3 columns begins
    // 03 02. The caller supplies rows times cols values, which are stored in the order given.
    Bytes d{static_cast<uint8_t>(cols), static_cast<uint8_t>(rows)};
    for (const char* v : values) appendReal(d, v);
    return d;
}

Bytes stringData(const std::string& text) {
    Bytes d;
    appendWord(d, static_cast<uint16_t>(text.size()));
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

// The first entry's header (H and the H header bytes) goes to the writer as a
// copy of its own; the rest of the data section follows it.
bool writeFile(const std::string& name, varfile::FileKind kind, const Bytes& section) {
    // H leaves out its own two bytes, hence the 2: an entry named A gives 7, the backup section
    // 11. The section must hold at least this whole header, since the copy and the subtraction
    // below rely on it.
    const size_t headerSize = 2 + varfile::readWord(section.data());
    Bytes header(section.begin(), section.begin() + static_cast<long>(headerSize));
    uint8_t comment[varfile::kCommentFieldSize];
    varfile::defaultCommentField(kind, comment);
    platform::FileHandle h = platform::dosCreate(name, false);
    if (h == platform::kNoFile) {
        std::fprintf(stderr, "korvex_samples: cannot create %s\n", name.c_str());
        return false;
    }
    long written = 0;
    const auto status =
        varfile::writeVarFile(h, comment, header.data(), header.size(), section.data() + headerSize,
                              section.size() - headerSize, written);
    // Closing before the status is looked at releases the handle on both paths.
    platform::dosClose(h);
    if (status != link::status::kDone) {
        std::fprintf(stderr, "korvex_samples: writing %s failed (%d)\n", name.c_str(),
                     link::statusValue(status));
        return false;
    }
    std::printf("  %s (%ld bytes)\n", name.c_str(), written);
    return true;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A backup: a header of type 29 followed by three parts of calculator memory.
Bytes backupSection() {
    Bytes parts[3];
    for (size_t i = 0; i < 3; ++i) {
        const size_t size = i == 0 ? 120 : i == 1 ? 300 : 48;
        for (size_t j = 0; j < size; ++j)
            parts[i].push_back(static_cast<uint8_t>((j * 7 + i) & 0xFF));
    }
    Bytes out;
    // Nine bytes follow H in the header: three length words, the type and two zero bytes. The
    // sizes of all three parts stand here, and each is repeated in front of its part.
    appendWord(out, 9);  // H
    appendWord(out, static_cast<uint16_t>(parts[0].size()));
    out.push_back(varfile::vartype::kBackup);
    appendWord(out, static_cast<uint16_t>(parts[1].size()));
    appendWord(out, static_cast<uint16_t>(parts[2].size()));
    out.push_back(0);
    out.push_back(0);
    for (const Bytes& p : parts) {
        appendWord(out, static_cast<uint16_t>(p.size()));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvex_samples DIR\n");
        return 2;
    }
    if (!platform::dosSetCurrentDir(argv[1])) {
        std::fprintf(stderr, "korvex_samples: no directory %s\n", argv[1]);
        return 1;
    }
    std::printf("Sample files in %s:\n", argv[1]);
    bool ok = true;
    // With &= writeFile runs even when ok is already false, so one failure does not stop the later
    // files but still makes the exit code 1.
    ok &= writeFile(
        "DEMO.47g", varfile::kind::kGrouped,
        concat({entry(varfile::vartype::kReal, "A", realData("3.1415926535898")),
                entry(varfile::vartype::kRealList, "L1", listData({"1", "2.5", "-3", "4E10"})),
                entry(varfile::vartype::kString, "MSG", stringData("HELLO FROM KORVEX"))}));
    ok &= writeFile("MATRIX.47g", varfile::kind::kGrouped,
                    concat({entry(varfile::vartype::kRealMatrix, "M",
                                  matrixData(2, 3, {"1", "2", "3", "4", "5", "6"}))}));
    ok &= writeFile("PHYSICS.47g", varfile::kind::kGrouped,
                    concat({entry(varfile::vartype::kReal, "G", realData("6.6743E-11")),
                            entry(varfile::vartype::kReal, "C", realData("299792458")),
                            entry(varfile::vartype::kReal, "H", realData("6.62607015E-34"))}));
    ok &= writeFile("MEMORY.47b", varfile::kind::kBackup, backupSection());
    return ok ? 0 : 1;
}
