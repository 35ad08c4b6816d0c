/*
 * Keeps a simulated calculator's memory, display and policies, and moves the memory to and from
 * variable files and backups. On loading, loadVarFile checks the file's frame, parseDataSection
 * splits its data section, and store or restoreBackup puts the result into memory; saving runs
 * back through the append helpers and writeFile. Memory has two forms: a list of variables in
 * vars_, or a backup kept whole in foreign_ because its layout is not the calculator's own.
 * Filling one form empties the other, so saveVarFiles and makeBackup look at foreign_ first.
 */
#include "sim/calculator.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/calc_packet.h"

namespace zq47 {

namespace {

constexpr char kSignature[11] = {'*', '*', 'Z', 'Q', '4', '7', '*', '*', 26, 12, 0};
constexpr size_t kCommentSize = 42;
constexpr size_t kFileHeadSize = 55;  // signature, comment and the data length
constexpr char kSavedComment[] = "ZQ-47 calculator memory";

// The calculator's own backup layout:
//   header  part 1 length (2), type 29, part 2 length (2), part 3 length (2)
//   part 1  "ZQ47MEM" and the layout version 1
//   part 2  the number of variables (2), then per variable: type, name
//           length, name, data length (2)
//   part 3  the total of the data lengths (2), then every variable's data
// None of the parts is ever empty.
constexpr uint8_t kBackupMagic[8] = {'Z', 'Q', '4', '7', 'M', 'E', 'M', 1};

// Low byte first: 300 becomes 0x2C, 0x01, and get16 gives back 44 + 256. Higher bits are dropped,
// so sizes have to be held against 65535 before the bytes are used.
void put16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Named variables match by name alone, so a new one may change the type held in that slot. Unnamed
// ones match by type, which leaves room for one unnamed variable per type.
bool sameSlot(const Variable& a, const Variable& b) {
    if (a.name.empty() && b.name.empty()) return a.type == b.type;
    return a.name == b.name;
}

// Splits a data section into variables (or one backup). False with a reason
// when the entries do not fill it exactly.
bool parseDataSection(const uint8_t* data, size_t n, std::vector<Variable>& vars,
                      std::optional<Backup>& backup, std::string& why) {
    // p is the start of the current entry and q the read position inside it; both stay at or below
    // n. The checks compare what is left, as in n - q < len, so the unsigned subtraction cannot
    // wrap, and they come before the reads they cover.
    size_t p = 0;
    while (p < n) {
        if (n - p < 2 + 3) {
            why = "entry cut short";
            return false;
        }
        size_t h = get16(data + p);
        if (h < 3 || n - p - 2 < h) {
            why = "entry header length out of range";
            return false;
        }
        const uint8_t* head = data + p + 2;
        uint8_t type = head[2];
        size_t q = p + 2 + h;
        // A backup leaves the path for variables here: its header is kept byte for byte, and its
        // parts follow, with a two-byte length before each. It must be the sole entry, which the
        // tests on p and q enforce.
        if (type == kBackupType) {
            if (p != 0) {
                why = "backup entry behind other entries";
                return false;
            }
            Backup b;
            b.header.assign(head, head + h);
            for (auto& part : b.parts) {
                if (n - q < 2) {
                    why = "backup part cut short";
                    return false;
                }
                size_t len = get16(data + q);
                q += 2;
                if (n - q < len) {
                    why = "backup part cut short";
                    return false;
                }
                part.assign(data + q, data + q + len);
                q += len;
            }
            if (q != n) {
                why = "bytes behind the backup entry";
                return false;
            }
            backup = std::move(b);
            return true;
        }
        // A print-screen image's header may end with its type: no name.
        if (h < 4 && !(h == 3 && type == kPrintScreenType)) {
            why = "entry header too short";
            return false;
        }
        size_t d = get16(head);
        size_t nameLen = h >= 4 ? head[3] : 0;
        // The name must lie inside the header: "AB" needs at least 4 + 2 = 6 bytes. A longer
        // header is accepted, and its extra bytes are skipped because q was computed from h.
        if (h >= 4 && (nameLen > 8 || 4 + nameLen > h)) {
            why = "bad name length";
            return false;
        }
        if (n - q < 2 || get16(data + q) != d) {
            why = "the two data lengths of an entry differ";
            return false;
        }
        q += 2;
        if (n - q < d) {
            why = "entry data cut short";
            return false;
        }
        Variable v;
        v.type = type;
        v.name.assign(reinterpret_cast<const char*>(head + 4), nameLen);
        v.data.assign(data + q, data + q + d);
        vars.push_back(std::move(v));
        p = q + d;
    }
    return true;
}

// Builds what parseDataSection reads back. A variable "AB" with 9 data bytes takes 2 + 6 + 2 + 9 =
// 19 bytes. An unnamed print-screen image gets the 3-byte header, without a name length. No limit
// is checked here: put16 would cut a data length above 65535, but such data also makes the section
// too large for writeFile.
void appendEntry(std::vector<uint8_t>& out, const Variable& v) {
    const bool bareImage = v.type == kPrintScreenType && v.name.empty();
    put16(out, bareImage ? 3 : 4 + v.name.size());
    put16(out, v.data.size());
    out.push_back(v.type);
    if (!bareImage) out.push_back(static_cast<uint8_t>(v.name.size()));
    out.insert(out.end(), v.name.begin(), v.name.end());
    put16(out, v.data.size());
    out.insert(out.end(), v.data.begin(), v.data.end());
}

void appendBackupEntry(std::vector<uint8_t>& out, const Backup& b) {
    put16(out, b.header.size());
    out.insert(out.end(), b.header.begin(), b.header.end());
    for (const auto& part : b.parts) {
        put16(out, part.size());
        out.insert(out.end(), part.begin(), part.end());
    }
}

int writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& section,
              std::string* error) {
    // The length field in the file head has 16 bits, and loadVarFile rejects a length of 0. Both
    // cases are refused before the target is opened, so an existing file is not truncated for
    // them.
    if (section.empty() || section.size() > 65535) {
        if (error) *error = path.filename().string() + ": too large for a variable file";
        return result::kBadPacket;
    }
    std::vector<uint8_t> bytes(kSignature, kSignature + sizeof kSignature);
    std::vector<uint8_t> comment(kCommentSize, 0);
    // The - 1 leaves out the string's terminating zero. The 23 characters are followed by zero
    // padding up to 42.
    std::copy(kSavedComment, kSavedComment + sizeof kSavedComment - 1, comment.begin());
    bytes.insert(bytes.end(), comment.begin(), comment.end());
    put16(bytes, section.size());
    bytes.insert(bytes.end(), section.begin(), section.end());
    put16(bytes, byteSum(section.data(), section.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows up late is still seen by the test
    // below.
    out.close();
    if (!out) {
        if (error) *error = path.string() + ": cannot be written";
        return result::kNotFound;
    }
    return result::kOk;
}

}  // namespace

// Returns an empty string when a file can be created in dir, otherwise a message. The error_code
// form of status keeps a missing path from throwing.
std::string saveDirProblem(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(dir, ec);
    if (!std::filesystem::exists(st)) return dir + ": no such directory";
    if (!std::filesystem::is_directory(st)) return dir + ": not a directory";
    // Permissions alone do not tell (a read-only mount, root's rights):
    // creating a file does.
    std::string probe = (std::filesystem::path(dir) / ".zq47sim-XXXXXX").string();
    // mkstemp puts the name it chose in place of the six X, so it needs a writable buffer, and the
    // unlink below removes that very file.
    const int fd = mkstemp(probe.data());
    if (fd < 0) return dir + ": cannot be written (" + std::strerror(errno) + ")";
    close(fd);
    unlink(probe.c_str());
    return {};
}

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives a file name stem of at most 8 characters. ASCII letters and digits stay and other bytes
// become underscores, so "A.B" and "A-B" both give "A_B"; saveVarFiles resolves such clashes.
std::string fileBaseFor(const Variable& v) {
    std::string base;
    if (v.name.empty()) {
        base = fixedNameOfType(v.type);
        if (base.empty()) base = "VAR";
    } else {
        for (char c : v.name) {
            unsigned char u = static_cast<unsigned char>(c);
            base.push_back(u < 0x80 && std::isalnum(u) ? c : '_');
        }
    }
    return base.substr(0, 8);
}

// 5x7 glyphs for the default display, one row per byte, bit 4 leftmost.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
};

// Sets the dark pixels of the glyphs and leaves the others as they were. A character takes 6
// pixels, 5 columns and a gap, so "ZQ-47" at x = 4 has its glyphs at 4, 10, 16, 22 and 28. A
// character without a glyph leaves a blank of the same width.
void drawText(DisplayImage& img, int x, int y, std::string_view text) {
    for (char c : text) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != c) continue;
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (g.rows[row] & (0x10 >> col)) setDisplayPixel(img, x + col, y + row, true);
                }
            }
        }
        x += 6;
    }
}

// Bytes outside 0x20 to 0x7E come out in hex, for example 0x05 as \x05, so a name cannot break up
// the line it is shown in.
std::string printable(const std::string& name) {
    std::string s;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            s.push_back(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            s += buf;
        }
    }
    return s;
}

}  // namespace

// A row takes 16 bytes, and the leftmost pixel is the top bit of its byte. For x = 10, y = 2 that
// is byte 16 * 2 + 1 = 33 and mask 0x80 >> 2 = 0x20. Points outside the display read as light.
bool displayPixel(const DisplayImage& image, int x, int y) {
    if (x < 0 || x >= kDisplayWidth || y < 0 || y >= kDisplayHeight) return false;
    return (image[static_cast<size_t>(16 * y + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// Addresses pixels as displayPixel does. Points outside the display are ignored, so drawing code
// may run over the edge.
void setDisplayPixel(DisplayImage& image, int x, int y, bool dark) {
    if (x < 0 || x >= kDisplayWidth || y < 0 || y >= kDisplayHeight) return;
    uint8_t& b = image[static_cast<size_t>(16 * y + x / 8)];
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    b = dark ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

// Takes the exact lower-case words that policyName returns. On false, out keeps its old value.
bool parsePolicy(std::string_view text, Policy& out) {
    if (text == "accept") {
        out = Policy::Accept;
    } else if (text == "skip") {
        out = Policy::Skip;
    } else if (text == "refuse") {
        out = Policy::Refuse;
    } else {
        return false;
    }
    return true;
}

const char* policyName(Policy p) {
    switch (p) {
        case Policy::Accept:
            return "accept";
        case Policy::Skip:
            return "skip";
        case Policy::Refuse:
            return "refuse";
    }
    return "?";
}

// An empty string means that the type has no fixed name; fileBaseFor tests for that and falls back
// to VAR.
const char* fixedNameOfType(uint8_t type) {
    switch (type) {
        case 20:
            return "PRTSCRN";
        case 23:
            return "Func";
        case 24:
            return "Polar";
        case 25:
            return "Param";
        case 26:
            return "DifEq";
        case 27:
            return "ZRCL";
        case 29:
            return "BACKUP";
        default:
            return "";
    }
}

char extensionLetterOfType(uint8_t type) {
    static constexpr char kLetters[] = "NCVVLLMMKKE?SDDDDIP????RRRRR?B";
    // The type is the index into kLetters: type 29 gives B. The - 1 shuts out the terminating
    // zero. A question mark is a gap, as at type 20, and ends in G like the types beyond the
    // string.
    if (type < sizeof kLetters - 1 && kLetters[type] != '?') return kLetters[type];
    return 'G';
}

const char* kindName(ConversationRecord::Kind kind) {
    switch (kind) {
        case ConversationRecord::Kind::Received:
            return "received";
        case ConversationRecord::Kind::ScreenRequest:
            return "screen request";
        case ConversationRecord::Kind::SentVariables:
            return "sent variables";
        case ConversationRecord::Kind::SentBackup:
            return "sent backup";
        case ConversationRecord::Kind::SentScreen:
            return "sent print-screen";
        case ConversationRecord::Kind::Unknown:
            return "unknown";
    }
    return "?";
}

namespace {
const char* resultText(int code) {
    switch (code) {
        case result::kOk:
            return "ok";
        case result::kTimeout:
            return "the program did not answer in time";
        case result::kStopped:
            return "stopped";
        case result::kWrongCommand:
            return "unexpected command";
        case result::kNotFound:
            return "no such variable";
        case result::kBadMachineId:
            return "bad machine id";
        case result::kChecksum:
            return "checksum error";
        case result::kBadPacket:
            return "bad packet";
        case result::kRefused:
            return "refused";
        case result::kSkipped:
            return "skipped";
        case result::kSilenced:
            return "went silent (fault)";
        case result::kNoAnswer:
            return "nobody listening";
        default:
            return "failed";
    }
}

const char* itemText(int outcome, bool receiving) {
    if (outcome == result::kOk) return receiving ? "stored" : "sent";
    return resultText(outcome);
}
}  // namespace

// Builds one line, such as "#3 received: A (type 0) stored, B (type 4) skipped; end of
// transmission". Item outcomes and the status of the whole conversation are separate, so a failed
// conversation can still list stored items.
std::string describeRecord(const ConversationRecord& r) {
    std::string s = "#" + std::to_string(r.number) + " " + kindName(r.kind);
    bool receiving = r.kind == ConversationRecord::Kind::Received;
    for (size_t i = 0; i < r.items.size(); ++i) {
        const ItemRecord& it = r.items[i];
        s += i == 0 ? ": " : ", ";
        std::string name = it.name.empty() ? fixedNameOfType(it.type) : printable(it.name);
        s += name + " (type " + std::to_string(it.type) + ") " + itemText(it.outcome, receiving);
    }
    if (r.backupRestored) s += "; memory replaced";
    if (r.endOfTransmission) s += "; end of transmission";
    if (r.status != 0) s += "; failed: " + std::string(resultText(r.status));
    if (!r.note.empty()) s += " (" + r.note + ")";
    return s;
}

Calculator::Calculator() : display_(defaultDisplay()) {}

// The pointer goes into vars_, so it must not be kept across store, clearMemory or restoreBackup,
// which can move or destroy the variable. Null when no variable has the name.
const Variable* Calculator::find(std::string_view name) const {
    for (const Variable& v : vars_) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// A variable replaces the one in its slot where that stands, or goes to the end, so saved files
// and backups keep the order of first storing. A foreign backup cannot take in a single variable:
// it is dropped, and memory starts again from an empty list.
void Calculator::store(Variable v) {
    foreign_.reset();
    for (Variable& old : vars_) {
        if (sameSlot(old, v)) {
            old = std::move(v);
            return;
        }
    }
    vars_.push_back(std::move(v));
}

// Empties both forms of memory. Policies, display and the conversation count stay.
void Calculator::clearMemory() {
    vars_.clear();
    foreign_.reset();
}

void Calculator::clearPolicies() {
    policy_ = Policy::Accept;
    policyByName_.clear();
}

// A policy set for this very name wins over the general one in policy_.
Policy Calculator::policyFor(std::string_view name) const {
    auto it = policyByName_.find(name);
    return it != policyByName_.end() ? it->second : policy_;
}

// Checks size, signature, length and checksum, then the entries. Memory is touched after the whole
// data section has been parsed, so a rejected file leaves it as it was. Variables are added or
// replace their slots, the later of two duplicates winning, while a backup replaces the whole
// memory.
int Calculator::loadVarFile(const std::string& path, std::string* error) {
    auto fail = [&](int code, const std::string& why) {
        if (error) *error = path + ": " + why;
        return code;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(result::kNotFound, "cannot be opened");
    std::vector<uint8_t> bytes;
    char buf[4096];
    // A short last block makes read report failure, but gcount still holds the bytes that arrived,
    // and the second test keeps them. The limit is tested inside the loop so that a huge file is
    // not read to its end.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        if (bytes.size() > kFileHeadSize + 65535 + 2) return fail(result::kBadPacket, "too large");
    }
    if (in.bad()) return fail(result::kNotFound, "cannot be read");
    if (bytes.size() < kFileHeadSize + 2 ||
        !std::equal(kSignature, kSignature + sizeof kSignature, bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
        return fail(result::kBadPacket, "not a variable file");
    }
    // The length stands at offset 11 + 42 = 53, which the size check above made readable. A
    // 19-byte section needs a file of 55 + 19 + 2 = 76 bytes, with the checksum at offset 74.
    size_t n = get16(bytes.data() + 53);
    if (n == 0) return fail(result::kBadPacket, "no variables");
    if (bytes.size() != n + kFileHeadSize + 2) return fail(result::kBadPacket, "wrong length");
    if (byteSum(bytes.data() + kFileHeadSize, n) != get16(bytes.data() + kFileHeadSize + n)) {
        return fail(result::kBadPacket, "checksum error");
    }
    std::vector<Variable> vars;
    std::optional<Backup> backup;
    std::string why;
    if (!parseDataSection(bytes.data() + kFileHeadSize, n, vars, backup, why)) {
        return fail(result::kBadPacket, why);
    }
    if (backup) {
        // The result can be ignored: on false the backup is in memory too, kept whole in foreign_.
        restoreBackup(*backup);
    } else {
        for (Variable& v : vars) store(std::move(v));
    }
    return result::kOk;
}

// Returns the number of files loaded, or kNotFound when the directory cannot be read. A bad file
// is reported in problems and does not stop the others.
int Calculator::loadDirectory(const std::string& dir, std::vector<std::string>* problems) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry that cannot be looked at (a symlink loop, a dangling
        // link) is no variable file.
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        std::string ext = upper(it->path().extension().string());
        // The extension was put in upper case, so .47n counts too. Backup files are passed over,
        // since loading one would replace what the other files brought in.
        if (ext.size() == 4 && ext.compare(0, 3, ".47") == 0 && ext[3] != 'B') {
            files.push_back(it->path());
        }
    }
    if (ec) {
        if (problems) problems->push_back(dir + ": cannot be read");
        return result::kNotFound;
    }
    // Directory order is unspecified. Sorting settles which file wins when two fill the same slot:
    // the later path.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& f : files) {
        std::string why;
        if (loadVarFile(f.string(), &why) == 0) {
            ++loaded;
        } else if (problems) {
            problems->push_back(why);
        }
    }
    return loaded;
}

// A foreign backup goes into one backup file whatever the layout, as it is not split into
// variables. Empty memory is a success without a file. In a group file the variables share one
// 65535-byte section; separate files have that limit one by one. On failure, files written earlier
// stay and remain listed in written.
int Calculator::saveVarFiles(const std::string& dir, SaveLayout layout,
                             std::vector<std::string>* written, std::string* error) const {
    std::filesystem::path base(dir);
    auto save = [&](const std::string& name, const std::vector<uint8_t>& section) {
        int st = writeFile(base / name, section, error);
        if (st == 0 && written) written->push_back(name);
        return st;
    };
    if (foreign_) {
        std::vector<uint8_t> section;
        appendBackupEntry(section, *foreign_);
        return save("BACKUP.47B", section);
    }
    if (vars_.empty()) return result::kOk;
    if (layout == SaveLayout::GroupFile) {
        std::vector<uint8_t> section;
        for (const Variable& v : vars_) appendEntry(section, v);
        return save("MEMORY.47G", section);
    }
    std::vector<std::string> taken;  // upper-case names already used
    for (const Variable& v : vars_) {
        std::string stem = fileBaseFor(v);
        std::string ext = std::string(".47") + extensionLetterOfType(v.type);
        std::string name = stem + ext;
        // Comparing in upper case keeps "ab" and "AB" of one type apart on a file system that
        // ignores case: the second becomes AB1. The number eats into the stem to hold it at 8
        // characters, so a second ABCDEFGH becomes ABCDEFG1.
        for (int k = 1; std::find(taken.begin(), taken.end(), upper(name)) != taken.end(); ++k) {
            std::string digits = std::to_string(k);
            name = stem.substr(0, 8 - digits.size()) + digits + ext;
        }
        taken.push_back(upper(name));
        std::vector<uint8_t> section;
        appendEntry(section, v);
        int st = save(name, section);
        if (st != 0) return st;
    }
    return result::kOk;
}

DisplayImage Calculator::defaultDisplay() {
    DisplayImage img{};
    for (int x = 0; x < kDisplayWidth; ++x) {
        setDisplayPixel(img, x, 0, true);
        setDisplayPixel(img, x, kDisplayHeight - 1, true);
    }
    for (int y = 0; y < kDisplayHeight; ++y) {
        setDisplayPixel(img, 0, y, true);
        setDisplayPixel(img, kDisplayWidth - 1, y, true);
    }
    drawText(img, 4, 4, "ZQ-47");
    for (int x = 10; x <= 117; ++x) setDisplayPixel(img, x, 40, true);
    for (int y = 14; y <= 60; ++y) setDisplayPixel(img, 64, y, true);
    for (int x = 30; x <= 98; ++x) {
        // The curve is lowest at x = 64 with y = 56. At x = 32 it reaches 56 - 1024 / 24 = 14,
        // level with the top of the vertical axis; at x = 31 it would be 11, and the test below
        // leaves that out.
        int y = 56 - (x - 64) * (x - 64) / 24;
        if (y >= 14) setDisplayPixel(img, x, y, true);
    }
    return img;
}

int Calculator::loadDisplay(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be opened";
        return result::kNotFound;
    }
    // The file is the bare image in displayPixel's layout, without a head. display_ is changed
    // after the size check, so a bad file leaves the old picture.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != kDisplayBytes) {
        if (error) *error = path + ": a display image is exactly 1024 bytes";
        return result::kBadPacket;
    }
    std::copy(bytes.begin(), bytes.end(), display_.begin());
    return result::kOk;
}

// Packs memory in the layout that restoreBackup unpacks; a foreign backup is handed out unchanged.
// One variable "A" with 9 data bytes gives a part 2 of 2 + 1 + 1 + 1 + 2 = 7 bytes and a part 3 of
// 2 + 9 = 11. On kBadPacket, out is left alone.
int Calculator::makeBackup(Backup& out) const {
    if (foreign_) {
        out = *foreign_;
        return result::kOk;
    }
    Backup b;
    b.parts[0].assign(kBackupMagic, kBackupMagic + sizeof kBackupMagic);
    put16(b.parts[1], vars_.size());
    size_t total = 0;
    for (const Variable& v : vars_) {
        b.parts[1].push_back(v.type);
        b.parts[1].push_back(static_cast<uint8_t>(v.name.size()));
        b.parts[1].insert(b.parts[1].end(), v.name.begin(), v.name.end());
        put16(b.parts[1], v.data.size());
        total += v.data.size();
    }
    // Part 3 starts with its own 2-byte total, so 65533 data bytes are the most that fit a 16-bit
    // part length. The limit on part 2 also covers the variable count, because a variable takes at
    // least 4 bytes there.
    if (total > 65533 || b.parts[1].size() > 65535) return result::kBadPacket;
    put16(b.parts[2], total);
    for (const Variable& v : vars_)
        b.parts[2].insert(b.parts[2].end(), v.data.begin(), v.data.end());
    put16(b.header, b.parts[0].size());
    b.header.push_back(kBackupType);
    put16(b.header, b.parts[1].size());
    put16(b.header, b.parts[2].size());
    out = std::move(b);
    return result::kOk;
}

// True means the backup was unpacked into variables. False is no failure: the backup does not fit
// the calculator's own layout, so it replaces memory as a whole and makeBackup gives it back
// unchanged. Variables are collected in a local list first, so a mismatch found halfway leaves no
// partial set behind.
bool Calculator::restoreBackup(const Backup& backup) {
    const auto& p = backup.parts;
    auto foreign = [&] {
        vars_.clear();
        foreign_ = backup;
        return false;
    };
    if (p[0].size() != sizeof kBackupMagic || !std::equal(p[0].begin(), p[0].end(), kBackupMagic) ||
        p[1].size() < 2 || p[2].size() < 2) {
        return foreign();
    }
    size_t count = get16(p[1].data());
    size_t total = get16(p[2].data());
    if (total != p[2].size() - 2) return foreign();
    std::vector<Variable> vars;
    size_t q = 2, dataPos = 2;
    // q walks the descriptions in part 2 while dataPos walks the data in part 3, both starting
    // behind a 2-byte count. For "A" with 9 data bytes, q goes 2, 4, 5, 7 and dataPos goes from 2
    // to 11.
    for (size_t i = 0; i < count; ++i) {
        if (p[1].size() - q < 2) return foreign();
        Variable v;
        v.type = p[1][q];
        size_t nameLen = p[1][q + 1];
        q += 2;
        // The + 2 takes in the data length behind the name, so the get16 below stays inside the
        // part.
        if (nameLen > 8 || p[1].size() - q < nameLen + 2) return foreign();
        v.name.assign(p[1].begin() + static_cast<long>(q),
                      p[1].begin() + static_cast<long>(q + nameLen));
        q += nameLen;
        size_t d = get16(p[1].data() + q);
        q += 2;
        if (p[2].size() - dataPos < d) return foreign();
        v.data.assign(p[2].begin() + static_cast<long>(dataPos),
                      p[2].begin() + static_cast<long>(dataPos + d));
        dataPos += d;
        vars.push_back(std::move(v));
    }
    // Both parts must be used up exactly; leftover bytes count as another layout.
    if (q != p[1].size() || dataPos != p[2].size()) return foreign();
    vars_ = std::move(vars);
    foreign_.reset();
    return true;
}

// Clears the record before filling it, so nothing from an earlier conversation remains. faults_
// gets the same number as the record, which keeps faults in step with the numbers that
// describeRecord prints.
int Calculator::beginConversation(ConversationRecord& record, ConversationRecord::Kind kind) {
    record = ConversationRecord();
    record.kind = kind;
    record.number = ++conversations_;
    faults_.beginConversation(record.number);
    return record.number;
}

}  // namespace zq47
