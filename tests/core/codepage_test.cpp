/*
 * Checks the conversions of TCodePages between an OEM page, an ANSI page and UTF-8, where the two
 * pages are chosen by name when the object is made. One greeting written in four encodings serves
 * as both input and expected output, and tables of cases cover what cannot be converted. Such
 * input does not fail: a question mark takes its place. Only a page name that cannot serve throws,
 * and it does so in the constructor.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// "Привет, мир Ёё" in each encoding.
const std::string HelloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                              "\xD0\xBC\xD0\xB8\xD1\x80 \xD0\x81\xD1\x91";
// The greeting ends in Ё and ё because both pages keep them apart from the other letters, where a
// conversion by a fixed offset would miss them.
const std::string HelloCp866 = "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0 \xF0\xF1";
const std::string HelloCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \xA8\xB8";
const std::string HelloKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2 \xB3\xA3";

// Every Cyrillic letter of CP866 (А to п, р to я, Ё, ё) and where CP1251 keeps it.
std::string Cp866Letters() {
    std::string s;
    // 48 letters here and 18 below, 66 in all. The bytes from 0xB0 to 0xDF between the two runs
    // are box drawing.
    for (int b = 0x80; b <= 0xAF; ++b) {
        s += static_cast<char>(b);
    }
    for (int b = 0xE0; b <= 0xF1; ++b) {
        s += static_cast<char>(b);
    }
    return s;
}

std::string Cp1251Letters() {
    std::string s;
    // The counter is an int because a byte could never pass 0xFF and end the loop. Ё and ё lie
    // outside this run of 64 letters, so the test compares them separately.
    for (int b = 0xC0; b <= 0xFF; ++b) {
        s += static_cast<char>(b);
    }
    return s;
}

TEST(CodePages, DefaultPagesConvertEveryCyrillicLetterBothWays) {
    const TCodePages pages;
    const std::string oem = Cp866Letters();
    const std::string ansi = pages.OemToAnsi(oem);
    // А..п then р..я map onto CP1251's А..я in order; Ё and ё sit apart.
    EXPECT_EQ(ansi.substr(0, 64), Cp1251Letters());
    EXPECT_EQ(ansi.substr(64), "\xA8\xB8");
    EXPECT_EQ(pages.AnsiToOem(ansi), oem);
    EXPECT_EQ(pages.OemToAnsi(HelloCp866), HelloCp1251);
    EXPECT_EQ(pages.AnsiToOem(HelloCp1251), HelloCp866);
}

TEST(CodePages, AsciiAndControlBytesPassUnchanged) {
    // The string includes the zero byte, so a conversion that stopped at it would come back too
    // short.
    std::string ascii;
    for (int b = 0; b < 128; ++b) {
        ascii += static_cast<char>(b);
    }
    const TCodePages pages;
    EXPECT_EQ(pages.OemToAnsi(ascii), ascii);
    EXPECT_EQ(pages.AnsiToOem(ascii), ascii);
    EXPECT_EQ(pages.OemToUtf8(ascii), ascii);
    EXPECT_EQ(pages.Utf8ToAnsi(ascii), ascii);
}

TEST(CodePages, Utf8BothWaysForEachPage) {
    const TCodePages pages("CP866", "CP1251");
    EXPECT_EQ(pages.OemToUtf8(HelloCp866), HelloUtf8);
    EXPECT_EQ(pages.AnsiToUtf8(HelloCp1251), HelloUtf8);
    EXPECT_EQ(pages.Utf8ToOem(HelloUtf8), HelloCp866);
    EXPECT_EQ(pages.Utf8ToAnsi(HelloUtf8), HelloCp1251);
    // Every byte of a page reaches the screen and comes back as itself.
    std::string all;
    // This round trip needs a page where each byte has a character of its own, as in CP866. CP1251
    // would fail it, since its byte 0x98 is undefined and turns into a question mark.
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(pages.Utf8ToOem(pages.OemToUtf8(all)), all);
}

TEST(CodePages, Koi8RAsOemPage) {
    // KOI8-R does not keep the letters in alphabetical order, so this pair passes only if the
    // table follows the page that was named.
    const TCodePages pages("KOI8-R", "CP1251");
    EXPECT_EQ(pages.OemToUtf8(HelloKoi8), HelloUtf8);
    EXPECT_EQ(pages.Utf8ToOem(HelloUtf8), HelloKoi8);
    EXPECT_EQ(pages.OemToAnsi(HelloKoi8), HelloCp1251);
    EXPECT_EQ(pages.AnsiToOem(HelloCp1251), HelloKoi8);
}

TEST(CodePages, WesternPagesByName) {
    const TCodePages pages("CP437", "CP1252");
    // e acute, u umlaut, pound sign.
    EXPECT_EQ(pages.OemToAnsi("\x82\x81\x9C"), "\xE9\xFC\xA3");
    EXPECT_EQ(pages.OemToUtf8("\x82"), "\xC3\xA9");
    // À tells the two OEM pages apart: CP850 has it at 0xB7, CP437 lacks it.
    const TCodePages latin("CP850", "CP1252");
    EXPECT_EQ(latin.AnsiToOem("\xE9\xC0"), "\x82\xB7"); // é, À
}

// The passes of a save make their tables on several threads at once, each page read once for the
// process and then shared.
TEST(CodePages, MadeOnSeveralThreadsAtOnce) {
    // Both vectors get their full size before the threads start. Each thread then writes one
    // element of its own, even numbers in koi8 and odd ones in cp866, so no lock is needed.
    std::vector<std::string> koi8(8), cp866(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < koi8.size(); ++i) {
        // i is captured by value because the loop goes on changing it. The vectors are captured by
        // reference and have to outlive the threads, which the joins below ensure.
        threads.emplace_back([&, i] {
            const TCodePages pages(i % 2 == 0 ? "KOI8-R" : "CP866", "CP1251");
            (i % 2 == 0 ? koi8 : cp866)[i] = pages.AnsiToOem(HelloCp1251);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < koi8.size(); ++i) {
        EXPECT_EQ(i % 2 == 0 ? koi8[i] : cp866[i], i % 2 == 0 ? HelloKoi8 : HelloCp866) << i;
    }
}

struct TMissingCase {
    const char* Name;
    const char* Oem;
    const char* Ansi;
    std::string Input;
    bool FromOem; // OemToAnsi, else AnsiToOem
    std::string Expected;
};

TEST(CodePages, CharacterTheTargetLacksBecomesQuestionMark) {
    const TMissingCase cases[] = {
        {"box drawing has no CP1251 form", "CP866", "CP1251", "a\xB3\xC4z", true, "a??z"},
        {"euro sign has no CP866 form", "CP866", "CP1251", "\x88", false, "?"},
        {"Cyrillic has no CP1252 form", "CP866", "CP1252", "\x80\xA0", true, "??"},
        {"byte the source page leaves undefined", "CP866", "CP1251", "\x98", false, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCodePages pages(c.Oem, c.Ansi);
        EXPECT_EQ(c.FromOem ? pages.OemToAnsi(c.Input) : pages.AnsiToOem(c.Input), c.Expected);
    }
    const TCodePages western("CP437", "CP1252");
    EXPECT_EQ(western.AnsiToUtf8("x\x81y"), "x?y"); // 0x81 means nothing in CP1252
    const TCodePages defaults;
    // A well-formed character counts once however many bytes it takes: the three bytes of the euro
    // sign give one mark. Malformed input is counted by the byte, as the next test shows.
    EXPECT_EQ(defaults.Utf8ToOem("\xE2\x82\xAC 5"), "? 5");  // euro sign
    EXPECT_EQ(defaults.Utf8ToAnsi("\xF0\x9F\x98\x80"), "?"); // one character, one "?"
}

struct TBadUtf8Case {
    const char* Name;
    std::string Input;
    std::string Expected;
};

TEST(CodePages, InvalidUtf8GivesOneQuestionMarkPerBadByte) {
    // Some literals are split because a hex escape takes in all the hex digits after it: "\xFFb"
    // would be read as one number. The overlong forms would both decode to a slash, and the last
    // bytes but one to U+110000. Reading resumes at the byte after a bad one, so the "A" after a
    // lone 0xD0 survives.
    const TBadUtf8Case cases[] = {
        {"byte that never starts a sequence",
         "a\xFF"
         "b",
         "a?b"},
        {"stray continuation byte",
         "A\x80"
         "B",
         "A?B"},
        {"sequence cut short at the end", "x\xD0", "x?"},
        {"three-byte sequence cut short", "\xE2\x82", "??"},
        {"sequence broken by ASCII",
         "\xD0"
         "A",
         "?A"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"surrogate half", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"valid letter after a bad byte", "\xFF\xD0\x9F", "?\x8F"},
    };
    const TCodePages pages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(pages.Utf8ToOem(c.Input), c.Expected);
    }
}

TEST(CodePages, PageThatCannotServeIsRefusedByName) {
    // The UTF encodings and CP932 are real, but they use more than one byte for some characters,
    // which a table of single bytes cannot hold.
    const char* names[] = {"NO-SUCH-PAGE", "UTF-8", "UTF-16", "CP932", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The message is checked as well as the type, hence the explicit try: it has to quote the
        // refused name.
        try {
            TCodePages oem(name, "CP1251");
            ADD_FAILURE() << "accepted as OEM page";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""),
                      std::string::npos)
                << e.what();
        }
        // The OEM name is a good one here, so the refusal can only come from the ANSI name.
        EXPECT_THROW(TCodePages("CP866", name), std::invalid_argument);
    }
}

} // namespace
