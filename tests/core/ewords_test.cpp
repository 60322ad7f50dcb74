/*
 * Checks how SplitWords cuts a line into words at delimiters outside double quotes and stores them
 * in a Twords that can be used again. A table fixes chosen lines, two tests look at very long
 * lines and at reuse, and the last compares the function with a simple splitter on 20000 generated
 * lines. The result is the index of the last word, so -1 means no word at all. Asking for the word
 * after the last gives an empty string.
 */
#include "config/ewords.h"

#include <gtest/gtest.h>

namespace {

struct TSplitCase {
    const char* Name;
    std::string Line;
    const char* Delims;
    bool Upper;
    bool KeepQuotes;
    std::vector<std::string> Expected;
};

TEST(SplitWords, TableOfLines) {
    const TSplitCase cases[] = {
        {"quoted stretch stays one word, quotes dropped",
         "EchoArea \"My Area\"",
         " \t",
         true,
         false,
         {"ECHOAREA", "My Area"}},
        {"quoted stretch keeps quotes and case",
         "EchoArea \"My Area\"",
         " \t",
         true,
         true,
         {"ECHOAREA", "\"My Area\""}},
        {"two blanks between words", "a  b", " ", false, false, {"a", "b"}},
        {"empty line", "", " ", false, false, {}},
        {"only blanks", "    ", " \t", false, false, {}},
        {"two quotes dropped give no word", "\"\"", " ", false, false, {}},
        {"two quotes kept give one word", "\"\"", " ", false, true, {"\"\""}},
        {"tabs delimit", "a\tb\t\tc", " \t", false, false, {"a", "b", "c"}},
        {"only a to z upper-cased", "ab\xE0z{", " ", true, false, {"AB\xE0Z{"}},
        {"quote inside a word", "-$n\"Local talk\" x", " ", true, true, {"-$N\"Local talk\"", "X"}},
        {"commas as delimiters",
         "[Scheme],\"By links\",Default",
         " ,",
         false,
         false,
         {"[Scheme]", "By links", "Default"}},
    };
    // One record serves all the cases, so words left from a longer line would show in the check
    // past the last word.
    Twords w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int last = SplitWords(c.Line, c.Delims, w, c.Upper, c.KeepQuotes);
        // The size is cast before the subtraction, so an empty table row gives -1.
        ASSERT_EQ(last, static_cast<int>(c.Expected.size()) - 1);
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(w.Word(static_cast<int>(i)), c.Expected[i]);
        }
        EXPECT_EQ(w.Word(last + 1), "");
        if (last < 0) {
            // Words[0] has to exist and be empty even when the line held no word.
            EXPECT_EQ(w.Words[0], "");
        }
    }
}

TEST(SplitWords, KeepsEveryWordBeyond256) {
    std::string line;
    // The blank after w299 starts no further word, so the last index is 299.
    for (int i = 0; i < 300; ++i) {
        line += "w" + std::to_string(i) + " ";
    }
    Twords w;
    ASSERT_EQ(SplitWords(line, " ", w, false), 299);
    EXPECT_EQ(w.Word(299), "w299");
    EXPECT_EQ(w.Word(256), "w256");
}

TEST(SplitWords, ReusedRecordForgetsOldWords) {
    Twords w;
    SplitWords("one two three", " ", w, false);
    SplitWords("x", " ", w, false);
    EXPECT_EQ(w.Last, 0);
    EXPECT_EQ(w.Word(0), "x");
    EXPECT_EQ(w.Word(1), "");
}

} // namespace

namespace {

// The splitter as plainly as it can be said, one character at a time.
int ReferenceSplit(const std::string& line, const std::string& delims,
                   std::vector<std::string>& out, bool upper, bool keepQuotes) {
    out.clear();
    bool inQuotes = false;
    bool newWord = true;
    for (char c : line) {
        // Tested before the quote, so when the quote is itself a delimiter it only parts words and
        // never opens a quoted stretch.
        if (!inQuotes && delims.find(c) != std::string::npos) {
            newWord = true;
            continue;
        }
        if (c == '"') {
            // The state flips before a dropped quote is skipped. Two quotes alone thus give no
            // word when dropped and one when kept.
            inQuotes = !inQuotes;
            if (!keepQuotes) {
                continue;
            }
        }
        // A word begins with its first kept character, so a run of delimiters makes no empty
        // words.
        if (newWord) {
            newWord = false;
            out.emplace_back();
        }
        if (upper && !inQuotes && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        out.back().push_back(c);
    }
    return static_cast<int>(out.size()) - 1;
}

TEST(SplitWords, AgreesWithThePlainRuleOnRandomLines) {
    // The zero byte is a member of the set, not a terminator; sizeof counts all ten characters.
    const char alphabet[] = {'a', 'z', 'B', ' ', '\t', '"', ',', '-', '\xe0', '\0'};
    const std::string delimSets[] = {" \t", " ", " ,", "\""};
    // A fixed start gives the same lines in each run, so a failure can be repeated.
    uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper bits are taken because the low bits of such a generator repeat after short
        // periods.
        return static_cast<unsigned>(state >> 33);
    };
    Twords w;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        size_t len = next() % 24;
        for (size_t k = 0; k < len; ++k) {
            line.push_back(alphabet[next() % sizeof alphabet]);
        }
        const std::string& delims = delimSets[next() % 4];
        bool upper = next() % 2;
        bool keep = next() % 2;
        int last = ReferenceSplit(line, delims, expected, upper, keep);
        ASSERT_EQ(SplitWords(line, delims, w, upper, keep), last) << "line [" << line << "]";
        for (int k = 0; k <= last; ++k) {
            ASSERT_EQ(w.Word(k), expected[static_cast<size_t>(k)]) << "line [" << line << "]";
        }
        ASSERT_EQ(w.Word(last + 1), "");
    }
}

} // namespace
