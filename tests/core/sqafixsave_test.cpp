// The SqaFix writer: the layout of written statements byte for byte, when it does nothing,
// the tag comparison shared with the reader, and what is refused.
#include "config/sqafixsave.h"

#include "areas/datas.h"
#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/flags.h"
#include "platform/codepage.h"
#include "platform/parallel.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string CaseDir = std::string(MORVANE_TEST_DATA) + "/save/sqafix_basic";

class SqaFixSave : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"squish.cfg", "sqafix.cfg", "sqaecho.inc"}) {
            Dir.Write(name, In(name));
        }
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        Settings.SqaFixPresent = true;
        Settings.Config.AddBackupExtension = true;
        Host.OnShowAll = [this] { ShowAll(D); };
        Read();
    }

    void Read() {
        FreeAreas(D);
        ReadSquishConfig(D, Settings, Host);
        ReadSqaFixConfig(D, Settings, Host);
        ShowAll(D);
    }

    static std::string In(const std::string& name) {
        return ReadFileBytes(CaseDir + "/in/" + name);
    }
    static std::string Out(const std::string& name) {
        return ReadFileBytes(CaseDir + "/out/" + name);
    }

    TArea& Find(const std::string& tag) { return FindArea(D, tag); }
    TArea& Change(const std::string& tag) {
        TArea& area = Find(tag);
        area.Changed = 1;
        return area;
    }

    void EditEveryCase() {
        TArea& talk = Change("LOCAL.TALK");
        talk.Group = "LOC";
        talk.Desc = "\"Local talks\"";
        talk.Visible = 1;
        talk.Rescan = -1;
        talk.AccessLevel = 5;
        talk.SqaFixExtra.clear();
        talk.Passive = {"2:400/100", "2:410/1"};
        TArea& zero = Change("LOCAL.ZERO");
        zero.Visible = zero.Rescan = zero.AccessLevel = 0;
        Change("LOCAL.DUP");
        Change("LOCAL.LOWER");
        Change("LOCAL.TYPED").Desc = "Typed without quotes";
        Change("LOCAL.CYR").Desc = "\"\xCF\xF0\xE8\xE2\xE5\xF2\""; // in CP1251
        Change("LOCAL.NOGROUP").Group = "";
        Change("LOCAL.QUOTE").Desc = "Dad's \"best\" echo";
        Change("LOCAL.NOSTMT").Group = "NEW";
    }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

TEST_F(SqaFixSave, LayoutOfWrittenStatements) {
    EditEveryCase();
    Host.Answers = {true};
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    for (const char* name : {"sqafix.cfg", "sqaecho.inc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileBytes(Dir.File(name)), Out(name));
        // AddBackupExtension on: the extension is appended.
        EXPECT_EQ(ReadFileBytes(Dir.File(std::string(name) + ".mv")), In(name));
    }
    // The Squish configuration is not touched by this save.
    EXPECT_EQ(ReadFileBytes(Dir.File("squish.cfg")), In("squish.cfg"));
    EXPECT_FALSE(FileExists(Dir.File("squish.cfg.mv")));
    const std::vector<std::string> calls = {"Ask: Save SqaFix Config with all changes?",
                                            "ShowInfo: Saving SqaFix Config...", "ShowAll",
                                            "HideInfo", "ShowError: " + Host.Errors.at(0)};
    EXPECT_EQ(Host.Calls, calls);
    // Two areas were left as they stood: the Squish save still to come must not clear their
    // marks, so this save does not count as complete.
    EXPECT_FALSE(D.SqaFixSaved);
}

TEST_F(SqaFixSave, GroupAndDescriptionThatWouldNotReadBackAreReportedOnce) {
    EditEveryCase();
    // Save All: the Squish configuration first, then the SqaFix configuration.
    Host.Answers = {true, true};
    ASSERT_EQ(SaveSquishConfig(D, Settings, Host), TSaveResult::Saved);
    EXPECT_TRUE(Host.Errors.empty());
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    ASSERT_EQ(Host.Errors.size(), 1u);
    const std::string& report = Host.Errors[0];
    EXPECT_NE(report.find("sqaecho.inc:4: LOCAL.NOGROUP: its group is empty"), std::string::npos);
    EXPECT_NE(report.find("sqaecho.inc:5: LOCAL.QUOTE: its description holds a double quote"),
              std::string::npos);
    EXPECT_EQ(report.find("LOCAL.TALK"), std::string::npos);

    // The refused areas keep their mark, so their change is offered again; the others lose it.
    EXPECT_EQ(Find("LOCAL.NOGROUP").Changed, 1);
    EXPECT_EQ(Find("LOCAL.QUOTE").Changed, 1);
    EXPECT_EQ(Find("LOCAL.TALK").Changed, 0);
    EXPECT_FALSE(D.SquishSaved);
    EXPECT_FALSE(D.SqaFixSaved);
    EXPECT_EQ(Host.Calls[Host.Calls.size() - 2], "RefreshGrid");
}

TEST_F(SqaFixSave, WrittenStatementsReadBackToTheSameRecords) {
    EditEveryCase();
    Host.Answers = {true};
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    struct TExpect {
        const char* Tag;
        std::string Group;
        std::string Desc;
        int32_t Visible, Rescan, AccessLevel;
        TStringList Extra;
        TStringList Passive;
    };
    const TExpect expected[] = {
        {"LOCAL.TALK", "LOC", "\"Local talks\"", 1, -1, 5, {}, {"2:400/100", "2:410/1"}},
        {"LOCAL.ZERO", "LOC", "\"Zero\"", 0, 0, 0, {"+X"}, {"2:400/6"}},
        {"LOCAL.DUP", "LOC", "\"Second\"", 0, 0, 0, {}, {"2:400/7", "2:400/9"}},
        {"LOCAL.LOWER", "LOC", "\"lower case tag\"", 0, 0, 0, {}, {"2:400/10"}},
        {"LOCAL.TYPED", "LOC", "\"Typed without quotes\"", 0, 0, 0, {}, {}},
        {"LOCAL.CYR", "LOC", "\"\xCF\xF0\xE8\xE2\xE5\xF2\"", 0, 0, 0, {}, {}},
    };
    Read();
    for (const TExpect& e : expected) {
        SCOPED_TRACE(e.Tag);
        const TArea& a = Find(e.Tag);
        EXPECT_EQ(a.Group, e.Group);
        EXPECT_EQ(a.Desc, e.Desc);
        EXPECT_EQ(a.Visible, e.Visible);
        EXPECT_EQ(a.Rescan, e.Rescan);
        EXPECT_EQ(a.AccessLevel, e.AccessLevel);
        EXPECT_EQ(a.SqaFixExtra, e.Extra);
        EXPECT_EQ(a.Passive, e.Passive);
    }
    // The area without a statement got none.
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")).find("LOCAL.NOSTMT"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(Dir.File("sqaecho.inc")).find("LOCAL.NOSTMT"), std::string::npos);
}

TEST_F(SqaFixSave, DoesNothingWithoutASqaFixConfigurationInUse) {
    struct TCase {
        const char* Name;
        bool Present;
        bool Parma;
    };
    const TCase cases[] = {{"SqaFixPresent off", false, false}, {"ParmaTosser mode", true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Calls.clear();
        Settings.SqaFixPresent = c.Present;
        Settings.Config.ParmaTosserCompatible = c.Parma;
        Change("LOCAL.TALK").Group = "X";
        EXPECT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::NothingToSave);
        EXPECT_TRUE(PreviewSqaFixConfig(D, Settings).Outputs.empty());
        EXPECT_TRUE(Host.Calls.empty());
        EXPECT_FALSE(D.SqaFixSaved);
        EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")), In("sqafix.cfg"));
        EXPECT_FALSE(FileExists(Dir.File("sqafix.cfg.mv")));
    }
}

TEST_F(SqaFixSave, NothingChangedOrNoMeansNothingWritten) {
    EXPECT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::NothingToSave);
    EXPECT_TRUE(Host.Calls.empty());

    Change("LOCAL.TALK").Group = "X";
    Host.Answers = {false};
    EXPECT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Declined);
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"Ask: Save SqaFix Config with all changes?"});
    EXPECT_FALSE(D.SqaFixSaved);
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")), In("sqafix.cfg"));
    EXPECT_FALSE(FileExists(Dir.File("sqafix.cfg.mv")));
    EXPECT_EQ(Find("LOCAL.TALK").Changed, 1);
}

// A statement is replaced only for the area the reader gave its data to: the first area of a
// tag that is the same but for letter case.
TEST_F(SqaFixSave, OnlyTheFirstAreaOfATagOwnsItsStatement) {
    const std::string squish = "Address 2:400/10\n"
                               "EchoArea TWICE /msg/a -$ 1\n"
                               "EchoArea OTHER /msg/o -$ 2\n"
                               "EchoArea TWICE /msg/b -$ 3\n";
    const std::string sqafix = "EchoArea twice LOC \"Read into the first\" 2:400/5\r\n";
    Dir.Write("squish.cfg", squish);
    Dir.Write("sqafix.cfg", sqafix);
    Read();
    ASSERT_EQ(D.AreaList.size(), 3u);
    TArea& second = *D.AreaList[2];
    second.Changed = 1;
    second.Group = "SECOND";
    Host.Answers = {true};
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")), sqafix);

    D.AreaList[0]->Changed = 1;
    Host.Answers = {true};
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")),
              "EchoArea TWICE                         LOC \"Read into the first\" 2:400/5 \r\n");
}

TEST_F(SqaFixSave, TrailingCommentsStayAtTheEndOfTheStatement) {
    Dir.Write("squish.cfg", "Address 2:400/10\nEchoArea TWICE /msg/a -$\nEchoArea KEPT /msg/k\n");
    Dir.Write("sqafix.cfg", "EchoArea TWICE LOC +V 2:400/5 ; asked by 2:400/6 +R\r\n"
                            "EchoArea KEPT LOC 2:400/7 %untouched\r\n"
                            "EchoArea TWICE LOC 2:400/8 ;second\r\n");
    Read();
    TArea& twice = Find("TWICE");
    EXPECT_EQ(twice.Passive, (std::vector<std::string>{"2:400/5", "2:400/8"}));
    EXPECT_EQ(twice.Rescan, 0);
    twice.Changed = 1;
    twice.Passive.push_back("2:400/9");
    Host.Answers = {true};
    ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    EXPECT_TRUE(Host.Errors.empty());
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")),
              // The second statement, without a V word, has set Visible to 0 again.
              "EchoArea TWICE                         LOC 2:400/5 2:400/8 2:400/9 ; asked by "
              "2:400/6 +R ;second\r\n"
              "EchoArea KEPT LOC 2:400/7 %untouched\r\n");
    Read();
    EXPECT_EQ(Find("TWICE").Passive, (std::vector<std::string>{"2:400/5", "2:400/8", "2:400/9"}));
    EXPECT_EQ(Find("TWICE").SqaFixComment, "; asked by 2:400/6 +R ;second");
}

TEST_F(SqaFixSave, LowerCaseFlagsInFourthPlaceKeepTheirMeaning) {
    Dir.Write("squish.cfg", "Address 2:400/10\nEchoArea TAG /msg/t -$\n");
    for (const char* statement : {"EchoArea TAG GRP +v -R", "EchoArea TAG GRP -l7 +v",
                                  "EchoArea TAG GRP 2:400/5 -v", "EchoArea TAG GRP +x +V"}) {
        SCOPED_TRACE(statement);
        Dir.Write("sqafix.cfg", std::string(statement) + "\n");
        Read();
        const TArea before = Find("TAG");
        Find("TAG").Changed = 1;
        Host.Answers = {true};
        ASSERT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
        Read();
        const TArea& after = Find("TAG");
        EXPECT_EQ(after.Visible, before.Visible);
        EXPECT_EQ(after.Rescan, before.Rescan);
        EXPECT_EQ(after.AccessLevel, before.AccessLevel);
        EXPECT_EQ(after.SqaFixExtra, before.SqaFixExtra);
        EXPECT_EQ(after.Passive, before.Passive);
    }
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")),
              "EchoArea TAG                           GRP +V +X \n");
}

TEST_F(SqaFixSave, PreviewGivesTheNewContentAndTouchesNothing) {
    EditEveryCase();
    const TSavePreview preview = PreviewSqaFixConfig(D, Settings);
    ASSERT_EQ(preview.Outputs.size(), 2u);
    EXPECT_EQ(preview.Outputs[0].FileName, Dir.File("sqafix.cfg"));
    EXPECT_EQ(preview.Outputs[0].NewContent, Out("sqafix.cfg"));
    EXPECT_EQ(preview.Outputs[1].NewContent, Out("sqaecho.inc"));
    EXPECT_EQ(preview.Refusals.size(), 2u);
    EXPECT_EQ(ReadFileBytes(Dir.File("sqafix.cfg")), In("sqafix.cfg"));
    EXPECT_FALSE(FileExists(Dir.File("sqafix.cfg.mv")));
    EXPECT_TRUE(Host.Calls.empty());
}

TEST(GroupWordProblem, WhatCannotBeAGroupWord) {
    struct TCase {
        const char* Group;
        bool EmptyAllowed;
        bool Writable;
    };
    const TCase cases[] = {
        {"LOC", false, true},
        {"", false, false},
        {"", true, true},
        {"MY GROUP", false, false},
        {"TAB\tGROUP", true, false},
        {"A\"B", false, false},
        {"\"AB\"", false, true},
        {"LINE\nBREAK", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Group);
        EXPECT_EQ(GroupWordProblem(c.Group, c.EmptyAllowed).empty(), c.Writable);
    }
}

// The editing side refuses every group the writer could not write, so such a group reaches a
// save only from elsewhere; a group the writer takes is taken there too.
TEST_F(SqaFixSave, SetFlagsAndTheWriterAgreeOnGroups) {
    struct TCase {
        const char* Group;
        bool Parma;
    };
    const TCase cases[] = {{"", false},          {"MY GROUP", false}, {"TAB\tGROUP", false},
                           {"LOC", false},       {"MY GROUP", true},  {"", true},
                           {"TAB\tGROUP", true}, {"LOC", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Group) + (c.Parma ? " (ParmaTosser)" : ""));
        Settings.Config.ParmaTosserCompatible = c.Parma;
        TSetFlagsValues values;
        values.Group.Checked = true;
        values.Group.Text = c.Group;
        const bool editable = CheckFlagsValues(values, Settings).empty();
        const bool writable = GroupWordProblem(c.Group, c.Parma).empty();
        EXPECT_EQ(editable, writable);
    }
}

} // namespace

// A description with characters the ANSI page lacks (the CP866 line drawing of many Russian
// descriptions) is written back as it stood while it is not edited; an edited one is converted.
TEST(SqaFixSaveDescription, CharactersTheAnsiPageLacksSurviveASave) {
    TTempDir dir;
    TSettings settings;
    settings.SqaFixPresent = true;
    // "\xC4\xC4 \x8F\xE0\xA8\xA2\xA5\xE2": two CP866 box-drawing dashes, then a Russian word.
    const std::string desc = "\"\xC4\xC4 \x8F\xE0\xA8\xA2\xA5\xE2\"";
    settings.Config.SquishConfig =
        dir.Write("squish.cfg", "Address 2:5020/1\nEchoArea A /a -$ 2:5020/2\n");
    settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", "EchoArea A G " + desc + "\n");
    TScriptedHost host;
    Datas d;
    host.OnShowAll = [&d] { ShowAll(d); };
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);
    TArea& a = *d.AreaList[0];

    struct TCase {
        const char* Name;
        std::function<void(TArea&)> Edit;
        std::string Expected;
    };
    const TCase cases[] = {
        {"not edited: the bytes as read", [](TArea& area) { area.Flags.KeepMsgs = 5; },
         "EchoArea A                             G " + desc + " 2:5020/9 \n"},
        {"edited: the new text converted", [](TArea& area) { area.Desc = "\"new \xCF\xF0\""; },
         "EchoArea A                             G \"new \x8F\xE0\" 2:5020/9 \n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        a.Passive = {"2:5020/9"};
        c.Edit(a);
        a.Changed = 1;
        const TSavePreview preview = PreviewSqaFixConfig(d, settings);
        ASSERT_EQ(preview.Outputs.size(), 1u);
        EXPECT_EQ(preview.Outputs[0].NewContent, c.Expected);
    }
}

// A passive link is a word after the flags: one that begins with '+' or '-' would be read
// back as a flag and the link would be gone, so its area's statement is refused and says why.
TEST(SqaFixStatementProblem, APassiveLinkThatWouldReadAsAFlagIsRefused) {
    const TCodePages pages("CP866", "CP1251");
    const struct {
        const char* Link;
        const char* Problem; // empty: written
    } cases[] = {
        {"2:5020/77", ""},
        {"5020/77", ""},
        {"abc+1", ""},
        {"+:5020/77", "the link \"+:5020/77\" begins with '+', which would make it a flag"},
        {"-1", "the link \"-1\" begins with '-', which would make it a flag"},
        {"+", "the link \"+\" begins with '+', which would make it a flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        TArea area;
        area.Name = "AREA";
        area.Group = "G";
        area.Passive = {"2:5020/1", c.Link};
        EXPECT_EQ(SqaFixStatementProblem(area, pages), c.Problem);
    }
}

// The short paths of the writer (plain statements built in place, plain line heads read as they
// stand, the next area's tag guessed) write what the general path writes, byte for byte, with
// the same refusals, for lines and areas of every shape either path takes, on one thread and
// on several.
TEST(SqaFixSaveShortPaths, WriteWhatTheGeneralPathWrites) {
    TTempDir dir;
    TSettings settings;
    settings.SqaFixPresent = true;
    std::string squish = "Address 2:5020/1\n";
    // "b" after "A": an area of B's tag (upper-cased as read) that is not the first of it.
    // "W" has no statement; "V" is the start of "VW" and "Y" of "YZ".
    for (const char* tag :
         {"B", "A", "b", "C", "E", "F%X", "G", "H", "I", "J", "K",  "L", "M",  "N",
          "O", "P", "Q", "R", "S", "T",   "V", "W", "X", "Y", "YZ", "Z", "VW", "U"}) {
        squish += std::string("EchoArea ") + tag + " /m/" + tag + " -$ 2:5020/2\n";
    }
    settings.Config.SquishConfig = dir.Write("squish.cfg", squish);
    // CR LF lines, leading blanks and tabs, letter case, quotes in the keyword and tag, comments
    // in second place, statements out of the areas' order, a second statement of a tag.
    const std::string sqafix = "% comment\r\n"
                               "EchoArea A G \"Desc a\" 2:5020/2\r\n"
                               "  echoarea\tB\t G \"Desc b\"\r\n"
                               "ECHOAREA C G\r\n"
                               "EchoArea \"D\" G \"quoted tag\"\r\n"
                               "\"EchoArea\" E G \"quoted keyword\"\r\n"
                               "Echo\"Area E\" G \"keyword with a quote\"\r\n"
                               "EchoArea ;comment\r\n"
                               "EchoArea %comment G\r\n"
                               "EchoArea\r\n"
                               "EchoAreas F%X G\r\n"
                               "EchoArea f%x G \"tag of another letter case\"\r\n"
                               "EchoArea H G \"a \"\"quote\"\" in it\" ; trailing comment\r\n"
                               "EchoArea J G\r\n"
                               "EchoArea I G\r\n"
                               "EchoArea K G +X 2:5020/3\r\n"
                               "EchoArea L G\r\nEchoArea M G\r\nEchoArea N G\r\nEchoArea O G\r\n"
                               "EchoArea P G\r\nEchoArea Q G\r\nEchoArea R G\r\nEchoArea S G\r\n"
                               "EchoArea T G \"\xC4\xC4 as read\"\r\nEchoArea U G\r\n"
                               // The tag of the area guessed next at the start of a longer
                               // word, or with a quote after it; blanks and tabs before the
                               // tag; a keyword joined to it; a tag at the end of the line.
                               "EchoAreaV G\r\n"
                               "EchoArea VW G \"longer tag\"\r\n"
                               "EchoArea V\"Q G \"quote after the tag\"\r\n"
                               "EchoArea \t V\tG \"blanks and a tab\"\r\n"
                               "EchoArea X\r\n"
                               "EchoArea Y G\r\nEchoArea YZ G\r\nEchoArea Yz G\r\nEchoArea Z\tG\r\n"
                               "EchoArea A G \"second statement of A\"\r\n"
                               "EchoArea G G";
    settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", sqafix);
    TScriptedHost host;
    Datas d;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);

    // Each area edited into another shape of statement.
    const std::vector<std::pair<std::string, std::function<void(TArea&)>>> edits = {
        {"A", [](TArea& a) { a.Desc = "Plain text"; }},
        {"B", [](TArea& a) { a.Desc = "\"Quoted text\""; }},
        {"C", [](TArea& a) { a.Desc = "Dad's \"best\" echo"; }},
        {"E", [](TArea& a) { a.Desc = "\"open quote"; }},
        {"F%X", [](TArea& a) { a.Desc = "\"two\" \"quoted\""; }},
        {"G", [](TArea& a) { a.Desc = "line\rbreak"; }},
        {"H", [](TArea& a) { a.Desc = "\"\""; }},
        {"I", [](TArea& a) { a.Group = ""; }},
        {"J", [](TArea& a) { a.Group = "TWO WORDS"; }},
        {"K", [](TArea& a) { a.Group = ";G"; }},
        {"L",
         [](TArea& a) {
             a.Passive = {"2:5020/7", "+1"};
         }},
        {"M",
         [](TArea& a) {
             a.Passive = {"2:5020/7", "-2"};
         }},
        {"N",
         [](TArea& a) {
             a.SqaFixExtra = {"+X", "%Y"};
         }},
        {"O", [](TArea& a) { a.SqaFixExtra = {"two words"}; }},
        {"P",
         [](TArea& a) {
             a.Visible = -1;
             a.Rescan = 1;
             a.AccessLevel = 123456;
             a.Passive = {"2:5020/8", "9"};
         }},
        {"Q", [](TArea& a) { a.Desc = "\xCF\xF0\xE8\xE2\xE5\xF2"; }}, // CP1251
        {"R", [](TArea& a) { a.Group = "G\"Q"; }},
        {"S", [](TArea& a) { a.Desc = "\"quoted\" after"; }},
        {"T", [](TArea& a) { a.Flags.KeepMsgs = 1; }}, // the description kept as read
        {"U", [](TArea& a) { a.Desc = "\"\xCF\xF0\"\n"; }},
        {"V", [](TArea& a) { a.Desc = "V"; }},
        {"VW", [](TArea& a) { a.Desc = "VW"; }},
        {"W", [](TArea& a) { a.Desc = "W"; }},
        {"X", [](TArea& a) { a.Desc = "X"; }},
        {"Y", [](TArea& a) { a.Desc = "Y"; }},
        {"YZ", [](TArea& a) { a.Desc = "YZ"; }},
        {"Z", [](TArea& a) { a.Desc = "Z"; }},
    };
    ASSERT_EQ(d.AreaList.at(2)->Name, "B");
    d.AreaList[2]->Changed = 1;
    for (const auto& [tag, edit] : edits) {
        TArea& area = FindArea(d, tag);
        edit(area);
        area.Changed = 1;
    }
    // An area whose tag is the comment in second place of a line: that line is no statement
    // of it, and stays as it stands.
    FindArea(d, "U").Name = "%comment";

    const size_t threadsBefore = WorkThreads();
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        SetWorkThreads(threads);
        UseSqaFixShortPaths(false);
        const TSavePreview general = PreviewSqaFixConfig(d, settings);
        UseSqaFixShortPaths(true);
        const TSavePreview fast = PreviewSqaFixConfig(d, settings);
        ASSERT_EQ(general.Outputs.size(), 1u);
        ASSERT_EQ(fast.Outputs.size(), 1u);
        EXPECT_TRUE(general.Outputs[0].Rewritten());
        EXPECT_EQ(fast.Outputs[0].NewContent, general.Outputs[0].NewContent);
        ASSERT_EQ(fast.Refusals.size(), general.Refusals.size());
        EXPECT_GE(general.Refusals.size(), 5u);
        for (size_t i = 0; i < fast.Refusals.size(); ++i) {
            EXPECT_EQ(RefusalLine(fast.Refusals[i]), RefusalLine(general.Refusals[i]));
        }
    }
    SetWorkThreads(threadsBefore);
    UseSqaFixShortPaths(true);
}
