// The locale's character set: UTF-8 through as it is, other sets through
// iconv, a character the set lacks refused rather than guessed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/locale_charset.h"

namespace korvex {
namespace {

using platform::LocaleCharset;

// Each row builds a converter for one set and compares the bytes it returns. For example, é is two
// bytes in UTF-8 but the single byte E9 in ISO-8859-1.
TEST(LocaleCharset, EncodesWhatTheSetHoldsAndRefusesTheRest) {
    struct Case {
        const char* set;
        const char* utf8;
        const char* encoded;  // nullptr: refused
    } cases[] = {
        {"UTF-8", "θ→é", "θ→é"},
        {"utf8", "θ", "θ"},
        {"ISO-8859-1", "Café ²", "Caf\xE9 \xB2"},
        {"ISO-8859-1", "π", nullptr},
        {"ISO-8859-1", "x\u0304", nullptr},  // x and a combining bar the set lacks
        {"ISO-8859-7", "π", "\xF0"},
        {"ANSI_X3.4-1968", "plain", "plain"},
        {"ANSI_X3.4-1968", "é", nullptr},
        {"ISO-8859-1", "\xC3", nullptr},  // not UTF-8
        {"NO-SUCH-SET", "ascii", "ascii"},
        {"NO-SUCH-SET", "é", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.utf8);
        const LocaleCharset charset(c.set);
        const auto encoded = charset.encode(c.utf8);
        // The null check comes first because comparing a string with a null pointer is undefined.
        if (c.encoded == nullptr) {
            EXPECT_FALSE(encoded.has_value()) << *encoded;
        } else {
            // Stops the test here, so that an empty result is not dereferenced on the next line.
            ASSERT_TRUE(encoded.has_value());
            EXPECT_EQ(*encoded, c.encoded);
        }
    }
    EXPECT_TRUE(LocaleCharset("UTF-8").isUtf8());
    EXPECT_FALSE(LocaleCharset("ISO-8859-1").isUtf8());
    // An unknown set falls back to this one, which is why its rows above pass ASCII and refuse é.
    EXPECT_EQ(LocaleCharset("NO-SUCH-SET").name(), "ANSI_X3.4-1968");
}

TEST(LocaleCharset, TheEnvironmentsSetLeavesTheProgramsLocaleAsItWas) {
    const char* saved = std::getenv("LC_ALL");
    // Copied, because the setenv calls below may invalidate the pointer getenv returned.
    const std::string before = saved != nullptr ? saved : "";
    struct Case {
        const char* locale;
        const char* set;
    } cases[] = {
        {"C.UTF-8", "UTF-8"},
        {"C", "ANSI_X3.4-1968"},
        {"no_SUCH.locale", "ANSI_X3.4-1968"},  // a locale this system lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // LC_ALL outranks LC_CTYPE and LANG, so the row alone decides the locale.
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(LocaleCharset::environmentCharsetName(), c.set);
        // A null locale only queries the current setting.
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    }
    if (saved != nullptr) {
        setenv("LC_ALL", before.c_str(), 1);
    } else {
        // A variable that was unset must not come back as an empty one.
        unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace korvex
