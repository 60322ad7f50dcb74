/*
 * Runs WildcardMatch over one table of texts and masks: * stands for any run of characters, even
 * an empty one, ? for exactly one character, and letter case is ignored only on request.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct TMatchCase {
    const char* Text;
    const char* Mask;
    bool IgnoreCase;
    bool Expected;
};

TEST(WildcardMatch, TableOfCases) {
    // The mask "a*?*c" needs at least one character between a and c, so "abc" fits and "ac" does
    // not. "*abd" on "abcabd" needs a second try: the first "ab" is followed by c, so the star
    // must take "abc".
    const TMatchCase cases[] = {
        {"echo.local", "*.LOCAL", true, true},
        {"echo.local", "*.LOCAL", false, false},
        {"A", "a", false, false},
        {"A", "a", true, true},
        {"", "", false, true},
        {"x", "", false, false},
        {"", "*", false, true},
        {"anything", "*", false, true},
        {"", "?", false, false},
        {"2:460/10", "2:460/1?", false, true},
        {"2:460/19", "2:460/1?", false, true},
        {"2:460/1", "2:460/1?", false, false},
        {"2:460/100", "2:460/1?", false, false},
        {"2:460/55", "2:460/*", false, true},
        {"2:461/55", "2:460/*", false, false},
        {"abcabd", "*abd", false, true},
        {"abc", "a**c", false, true},
        {"abc", "a*?*c", false, true},
        {"ac", "a*?*c", false, false},
        {"RU.FIDO", "RU.*", true, true},
        {"ru.fido", "RU.*", false, false},
        {"\xE0\xE1", "\xC0\xC1", true, false}, // only a to z fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " ~ " + c.Mask);
        EXPECT_EQ(WildcardMatch(c.Text, c.Mask, c.IgnoreCase), c.Expected);
    }
}

} // namespace
