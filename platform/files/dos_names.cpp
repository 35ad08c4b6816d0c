// DOS names on a case-sensitive file system: the 8.3 form used by pattern
// matching, and the case-blind lookup of an existing name.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

namespace korvex::platform {

namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
using Fcb = std::array<char, kBaseLength + kExtensionLength>;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool allowedInName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && c != '*' && c != '?' && c != '/' && c != '.';
}

// The blank-padded 11-character form of a name, or nothing when the name is
// not a DOS name.
std::optional<Fcb> nameForm(const std::string& name) {
    const size_t point = name.find('.');
    const std::string base = name.substr(0, point);
    const std::string ext = point == std::string::npos ? std::string() : name.substr(point + 1);
    if (base.empty() || base.size() > kBaseLength || ext.size() > kExtensionLength) {
        return std::nullopt;
    }
    Fcb form;
    form.fill(' ');
    for (size_t i = 0; i < base.size(); ++i) {
        if (!allowedInName(base[i])) return std::nullopt;
        form[i] = upper(base[i]);
    }
    for (size_t i = 0; i < ext.size(); ++i) {
        if (!allowedInName(ext[i])) return std::nullopt;
        form[kBaseLength + i] = upper(ext[i]);
    }
    return form;
}

// Fills one field of a pattern: "*" turns the rest of the field into "?";
// characters beyond the field's width are dropped.
void fillPatternField(const std::string& text, char* field, size_t width) {
    for (size_t i = 0; i < width && i < text.size(); ++i) {
        if (text[i] == '*') {
            for (size_t j = i; j < width; ++j) field[j] = '?';
            return;
        }
        field[i] = upper(text[i]);
    }
}

Fcb patternForm(const std::string& pattern) {
    Fcb form;
    form.fill(' ');
    const size_t point = pattern.find('.');
    fillPatternField(pattern.substr(0, point), form.data(), kBaseLength);
    if (point != std::string::npos) {
        std::string ext = pattern.substr(point + 1);
        ext = ext.substr(0, ext.find('.'));
        fillPatternField(ext, form.data() + kBaseLength, kExtensionLength);
    }
    return form;
}

}  // namespace

bool dosNameMatches(const std::string& pattern, const std::string& name) {
    const auto form = nameForm(name);
    if (!form) return false;
    const Fcb wanted = patternForm(pattern);
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] != '?' && wanted[i] != (*form)[i]) return false;
    }
    return true;
}

namespace detail {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

void splitDirectory(const std::string& path, std::string& directory, std::string& leaf) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        leaf = path;
    } else {
        directory = slash == 0 ? std::string("/") : path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
}

std::optional<std::string> findCaseBlind(const std::string& name) {
    if (name.empty()) return std::nullopt;
    FileSystem& fs = fileSystem();
    const int savedErrno = errno;
    struct stat st {};
    if (fs.lookAt(name, st, false)) return name;

    std::string directory;
    std::string leaf;
    splitDirectory(name, directory, leaf);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        errno = savedErrno;
        return std::nullopt;
    }

    std::vector<std::string> names;
    const bool listed = fs.list(directory, names);
    errno = savedErrno;
    if (!listed) return std::nullopt;
    // Several entries may differ only in case; take the first in byte order
    // so that the choice does not depend on the directory's order.
    std::optional<std::string> best;
    for (const std::string& entryName : names) {
        if (equalsIgnoringCase(entryName, leaf) && (!best || entryName < *best)) {
            best = entryName;
        }
    }
    if (!best) return std::nullopt;
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? *best : name.substr(0, slash + 1) + *best;
}

}  // namespace detail

}  // namespace korvex::platform
