#include "varfile/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

// The signature, the comment, N and the first entry's header up to an
// 8-character name.
constexpr long kProbeMinimum = 68;
constexpr int kCountedKinds = 18;

// A name the list can show and open again: a base name of 1 to 8 characters,
// one point and an extension of exactly three characters.
bool hasDosForm(const std::string& name) {
    const size_t point = name.find('.');
    if (point == std::string::npos || point == 0 || point > 8) return false;
    if (name.find('.', point + 1) != std::string::npos) return false;
    return name.size() - point - 1 == 3;
}

using platform::diskCall;
using platform::OnDiskError;

int compareNames(const char* a, const char* b) {
    return std::strcmp(a, b);  // byte order: strcmp compares as unsigned char
}

// Selection sort by kind, then by display name within each kind's run.
void sortRows(Catalogue& rows, const int16_t (&perKind)[kCountedKinds]) {
    const int count = static_cast<int>(rows.size());
    auto at = [&rows](int i) -> FileListEntry& { return rows[static_cast<size_t>(i)].entry; };
    auto swapRows = [&rows](int a, int b) {
        std::swap(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
    };
    for (int i = 0; i < count - 1; ++i) {
        int best = i + 1;
        for (int j = i + 2; j < count; ++j) {
            if (at(j).kind < at(best).kind) best = j;
        }
        if (at(best).kind < at(i).kind) swapRows(i, best);
    }
    int start = 0;
    for (int k = 0; k < kCountedKinds; ++k) {
        const int end = start + perKind[k];
        for (int i = start; i < end - 1; ++i) {
            int best = i + 1;
            for (int j = i + 2; j < end; ++j) {
                if (compareNames(at(j).displayName, at(best).displayName) < 0) best = j;
            }
            if (compareNames(at(best).displayName, at(i).displayName) < 0) swapRows(i, best);
        }
        start = end;
    }
}

// Starts or continues the directory search, asking Retry or Cancel after a
// device failure. 1 found, 0 at the end, -1 cancelled.
int findFile(bool first, const std::string& pattern, platform::FindData& found,
             platform::FindSearch& state) {
    const auto ok = diskCall(OnDiskError::kRetryOrCancel, [&] {
        return first ? platform::dosFindFirst(pattern, found, state, platform::FindFor::Reading)
                     : platform::dosFindNext(found, state);
    });
    if (ok.cancelled) {
        platform::dosFindClose(state);
        return -1;
    }
    return ok.value ? 1 : 0;
}

}  // namespace

void splitFileName(const std::string& name, std::string& baseName, std::string& extension) {
    const size_t point = name.find('.');
    if (point == 0) {
        baseName = ".";
    } else {
        baseName =
            name.substr(0, std::min<size_t>(point == std::string::npos ? name.size() : point, 8));
    }
    extension = point == std::string::npos ? std::string() : name.substr(point + 1, 3);
}

bool extensionMatchesKind(const std::string& extension, FileKind kind) {
    if (kind >= kind::kLcd) return true;
    const char letter = extensionLetter(kind);
    if (letter == 0 || extension.size() != 3) return false;
    return extension[0] == '4' && extension[1] == '7' &&
           std::toupper(static_cast<unsigned char>(extension[2])) == letter;
}

FileKind probeKind(const uint8_t* probe, long got, long fileSize, const std::string& name) {
    if (got < kProbeMinimum) return kind::kNone;
    const long n = readWord(probe + kDataLengthOffset);
    if (fileSize != n + static_cast<long>(kFileOverhead) ||
        std::memcmp(probe, fileSignature(), kSignatureSize) != 0) {
        return kind::kNone;
    }
    // A first entry without a kind keeps a file out of every list, also when
    // its extension would make it a group file.
    if (kindOfVarType(probe[59]) == kind::kNone) return kind::kNone;
    const FileKind k = kindOfFile(name, probe[59]);
    // A single display image has no extension of its own and no place in a
    // list.
    return kindValue(k) < kCountedKinds ? k : kind::kNone;
}

namespace {

// Searches the current directory and hands each row that passes the filter
// to take, with its comment, in the order the search finds them, until take
// returns false. False when the user cancelled a disk error.
template <typename Take>
bool scanRows(ScanFilter filter, Take take) {
    const char* pattern = filter == kFilterBackup    ? "*.47B"
                          : filter == kFilterGrouped ? "*.47G"
                                                     : "*.47?";
    platform::FindData found;
    platform::FindSearch state;
    int more = findFile(true, pattern, found, state);
    while (more > 0) {
        std::string baseName, extension;
        splitFileName(found.name, baseName, extension);
        uint8_t probe[kProbeSize] = {};
        long probed = -1;
        bool keep = hasDosForm(found.name);
        if (keep) {
            // A file that cannot be opened is left out of the list without a
            // word; a failure behind the open ends the scan. A file costs the
            // search's open and look, a read and a close.
            auto opened = platform::diskOpenFound(state.get(), found, OnDiskError::kReportNothing);
            platform::FileHandle& h = opened.value;
            keep = h != platform::kNoFile;
            if (keep) {
                const auto got = diskCall(OnDiskError::kReportNothing,
                                          [&] { return platform::dosRead(h, probe, kProbeSize); });
                const auto closed =
                    diskCall(OnDiskError::kReportNothing, [&] { return platform::dosClose(h); });
                if (got.cancelled || closed.cancelled) {
                    platform::promptDiskError(OnDiskError::kCancelOnly);
                    platform::dosFindClose(state);
                    return false;
                }
                probed = got.value;
            }
        }
        const FileKind k = keep ? probeKind(probe, probed, found.size, found.name) : kind::kNone;
        keep = k != kind::kNone;
        if (keep) {
            keep = filter == kFilterAll
                       ? extensionMatchesKind(extension, k)
                       : k == (filter == kFilterBackup ? kind::kBackup : kind::kGrouped);
        }
        if (keep) {
            CatalogueRow row{};
            std::memcpy(row.comment, probe + kCommentOffset, kCommentSize);
            row.comment[kCommentSize] = 0;
            if (k == kind::kBackup || k == kind::kGrouped) {
                std::strncpy(row.entry.displayName, baseName.c_str(), 8);
            } else {
                const size_t len = std::min<size_t>(probe[60], 8);
                std::memcpy(row.entry.displayName, probe + 61, len);
            }
            row.entry.kind = k;
            row.entry.include = 0;
            std::strncpy(row.entry.fileName, baseName.c_str(), 8);
            // hasDosForm bounds the name to 12 characters.
            std::strncpy(row.entry.diskName, found.name.c_str(), sizeof row.entry.diskName - 1);
            if (!take(row)) {
                platform::dosFindClose(state);
                return true;
            }
        }
        more = findFile(false, pattern, found, state);
    }
    return more == 0;
}

// The order of the file lists: by kind, then by display name (in byte order
// up to its end, as compareNames), rows alike in both by their names on disk,
// so that the listing is the same whatever order the directory gives. The
// rows come in the search's order, which is that of their names on disk
// (byte order), so a row's place stands in for its name; the rest is packed
// into two words, so that comparing two rows is comparing two numbers.
void sortForListing(std::vector<CatalogueRow>& rows) {
    struct Key {
        uint64_t high;  // kind, display name bytes 0-6
        uint64_t low;   // display name bytes 7-8, place
        bool operator<(const Key& other) const {
            return high != other.high ? high < other.high : low < other.low;
        }
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t place = 0; place < rows.size(); ++place) {
        const FileListEntry& entry = rows[place].entry;
        uint8_t name[9] = {};
        for (size_t i = 0; i < sizeof name && entry.displayName[i] != 0; ++i)
            name[i] = static_cast<uint8_t>(entry.displayName[i]);
        uint64_t high = static_cast<uint8_t>(kindValue(entry.kind) + 1);
        for (size_t i = 0; i < 7; ++i) high = high << 8 | name[i];
        const uint64_t low = uint64_t{name[7]} << 56 | uint64_t{name[8]} << 48 | place;
        keys.push_back({high, low});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<CatalogueRow> sorted;
    sorted.reserve(rows.size());
    for (const Key& key : keys) sorted.push_back(rows[key.low & 0xFFFFFFFFFFFF]);
    rows.swap(sorted);
}

}  // namespace

int16_t scanVarFiles(ScanFilter filter, Catalogue& catalogue) {
    int16_t perKind[kCountedKinds] = {};
    catalogue.clear();
    const bool scanned = scanRows(filter, [&](const CatalogueRow& row) {
        catalogue.push_back(row);
        ++perKind[kindValue(row.entry.kind)];
        return catalogue.size() < static_cast<size_t>(kMaxListRows);
    });
    if (!scanned) {
        catalogue.clear();
        return -1;
    }
    sortRows(catalogue, perKind);
    return static_cast<int16_t>(catalogue.size());
}

bool scanWholeCatalogue(ScanFilter filter, std::vector<CatalogueRow>& rows) {
    rows.clear();
    if (!scanRows(filter, [&](const CatalogueRow& row) {
            rows.push_back(row);
            return true;
        })) {
        return false;
    }
    sortForListing(rows);
    return true;
}

}  // namespace korvex::varfile
