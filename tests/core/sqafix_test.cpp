/*
 * Tests the reading of a SqaFix configuration on top of areas already taken from a Squish
 * configuration, and the helpers beneath it that split lines, compare tags and parse flags. The
 * fixtures write small configuration files to a temporary folder, run ReadSquishConfig first and
 * ReadSqaFixConfig second, and then check the shared Datas record. That order matters, because a
 * SqaFix statement completes an existing area and adds none. Since one Datas can take several
 * readings in a test, lists and notices left by an earlier reading have to be emptied wherever a
 * test compares them exactly. A second fixture does the same with a whole sample node, and the
 * plain tests at the end call the helpers directly.
 */
#include "config/sqafix.h"

#include "areas/datas.h"
#include "config/squish.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TList = std::vector<std::string>;

// Fixture with four known areas: one has a passive node from its "-y" word, and OTHER.X has a tag
// that begins with the whole of OTHER, so a match by prefix would show up.
class SqaFixRead : public ::testing::Test {
protected:
    SqaFixRead() {
        Settings.SqaFixPresent = true;
        Settings.Config.SquishConfig = Dir.Write("squish.cfg", "Address 2:400/10\n"
                                                               "EchoArea LOCAL.TALK p -y2:400/9\n"
                                                               "EchoArea OTHER p\n"
                                                               "EchoArea OTHER.X p\n"
                                                               "NetArea NETMAIL p\n");
        // The areas must exist before a test calls Read, because a SqaFix statement whose tag
        // matches no area is dropped.
        ReadSquishConfig(D, Settings, Host);
    }
    // Replaces sqafix.cfg and reads it into the same D. Nothing is reset here, so a second call in
    // one test works on the areas as the first call left them.
    void Read(const std::string& text) {
        Settings.Config.SqaFixConfig = Dir.Write("sqafix.cfg", text);
        ReadSqaFixConfig(D, Settings, Host);
    }
    TArea& Area(const std::string& name) { return FindArea(D, name); }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

TEST_F(SqaFixRead, LocalTalkStatementWithEveryKindOfWord) {
    Read("EchoArea LOCAL.TALK LOC \"Local talks\" +V -R -L5 2:400/100 2:410/1\n");
    // OTHER and the remaining areas are not looked at here. The words after the group may come in
    // mixed kinds, and each is sorted by its shape: a quoted word becomes the description, a word
    // with a sign a flag, and the rest passive nodes.
    const TArea& a = Area("LOCAL.TALK");
    EXPECT_EQ(a.Group, "LOC");
    EXPECT_EQ(a.Desc, "\"Local talks\"");
    EXPECT_EQ(a.Visible, 1);
    EXPECT_EQ(a.Rescan, -1);
    EXPECT_EQ(a.AccessLevel, 5);
    // After the "-y" node of the Squish statement.
    EXPECT_EQ(a.Passive, (TList{"2:400/9", "2:400/100", "2:410/1"}));
    EXPECT_TRUE(a.SqaFixExtra.empty());
    EXPECT_TRUE(D.Notices.empty());
}

// One statement for the area OTHER and the whole state it must leave. Flags are held as 1 for '+',
// -1 for '-' and 0 for not given; Extra lists the sign words that were not understood, in the form
// they are stored.
struct TStatementCase {
    const char* Name;
    std::string Rest; // after "EchoArea OTHER GRP"
    int32_t Visible;
    int32_t Rescan;
    int32_t AccessLevel;
    std::string Desc;
    TList Extra;
    TList Passive;
    // How many words must have been reported. Unknown flags such as "+X" go to Extra without a
    // notice; a bad access level goes to Extra with one.
    size_t Notices;
};

// Runs every row against the same area. The rows depend on word position: the group is the third
// word, so Rest begins at the fourth, where the splitter leaves letter case alone, while later
// unquoted flags arrive upper-cased.
TEST_F(SqaFixRead, WordsOfAnEchoAreaStatement) {
    const TStatementCase cases[] = {
        {"no V, R or L word gives 0, 0, 0", "2:400/1", 0, 0, 0, "", {}, {"2:400/1"}, 0},
        {"lower-case -l5 from the fifth word on", "\"D\" -l5", 0, 0, 5, "\"D\"", {}, {}, 0},
        {"lower-case -v as the fourth word is read as -V", "-v +r", -1, 1, 0, "", {}, {}, 0},
        {"lower-case +v as the fourth word", "+v", 1, 0, 0, "", {}, {}, 0},
        {"another lower-case flag as the fourth word is kept upper-cased",
         "+x -R",
         0,
         -1,
         0,
         "",
         {"+X"},
         {},
         0},
        {"a passive node as the fourth word", "2:400/1 +V", 1, 0, 0, "", {}, {"2:400/1"}, 0},
        {"upper-case flag as the fourth word", "-V", -1, 0, 0, "", {}, {}, 0},
        {"+L and -L alike", "+V +L7", 1, 0, 7, "", {}, {}, 0},
        {"last word of a kind counts", "+V -V +R -R +L1 -L2", -1, -1, 2, "", {}, {}, 0},
        {"other flags kept as read, upper-cased after the fourth word",
         "+X +q -",
         0,
         0,
         0,
         "",
         {"+X", "+Q", "-"},
         {},
         0},
        {"description keeps its letter case as a later word",
         "+V \"Mixed Case\"",
         1,
         0,
         0,
         "\"Mixed Case\"",
         {},
         {},
         0},
        {"the last description counts", "\"One\" \"Two\"", 0, 0, 0, "\"Two\"", {}, {}, 0},
        {"access level not a number: kept, noted, level unchanged",
         "-L3 +Lx",
         0,
         0,
         3,
         "",
         {"+LX"},
         {},
         1},
        {"access level missing", "-L", 0, 0, 0, "", {"-L"}, {}, 1},
        {"negative access level", "+L-4", 0, 0, 0, "", {"+L-4"}, {}, 1},
        {"a link that is no address is kept as written and noted",
         "\"D\" 2:400/1@fidonet 2:5020/12x4",
         0,
         0,
         0,
         "\"D\"",
         {},
         {"2:400/1@fidonet", "2:5020/12x4"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea& a = Area("OTHER");
        // Passive nodes add up over statements, and a description stays when a statement has none,
        // so both are emptied before each row. Group and the three flag values need no reset,
        // because every statement sets them anew.
        a.Desc.clear();
        a.SqaFixExtra.clear();
        a.Passive.clear();
        D.Notices.clear();
        Read("EchoArea OTHER GRP " + c.Rest + "\n");
        EXPECT_EQ(a.Group, "GRP");
        EXPECT_EQ(a.Visible, c.Visible);
        EXPECT_EQ(a.Rescan, c.Rescan);
        EXPECT_EQ(a.AccessLevel, c.AccessLevel);
        EXPECT_EQ(a.Desc, c.Desc);
        EXPECT_EQ(a.SqaFixExtra, c.Extra);
        EXPECT_EQ(a.Passive, c.Passive);
        // Must stop the test on a mismatch, since the first notice is indexed just below.
        ASSERT_EQ(D.Notices.size(), c.Notices);
        if (c.Notices) {
            EXPECT_EQ(D.Notices[0].FileName, Settings.Config.SqaFixConfig);
            EXPECT_EQ(D.Notices[0].Line, 1);
            // The first notice has to quote the word it is about. That word is in Extra for a bad
            // access level ("+LX" in the "-L3 +Lx" row) and in Passive for a bad link, where Extra
            // is empty.
            const TList& named = c.Extra.empty() ? c.Passive : c.Extra;
            EXPECT_NE(D.Notices[0].Text.find(named.front()), std::string::npos);
        }
    }
}

// A description is held once where it converts to the ANSI page and back unchanged; its bytes
// as read are kept apart only where they do not (CP866 line drawing), and either way the bytes
// written back are the bytes read.
TEST_F(SqaFixRead, DescriptionBytesKeptApartOnlyWhereTheConversionLosesThem) {
    struct TCase {
        const char* Name;
        std::string Desc; // OEM (CP866), quoted
        // True where DescOem must hold the original bytes; otherwise it has to stay empty and the
        // text is converted back when it is written.
        bool HeldApart;
    };
    const TCase cases[] = {
        {"plain ASCII", "\"Local talks\"", false},
        {"Russian letters", "\"\x8F\xE0\xA8\xA2\xA5\xE2\"", false},
        {"line drawing the ANSI page lacks", "\"\xC4\xC4 \x8F\xE0\xA8\xA2\xA5\xE2\"", true},
    };
    const TCodePages pages(Settings.OemCodePage, Settings.AnsiCodePage);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Read("EchoArea OTHER G " + c.Desc + "\n");
        const TArea& a = Area("OTHER");
        // Desc is compared in the ANSI page and the text for writing in the OEM page, so one row
        // covers both directions. For the line-drawing row Desc alone could not give the bytes
        // back, which is why DescOem must be filled there.
        EXPECT_EQ(a.Desc, pages.OemToAnsi(c.Desc));
        EXPECT_EQ(!a.DescOem.empty(), c.HeldApart);
        EXPECT_EQ(DescForWriting(a, pages), c.Desc);
    }
    // A second description word: the later one counts, and nothing of the first stays apart.
    Read("EchoArea OTHER G " + cases[2].Desc + " \"Later\"\n");
    // DescOem left over from the first word would bring the replaced description back on writing,
    // so it has to be emptied along with the change of Desc.
    EXPECT_TRUE(Area("OTHER").DescOem.empty());
    EXPECT_EQ(DescForWriting(Area("OTHER"), pages), "\"Later\"");
}

TEST_F(SqaFixRead, StatementWithoutFlagsClearsThoseOfAnEarlierOne) {
    // The second statement sets the flags back to 0 but adds to the passive list: node 1 of the
    // first statement stays and node 2 follows it.
    Read("EchoArea OTHER G1 +V +R +L3 1\n"
         "EchoArea OTHER G2 2\n");
    const TArea& a = Area("OTHER");
    EXPECT_EQ(a.Group, "G2");
    EXPECT_EQ(a.Visible, 0);
    EXPECT_EQ(a.Rescan, 0);
    EXPECT_EQ(a.AccessLevel, 0);
    EXPECT_EQ(a.Passive, (TList{"1", "2"}));
}

TEST_F(SqaFixRead, TagAndGroupAreNeverFlags) {
    Settings.Config.SquishConfig = Dir.Write("squish.cfg", "EchoArea -VR p\n");
    // The constructor has already filled D from the default squish.cfg, so its areas are freed
    // before D is filled from the new one.
    FreeAreas(D);
    ReadSquishConfig(D, Settings, Host);
    Read("EchoArea -VR +R\n");
    const TArea& a = Area("-VR");
    // Both words look like flags. Taken as such, "-VR" could set Visible and "+R" would set Rescan
    // to 1; by their position they are the tag and the group, so both values stay 0.
    EXPECT_EQ(a.Group, "+R");
    EXPECT_EQ(a.Visible, 0);
    EXPECT_EQ(a.Rescan, 0);
}

TEST_F(SqaFixRead, MatchingOfTags) {
    // Covers a tag in lower case, a tag without an area, a NetArea, two statements for one area,
    // and a bare keyword with no tag, which has to pass without effect.
    Read("EchoArea local.talk lower\n"
         "EchoArea NO.SUCH.AREA GRP 2:400/1\n"
         "EchoArea NETMAIL NET\n"
         "EchoArea OTHER A 1\n"
         "EchoArea Other B 2\n"
         "EchoArea\n");
    // Letter case does not matter; any area type matches.
    EXPECT_EQ(Area("LOCAL.TALK").Group, "lower");
    EXPECT_EQ(Area("NETMAIL").Group, "NET");
    // Both statements apply, the second after the first; a longer tag is another area.
    EXPECT_EQ(Area("OTHER").Group, "B");
    EXPECT_EQ(Area("OTHER").Passive, (TList{"1", "2"}));
    EXPECT_TRUE(Area("OTHER.X").Group.empty());
    // An area only SqaFix names is not taken in, and its statement changes nothing.
    EXPECT_EQ(D.AreaList.size(), 4u);
    for (const auto& area : D.AreaList) {
        EXPECT_NE(area->Group, "GRP") << area->Name;
        EXPECT_EQ(std::count(area->Passive.begin(), area->Passive.end(), "2:400/1"), 0)
            << area->Name;
    }
}

TEST_F(SqaFixRead, FirstAreaOfATagIsCompleted) {
    Settings.Config.SquishConfig =
        Dir.Write("squish.cfg", "EchoArea A p 1\nEchoArea B p\nEchoArea A p 2\n");
    FreeAreas(D);
    ReadSquishConfig(D, Settings, Host);
    // Areas that repeat a tag are kept as separate entries, so the two A areas stand at 0 and 2
    // and can be told apart by index; a lookup by tag reaches just the first.
    ASSERT_EQ(D.AreaList.size(), 3u);
    Read("EchoArea A G\n");
    EXPECT_EQ(D.AreaList[0]->Group, "G");
    EXPECT_EQ(D.AreaList[2]->Group, "");
}

// The statements are looked up in the areas' order first: one that follows the area before it
// takes the next area, unless that one repeats an earlier tag; any other goes by the tag.
TEST_F(SqaFixRead, StatementsInTheAreasOrderOrNot) {
    Settings.Config.SquishConfig =
        Dir.Write("squish.cfg", "EchoArea A p 1\nEchoArea B p\nEchoArea A p 2\nEchoArea C p\n");
    FreeAreas(D);
    ReadSquishConfig(D, Settings, Host);
    ASSERT_EQ(D.AreaList.size(), 4u);
    Read("EchoArea A G1\nEchoArea b G2\nEchoArea A G3\nEchoArea C G4\nEchoArea NONE G6\n"
         "EchoArea B G5\n");
    // The third statement follows B, and the next area in order is the second A at index 2. As
    // that repeats an earlier tag, G3 goes to index 0 and replaces G1. C then takes index 3, NONE
    // matches nothing, and the late B goes back to index 1, where G5 replaces G2.
    EXPECT_EQ(D.AreaList[0]->Group, "G3");
    EXPECT_EQ(D.AreaList[1]->Group, "G5");
    EXPECT_EQ(D.AreaList[2]->Group, "");
    EXPECT_EQ(D.AreaList[3]->Group, "G4");
}

// Many areas, tags repeated in other letter cases, statements in the areas' order with gaps
// and in another order: each statement completes the first area of its tag in file order, as
// a plain search from the first area finds it.
TEST_F(SqaFixRead, StatementsFindTheFirstAreaOfTheirTagAmongMany) {
    const int count = 3000;
    std::vector<std::string> tags;
    std::string squish;
    // A repeat at i = 7k+6 copies the tag at 3k+2, which is below i and so already in the list: 6
    // copies 2, and 13 copies 5. Some repeats copy a repeat: 48 copies 20, which itself copied 8,
    // so all three share the tag of area 8.
    for (int i = 0; i < count; ++i) {
        // Every seventh area repeats the tag of an earlier one, written in lower case.
        std::string tag =
            i % 7 == 6 ? tags[static_cast<size_t>(i * 3 / 7)] : "AREA" + std::to_string(i);
        if (i % 7 == 6) {
            std::transform(tag.begin(), tag.end(), tag.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            });
        }
        tags.push_back(tag);
        squish += "EchoArea " + tag + " p\n";
    }
    Settings.Config.SquishConfig = Dir.Write("squish.cfg", squish);
    FreeAreas(D);
    ReadSquishConfig(D, Settings, Host);
    ASSERT_EQ(D.AreaList.size(), static_cast<size_t>(count));

    // The statements: most areas in order (some left out), then every tenth area again
    // backwards, and tags no area has.
    std::vector<std::pair<std::string, std::string>> statements;
    // Leaves out 3, 14, 25 and so on, so a reader that expects the next area in order meets gaps
    // and has to find its place again.
    for (int i = 0; i < count; ++i) {
        if (i % 11 != 3) {
            statements.emplace_back(tags[static_cast<size_t>(i)], "G" + std::to_string(i));
        }
    }
    // Walks back from 2999 in steps of 10. The letters G, B and N in the groups tell the passes
    // apart, so a failure shows which statement reached an area; an N group must reach none.
    for (int i = count - 1; i >= 0; i -= 10) {
        statements.emplace_back(tags[static_cast<size_t>(i)], "B" + std::to_string(i));
        statements.emplace_back("NONE" + std::to_string(i), "N" + std::to_string(i));
    }
    std::string sqafix;
    // Areas that no statement reaches keep an empty group. This includes the repeats, whose
    // statements go to the first area of the tag.
    std::vector<std::string> expected(static_cast<size_t>(count));
    for (const auto& [tag, group] : statements) {
        sqafix += "EchoArea " + tag + " " + group + "\n";
        // Works out the answer by a plain search that stops at the first match, and a later
        // statement overwrites an earlier one. For example "AREA2 G2" and then "area2 G6" both
        // land on area 2, which ends with G6, while area 6 stays empty.
        for (size_t j = 0; j < tags.size(); ++j) {
            if (SameTag(tags[j], tag)) {
                expected[j] = group;
                break;
            }
        }
    }
    Read(sqafix);
    for (size_t j = 0; j < expected.size(); ++j) {
        EXPECT_EQ(D.AreaList[j]->Group, expected[j]) << "area " << j << " " << tags[j];
    }
}

TEST_F(SqaFixRead, CommentsAndDefaultAreaFlags) {
    // Starts from values other than 0 so that the reading has to replace them; the last part of
    // the test relies on the same thing, as -1, 1 and 10 must give way to 0, -1 and 0.
    D.DefaultFlags = TDefaultFlags{1, 1, 1};
    Read("% EchoArea LOCAL.TALK PCT\n"
         "; EchoArea LOCAL.TALK SEMI\n"
         "DEFAULTAREAFLAGS +V\n"
         "defaultareaflags -V +R +L10\n");
    EXPECT_EQ(Area("LOCAL.TALK").Group, "");
    // The second statement's -V wins over the +V before it, and the keyword is recognised in
    // either letter case.
    EXPECT_EQ(D.DefaultFlags.Visible, -1);
    EXPECT_EQ(D.DefaultFlags.Rescan, 1);
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 10);

    // A new reading starts from 0, 0, 0.
    Read("DefaultAreaFlags -R\n");
    EXPECT_EQ(D.DefaultFlags.Visible, 0);
    EXPECT_EQ(D.DefaultFlags.Rescan, -1);
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 0);
}

TEST_F(SqaFixRead, TrailingCommentsBeginAtAWordOfSemicolonOrPercent) {
    struct TCase {
        const char* Name;
        std::string Line;
        std::string Group;
        TList Passive;
        int32_t Visible;
        std::string Comment;
    };
    // The comment starts where a word starts with the sign, not where the sign occurs: "2:400/1;x"
    // stays one passive node, and "\"a ;b\"" stays one description. From such a word on, the text
    // is kept as a comment with its sign.
    const TCase cases[] = {
        {"a word beginning with ';' ends the words",
         "EchoArea OTHER G 2:400/1 ; +V 2:400/2",
         "G",
         {"2:400/1"},
         0,
         "; +V 2:400/2"},
        {"a word beginning with '%' ends the words",
         "EchoArea OTHER G +V %2:400/1 x",
         "G",
         {},
         1,
         "%2:400/1 x"},
        {"a ';' inside a word is part of it",
         "EchoArea OTHER G 2:400/1;x",
         "G",
         {"2:400/1;x"},
         0,
         ""},
        {"a ';' inside the description is part of it",
         "EchoArea OTHER G \"a ;b\" 2:400/1",
         "G",
         {"2:400/1"},
         0,
         ""},
        {"the group word may not be a comment",
         "EchoArea OTHER ;G 2:400/1",
         "",
         {},
         0,
         ";G 2:400/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea& a = Area("OTHER");
        // Both collect text from one statement to the next, so they are emptied to compare a
        // single line.
        a.Passive.clear();
        a.SqaFixComment.clear();
        Read(c.Line + "\n");
        // Group is deliberately left as the row before set it. In the last row the area still
        // holds "G", so the empty result shows that a statement whose group is missing clears the
        // old one.
        EXPECT_EQ(a.Group, c.Group);
        EXPECT_EQ(a.Passive, c.Passive);
        EXPECT_EQ(a.Visible, c.Visible);
        EXPECT_EQ(a.SqaFixComment, c.Comment);
    }
    // Flags of a DEFAULTAREAFLAGS comment count for nothing.
    Read("DefaultAreaFlags -V ; +R\n");
    EXPECT_EQ(D.DefaultFlags.Visible, -1);
    EXPECT_EQ(D.DefaultFlags.Rescan, 0);
}

TEST_F(SqaFixRead, NoticesAreAppendedToTheSquishOnes) {
    Settings.Config.SquishConfig = Dir.Write("squish.cfg", "EchoArea A p -$mQ\n");
    FreeAreas(D);
    ReadSquishConfig(D, Settings, Host);
    // The unreadable number in "-$mQ" must give exactly one notice first; without it the index 1
    // used below would not point at the SqaFix notice.
    ASSERT_EQ(D.Notices.size(), 1u);
    Read("DefaultAreaFlags +LQ\n");
    ASSERT_EQ(D.Notices.size(), 2u);
    EXPECT_EQ(D.Notices[1].FileName, Settings.Config.SqaFixConfig);
    // A level that is not a number leaves the default at 0 and adds its own notice behind the
    // Squish one.
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 0);
}

TEST_F(SqaFixRead, ParmaTosserModeReadsNothing) {
    Settings.Config.ParmaTosserCompatible = true;
    // Values that neither a reset nor the -V in the file would leave in place, so finding 7
    // afterwards shows that the reading was skipped as a whole.
    D.DefaultFlags = TDefaultFlags{1, 1, 7};
    Read("EchoArea LOCAL.TALK LOC +V\nDEFAULTAREAFLAGS -V\n");
    EXPECT_EQ(Area("LOCAL.TALK").Group, "");
    EXPECT_EQ(Area("LOCAL.TALK").Visible, 0);
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 7);

    // Not even a missing file is reported.
    Settings.Config.SqaFixConfig = Dir.File("nowhere.cfg");
    EXPECT_NO_THROW(ReadSqaFixConfig(D, Settings, Host));
    EXPECT_TRUE(Host.Errors.empty());
}

TEST_F(SqaFixRead, MissingFileEndsTheProgram) {
    Settings.Config.SqaFixConfig = Dir.File("nowhere.cfg");
    // A plain try block is used because the exit code has to be checked too; FAIL covers a reader
    // that returns normally.
    try {
        ReadSqaFixConfig(D, Settings, Host);
        FAIL() << "no TProgramEnd";
    } catch (const TProgramEnd& e) {
        EXPECT_EQ(e.ExitCode, 1);
    }
    // Comparing the whole list also fixes the count: the host gets exactly one message, with the
    // file name, the system's reason and the setting to look at.
    EXPECT_EQ(Host.Errors, TList{"Can't open SqaFix config \"" + Settings.Config.SqaFixConfig +
                                 "\": No such file or directory.\nCheck SqaFixConfig in the "
                                 "settings. Program aborted."});
}

// The sample node of tests/data/node1, copied into a fresh folder; "@NODE@" in its files
// becomes that folder (include names with a folder part are taken as they stand).
class Node1 : public ::testing::Test {
protected:
    // Copies the data tree with its subfolders, so areas/echo.cfg keeps its place below the new
    // folder and the tests write nothing into the source data.
    Node1() {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(MORVANE_TEST_DATA) / "node1";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::string content = ReadFileBytes(entry.path().string());
            // Searches from the start again after each replacement, until no mark is left. The 6
            // is the length of "@NODE@"; the loop ends because the folder's path does not contain
            // the mark itself.
            for (size_t at; (at = content.find("@NODE@")) != std::string::npos;) {
                content.replace(at, 6, Dir.Path());
            }
            Dir.Write(fs::relative(entry.path(), root).string(), content);
        }
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        Settings.SqaFixPresent = true;
    }
    // Reads both files and lists every area in ViewList, in file order, before UpdateOrphans sets
    // the Orphan marks. ViewList holds plain pointers into AreaList, which stays the owner, so
    // they are good just as long as the areas are.
    void ReadBoth() {
        ReadSquishConfig(D, Settings, Host);
        ReadSqaFixConfig(D, Settings, Host);
        D.ViewList.assign(D.AreaList.size(), nullptr);
        for (size_t i = 0; i < D.AreaList.size(); ++i) {
            D.ViewList[i] = D.AreaList[i].get();
        }
        UpdateOrphans(D, Settings);
    }
    // Gives the area at a fixed position and checks its tag, so a missing or shifted area is
    // reported by name and not as a row of wrong fields. An index past the end throws, which ends
    // the test as failed.
    const TArea& At(size_t i, const char* name) {
        const TArea& a = *D.AreaList.at(i);
        EXPECT_EQ(a.Name, name) << "area " << i;
        return a;
    }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

TEST_F(Node1, EveryFieldOfEveryArea) {
    // With this on, short nodes are stored as full addresses; a later test reads the same files
    // without it and shows them as written.
    Settings.Config.ConvertShortAddressesToFull = true;
    ReadBoth();
    EXPECT_TRUE(Host.Errors.empty());
    EXPECT_EQ(D.MainAddress, "2:5020/1042");
    EXPECT_EQ(D.AddressList, (TList{"2:5020/1042", "2:5020/1042.1", "2:5020/1043"}));
    EXPECT_EQ(D.DefaultFlags.Visible, 1);
    EXPECT_EQ(D.DefaultFlags.Rescan, -1);
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 10);
    // Main file first, then the include files in the order named; NOT.IN.SQUISH is not taken.
    ASSERT_EQ(D.AreaList.size(), 13u);
    const std::string main = Dir.File("squish.cfg");

    const TArea& net = At(0, "NETMAIL");
    EXPECT_EQ(net.AreaType, atNetArea);
    EXPECT_EQ(net.Path, "/var/spool/fido/Netmail");
    EXPECT_EQ(net.Flags.Aka, "2:5020/1042");
    EXPECT_EQ(net.Flags.FidoFormat, 1);
    EXPECT_EQ(net.Flags.SquishBase, 0);
    EXPECT_EQ(net.SourceFile, main);
    EXPECT_EQ(net.SourceLine, 9);
    EXPECT_EQ(net.Orphan, 0);

    const TArea& bad = At(1, "BAD_MSGS");
    EXPECT_EQ(bad.AreaType, atBadArea);
    EXPECT_EQ(bad.Flags.SquishBase, 1);
    EXPECT_EQ(bad.Flags.FidoFormat, 0);
    EXPECT_EQ(bad.Flags.KeepMsgs, -1);
    EXPECT_EQ(bad.Orphan, 0);

    const TArea& dupes = At(2, "DUPES");
    EXPECT_EQ(dupes.AreaType, atDupeArea);
    EXPECT_EQ(dupes.Flags.KeepMsgs, 200);

    const TArea& r50 = At(3, "R50.SYSOP");
    EXPECT_EQ(r50.AreaType, atEchoArea);
    EXPECT_EQ(r50.Path, "/var/spool/fido/r50sysop");
    EXPECT_EQ(r50.Flags.KeepMsgs, 500);
    EXPECT_EQ(r50.Flags.KeepDays, 30);
    EXPECT_EQ(r50.Flags.SkipMsgs, -1);
    EXPECT_EQ(r50.Flags.StripPvt, 1);
    EXPECT_EQ(r50.Flags.HideMsgs, 1);
    EXPECT_EQ(r50.Flags.PassThru, 0);
    // The file has "2:5020/10 11 12.1 5030/1 2" here. Each short node takes what it lacks from the
    // one before: 11 becomes 2:5020/11, 5030/1 becomes 2:5030/1, and the 2 after it becomes
    // 2:5030/2.
    EXPECT_EQ(r50.Links, (TList{"2:5020/10", "2:5020/11", "2:5020/12.1", "2:5030/1", "2:5030/2",
                                "2:5020/3", "2:5020/4"}));
    EXPECT_EQ(r50.SourceLine, 14);
    EXPECT_EQ(r50.Group, "R50");
    // The expected bytes are CP1251, as Desc holds the text converted from the OEM page; the
    // quotes are part of the stored text.
    EXPECT_EQ(r50.Desc, "\"\xD1\xE8\xF1\xEE\xEF\xFB R50\"");
    EXPECT_EQ(r50.Visible, 1);
    EXPECT_EQ(r50.Rescan, 1);
    EXPECT_EQ(r50.AccessLevel, 5);
    EXPECT_EQ(r50.Passive, (TList{"2:5020/10", "2:5020/11"}));

    const TArea& local = At(4, "LOCAL.TALK");
    // Written as 5030/3 and 4. Here the 4 becomes 2:5020/4 and not 2:5030/4, so unlike a plain
    // link it is not completed from the node before it.
    EXPECT_EQ(local.ReadOnly, (TList{"2:5030/3", "2:5020/4"}));
    EXPECT_EQ(local.Links, (TList{"2:5020/100", "2:5020/2"}));
    EXPECT_EQ(local.Update, TList{"2:5020/50"});
    EXPECT_EQ(local.SeenBy, TList{"2:5020/60"});
    EXPECT_EQ(local.Group, "LOCAL"); // matched from a tag written in lower case
    EXPECT_EQ(local.Desc, "\"\xCC\xE5\xF1\xF2\xED\xFB\xE5 \xF0\xE0\xE7\xE3\xEE\xE2\xEE\xF0\xFB\"");
    EXPECT_EQ(local.Visible, -1);
    EXPECT_EQ(local.Rescan, 0);
    EXPECT_EQ(local.AccessLevel, 0);
    EXPECT_EQ(local.Passive, TList{"2:5020/100"});

    // A quoted tag keeps its quotes and its letter case as part of the name, so it has to be
    // looked up with both.
    const TArea& mixed = At(5, "\"Mixed.Tag\"");
    EXPECT_EQ(mixed.Flags.FidoFormat, 1);
    EXPECT_EQ(mixed.Flags.PassThru, 1);
    EXPECT_EQ(mixed.Links, TList{"2:5020/1"});
    EXPECT_EQ(mixed.Orphan, 1); // pass-through with its feed only

    const TArea& parma = At(6, "PARMA.AREA");
    EXPECT_EQ(parma.Group, "ZZ"); // the SqaFix statement's group replaces "-$g"
    EXPECT_EQ(parma.Desc, "\"\xCC\xE5\xF1\xF2\xED\xE0\xFF \xFD\xF5\xE0\""); // from "-$n"
    // 2:5020/77 comes from the Squish statement and 2:5020/78 from the SqaFix one: passive nodes
    // are added, whereas the group is replaced.
    EXPECT_EQ(parma.Passive, (TList{"2:5020/77", "2:5020/78"}));
    EXPECT_EQ(parma.SquishExtra, TList{"-$X"});
    EXPECT_EQ(parma.SqaFixExtra, TList{"+X"});
    EXPECT_EQ(parma.Links, TList{"2:5020/8"});
    EXPECT_EQ(parma.Flags.SquishBase, 1);
    EXPECT_EQ(parma.Visible, 0);

    const TArea& odd = At(7, "ODD.FLAGS");
    // Both words are kept so they are not lost. "-Q" is kept silently, but "-$mMANY" has a number
    // that cannot be read: KeepMsgs stays at -1 and the word gets the one notice checked at the
    // end.
    EXPECT_EQ(odd.SquishExtra, (TList{"-Q", "-$mMANY"}));
    EXPECT_EQ(odd.Flags.KeepMsgs, -1);
    EXPECT_EQ(odd.Flags.SkipMsgs, 10);
    EXPECT_EQ(odd.Links, TList{"2:5020/9"});
    EXPECT_EQ(odd.Orphan, 0);

    const TArea& files = At(8, "LOCAL.FILES");
    // The file and line are those of the include file itself, counted from its own start, not from
    // the line of the main file that names it.
    EXPECT_EQ(files.SourceFile, Dir.File("local.cfg"));
    EXPECT_EQ(files.SourceLine, 2);
    EXPECT_EQ(files.Flags.Aka, "2:5020/1043");
    EXPECT_EQ(files.Links, (TList{"2:5020/1", "2:5020/2"}));

    const TArea& test = At(9, "LOCAL.TEST");
    EXPECT_EQ(test.Path, "/var/spool/fido/ltest");
    EXPECT_TRUE(test.Links.empty());
    EXPECT_EQ(test.Orphan, 1);

    // No SqaFix statement: the Squish statement's group, description and passive links stay.
    const TArea& parmaOnly = At(10, "PARMA.ONLY");
    EXPECT_EQ(parmaOnly.Group, "PAR");
    EXPECT_EQ(parmaOnly.Desc, "\"\xD2\xEE\xEB\xFC\xEA\xEE \xE7\xE4\xE5\xF1\xFC\"");
    EXPECT_EQ(parmaOnly.Passive, TList{"2:5020/90"});
    EXPECT_EQ(parmaOnly.Links, TList{"2:5020/91"});
    EXPECT_EQ(parmaOnly.Visible, 0);
    EXPECT_EQ(parmaOnly.Rescan, 0);
    EXPECT_EQ(parmaOnly.AccessLevel, 0);
    EXPECT_TRUE(parmaOnly.SqaFixExtra.empty());

    const TArea& general = At(11, "SU.GENERAL");
    // Built from the folder's path by hand, because the include name had "@NODE@" replaced by
    // exactly that text and is kept as it stands.
    EXPECT_EQ(general.SourceFile, Dir.Path() + "/areas/echo.cfg");
    EXPECT_EQ(general.SourceLine, 2);
    EXPECT_EQ(general.Flags.Aka, "2:5020/1042.1");
    EXPECT_EQ(general.Flags.KeepMsgs, 1000);
    EXPECT_EQ(general.Links, (TList{"2:5020/10", "2:50/0"}));
    EXPECT_EQ(general.Group, "SU");
    EXPECT_EQ(general.Desc, "\"General talks\"");
    EXPECT_EQ(general.Rescan, 1);
    EXPECT_EQ(general.AccessLevel, 20);
    EXPECT_EQ(general.SqaFixExtra, TList{"+Q"});

    const TArea& empty = At(12, "SU.EMPTY");
    EXPECT_EQ(empty.Group, ""); // its SqaFix statement is commented out
    EXPECT_EQ(empty.Orphan, 1);

    // The one word the reader could not take as meant.
    ASSERT_EQ(D.Notices.size(), 1u);
    EXPECT_EQ(D.Notices[0].FileName, main);
    EXPECT_EQ(D.Notices[0].Line, 20);
    EXPECT_NE(D.Notices[0].Text.find("-$mMANY"), std::string::npos);
}

TEST_F(Node1, NodesAsWrittenWithoutConversion) {
    ReadBoth();
    ASSERT_EQ(D.AreaList.size(), 13u);
    // The continuation line's first node is stored in full form, so the list read as one
    // chain from the primary address means what the two lines meant.
    EXPECT_EQ(At(3, "R50.SYSOP").Links,
              (TList{"2:5020/10", "11", "12.1", "5030/1", "2", "2:5020/3", "4"}));
    // The same nodes that the converting run gives as 2:5030/3 and 2:5020/4.
    EXPECT_EQ(At(4, "LOCAL.TALK").ReadOnly, (TList{"5030/3", "4"}));
    EXPECT_EQ(At(4, "LOCAL.TALK").Links, (TList{"100", "2"}));
    // "-p" is expanded whatever the settings.
    EXPECT_EQ(At(11, "SU.GENERAL").Flags.Aka, "2:5020/1042.1");
}

TEST_F(Node1, ParmaTosserModeKeepsTheSquishSide) {
    Settings.Config.ConvertShortAddressesToFull = true;
    Settings.Config.ParmaTosserCompatible = true;
    ReadBoth();
    const TArea& parma = At(6, "PARMA.AREA");
    // The SqaFix file would have changed the group to ZZ and added 2:5020/78. As it is not read in
    // this mode, the values from the Squish statement remain.
    EXPECT_EQ(parma.Group, "LOC");
    EXPECT_EQ(parma.Passive, TList{"2:5020/77"});
    // In this mode the two nodes that are otherwise read-only count as ordinary links, and they
    // stand first because they come first in the statement.
    EXPECT_EQ(At(4, "LOCAL.TALK").Links, (TList{"2:5030/3", "2:5020/4", "2:5020/100", "2:5020/2"}));
    EXPECT_EQ(D.DefaultFlags.AccessLevel, 0);
}

TEST(SameTag, IgnoresCaseOfLettersOnly) {
    struct TCase {
        const char* A;
        const char* B;
        bool Same;
    };
    // "[" and "{" differ by the same bit as a capital and its small letter, so folding by that bit
    // alone would wrongly make them equal.
    const TCase cases[] = {
        {"LOCAL.TALK", "local.talk", true},
        {"Ru.Fido", "RU.FIDO", true},
        {"A", "AB", false},
        {"", "", true},
        {"\xE0", "\x80", false}, // bytes above 127 are compared as they are
        {"A_1", "a_1", true},
        {"[", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        EXPECT_EQ(SameTag(c.A, c.B), c.Same);
        // The comparison must give the same answer with its arguments swapped, which matters most
        // for the pair of different lengths.
        EXPECT_EQ(SameTag(c.B, c.A), c.Same);
    }
}

TEST(SplitConfigLine, SqaFixRule) {
    struct TCase {
        const char* Line;
        TList Words;
    };
    // The keyword is upper-cased, and the second to fourth words keep their case. From the fifth
    // on, words are upper-cased unless they begin with a quote: +x"q" becomes +X"Q", while "Later
    // Desc" stays.
    const TCase cases[] = {
        {"echoArea ru.tag grp -v -l5 +x\"q\" 2:5020/1@fidonet",
         {"ECHOAREA", "ru.tag", "grp", "-v", "-L5", "+X\"Q\"", "2:5020/1@FIDONET"}},
        {"EchoArea T g \"Desc Kept\" +v \"Later Desc\" -r",
         {"ECHOAREA", "T", "g", "\"Desc Kept\"", "+V", "\"Later Desc\"", "-R"}},
        {"defaultareaflags -v +r", {"DEFAULTAREAFLAGS", "-v", "+r"}},
    };
    // One object serves all the lines, so the last line, with three words, also shows that none of
    // the seven before it are left over.
    TLineWords w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // The result is the index of the last word, not the count: seven words give 6.
        ASSERT_EQ(SplitConfigLine(c.Line, TLineCase::SqaFix, w),
                  static_cast<int>(c.Words.size()) - 1);
        EXPECT_EQ(TList(w.Words.begin(), w.Words.end()), c.Words);
    }
}

TEST(ParseSqaFixFlags, OverAllWordsFromTheFirstGiven) {
    TLineWords w;
    SplitConfigLine("DEFAULTAREAFLAGS -V +R +L10 -X", TLineCase::SqaFix, w);
    TDefaultFlags f = ParseSqaFixFlags(w);
    EXPECT_EQ(f.Visible, -1);
    EXPECT_EQ(f.Rescan, 1);
    EXPECT_EQ(f.AccessLevel, 10);
    // Word 0 is the keyword, so starting at 3 skips -V and +R and begins with +L10. The unknown -X
    // has no effect on the three values in either call.
    f = ParseSqaFixFlags(w, 3);
    EXPECT_EQ(f.Visible, 0);
    EXPECT_EQ(f.Rescan, 0);
    EXPECT_EQ(f.AccessLevel, 10);
}

} // namespace
