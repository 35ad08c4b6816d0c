/*
 * Takes data sections apart into entries and builds one group section from several. entryParts
 * validates a section and lists where each entry lies. singleFileName names the file for one such
 * part, and joinDataSections copies the parts' bytes one behind the other while it checks names,
 * count and size.
 */
#include "varfile/split_join.h"

#include <set>

#include "varfile/var_file.h"

namespace korvex::varfile {

std::string fileBaseForName(std::span<const uint8_t> name) {
    std::string base;
    for (const uint8_t c : name) {
        if (base.size() == kMaxNameLength) break;
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Different names can end up with the same base, since all other characters become one and
        // the same underscore.
        base += plain ? static_cast<char>(c) : '_';
    }
    return base.empty() ? std::string("VAR") : base;
}

std::vector<EntryPart> entryParts(const uint8_t* data, size_t n) {
    std::vector<EntryPart> parts;
    // An empty list means the section was refused. The check also ensures that byte 4 exists and
    // that the steps by entry.size() below end exactly at n.
    if (!checkEntryChain(data, n)) return parts;
    if (data[4] == vartype::kBackup) {
        // A backup has three length-prefixed parts behind its header, so it is taken whole instead
        // of being stepped through like the others.
        parts.push_back({0, n, vartype::kBackup, {}});
        return parts;
    }
    size_t offset = 0;
    while (offset < n) {
        const VarEntry entry(data + offset);
        parts.push_back({offset, entry.size(), entry.type(), entry.nameText()});
        offset += entry.size();
    }
    return parts;
}

std::string singleFileName(const EntryPart& part) {
    const FileKind kind = kindOfVarType(part.type);
    if (kind == kind::kNone || kind == kind::kBackup || extensionLetter(kind) == 0) return {};
    const auto* name = reinterpret_cast<const uint8_t*>(part.name.data());
    return varFileName(fileBaseForName({name, part.name.size()}), kind);
}

JoinResult joinDataSections(const std::vector<std::vector<uint8_t>>& sections) {
    JoinResult result;
    std::set<std::string> names;
    for (const std::vector<uint8_t>& section : sections) {
        for (const EntryPart& part : entryParts(section.data(), section.size())) {
            if (part.type == vartype::kBackup) {
                result.problem = JoinProblem::NotVariables;
                return result;
            }
            // The set spans all sections, so a name is caught when it comes back in the same
            // section or in a later one.
            if (!part.name.empty() && !names.insert(part.name).second) {
                result.problem = JoinProblem::NameTwice;
                result.name = part.name;
                return result;
            }
            // Counted before the test, so variables is 1498 when a group is refused for its count.
            if (++result.variables > kMaxGroupVariables) {
                result.problem = JoinProblem::TooManyVariables;
                return result;
            }
            // The same limit as in checkVarFileImage, which would refuse to read back a file of
            // this size.
            if (result.data.size() + part.size + kFileOverhead >= kFileBufferSize) {
                result.problem = JoinProblem::TooLarge;
                return result;
            }
            const auto first = section.begin() + static_cast<std::ptrdiff_t>(part.offset);
            result.data.insert(result.data.end(), first,
                               first + static_cast<std::ptrdiff_t>(part.size));
        }
    }
    return result;
}

}  // namespace korvex::varfile
