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
        {"quoted stretch stays one word, quotes dropped", "EchoArea \"My Area\"", " \t", true,
         false, {"ECHOAREA", "My Area"}},
        {"quoted stretch keeps quotes and case", "EchoArea \"My Area\"", " \t", true, true,
         {"ECHOAREA", "\"My Area\""}},
        {"two blanks between words", "a  b", " ", false, false, {"a", "b"}},
        {"empty line", "", " ", false, false, {}},
        {"only blanks", "    ", " \t", false, false, {}},
        {"two quotes dropped give no word", "\"\"", " ", false, false, {}},
        {"two quotes kept give one word", "\"\"", " ", false, true, {"\"\""}},
        {"tabs delimit", "a\tb\t\tc", " \t", false, false, {"a", "b", "c"}},
        {"only a to z upper-cased", "ab\xE0z{", " ", true, false, {"AB\xE0Z{"}},
        {"quote inside a word", "-$n\"Local talk\" x", " ", true, true,
         {"-$N\"Local talk\"", "X"}},
        {"commas as delimiters", "[Scheme],\"By links\",Default", " ,", false, false,
         {"[Scheme]", "By links", "Default"}},
    };
    Twords w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int last = SplitWords(c.Line, c.Delims, w, c.Upper, c.KeepQuotes);
        ASSERT_EQ(last, static_cast<int>(c.Expected.size()) - 1);
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(w.Word(static_cast<int>(i)), c.Expected[i]);
        }
        EXPECT_EQ(w.Word(last + 1), "");
        if (last < 0) {
            EXPECT_EQ(w.Words[0], "");
        }
    }
}

TEST(SplitWords, KeepsEveryWordBeyond256) {
    std::string line;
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
