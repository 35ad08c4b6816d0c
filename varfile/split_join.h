// Group files taken apart into single-variable files and put together again:
// the variables are carried as their entry bytes, unchanged; the files around
// them are written by the store (store_engine.h) with the default comment of
// their kind. Bytes in, entries and file names out; nothing here touches a
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "types/var_types.h"

namespace korvex::varfile {

// The most variables one group file takes: with its separator and group rows
// they fill a status list.
constexpr size_t kMaxGroupVariables = 1497;

// A file base name for a variable's name (its calculator characters): at
// most 8 characters, ASCII letters and digits as they are, every other
// character as "_"; "VAR" for a name without any character.
std::string fileBaseForName(std::span<const uint8_t> name);

// One variable of a data section.
struct EntryPart {
    size_t offset = 0;  // of the entry inside the data section
    size_t size = 0;    // H + D + 4
    VarType type = 0;
    std::string name;  // calculator characters, empty for a print-screen image
};

// The entries of a data section of n bytes that checkEntryChain accepts, in
// order; a backup section is its one entry.
std::vector<EntryPart> entryParts(const uint8_t* data, size_t n);

// The single-variable file a variable goes to: its base name and the
// extension of its kind. Empty for a type without a single-variable file (a
// print-screen image, a backup, a code without a kind).
std::string singleFileName(const EntryPart& part);

enum class JoinProblem : uint8_t {
    None,
    NameTwice,         // two variables of one name
    TooManyVariables,  // more than kMaxGroupVariables
    TooLarge,          // the file would be 43000 bytes or more
    NotVariables,      // a backup, which belongs in no group
};

struct JoinResult {
    JoinProblem problem = JoinProblem::None;
    std::string name;  // NameTwice: the name (calculator characters)
    size_t variables = 0;
    std::vector<uint8_t> data;  // the data section of the group, when None
};

// The data section of one group file of every variable of the sections, in
// order (each as entryParts reads it). Names are compared exactly; a
// print-screen image has none and never clashes.
JoinResult joinDataSections(const std::vector<std::vector<uint8_t>>& sections);

}  // namespace korvex::varfile
