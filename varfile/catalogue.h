// The file catalogue: the variable files of one sort in the current (data)
// directory, each checked cheaply from its first bytes, in a sorted table of
// rows, each with its comment, that the screen which lists them owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/list_rows.h"
#include "types/var_types.h"

namespace korvex::varfile {

struct FileListEntry {
    FileKind kind;
    uint8_t include;       // 0 not marked, 0xFF marked for the next action
    char fileName[9];      // base name, zero-terminated
    char diskName[13];     // the name exactly as found on disk, zero-terminated; the
                           // file to open again, also when names differ only in case
    char displayName[10];  // first variable's name, or the base name for groups and backups
};

// One row of a listing: the row as the file lists hold it and its comment
// (42 bytes and a zero).
struct CatalogueRow {
    FileListEntry entry;
    char comment[43];
};

// The rows of one scan, in their order.
using Catalogue = std::vector<CatalogueRow>;

// Fills catalogue with the files that pass the filter, at most kMaxListRows,
// sorted by kind and then by display name. The number of rows, or -1 when the
// user cancelled a disk error (catalogue is empty then).
int16_t scanVarFiles(ScanFilter filter, Catalogue& catalogue);

// Every file that passes the filter, as scanVarFiles judges them but without
// its limit of kMaxListRows, sorted in the same order. False when the user
// cancelled a disk error.
bool scanWholeCatalogue(ScanFilter filter, std::vector<CatalogueRow>& rows);

// The first bytes of a file as the scan judges them: probe holds the got
// bytes read from its start (at most 69, the rest zero), fileSize is its
// length and name its name on disk. The kind of the file's list row, or
// kind::kNone when the file is left out: fewer than 68 bytes read, a length
// that is not N + 57, a wrong signature, a first entry without a kind, or a
// single display image.
FileKind probeKind(const uint8_t* probe, long got, long fileSize, const std::string& name);
constexpr long kProbeSize = 69;

// The characters before the first point (at most 8; a name that begins with a
// point gives "."), and the up to three characters after it.
void splitFileName(const std::string& name, std::string& baseName, std::string& extension);

// True when the extension is "47" and the kind's letter, in any case; kinds 18
// and above match any extension.
bool extensionMatchesKind(const std::string& extension, FileKind kind);

}  // namespace korvex::varfile
