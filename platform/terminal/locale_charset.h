// The character set of the user's locale, for text the program writes for a
// person to read (korvex show, an exported text file): UTF-8 passes through
// as it is; any other set gets each character it has, and the writer chooses
// a spelling of its own for the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvex::platform {

class LocaleCharset {
  public:
    // UTF-8.
    LocaleCharset();
    // The set named as iconv and nl_langinfo(CODESET) name it ("UTF-8",
    // "ISO-8859-1", "ANSI_X3.4-1968" for ASCII). A name the system does not
    // know gives ASCII, which every set holds.
    explicit LocaleCharset(const std::string& name);
    ~LocaleCharset();
    LocaleCharset(const LocaleCharset&) = delete;
    LocaleCharset& operator=(const LocaleCharset&) = delete;

    // The set of LC_ALL, LC_CTYPE and LANG as the C library reads them; ASCII
    // when they name a locale this system does not have, or the C locale.
    // The program's own locale is left as it was.
    static std::string environmentCharsetName();

    bool isUtf8() const { return utf8_; }
    const std::string& name() const { return name_; }

    // The UTF-8 text in this set; nothing when the set lacks one of its
    // characters (or the text is not UTF-8).
    std::optional<std::string> encode(std::string_view utf8) const;

  private:
    std::string name_;
    bool utf8_ = true;
    void* converter_ = nullptr;  // an iconv_t from UTF-8 to name_
};

}  // namespace korvex::platform
