/*
 * Converts UTF-8 text to one character set, whole or not at all. The constructor opens a single
 * iconv converter, which encode reuses for each text and the destructor closes; for UTF-8 none is
 * opened and text is copied unchanged. That converter carries state even through the const encode,
 * so calls on one object must not overlap.
 */
#include "platform/terminal/locale_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace korvex::platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Ignores case, hyphens and underscores: "utf-8" and "UTF_8" both reduce to "UTF8".
bool namesUtf8(const std::string& name) {
    std::string upper;
    for (char c : name) {
        if (c == '-' || c == '_') continue;
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper == "UTF8";
}

}  // namespace

LocaleCharset::LocaleCharset() : name_("UTF-8") {}

LocaleCharset::LocaleCharset(const std::string& name) : name_(name), utf8_(namesUtf8(name)) {
    if (utf8_) return;
    iconv_t converter = iconv_open(name_.c_str(), "UTF-8");
    if (converter == kNoConverter) {
        // name_ changes too, so that name() reports the set really used. Should this open fail as
        // well, converter_ stays null and encode passes pure ASCII only.
        name_ = "ANSI_X3.4-1968";
        converter = iconv_open(name_.c_str(), "UTF-8");
    }
    if (converter != kNoConverter) converter_ = converter;
}

LocaleCharset::~LocaleCharset() {
    if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

std::string LocaleCharset::environmentCharsetName() {
    // The C library tells the set only of the locale in force: take the
    // environment's for a moment, then put the program's back.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale call may overwrite the string returned.
    const std::string previous = current != nullptr ? current : "C";
    std::string name = "ANSI_X3.4-1968";
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset != nullptr && *codeset != '\0') name = codeset;
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return name;
}

std::optional<std::string> LocaleCharset::encode(std::string_view utf8) const {
    if (utf8_) return std::string(utf8);
    if (converter_ == nullptr) {
        for (char c : utf8) {
            if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        }
        return std::string(utf8);
    }
    const auto converter = static_cast<iconv_t>(converter_);
    // Returns the converter to its initial state, since an earlier text may have failed midway.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string in(utf8);
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // Without //TRANSLIT a character the set lacks stops the conversion
    // (EILSEQ) instead of becoming a guess.
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    // Writes any closing shift sequence a stateful set needs.
    if (iconv(converter, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    // Cuts the unused tail: two bytes in give a buffer of 16, and if one is written, 15 are left
    // and the size becomes 1.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace korvex::platform
