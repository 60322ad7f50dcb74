/*
 * Tests of how a Squish configuration becomes areas, addresses and notices. Most write a short
 * text to a temporary folder, let ReadSquishConfig fill a Datas from it and compare the areas and
 * notices with a table row. Table loops that share one Datas call FreeAreas before each case, as a
 * reading adds to the areas held. The line splitter is compared with a plain byte-by-byte split.
 * The random tests at the end build whole configurations from fixed seeds and compare the node
 * lists with a small model of the tosser, TosserReading against HeldMeaning, or check that odd
 * bytes do no harm.
 */
#include "config/squish.h"

#include "config/ewords.h"
#include "config/sqafix.h"

#include "areas/datas.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using TList = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so a setting changed in one test does not reach
// the next. Within one test the settings and D live on from case to case, which is why the loops
// set what they vary before each Read.
class SquishRead : public ::testing::Test {
protected:
    // Writes text as the Squish configuration and reads it into D.
    void Read(const std::string& text) {
        // The path goes into the settings first because the reader takes the file name from there;
        // notices and SourceFile are later compared with the same setting.
        Settings.Config.SquishConfig = Dir.Write("squish.cfg", text);
        ReadSquishConfig(D, Settings, Host);
    }
    // The only area read.
    const TArea& Only() {
        // EXPECT and not ASSERT, because an ASSERT macro can't be used in a function that returns
        // a value. After a wrong count the code goes on, and at(0) throws on an empty list where
        // an index would read past its end.
        EXPECT_EQ(D.AreaList.size(), 1u);
        return *D.AreaList.at(0);
    }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

// Values of one area that a flag word may change, for a table of cases.
struct TFlagCase {
    // Shown by SCOPED_TRACE when a case fails, so it should tell the case apart from its
    // neighbours.
    const char* Name;
    std::string Words; // after "EchoArea AREA path"
    uint8_t FidoFormat;
    uint8_t SquishBase;
    // In this and the next two numbers -1 means that no count was given. 0 is a count of its own,
    // as the "-$m0" row shows.
    int32_t KeepMsgs;
    int32_t SkipMsgs;
    int32_t KeepDays;
    // Words expected in SquishExtra. A row with a notice needs at least one, since the text of the
    // first notice is searched for the last word listed here.
    TList Extra;
    size_t Notices;
};

TEST_F(SquishRead, FlagWordsOfTheMessageBase) {
    // FidoFormat and SquishBase exclude each other, and the later word decides: "-$ -f" ends as 1
    // and 0, "-f -$" as 0 and 1. The counts are independent of that, so "-$m5 -f" is a *.MSG base
    // that still holds 5. A count that can't be read changes nothing but is kept: "-$m50 -$m5x"
    // leaves 50 and puts "-$m5x" in the extra words. Such a word keeps its letter case, while an
    // unknown flag is upper-cased and gives no notice.
    const TFlagCase cases[] = {
        {"no flag word: *.MSG base", "", 1, 0, -1, -1, -1, {}, 0},
        {"-f", "-f", 1, 0, -1, -1, -1, {}, 0},
        {"-$ alone", "-$", 0, 1, -1, -1, -1, {}, 0},
        {"-$m500", "-$m500", 0, 1, 500, -1, -1, {}, 0},
        {"-$M500 reads like -$m500", "-$M500", 0, 1, 500, -1, -1, {}, 0},
        {"-$s and -$d", "-$s10 -$d30", 0, 1, -1, 10, 30, {}, 0},
        {"-$ then -f: the later word makes a *.MSG base", "-$ -f", 1, 0, -1, -1, -1, {}, 0},
        {"-$m then -f: a *.MSG base that keeps its number", "-$m5 -f", 1, 0, 5, -1, -1, {}, 0},
        {"-f then -$ clears FidoFormat", "-f -$", 0, 1, -1, -1, -1, {}, 0},
        {"the last -$m counts", "-$m5 -$m7", 0, 1, 7, -1, -1, {}, 0},
        {"-$m0 is a count", "-$m0", 0, 1, 0, -1, -1, {}, 0},
        {"unknown -$ letter kept upper-cased", "-$x", 0, 1, -1, -1, -1, {"-$X"}, 0},
        {"quoted letter after -$ is unknown", "-$\"m\"5", 0, 1, -1, -1, -1, {"-$\"m\"5"}, 0},
        {"unknown flag kept upper-cased", "-q", 1, 0, -1, -1, -1, {"-Q"}, 0},
        {"a lone dash is unknown", "-", 1, 0, -1, -1, -1, {"-"}, 0},
        {"count not a number: kept as written, noted", "-$mABC", 0, 1, -1, -1, -1, {"-$mABC"}, 1},
        {"count missing: kept, noted", "-$m", 0, 1, -1, -1, -1, {"-$m"}, 1},
        {"negative count: kept, noted", "-$d-5", 0, 1, -1, -1, -1, {"-$d-5"}, 1},
        {"count beyond 32 bits: kept, noted",
         "-$m2147483648",
         0,
         1,
         -1,
         -1,
         -1,
         {"-$m2147483648"},
         1},
        {"largest count", "-$m2147483647", 0, 1, 2147483647, -1, -1, {}, 0},
        {"bad count leaves the earlier value", "-$m50 -$m5x", 0, 1, 50, -1, -1, {"-$m5x"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // D is shared by all rows; without this the areas of the row before would still be there
        // and Only() would find more than one.
        FreeAreas(D);
        // The area statement is the second line of the text, which is the line number the notice
        // must carry. A new line put before it has to change that number too.
        Read("Address 2:400/10\nEchoArea AREA path " + c.Words + "\n");
        const TArea& a = Only();
        EXPECT_EQ(a.Flags.FidoFormat, c.FidoFormat);
        EXPECT_EQ(a.Flags.SquishBase, c.SquishBase);
        EXPECT_EQ(a.Flags.KeepMsgs, c.KeepMsgs);
        EXPECT_EQ(a.Flags.SkipMsgs, c.SkipMsgs);
        EXPECT_EQ(a.Flags.KeepDays, c.KeepDays);
        EXPECT_EQ(a.SquishExtra, c.Extra);
        EXPECT_TRUE(a.Links.empty());
        // ASSERT, because the first notice is read by index below and would not exist if the count
        // were wrong.
        ASSERT_EQ(D.Notices.size(), c.Notices);
        if (c.Notices) {
            EXPECT_EQ(D.Notices[0].FileName, Settings.Config.SquishConfig);
            EXPECT_EQ(D.Notices[0].Line, 2);
            EXPECT_NE(D.Notices[0].Text.find(c.Extra.back()), std::string::npos)
                << D.Notices[0].Text;
        }
    }
}

// Flagged nodes are completed from the primary address 2:400/10, so "-x30" is 2:400/30 and "-+32"
// is 2:400/32. They go to their own lists and not among the links, which hold the plain 100 alone.
// Text glued to "-s" has no effect: "-sIGNORED" is the same switch as "-s" and leaves nothing in
// the extra words.
TEST_F(SquishRead, SwitchesAndNodeFlags) {
    Settings.Config.ConvertShortAddressesToFull = true;
    Read("Address 2:400/10\n"
         "EchoArea AREA path -s -h -0 -x30 -u31 -+32 -y33 -sIGNORED 100\n");
    const TArea& a = Only();
    EXPECT_EQ(a.Flags.StripPvt, 1);
    EXPECT_EQ(a.Flags.HideMsgs, 1);
    EXPECT_EQ(a.Flags.PassThru, 1);
    EXPECT_EQ(a.ReadOnly, TList{"2:400/30"});
    EXPECT_EQ(a.Update, TList{"2:400/31"});
    EXPECT_EQ(a.SeenBy, TList{"2:400/32"});
    EXPECT_EQ(a.Passive, TList{"2:400/33"});
    EXPECT_EQ(a.Links, TList{"2:400/100"});
    EXPECT_TRUE(a.SquishExtra.empty());
}

TEST_F(SquishRead, GroupAndDescription) {
    // "-$n" with a quoted CP866 description: quotes and letter case kept, text in CP1251.
    Read("Address 2:400/10\n"
         "EchoArea AREA path -$gRU \"-$m500\" -$n\"Local \x8F\xE0\xA8\xA2\xA5\xE2 Talk\"\n");
    const TArea& a = Only();
    EXPECT_EQ(a.Group, "RU");
    // The quotes are part of the stored description. Only the bytes between them change with the
    // code page: \x8F in CP866 and \xCF in CP1251 are the same capital letter, and the ASCII words
    // around stay as they are.
    EXPECT_EQ(a.Desc, "\"Local \xCF\xF0\xE8\xE2\xE5\xF2 Talk\"");
    // The base type comes from the "-$g" and "-$n" words, as any word starting with "-$" makes a
    // Squish base, whatever letter follows.
    EXPECT_EQ(a.Flags.SquishBase, 1);
    // The quoted word is a node word, as written.
    EXPECT_EQ(a.Links, TList{"\"-$m500\""});
    // A word that starts with a quote does not start with a dash, so its 500 never reaches the
    // count.
    EXPECT_EQ(a.Flags.KeepMsgs, -1);
}

// A node flag with nothing after it names no node. The lists stay empty, a bare "-p" leaves the
// area at the main address, and the chain of plain nodes goes on, so 100 still reads as 2:400/100.
TEST_F(SquishRead, AddressFlagsWithoutAddressAreKeptAndNoted) {
    Settings.Config.ConvertShortAddressesToFull = true;
    Read("Address 2:400/10\nEchoArea AREA path -x -y -p 100\n");
    const TArea& a = Only();
    EXPECT_TRUE(a.ReadOnly.empty());
    EXPECT_TRUE(a.Passive.empty());
    EXPECT_EQ(a.Flags.Aka, "2:400/10");
    // The outer parentheses are needed: the macro would take the commas inside the braces as
    // separators of its own arguments. A list of one word needs none.
    EXPECT_EQ(a.SquishExtra, (TList{"-X", "-Y", "-P"}));
    EXPECT_EQ(a.Links, TList{"2:400/100"});
    ASSERT_EQ(D.Notices.size(), 3u);
    // Notices come in the order of the words on the line, so the third one is about "-P", named in
    // its upper-cased form.
    EXPECT_NE(D.Notices[2].Text.find("\"-P\""), std::string::npos);
}

TEST_F(SquishRead, LocalTalkStatementWithAkaAndShortLinks) {
    struct TCase {
        bool ToFull;
        TList Links;
    };
    // The chain starts at the "-p" address 2:400/20: 100 becomes 2:400/100, 2:410/1 is complete
    // and moves the chain to net 410, so 2 becomes 2:410/2. With conversion off the same words are
    // stored as written, because reading them again from 2:400/20 gives the same three nodes.
    const TCase cases[] = {
        {true, {"2:400/100", "2:410/1", "2:410/2"}},
        {false, {"100", "2:410/1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ToFull ? "conversion on" : "conversion off");
        FreeAreas(D);
        Settings.Config.ConvertShortAddressesToFull = c.ToFull;
        // Keyword and tag are in lower case here and the tag must come out upper-cased, while the
        // path right after it must not.
        Read("Address 2:400/10\n"
             "echoarea local.talk c:\\msg\\local -$m500 -p2:400/20 100 2:410/1 2\n");
        const TArea& a = Only();
        EXPECT_EQ(a.AreaType, atEchoArea);
        EXPECT_EQ(a.Name, "LOCAL.TALK");
        // The path keeps its letter case: the file system tells it apart.
        EXPECT_EQ(a.Path, "c:\\msg\\local");
        EXPECT_EQ(a.Flags.SquishBase, 1);
        EXPECT_EQ(a.Flags.FidoFormat, 0);
        EXPECT_EQ(a.Flags.KeepMsgs, 500);
        EXPECT_EQ(a.Flags.SkipMsgs, -1);
        EXPECT_EQ(a.Flags.KeepDays, -1);
        EXPECT_EQ(a.Flags.Aka, "2:400/20");
        EXPECT_EQ(a.Links, c.Links);
    }
}

// Node words mean what the tosser reads them as: each line starts from the primary address,
// plain nodes chain, "-x" and the other flagged nodes are read from the primary address.
TEST_F(SquishRead, AbbreviatedAddressesAsTheTosserReadsThem) {
    struct TCase {
        const char* Name;
        // Sets ConvertShortAddressesToFull. With false a word is still stored in full where its
        // short form would later read as another node.
        bool ToFull;
        std::string Text;
        TList ReadOnly;
        TList Links;
        // The area's own address after all its lines: the last "-p" address if there is one, else
        // the main address.
        std::string Aka;
    };
    // Shows that flagged nodes stand outside the chain. "-x5020/3" is 2:5020/3, yet the "-x4"
    // after it is 2:400/4 and not 2:5020/4, and the plain 100 is 2:400/100.
    const std::string example = "Address 2:400/10\nEchoArea A path -$ -x5020/3 -x4 100 2\n";
    // An area holds one address and one list of links, not its lines, so with conversion off a
    // word may stay short only if the list read from that address gives the same node. For
    // "5020/1" and then a line ".1 200", the list alone would read .1 as 2:5020/1.1, while the
    // line means 2:400/10.1: it is stored in full, and 200 may follow short. A late "-p" does the
    // same to earlier words: in "100 -x4 -p2:5020/20 200", 100 and 4 meant net 400 and would now
    // read in net 5020.
    const TCase cases[] = {
        {"flagged nodes do not move the chain",
         true,
         example,
         {"2:5020/3", "2:400/4"},
         {"2:400/100", "2:400/2"},
         "2:400/10"},
        {"kept as written without conversion",
         false,
         example,
         {"5020/3", "4"},
         {"100", "2"},
         "2:400/10"},
        {"continuation line starts again at the primary address",
         true,
         example + "EchoArea A path 4 5\n",
         {"2:5020/3", "2:400/4"},
         {"2:400/100", "2:400/2", "2:400/4", "2:400/5"},
         "2:400/10"},
        {"continuation keeps its meaning without conversion: first node full",
         false,
         example + "EchoArea A path 4 5\n",
         {"5020/3", "4"},
         {"100", "2", "2:400/4", "5"},
         "2:400/10"},
        {"continuation after a net change",
         true,
         "Address 2:400/10\nEchoArea A path 5020/1 2\nEchoArea A path 3\n",
         {},
         {"2:5020/1", "2:5020/2", "2:400/3"},
         "2:400/10"},
        {"a point alone first on a continuation line",
         false,
         "Address 2:400/10\nEchoArea A path 5020/1\nEchoArea A path .1 200\n",
         {},
         {"5020/1", "2:400/10.1", "200"},
         "2:400/10"},
        {"continuation written in full stays as written",
         false,
         "Address 2:400/10\nEchoArea A path 5020/1\nEchoArea A path 2:5020/2 3\n",
         {},
         {"5020/1", "2:5020/2", "3"},
         "2:400/10"},
        {"-p is read from the primary address and sets the chain",
         true,
         "Address 2:400/10\nEchoArea A path 100 -p20 -x5 200\n",
         {"2:400/5"},
         {"2:400/100", "2:400/200"},
         "2:400/20"},
        {"-p is expanded without conversion too",
         false,
         "Address 2:400/10\nEchoArea A path -p5020/20 -x5 200\n",
         {"5"},
         {"200"},
         "2:5020/20"},
        {"a continuation line starts at the -p address",
         true,
         "Address 2:400/10\nEchoArea A path -p2:5020/20 410/1\nEchoArea A path 7\n",
         {},
         {"2:410/1", "2:5020/7"},
         "2:5020/20"},
        {"continuation after -p without conversion",
         false,
         "Address 2:400/10\nEchoArea A path -p2:5020/20 410/1\nEchoArea A path 7\n",
         {},
         {"410/1", "2:5020/7"},
         "2:5020/20"},
        {"-p after nodes: the nodes before it keep their meaning",
         true,
         "Address 2:400/10\nEchoArea A path 100 -x4 -p2:5020/20 200 -x6\n",
         {"2:400/4", "2:5020/6"},
         {"2:400/100", "2:5020/200"},
         "2:5020/20"},
        {"-p after nodes without conversion: nodes read so far stored in full",
         false,
         "Address 2:400/10\nEchoArea A path 100 -x4 -p2:5020/20 200 -x6\n",
         {"2:400/4", "6"},
         {"2:400/100", "2:5020/200"},
         "2:5020/20"},
        {"-p on a continuation line",
         true,
         "Address 2:400/10\nEchoArea A path 100 2\nEchoArea A path -p2:5020/20 7 8\n",
         {},
         {"2:400/100", "2:400/2", "2:5020/7", "2:5020/8"},
         "2:5020/20"},
        {"-p on a continuation line without conversion",
         false,
         "Address 2:400/10\nEchoArea A path 100 2\nEchoArea A path -p2:5020/20 7 8\n",
         {},
         {"2:400/100", "2:400/2", "2:5020/7", "8"},
         "2:5020/20"},
        {"-p naming the primary address still starts the chain again",
         true,
         "Address 2:400/10\nEchoArea A path 5020/1 -p2:400/10 2\n",
         {},
         {"2:5020/1", "2:400/2"},
         "2:400/10"},
        {"-p naming the primary address without conversion: next node in full",
         false,
         "Address 2:400/10\nEchoArea A path 5020/1 -p2:400/10 2\n",
         {},
         {"5020/1", "2:400/2"},
         "2:400/10"},
        {"before any ADDRESS: empty reference",
         true,
         "EchoArea A path 100 200.1 -x5\n",
         {"5"},
         {"100", "200.1"},
         ""},
        {"point zero dropped when expanded",
         true,
         "Address 2:400/10\nEchoArea A path 5.0\n",
         {},
         {"2:400/5"},
         "2:400/10"},
        // Without a full primary address the links are no chain: each is stored as it reads
        // where it stands, whatever the conversion.
        {"no ADDRESS line, without conversion: each link as it reads on its line",
         false,
         "EchoArea A path 2:5020/10 5030/2\nEchoArea A path 3 4\n",
         {},
         {"2:5020/10", "2:5030/2", "3", "4"},
         ""},
        {"an ADDRESS not in full form, without conversion",
         false,
         "Address 5020/1\nEchoArea A path 7 2:5020/10 3\nEchoArea A path 3\n",
         {},
         {"5020/7", "2:5020/10", "2:5020/3", "5020/3"},
         "5020/1"},
        {"a -p word that is no address, without conversion",
         false,
         "Address 2:400/10\nEchoArea A path 2:5020/1\nEchoArea A path -pfoo 5 6\n",
         {},
         {"2:5020/1", "5", "6"},
         "foo"},
        {"a word that is no address first on a continuation line: the next one in full",
         false,
         "Address 2:400/10\nEchoArea A path 2:5020/1\nEchoArea A path foo 5 6\n",
         {},
         {"2:5020/1", "foo", "2:400/5", "6"},
         "2:400/10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAreas(D);
        // Has to be set before Read, since the form of the stored words is settled while the lines
        // are read.
        Settings.Config.ConvertShortAddressesToFull = c.ToFull;
        Read(c.Text);
        const TArea& a = Only();
        EXPECT_EQ(a.ReadOnly, c.ReadOnly);
        EXPECT_EQ(a.Links, c.Links);
        EXPECT_EQ(a.Flags.Aka, c.Aka);
    }
}

// Areas one after the other under primary addresses that change from area to area and within
// a line: each area's nodes are read against its own primary address, never one an area
// before it had, with the conversion and without.
TEST_F(SquishRead, EachAreaReadsAgainstItsOwnPrimaryAddress) {
    // Area C changes its address twice: .5 and "-u9" read from 3:50/1 as 3:50/1.5 and 3:50/9, then
    // 4 and "-x1" from 3:60/2 as 3:60/4 and 3:60/1, and the 6 on its second line starts at 3:60/2
    // again. The later "Address 1:1/1" does not replace the main address, so area F reads 7 as
    // 2:400/7.
    const std::string text = "Address 2:400/10\n"
                             "EchoArea A p -p2:5020/20 7 -x8\n"
                             "EchoArea B p 7 -x8\n"
                             "EchoArea C p -p3:50/1 .5 -u9 -p3:60/2 4 -x1\n"
                             "EchoArea C p 6\n"
                             "EchoArea D p 6 -x1\n"
                             "Address 1:1/1\n"
                             "EchoArea E p -p2:5020/20 7\n"
                             "EchoArea F p 7 -x8\n";
    struct TExpected {
        const char* Name;
        TList Links;
        TList ReadOnly;
        TList Update;
        const char* Aka;
    };
    const TExpected converted[] = {
        {"A", {"2:5020/7"}, {"2:5020/8"}, {}, "2:5020/20"},
        {"B", {"2:400/7"}, {"2:400/8"}, {}, "2:400/10"},
        {"C", {"3:50/1.5", "3:60/4", "3:60/6"}, {"3:60/1"}, {"3:50/9"}, "3:60/2"},
        {"D", {"2:400/6"}, {"2:400/1"}, {}, "2:400/10"},
        {"E", {"2:5020/7"}, {}, {}, "2:5020/20"},
        {"F", {"2:400/7"}, {"2:400/8"}, {}, "2:400/10"},
    };
    // What was read before the second "-p" of area C is in full here too, since 3:60/2 is the only
    // address the area keeps and a short 9 would read as 3:60/9. The "-x1" after it stays short. B
    // and D stay short as well, as a "-p" ends with its area.
    const TExpected asWritten[] = {
        {"A", {"7"}, {"8"}, {}, "2:5020/20"},
        {"B", {"7"}, {"8"}, {}, "2:400/10"},
        {"C", {"3:50/1.5", "3:60/4", "3:60/6"}, {"1"}, {"3:50/9"}, "3:60/2"},
        {"D", {"6"}, {"1"}, {}, "2:400/10"},
        {"E", {"7"}, {}, {}, "2:5020/20"},
        {"F", {"7"}, {"8"}, {}, "2:400/10"},
    };
    for (const bool toFull : {true, false}) {
        SCOPED_TRACE(toFull ? "converted" : "as written");
        FreeAreas(D);
        Settings.Config.ConvertShortAddressesToFull = toFull;
        Read(text);
        // The loop below reads six areas by index, so a wrong count must end the test here.
        ASSERT_EQ(D.AreaList.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            const TExpected& e = toFull ? converted[i] : asWritten[i];
            const TArea& a = *D.AreaList[i];
            SCOPED_TRACE(e.Name);
            EXPECT_EQ(a.Name, e.Name);
            EXPECT_EQ(a.Links, e.Links);
            EXPECT_EQ(a.ReadOnly, e.ReadOnly);
            EXPECT_EQ(a.Update, e.Update);
            EXPECT_EQ(a.Flags.Aka, e.Aka);
        }
    }
}

TEST_F(SquishRead, ParmaTosserLinksReadOnlyNodes) {
    struct TCase {
        bool Parma;
        TList Links;
    };
    // In ParmaTosser mode a "-x" node is a link as well, at its place in the word order: 2:400/100
    // comes before 2:400/5. In the other mode it is in ReadOnly alone. ReadOnly is the same in
    // both.
    const TCase cases[] = {{true, {"2:400/100", "2:400/5"}}, {false, {"2:400/5"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Parma ? "ParmaTosser" : "Squish");
        FreeAreas(D);
        Settings.Config.ConvertShortAddressesToFull = true;
        Settings.Config.ParmaTosserCompatible = c.Parma;
        Read("Address 2:400/10\nEchoArea A path -x100 5\n");
        EXPECT_EQ(Only().ReadOnly, TList{"2:400/100"});
        EXPECT_EQ(Only().Links, c.Links);
    }
}

// Without expansion in ParmaTosser mode a "-x" node stands among the links by its text and
// is read from the primary address alone; the other links are one chain from the primary
// address. Links that would read otherwise are stored in full form.
TEST_F(SquishRead, ParmaTosserLinksKeepTheirMeaningWithoutConversion) {
    struct TCase {
        const char* Name;
        std::string Words; // of "EchoArea A p" lines under Address 2:400/10
        TList ReadOnly;
        TList Links;
    };
    // A link counts as the read-only node if the texts are equal, so equal texts must mean the
    // same node. In "5020/3 4 -x4" the plain 4 chains to 2:5020/4 but "-x4" is 2:400/4, so the
    // plain one is stored in full. In "-x4 4 .1" both mean 2:400/4, yet the link is still written
    // out: as a bare "4" it would be taken for the read-only node, would not move the chain, and
    // .1 would read as 2:400/10.1 instead of 2:400/4.1.
    const TCase cases[] = {
        {"a read-only node does not move the chain",
         "-x5020/3 4 100",
         {"5020/3"},
         {"5020/3", "4", "100"}},
        {"-p after a read-only node: the node keeps its address",
         "5020/3 -x4 -p2:5020/20 7",
         {"2:400/4"},
         {"5020/3", "2:400/4", "2:5020/7"}},
        {"a link with the text of a later read-only node",
         "5020/3 4 -x4",
         {"4"},
         {"5020/3", "2:5020/4", "4"}},
        {"a link with the text of an earlier read-only node",
         "-x4 5020/3 4",
         {"4"},
         {"4", "5020/3", "2:5020/4"}},
        {"a point after a link that is also read-only", "-x4 4 .1", {"4"}, {"4", "2:400/4", ".1"}},
        {"continuation line after a read-only node",
         "5020/3 -x4\nEchoArea A p 5",
         {"4"},
         {"5020/3", "4", "2:400/5"}},
        {"the same text read-only before and after a new primary address",
         "-x4 -p2:5020/20 -x4",
         {"2:400/4", "4"},
         {"2:400/4", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAreas(D);
        Settings.Config.ConvertShortAddressesToFull = false;
        // Both modes stay the same for the whole table; the rows differ in words alone.
        Settings.Config.ParmaTosserCompatible = true;
        Read("Address 2:400/10\nEchoArea A p " + c.Words + "\n");
        EXPECT_EQ(Only().ReadOnly, c.ReadOnly);
        EXPECT_EQ(Only().Links, c.Links);
    }
}

TEST_F(SquishRead, ContinuationJoinsOnlyTheNextAreaStatement) {
    struct TCase {
        const char* Name;
        std::string Text;
        // Names, Links and Types run in parallel, one entry for each expected area. The length of
        // Names is also the expected number of areas, so the other two must be at least as long.
        TList Names;
        std::vector<TList> Links;
        std::vector<uint8_t> Types;
    };
    // A statement joins the area of the last area statement if the tags are equal after
    // upper-casing, so "EchoArea a" continues A. Only another tag in between ends that: A, B, A
    // gives three areas, two of them with the same name. Lines that are no area statement, and
    // area keywords without a tag, are passed over. The texts have no ADDRESS line, so the short
    // nodes have nothing to be completed from and come out as written.
    const TCase cases[] = {
        {"same tag in a row: one area, links in order",
         "EchoArea A p 1 2\nEchoArea A p 3\n",
         {"A"},
         {{"1", "2", "3"}},
         {atEchoArea}},
        {"comments, empty and other lines do not break the chain",
         "EchoArea A p 1\n; comment\n\nRouting something\nEchoArea a p 2\n",
         {"A"},
         {{"1", "2"}},
         {atEchoArea}},
        {"another area between: two areas of the same name",
         "EchoArea A p 1\nEchoArea B p 2\nEchoArea A p 3\n",
         {"A", "B", "A"},
         {{"1"}, {"2"}, {"3"}},
         {atEchoArea, atEchoArea, atEchoArea}},
        {"the later keyword sets the type",
         "EchoArea A p 1\nNetArea A q 2\n",
         {"A"},
         {{"1", "2"}},
         {atNetArea}},
        {"keywords in any case",
         "badarea BAD p\nDUPEAREA DUPE p\nnetArea NET p\n",
         {"BAD", "DUPE", "NET"},
         {{}, {}, {}},
         {atBadArea, atDupeArea, atNetArea}},
        {"a statement without a tag is ignored and does not break the chain",
         "EchoArea A p 1\nEchoArea\nEchoArea A p 2\n",
         {"A"},
         {{"1", "2"}},
         {atEchoArea}},
        {"a tag without a path makes an area", "EchoArea A\n", {"A"}, {{}}, {atEchoArea}},
        {"a semicolon inside a line ends its words",
         "EchoArea A p 1 ; 2\n",
         {"A"},
         {{"1"}},
         {atEchoArea}},
        {"a comment needs the semicolon first", "   ;EchoArea A p 1\n", {}, {}, {}},
        {"quoted tag keeps quotes and case",
         "EchoArea \"My.Area\" p 1\n",
         {"\"My.Area\""},
         {{"1"}},
         {atEchoArea}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAreas(D);
        Read(c.Text);
        // Guards the indexes of the loop below against a reading that gives fewer areas.
        ASSERT_EQ(D.AreaList.size(), c.Names.size());
        for (size_t i = 0; i < c.Names.size(); ++i) {
            EXPECT_EQ(D.AreaList[i]->Name, c.Names[i]);
            EXPECT_EQ(D.AreaList[i]->Links, c.Links[i]);
            EXPECT_EQ(D.AreaList[i]->AreaType, c.Types[i]);
        }
    }
}

TEST_F(SquishRead, TrailingCommentsAreNoWordsAndAreKept) {
    struct TCase {
        const char* Name;
        std::string Text;
        TList Links;
        TList Extra;
        // Starts at the semicolon and keeps the blanks at the end of the line. The comments of
        // joined lines are put together with one blank between: ";one" and "; two  " give ";one ;
        // two  ".
        std::string Comment;
        TList Addresses;
    };
    // The semicolon is found before words and quotes are looked at, so it ends a word it is glued
    // to and cuts quoted text as well. In "1:2/3;4 1:2/5" the only link is 1:2/3, and the rest of
    // the line, with what looks like a second node, is comment.
    const TCase cases[] = {
        {"words of a comment are no links",
         "EchoArea RU.SECURITY /m/sec -$ -$m300 2:5020/52 ; 128 asked to drop it\n",
         {"2:5020/52"},
         {},
         "; 128 asked to drop it",
         {}},
        {"a semicolon glued to a word ends it",
         "EchoArea A p 1:2/3;4 1:2/5\n",
         {"1:2/3"},
         {},
         ";4 1:2/5",
         {}},
        {"a semicolon inside double quotes ends the words too",
         "EchoArea A p -$n\"a;b\" 1:2/3\n",
         {},
         {},
         ";b\" 1:2/3",
         {}},
        {"a comment after a flag word", "EchoArea A p -q;x\n", {}, {"-Q"}, ";x", {}},
        {"comments of continued lines joined in order",
         "EchoArea A p 1:2/3 ;one\nEchoArea A p 1:2/4 ; two  \n",
         {"1:2/3", "1:2/4"},
         {},
         ";one ; two  ",
         {}},
        {"a comment on an address line",
         "Address 2:5020/10 ; 2:5020/11\nEchoArea A p\n",
         {},
         {},
         "",
         {"2:5020/10"}},
        {"a line that is a comment after its keyword has no tag",
         "EchoArea ;A p 1:2/3\n",
         {},
         {},
         "",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAreas(D);
        Read(c.Text);
        EXPECT_EQ(D.AddressList, c.Addresses);
        // The rows that expect nothing are of two kinds: one makes an area without a comment, the
        // other makes no area at all. Both are accepted here, and the checks below, which need
        // exactly one area, are passed over.
        if (c.Links.empty() && c.Extra.empty() && c.Comment.empty()) {
            EXPECT_TRUE(D.AreaList.empty() || D.AreaList[0]->SquishComment.empty());
            continue;
        }
        ASSERT_EQ(D.AreaList.size(), 1u);
        EXPECT_EQ(Only().Links, c.Links);
        EXPECT_EQ(Only().SquishExtra, c.Extra);
        EXPECT_EQ(Only().SquishComment, c.Comment);
    }
}

TEST_F(SquishRead, NodeWordsThatAreNoAddressesAreKeptAsWrittenAndNoted) {
    struct TCase {
        const char* Name;
        std::string Text;
        TList Links;
        TList ReadOnly;
        std::string Aka;
        // Words in the order of their notices, each with its flag and in the letter case of the
        // file, such as "-x2:99999/1". Its length is the expected number of notices.
        TList Noted;
    };
    // A word that is no address is kept in the letter case of the file, so the small x in
    // 2:5020/12x4 survives. It also puts the chain back: the 7 after it reads from the primary
    // address as 2:400/7, not from net 5020. "-p2:5820/" is noted too, yet its zone and net still
    // complete the 5 to 2:5820/5. In the last two rows there is no usable main address, so short
    // nodes stay short.
    const TCase cases[] = {
        {"letters keep their case, the next word reads from the primary",
         "Address 2:400/10\nEchoArea A p 2:5020/12x4 7\n",
         {"2:5020/12x4", "2:400/7"},
         {},
         "2:400/10",
         {"2:5020/12x4"}},
        {"a part beyond 65535",
         "Address 2:400/10\nEchoArea A p 70000:1/1 -x2:99999/1\n",
         {"70000:1/1"},
         {"2:99999/1"},
         "2:400/10",
         {"70000:1/1", "-x2:99999/1"}},
        {"an empty node part after -p",
         "Address 2:400/10\nEchoArea A p -p2:5820/ 5\n",
         {"2:5820/5"},
         {},
         "2:5820/",
         {"-p2:5820/"}},
        {"a main address that is none completes nothing",
         "Address -1:2/3\nEchoArea A p 5 -x6\n",
         {"5"},
         {"6"},
         "-1:2/3",
         {}},
        {"no address line", "EchoArea A p / .0\n", {"/", ".0"}, {}, "", {"/"}},
    };
    Settings.Config.ConvertShortAddressesToFull = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAreas(D);
        Read(c.Text);
        EXPECT_EQ(Only().Links, c.Links);
        EXPECT_EQ(Only().ReadOnly, c.ReadOnly);
        EXPECT_EQ(Only().Flags.Aka, c.Aka);
        ASSERT_EQ(D.Notices.size(), c.Noted.size());
        for (size_t i = 0; i < c.Noted.size(); ++i) {
            EXPECT_EQ(D.Notices[i].Line, 2 - (c.Text[0] == 'E'));
            EXPECT_NE(D.Notices[i].Text.find("\"" + c.Noted[i] + "\" is no address"),
                      std::string::npos)
                << D.Notices[i].Text;
        }
    }
}

// With no area before it, the statement has nothing to continue and nothing to create. The notice
// names the keyword in upper case, and the next statement makes its area as usual.
TEST_F(SquishRead, TaglessStatementFirstInFileIsIgnoredWithNotice) {
    Read("Address 2:400/10\nEchoArea\nEchoArea A p\n");
    ASSERT_EQ(D.AreaList.size(), 1u);
    EXPECT_EQ(D.AreaList[0]->Name, "A");
    ASSERT_EQ(D.Notices.size(), 1u);
    EXPECT_EQ(D.Notices[0].Line, 2);
    EXPECT_NE(D.Notices[0].Text.find("ECHOAREA"), std::string::npos);
}

TEST_F(SquishRead, AddressStatements) {
    D.AddressList = {"9:9/9"}; // left from an earlier reading
    D.MainAddress = "9:9/9";
    // Addresses are gathered from every ADDRESS line in file order, while the main address is the
    // first one of the file. An area takes the main address known when its statement is read:
    // EARLY gets none, and the ADDRESS line after it does not fill it in later.
    Read("EchoArea EARLY p 100\n"
         "Address 2:400/10 2:400/10.1\n"
         "EchoArea LATER p\n"
         "address 2:410/5\n");
    EXPECT_EQ(D.MainAddress, "2:400/10");
    EXPECT_EQ(D.AddressList, (TList{"2:400/10", "2:400/10.1", "2:410/5"}));
    ASSERT_EQ(D.AreaList.size(), 2u);
    EXPECT_EQ(D.AreaList[0]->Flags.Aka, "");
    EXPECT_EQ(D.AreaList[1]->Flags.Aka, "2:400/10");

    // A configuration without ADDRESS lines leaves no address of the one before.
    FreeAreas(D);
    // Reads into the same D, which still holds the three addresses of the reading above, so an
    // empty result proves that they were dropped.
    Read("EchoArea A p\n");
    EXPECT_EQ(D.MainAddress, "");
    EXPECT_TRUE(D.AddressList.empty());
}

// Every address is upper-cased like the rest of the line, so an area's "-p" address is the
// same text as the address it names.
TEST_F(SquishRead, AddressesInAnyLetterCase) {
    Read("address 2:400/10@fidonet 2:400/10.1@fidonet 2:400/11@fidonet\n"
         "EchoArea A p -p2:400/10.1@fidonet\n");
    // An address with a domain is no address the links are completed from: kept as written.
    EXPECT_EQ(D.MainAddress, "2:400/10@fidonet");
    EXPECT_EQ(D.AddressList, (TList{"2:400/10@fidonet", "2:400/10.1@fidonet", "2:400/11@fidonet"}));
    // Compared by text, so the "-p" word and the second word of the ADDRESS line have to be held
    // in the same letter case, domain included.
    EXPECT_EQ(Only().Flags.Aka, D.AddressList[1]);
}

TEST_F(SquishRead, SourcePlaceAndNoticesOfThisReading) {
    // A notice put in by hand stands for one of an earlier reading. The count of one at the end
    // shows that it was dropped and that only this reading's notice is left.
    D.Notices.push_back(TNotice{"old", 1, "from the reading before"});
    Read("; head\nAddress 2:400/10\n\nEchoArea A p 1\nEchoArea A p -$mX\nEchoArea B p\n");
    ASSERT_EQ(D.AreaList.size(), 2u);
    EXPECT_EQ(D.AreaList[0]->SourceFile, Settings.Config.SquishConfig);
    EXPECT_EQ(D.AreaList[0]->SourceLine, 4);
    EXPECT_EQ(D.AreaList[1]->SourceLine, 6);
    ASSERT_EQ(D.Notices.size(), 1u);
    EXPECT_EQ(D.Notices[0].Line, 5);
}

// Short node words read against a primary address that is no full address (no ADDRESS line
// before the area, one not in full form, a "-p" word that is no address) mean something only
// against it: a "-p" word that gives the area another marks the area, whose statement no save
// may then rewrite, and the reading is noted at its line. An area read before the first ADDRESS
// line is known to have no main address.
TEST(SquishReadBoundWords, APrimaryAddressChangedUnderShortWordsMarksTheArea) {
    struct TCase {
        const char* What;
        std::string Text;
        bool Parma;
        // Expects a text in Unwritable and the matching notice. The two go together and are both
        // checked against this value.
        bool Marked;
        // Expects the BeforeMainAddress mark. It does not follow from Marked: with "-p" first, or
        // with full words only, the area has this mark and stays writable.
        bool BeforeMain;
    };
    // In "5 -p2:5020/1" the 5 has no zone or net when it is read, so it can't be stored in full,
    // and after the "-p" it would read as 2:5020/5. With "-p" first, 5 is read from 2:5020/1 to
    // begin with and nothing changes under it. Under a full ADDRESS the 5 can be written out as
    // 2:400/5 before the address changes, so no mark is needed there.
    const TCase cases[] = {
        {"no ADDRESS line, a short link, a -p word", "EchoArea A p 5 -p2:5020/1 6\n", false, true,
         true},
        {"the same on a continuation line", "EchoArea A p -x5\nEchoArea A p -p2:5020/1\n", false,
         true, true},
        {"an ADDRESS not in full form", "Address 5020/1\nEchoArea A p 7 -p2:5020/9\n", false, true,
         false},
        {"a -p word that is no address, then another",
         "Address 2:400/10\nEchoArea A p -pfoo 5 -p2:400/1\n", false, true, false},
        {"ParmaTosser mode", "EchoArea A p -$ 5 -p2:5020/1\n", true, true, true},
        {"no ADDRESS line, the -p word first", "EchoArea A p -p2:5020/1 5 6\n", false, false, true},
        {"no ADDRESS line, full words only", "EchoArea A p 2:5020/5 -p2:5020/1 6\n", false, false,
         true},
        {"a full ADDRESS: the words take their full form",
         "Address 2:400/10\nEchoArea A p 5 "
         "-p2:5020/1\n",
         false, false, false},
        {"a word that is no address keeps no meaning of a reference",
         "EchoArea A p foo -p2:5020/1\n", false, false, true},
    };
    for (const TCase& c : cases) {
        // The result has to be the same with and without conversion, since a short word that lacks
        // a full reference can't be completed in either.
        for (bool toFull : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (toFull ? ", converted" : ""));
            TTempDir dir;
            TSettings settings;
            // Each text ends with a full ADDRESS line. For the rows without one this makes the
            // main address come after the area, and the marks must not be lifted by it.
            settings.Config.SquishConfig = dir.Write("squish.cfg", c.Text + "Address 2:5020/1\n");
            settings.Config.ParmaTosserCompatible = c.Parma;
            settings.Config.ConvertShortAddressesToFull = toFull;
            TScriptedHost host;
            Datas d;
            ReadSquishConfig(d, settings, host);
            ASSERT_EQ(d.AreaList.size(), 1u);
            const TArea& a = *d.AreaList[0];
            EXPECT_EQ(!a.Unwritable.empty(), c.Marked) << a.Unwritable;
            EXPECT_EQ(a.BeforeMainAddress != 0, c.BeforeMain);
            // Searched by text and not counted, because the same reading may give other notices,
            // such as the one for a word that is no address.
            const bool noted =
                std::any_of(d.Notices.begin(), d.Notices.end(), [](const TNotice& n) {
                    return n.Text.find("a save leaves the statement as it stands") !=
                           std::string::npos;
                });
            EXPECT_EQ(noted, c.Marked);
        }
    }
}

TEST_F(SquishRead, LineEndsOfEveryKind) {
    Settings.Config.ConvertShortAddressesToFull = true;
    // CR LF and a bare LF stand in one file. A CR left on the line would become part of its last
    // word, and "2" with a CR would not read as 2:400/2.
    Read("Address 2:400/10\r\nEchoArea A p 1 2\r\nEchoArea B p 3\n");
    ASSERT_EQ(D.AreaList.size(), 2u);
    EXPECT_EQ(D.AreaList[0]->Links, (TList{"2:400/1", "2:400/2"}));
    EXPECT_EQ(D.AreaList[1]->Links, TList{"2:400/3"});
}

TEST_F(SquishRead, MissingFileEndsTheProgram) {
    Settings.Config.SquishConfig = Dir.File("nowhere.cfg");
    // Caught by hand because the exit code is checked; EXPECT_THROW would show the type alone.
    try {
        ReadSquishConfig(D, Settings, Host);
        FAIL() << "no TProgramEnd";
    } catch (const TProgramEnd& e) {
        EXPECT_EQ(e.ExitCode, 1);
    }
    // One message is shown through the host before the exception leaves the reader. It is compared
    // whole, so a change of its wording has to be made here too.
    ASSERT_EQ(Host.Errors.size(), 1u);
    EXPECT_EQ(Host.Errors[0], "Can't open Squish config \"" + Settings.Config.SquishConfig +
                                  "\": No such file or directory.\nCheck SquishConfig in the "
                                  "settings. Program aborted.");
    // A folder in its place is named as such.
    Settings.Config.SquishConfig = Dir.Path();
    EXPECT_THROW(ReadSquishConfig(D, Settings, Host), TProgramEnd);
    // The list still holds the message of the first attempt, so the new one is the last.
    EXPECT_NE(Host.Errors.back().find("\": it is a folder."), std::string::npos);
    EXPECT_TRUE(D.AreaList.empty());
}

// Unlike the configuration itself, an included file that can't be opened gives TIoError, which is
// left to the caller: the host is shown nothing.
TEST_F(SquishRead, MissingIncludeIsAnInputOutputError) {
    Settings.Config.SquishConfig =
        Dir.Write("squish.cfg", "EchoArea A p\nInclude " + Dir.File("gone.cfg") + "\n");
    EXPECT_THROW(ReadSquishConfig(D, Settings, Host), TIoError);
    // The areas read before the error stay.
    ASSERT_EQ(D.AreaList.size(), 1u);
    EXPECT_TRUE(Host.Errors.empty());
}

TEST(SplitConfigLine, SquishRuleKeepsThePathAndQuotedText) {
    struct TCase {
        const char* Line;
        TList Words;
    };
    // Upper-casing goes by the place of the word: under the Squish rule the third word, the path,
    // is left alone, so the "b" after a tab stays small while "a" and "c" do not. Inside quotes
    // letters are kept, but the parts of the word outside are changed: -$n"Mixed Case"x becomes
    // -$N"Mixed Case"X. A quote that is never closed takes the rest of the line into one word.
    const TCase cases[] = {
        {"echoArea local.talk /var/Spool/Local -$m5 2:5020/1@fidonet",
         {"ECHOAREA", "LOCAL.TALK", "/var/Spool/Local", "-$M5", "2:5020/1@FIDONET"}},
        {"EchoArea \"My Area\" \"/a b/Base\" -$n\"Mixed Case\"x",
         {"ECHOAREA", "\"My Area\"", "\"/a b/Base\"", "-$N\"Mixed Case\"X"}},
        {"EchoArea a\tb\t\tc", {"ECHOAREA", "A", "b", "C"}},
        {"EchoArea a b \"open quote runs on", {"ECHOAREA", "A", "b", "\"open quote runs on"}},
        {"   ", {}},
    };
    // One object serves all lines, so words left over from a longer line would show up in the
    // comparison of a shorter one.
    TLineWords w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // The result is the index of the last word and not a count, so a line of blanks gives -1.
        // The size is made an int before 1 is taken from it; unsigned, 0 - 1 would be a huge
        // number.
        ASSERT_EQ(SplitConfigLine(c.Line, TLineCase::Squish, w),
                  static_cast<int>(c.Words.size()) - 1);
        EXPECT_EQ(TList(w.Words.begin(), w.Words.end()), c.Words);
    }
}

// The word boundaries are those of the shared splitter with quotes kept.
TEST(SplitConfigLine, SameWordsAsTheSplitterWithQuotesKept) {
    const char* lines[] = {
        "",
        " \t ",
        "a",
        "  lead and trail  ",
        "EchoArea \"My Area\" p",
        "a\"b c\"d e",
        "\"\"",
        "x \"unbalanced quote runs to the end",
        "\"one\"\"two\" three",
        "tab\tseparated\t\twords",
        "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13",
    };
    Twords expected;
    TLineWords got;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        for (TLineCase rule : {TLineCase::Squish, TLineCase::SqaFix}) {
            int last = SplitWords(line, " \t", expected, false, true);
            ASSERT_EQ(SplitConfigLine(line, rule, got), last);
            for (int i = 0; i <= last; ++i) {
                // Compared with SameTag and not byte by byte, since this test is about where words
                // begin and end and not about their letter case.
                EXPECT_TRUE(SameTag(got.Word(i), expected.Word(i)))
                    << got.Word(i) << " / " << expected.Word(i);
            }
            // Asking for the word after the last gives an empty string, also when the reused
            // object held more words for the line before. Callers can look at a word without
            // checking the count first.
            EXPECT_EQ(got.Word(last + 1), "");
        }
    }
}

// The split byte by byte, as plainly as it can be said: the reference for the splitter, which
// looks at eight bytes at a time.
// raw: the words as they stand, before upper-casing.
std::vector<std::string> PlainSplit(std::string_view line, TLineCase rule, bool raw = false) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i == line.size()) {
            return words;
        }
        const size_t index = words.size();
        // Decided once for each word. Squish: every word but the one at index 2. SqaFix: the word
        // at index 0 and those from index 4 on, unless they begin with a quote; at this point
        // line[i] is still the first byte of the word.
        const bool upper =
            !raw &&
            (rule == TLineCase::Squish ? index != 2 : (index == 0 || index > 3) && line[i] != '"');
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                // A quote turns the state over wherever it stands, in the middle of a word too, so
                // a"b c"d is one word.
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else if (c >= 'a' && c <= 'z' && upper && (!quoted || rule == TLineCase::SqaFix)) {
                c = static_cast<char>(c - 'a' + 'A');
            }
            word += c;
        }
        words.push_back(word);
    }
}

// Lines of every length up to a few hundred bytes made of the bytes that matter to the
// splitter (blanks, tabs, quotes, the letters at both ends of a to z and their neighbours, bytes
// above 127, NUL, CR), some without quotes, some with long quoted stretches across the 64-byte
// masks of the splitter, each split as the plain split does, the raw words too, under both
// rules; the same TLineWords reused from a long line to a short one. The byte-by-byte split too.
TEST(SplitConfigLine, ByBitMasksAsByteByByte) {
    // The quote has to stay last: the rounds without quotes leave it out by drawing from one
    // element fewer. There is no closing NUL, so sizeof is the number of bytes to draw from.
    const char alphabet[] = {'a',    'z',    'A',    'Z',  '`',  '{', '-', '0', '/',
                             '\xe1', '\xfa', '\xc1', '\0', '\r', ';', 'm', '@', '"'};
    // A fixed seed gives the same lines in every run, so a failing round can be repeated.
    std::mt19937 rng(16);
    TLineWords got;
    for (int round = 0; round < 40000; ++round) {
        // Three rounds of four give up to 69 bytes, which puts many line ends close to the 64-byte
        // border. The fourth gives up to 299, so that a word or a quoted stretch can cross several
        // masks.
        const size_t size = round % 4 == 3 ? rng() % 300 : rng() % 70;
        // The quote (last in the alphabet) never, often, or seldom (long quoted stretches).
        const size_t letters = sizeof alphabet - (round % 3 == 0 ? 1 : 0);
        std::string line;
        for (size_t i = 0; i < size; ++i) {
            // Blanks and tabs more often, so that words of every length come out.
            char c = rng() % 3 == 0 ? (rng() % 4 == 0 ? '\t' : ' ') : alphabet[rng() % letters];
            // In every third round seven of eight quotes become a plain letter. The few that are
            // left stand far apart and so enclose long stretches.
            if (c == '"' && round % 3 == 2 && rng() % 8 != 0) {
                c = 'q';
            }
            line += c;
        }
        for (TLineCase rule : {TLineCase::Squish, TLineCase::SqaFix}) {
            const std::vector<std::string> expected = PlainSplit(line, rule);
            const std::vector<std::string> raw = PlainSplit(line, rule, true);
            // The lines hold NUL and CR, which would garble a message; the printed form shows them
            // escaped.
            const std::string shown = ::testing::PrintToString(line);
            // Both splitters take the same arguments and write into the same object, so each also
            // has to clear what the other one left there.
            for (auto split : {SplitConfigLine, SplitConfigLineBytewise}) {
                ASSERT_EQ(split(line, rule, got), static_cast<int>(expected.size()) - 1) << shown;
                for (size_t i = 0; i < expected.size(); ++i) {
                    const int at = static_cast<int>(i);
                    ASSERT_EQ(got.Word(at), expected[i]) << shown << " word " << i;
                    // The raw word has the same borders but the letter case of the line, which is
                    // what the reader needs where it keeps a word as written.
                    ASSERT_EQ(got.RawWord(at), raw[i]) << shown << " word " << i;
                }
                ASSERT_EQ(got.Word(static_cast<int>(expected.size())), "");
            }
        }
    }
}

TEST(ParseAreaStatement, AppliesToTheGivenArea) {
    Datas d;
    d.MainAddress = "2:400/10";
    TSettings s;
    s.Config.ConvertShortAddressesToFull = true;
    TCodePages cp;
    TArea* a = NewArea(d);
    TLineWords w;
    SplitConfigLine("EchoArea X p -p20 1 -$m3", TLineCase::Squish, w);
    // "-p20" is read from the main address as 2:400/20, and the 1 after it chains from there to
    // 2:400/1. The third member of the context is false for the first statement of the area and
    // true for the one that continues it.
    ParseAreaStatement(d, *a, w, TAreaStatementContext{s, cp, false, "f", 1});
    SplitConfigLine("DupeArea X q 2", TLineCase::Squish, w);
    // The second statement overwrites the type and the path and adds to the links. The count 3 and
    // the "-p" address stay, and 2 is read from 2:400/20.
    ParseAreaStatement(d, *a, w, TAreaStatementContext{s, cp, true, "f", 2});
    EXPECT_EQ(a->AreaType, atDupeArea);
    EXPECT_EQ(a->Path, "q");
    EXPECT_EQ(a->Flags.Aka, "2:400/20");
    EXPECT_EQ(a->Flags.KeepMsgs, 3);
    EXPECT_EQ(a->Links, (TList{"2:400/1", "2:400/2"}));
}

// What the tosser makes of the node words of one area's statements: every line starts at the
// primary address, plain nodes chain, "-p" is read from the primary address and sets it,
// flagged nodes are read from the primary address alone.
struct TTosserView {
    std::string Aka;
    TList Links; // in ParmaTosser mode with the "-x" nodes among them, in word order
    TList ReadOnly, Update, SeenBy, Passive;
};

// Each list holds the words after the path of one statement, with flag letters already in upper
// case. For main 2:400/10 and the lines "5020/3 2" and "3" the links are 2:5020/3, 2:5020/2 and
// 2:400/3.
TTosserView TosserReading(const std::string& main, const std::vector<TList>& lines, bool parma) {
    TTosserView v;
    TFtnAddr primary;
    SetAddress(primary, main);
    v.Aka = main;
    for (const TList& line : lines) {
        // A new copy for each line puts the chain back to the primary address, which may have been
        // changed by a "-p" on a line before.
        TFtnAddr ref = primary;
        for (const std::string& w : line) {
            if (w[0] != '-') {
                // ToFullAddress completes the word from ref and moves ref on to the result, which
                // is what makes the chain.
                v.Links.push_back(ToFullAddress(ref, w));
                continue;
            }
            // A flag without text behind it names no node. Longer words of other flags, such as
            // "-$M5", pass this test and are ignored by the switch.
            if (w.size() < 3) {
                continue;
            }
            // A copy, because the call moves the address it is given; with primary itself one
            // flagged node would shift the reading of all that follow.
            TFtnAddr from = primary;
            const std::string full = ToFullAddress(from, w.substr(2));
            switch (w[1]) {
            case 'P':
                v.Aka = full;
                SetAddress(primary, full);
                // The rest of this line has to chain from the new address as well, not only the
                // lines after it.
                ref = primary;
                break;
            case 'X':
                v.ReadOnly.push_back(full);
                if (parma) {
                    v.Links.push_back(full);
                }
                break;
            case 'U':
                v.Update.push_back(full);
                break;
            case '+':
                v.SeenBy.push_back(full);
                break;
            case 'Y':
                v.Passive.push_back(full);
                break;
            default:
                break;
            }
        }
    }
    return v;
}

// What the reader's lists mean to the writer: links as one chain from the primary address
// (in ParmaTosser mode a link with the text of a read-only node is that node, read from the
// primary address alone), every other node from the primary address alone.
TTosserView HeldMeaning(const TArea& a, bool parma) {
    TTosserView v;
    v.Aka = a.Flags.Aka;
    TFtnAddr primary;
    SetAddress(primary, a.Flags.Aka);
    TFtnAddr chain = primary;
    for (const std::string& node : a.Links) {
        // The link is looked up by its stored text, not by the node it means. That is why the
        // reader has to write out a link that only happens to look like a read-only node.
        bool readOnly =
            parma && std::find(a.ReadOnly.begin(), a.ReadOnly.end(), node) != a.ReadOnly.end();
        TFtnAddr from = primary;
        // The choice yields the object itself and not a copy, so a plain link moves chain, while
        // for a read-only node it is the throw-away copy that moves.
        v.Links.push_back(ToFullAddress(readOnly ? from : chain, node));
    }
    auto alone = [&](const TNodeList& in, TList& out) {
        for (const std::string& node : in) {
            TFtnAddr from = primary;
            out.push_back(ToFullAddress(from, node));
        }
    };
    alone(a.ReadOnly, v.ReadOnly);
    alone(a.Update, v.Update);
    alone(a.SeenBy, v.SeenBy);
    alone(a.Passive, v.Passive);
    return v;
}

// Random statements over a small vocabulary of node and flag words, read in every mode: the
// reader never fails, every area has a tag, every notice names its place, and the nodes held
// mean what the tosser reads.
TEST(SquishReadRandom, NodesMeanWhatTheTosserReads) {
    const char* nodes[] = {"100", "2",   "5020/3", "2:5020/4", "1:123/4", ".1",
                           "4.0", "7.2", "410/1",  "2:400/10", "3:5/5.5", "2:400/10.0"};
    // All letters outside a number are in upper case, so the model can be given the same words
    // that the reader sees after its own upper-casing. "-$N\"A B\"" is one word in spite of its
    // blank. Several entries are meant to give notices or to change the address in the middle of a
    // line.
    const char* flags[] = {
        "-P2:5020/20",    "-P20", "-P.1", "-P410/5", "-P1:1/1", "-F", "-$", "-$M5", "-$MX",
        "-$M99999999999", "-",    "-S",   "-0",      "-$G",     "-P", "-X", "-Q",   "-$N\"A B\""};
    const char* sided[] = {"-X", "-U", "-+", "-Y"};
    // All are full addresses, so every short node can be completed. Without that, words could be
    // stored that change their meaning with a later "-p", and the comparison would not hold.
    const char* mains[] = {"2:400/10", "2:400/10.1", "1:1/1"};
    std::mt19937 rnd(20261222);
    auto pick = [&rnd](auto& table) { return std::string(table[rnd() % std::size(table)]); };
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool toFull = rnd() % 2;
        const bool parma = rnd() % 2;
        const std::string main = pick(mains);
        std::string text = "Address " + main + "\n";
        std::vector<std::vector<TList>> areas; // the lines of each area
        const int areaCount = 1 + static_cast<int>(rnd() % 4);
        for (int n = 0; n < areaCount; ++n) {
            areas.emplace_back();
            const int lines = 1 + static_cast<int>(rnd() % 3);
            for (int l = 0; l < lines; ++l) {
                TList words;
                const int count = static_cast<int>(rnd() % 8);
                for (int w = 0; w < count; ++w) {
                    // About half of the words are plain nodes, a quarter flagged nodes and a
                    // quarter other flags, so chains are common and are often interrupted.
                    switch (rnd() % 4) {
                    case 0:
                        words.push_back(pick(flags));
                        break;
                    case 1:
                        words.push_back(pick(sided) + pick(nodes));
                        break;
                    default:
                        words.push_back(pick(nodes));
                        break;
                    }
                }
                // Lines of one area follow each other with the same tag and so join, and the
                // number in the tag keeps neighbours apart. Areas read and areas made therefore
                // match by index.
                text += "EchoArea A" + std::to_string(n) + " /Path\t";
                for (const std::string& w : words) {
                    text += w + (rnd() % 5 ? " " : "\t ");
                }
                // One line in three is followed by a comment and a foreign statement, which must
                // not end the joining of area lines.
                text += rnd() % 3 ? "\n" : "\n; between\nRoute x\n";
                areas.back().push_back(words);
            }
        }
        if (rnd() % 2) {
            text.pop_back(); // no final line end
        }

        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig = dir.Write("squish.cfg", text);
        settings.Config.ConvertShortAddressesToFull = toFull;
        settings.Config.ParmaTosserCompatible = parma;
        TScriptedHost host;
        Datas d;
        ReadSquishConfig(d, settings, host);
        // Prints the whole configuration with a failure, which is enough to repeat the case by
        // itself.
        SCOPED_TRACE(text);
        ASSERT_EQ(d.AreaList.size(), areas.size());
        EXPECT_TRUE(d.ViewList.empty());
        for (const TNotice& n : d.Notices) {
            EXPECT_EQ(n.FileName, settings.Config.SquishConfig);
            EXPECT_GT(n.Line, 0);
        }
        for (size_t i = 0; i < areas.size(); ++i) {
            const TArea& a = *d.AreaList[i];
            EXPECT_EQ(a.Name, "A" + std::to_string(i));
            EXPECT_EQ(a.Path, "/Path");
            // The words as made and the area as read are brought to the same form by two
            // independent ways. With conversion off this is the main check, since the stored text
            // may be short or full.
            TTosserView want = TosserReading(main, areas[i], parma);
            TTosserView held = HeldMeaning(a, parma);
            EXPECT_EQ(held.Aka, want.Aka);
            EXPECT_EQ(held.Links, want.Links);
            EXPECT_EQ(held.ReadOnly, want.ReadOnly);
            EXPECT_EQ(held.Update, want.Update);
            EXPECT_EQ(held.SeenBy, want.SeenBy);
            EXPECT_EQ(held.Passive, want.Passive);
            // With conversion on it is not enough that the nodes mean the same; the lists
            // themselves must hold the full form.
            if (toFull) {
                EXPECT_EQ(a.Links, want.Links);
                EXPECT_EQ(a.ReadOnly, want.ReadOnly);
            }
        }
        // EXPECT does not leave the loop, so one fault would otherwise be reported again in many
        // of the 1500 rounds.
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace

namespace {

// Lines of keywords, flag words and random bytes (NUL, quotes, tabs and CR among them), one of
// 10,000 words, and no final line end: both readers read them to the end, every area has a
// tag and every notice names its place.
TEST(SquishReadRandom, OddBytesNeverBreakTheReaders) {
    // Keywords of both configurations are mixed, because the same text is given to both readers
    // and each meets lines of the other.
    const char* words[] = {
        "EchoArea", "NetArea", "ADDRESS", "DefaultAreaFlags", "A",  "a",    "-",     "-$", "-$m",
        "-p",       "-x",      "+L",      "-L99999999999",    "\"", "\"\"", "-$n\"", ".1", "+",
        "-V",       "2:400/10"};
    std::mt19937 rnd(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string text;
        const int lines = 1 + static_cast<int>(rnd() % 12);
        for (int l = 0; l < lines; ++l) {
            const int count = static_cast<int>(rnd() % 10);
            for (int w = 0; w < count; ++w) {
                if (rnd() % 3) {
                    text += words[rnd() % std::size(words)];
                } else {
                    const int bytes = 1 + static_cast<int>(rnd() % 4);
                    for (int b = 0; b < bytes; ++b) {
                        // Any byte value can come up, a line feed too, so a text may have more
                        // lines than were counted here.
                        text += static_cast<char>(rnd() % 256);
                    }
                }
                text += rnd() % 4 ? " " : "\t";
            }
            text += "\n";
        }
        // Six of the 300 rounds get the long statement. It is added after a finished line, so no
        // open quote of a random line can swallow it.
        if (round % 50 == 0) {
            text += "EchoArea HUGE p";
            for (int w = 0; w < 10000; ++w) {
                text += w % 3 ? " 2:400/" + std::to_string(w) : " -x" + std::to_string(w);
            }
            text += "\n";
        }
        // There is at least one line, so a character is there to remove. In the rounds with the
        // long statement this tests a last line that is both very long and unended.
        if (rnd() % 2) {
            text.pop_back();
        }
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig = dir.Write("squish.cfg", text);
        settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", text);
        settings.Config.ConvertShortAddressesToFull = rnd() % 2;
        settings.Config.ParmaTosserCompatible = rnd() % 2;
        settings.SqaFixPresent = true;
        TScriptedHost host;
        Datas d;
        // Both readings go into the same Datas, the Squish one first, and the checks below cover
        // what both leave in it. An exception from either fails the test as well.
        ReadSquishConfig(d, settings, host);
        ReadSqaFixConfig(d, settings, host);
        EXPECT_TRUE(host.Errors.empty());
        EXPECT_TRUE(d.ViewList.empty());
        for (const auto& a : d.AreaList) {
            EXPECT_FALSE(a->Name.empty());
            EXPECT_GT(a->SourceLine, 0);
        }
        for (const TNotice& n : d.Notices) {
            EXPECT_TRUE(n.FileName == settings.Config.SquishConfig ||
                        n.FileName == settings.Config.SqaFixConfig)
                << n.FileName;
            EXPECT_GT(n.Line, 0);
            EXPECT_FALSE(n.Text.empty());
        }
        if (round % 50 == 0) {
            const TArea* huge = nullptr;
            for (const auto& a : d.AreaList) {
                // Found by its tag, since the random lines leave other areas around it.
                huge = a->Name == "HUGE" ? a.get() : huge;
            }
            ASSERT_NE(huge, nullptr);
            // Of the numbers 0 to 9999, 3334 divide by 3 and become "-x" nodes, and 6666 become
            // links. In ParmaTosser mode the "-x" nodes are among the links too, which gives 10000
            // + 3334, so they are taken off once. In either mode 10000 is left: no word is lost
            // and none is counted twice.
            EXPECT_EQ(huge->Links.size() + huge->ReadOnly.size() -
                          (settings.Config.ParmaTosserCompatible ? huge->ReadOnly.size() : 0),
                      10000u);
        }
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
