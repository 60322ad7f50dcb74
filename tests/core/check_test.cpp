// The configuration check: which area each finding is about.
#include "config/check.h"

#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/ewords.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The EchoArea statements of a SqaFix set found the plain way: every line's first two words
// split into words of their own, up to a comment that begins among them, the keyword
// compared without case.
std::vector<TSqaFixStatement> SplitSqaFixStatements(const TSettings& settings) {
    TCfgFiles cfg(settings.Config.SqaFixConfig, 0, 1, ".bak");
    // The reader is told both comment characters, and the quotes stay in the text because a quote
    // is part of the tag: the first test expects "tag x" back with its quotes on.
    cfg.CommentChars = "%;";
    cfg.KeepQuotes = true;
    std::vector<TSqaFixStatement> statements;
    Twords words;
    std::string line;
    while (cfg.ReadLine(line)) {
        // Only the keyword and the tag matter here, so the line is cut after its second word. head
        // is a view into line and holds only until the next ReadLine.
        std::string_view head = std::string_view(line).substr(0, PrefixOfWords(line, 2));
        // A comment character counts where a word begins: "EchoArea ;TWELVE" is left with no tag,
        // while "seven%x" and "NINE;" keep theirs whole. The min keeps the cut within head.
        head = head.substr(0, std::min(head.size(), SqaFixCommentStart(head)));
        // The result of the split is tested first, so that Word(0) is asked for only when a word
        // was found. This split raises the case, which lets "echoarea" match.
        if (SplitWords(head, " \t", words, true, true) >= 0 && words.Word(0) == "ECHOAREA") {
            // The tag as written: split again, its letter case kept.
            SplitWords(head, " \t", words, false, true);
            statements.push_back({cfg.CurrentFile, cfg.CurrentLine, words.Word(1)});
        }
    }
    return statements;
}

// "file:line: [tag]" for each statement.
std::vector<std::string> Lines(const std::vector<TSqaFixStatement>& statements) {
    // Plain strings let a failed comparison print every statement, and the brackets make an empty
    // tag visible.
    std::vector<std::string> lines;
    for (const TSqaFixStatement& s : statements) {
        lines.push_back(s.FileName + ":" + std::to_string(s.Line) + ": [" + s.Tag + "]");
    }
    return lines;
}

TEST(SqaFixStatements, EachEchoAreaLineWithItsTagAsWritten) {
    TTempDir dir;
    TSettings settings;
    settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", "% the main file\r\n"
                                                           "EchoArea ONE G \"One\" 2:5020/1\r\n"
                                                           "\r\n"
                                                           "  echoarea\tTwo\r\n"
                                                           "Include sqaecho.cfg\r\n"
                                                           "EchoArea \"THREE x\"y G\r\n"
                                                           "EchoArea \"tag x\" G\r\n"
                                                           "EchoAreaX FOUR\r\n"
                                                           "EchoArea\"\" FIVE\r\n"
                                                           "Echo Area SIX\r\n"
                                                           "EchoArea");
    dir.Write("sqaecho.cfg",
              "; the include file\nEchoArea seven%x G\n%EchoArea EIGHT\n"
              "EchoArea NINE; G\nEchoArea \"TEN\nEchoArea\t%ELEVEN G\nEchoArea ;TWELVE\n");
    const std::string main = settings.Config.SqaFixConfig;
    const std::string inc = dir.File("sqaecho.cfg");
    const std::vector<std::string> expected = {
        main + ":2: [ONE]",       main + ":4: [Two]",  main + ":6: [\"THREE x\"y]",
        main + ":7: [\"tag x\"]", main + ":11: []",    inc + ":2: [seven%x]",
        inc + ":4: [NINE;]",      inc + ":5: [\"TEN]", inc + ":6: []",
        inc + ":7: []",
    };
    EXPECT_EQ(Lines(SqaFixStatements(settings)), expected);
    // The plain split has to meet the handwritten list too, since the random test below takes it
    // as the reference.
    EXPECT_EQ(Lines(SplitSqaFixStatements(settings)), expected);
}

// Random lines of the words, blanks, quotes and comment characters that matter (most of them
// beginning with a keyword, and runs of letters as long as a tag gets), in a main file and an
// include file: the statements found are those of the plain split.
TEST(SqaFixStatements, AsThePlainSplitFindsThem) {
    // Besides the keyword in three letter cases, these are words one step away from it: longer,
    // shorter, quoted or with a comment character attached.
    const char* const keywords[] = {"EchoArea",     "echoAREA",  "ECHOAREA",
                                    "EchoAreas",    "Echo",      "EchoAre",
                                    "\"EchoArea\"", "EchoArea;", "DefaultAreaFlags"};
    const char* const pieces[] = {" ", " ", "\t", "\"",       "\" ", " \"",
                                  ";", "%", "G",  "2:5020/1", "\xc4"};
    // The fixed seed makes a failing round come back in the next run of the same build.
    std::mt19937 random(16);
    auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    TTempDir dir;
    TSettings settings;
    for (int round = 0; round < 40; ++round) {
        std::string files[2];
        for (std::string& text : files) {
            const size_t lines = pick(60);
            for (size_t l = 0; l < lines; ++l) {
                text += std::string(pick(3), pick(2) == 0 ? ' ' : '\t');
                // Four lines in five begin with a keyword. No blank is added after it, so the next
                // piece may join it and turn "EchoArea" into "EchoAreaG".
                if (pick(5) != 0) {
                    text += keywords[pick(std::size(keywords))];
                }
                const size_t count = pick(9);
                for (size_t w = 0; w < count; ++w) {
                    if (pick(3) == 0) {
                        // One letter repeated 1 to 20 times; pick(6) covers the six characters and
                        // leaves out the closing zero.
                        text += std::string(1 + pick(20), "aBc.Z9"[pick(6)]);
                    } else {
                        text += pieces[pick(std::size(pieces))];
                    }
                }
                text += pick(4) == 0 ? "\r\n" : "\n";
            }
        }
        // Each random line ends in a newline, so the Include stands on a line of its own whatever
        // came before.
        files[0] += "Include inc.cfg\n";
        settings.Config.SqaFixConfig = dir.Write("main.cfg", files[0]);
        dir.Write("inc.cfg", files[1]);
        SCOPED_TRACE(files[0] + "--- inc.cfg\n" + files[1]);
        ASSERT_EQ(Lines(SqaFixStatements(settings)), Lines(SplitSqaFixStatements(settings)));
    }
}

TEST(CheckConfiguration, EachFindingNamesTheAreaOfItsStatement) {
    TTempDir dir;
    std::string words;
    // With "EchoArea c /c -$" in front, these 124 numbers make the line of 128 words that a
    // finding below reports.
    for (int i = 0; i < 124; ++i) {
        words += " " + std::to_string(i + 1);
    }
    const std::string longPath = "/var/spool/fido/" + std::string(48, 'p'); // 64 characters
    const std::string sq = dir.Write("sq.cfg", "Address 2:5020/1\n"
                                               "EchoArea A /a -$ 2:5020/10 10 -u2:5020/11\n"
                                               "EchoArea B " +
                                                   longPath +
                                                   " -$mMANY 2:5020/2\n"
                                                   "EchoArea c /c -$" +
                                                   words + "\n; " + std::string(4094, 'x') +
                                                   "\n"
                                                   "EchoArea E /e -$\n");
    // Tags a and C differ from the Squish file's only in letter case and must pair up without a
    // finding. D stands only here and E only in the Squish file, so each gives one.
    const std::string sf = dir.Write(
        "sf.cfg", "EchoArea a G 2:5020/12\nEchoArea B G\nEchoArea C G\nEchoArea D G\nEchoArea\n");
    TSettings settings;
    settings.Config.SquishConfig = sq;
    settings.Config.SqaFixConfig = sf;
    settings.SqaFixPresent = true;
    Datas d;
    TScriptedHost host;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);

    struct TExpected {
        std::string File;
        int Line;
        const char* Starts; // the finding's text begins so
        const char* Area;
    };
    const TExpected expected[] = {
        {sq, 3, "Area B: \"-$mMANY\"", "B"},                 // a reading notice
        {sq, 2, "area A: -u2:5020/11: an option word", "A"}, // the two readers disagree
        {sq, 3, "word of 64 characters", "B"},               // a line the tosser cuts
        {sq, 4, "line of 128 words", "C"},                   // the tag as the table holds it
        {sq, 5, "line of 4096 characters", ""},              // a comment: no area
        {sq, 2, "node 10 (2:5020/10) stands twice", "A"},    // about the area record
        {sq, 2, "update node 2:5020/11", "A"},               //
        {sq, 6, "orphaned echo E", "E"},                     //
        {sf, 4, "SqaFix statement for D", "D"},              // an area the table lacks
        {sf, 5, "SqaFix statement names no area", ""},       // no tag at all
        {sq, 6, "echo area E has no SqaFix", "E"},           //
    };
    const std::vector<TFinding> findings = CheckConfiguration(d, settings);
    // The loop indexes expected by the position of a finding, so a different count has to end the
    // test here.
    ASSERT_EQ(findings.size(), std::size(expected));
    for (size_t i = 0; i < findings.size(); ++i) {
        SCOPED_TRACE(FindingLine(findings[i]));
        EXPECT_EQ(findings[i].FileName, expected[i].File);
        EXPECT_EQ(findings[i].Line, expected[i].Line);
        // rfind with position 0 looks only at the beginning of the text, so the rest of the
        // wording is free to change.
        EXPECT_EQ(findings[i].Text.rfind(expected[i].Starts, 0), 0u);
        EXPECT_EQ(findings[i].Area, expected[i].Area);
    }
}

} // namespace
