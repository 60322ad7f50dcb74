#include "areas/datas.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(NewArea, FreshRecordAppendedWithMainAddress) {
    Datas d;
    d.MainAddress = "2:400/10";
    d.CurrentAddress = TFtnAddr{"1", "1", "1", "1"};
    TArea* first = NewArea(d);
    ASSERT_EQ(d.AreaList.size(), 1u);
    EXPECT_EQ(d.AreaList[0].get(), first);

    const TArea& a = *first;
    EXPECT_EQ(a.Flags.FidoFormat, 1);
    EXPECT_EQ(a.Flags.Aka, "2:400/10");
    EXPECT_EQ(a.Flags.SquishBase, 0);
    EXPECT_EQ(a.Flags.KeepMsgs, -1);
    EXPECT_EQ(a.Flags.SkipMsgs, -1);
    EXPECT_EQ(a.Flags.KeepDays, -1);
    EXPECT_TRUE(a.Name.empty());
    EXPECT_TRUE(a.Links.empty());
    EXPECT_EQ(a.Visible, 0);
    EXPECT_EQ(a.AccessLevel, 0);

    // The reference for the statement that follows is the main address, point included.
    EXPECT_EQ(d.CurrentAddress.Zone, "2");
    EXPECT_EQ(d.CurrentAddress.Net, "400");
    EXPECT_EQ(d.CurrentAddress.Node, "10");
    EXPECT_EQ(d.CurrentAddress.Point, "");

    d.MainAddress.clear();
    TArea* second = NewArea(d);
    ASSERT_EQ(d.AreaList.size(), 2u);
    EXPECT_EQ(d.AreaList[1].get(), second);
    EXPECT_EQ(second->Flags.Aka, "");
    EXPECT_EQ(d.CurrentAddress.Node, "");
}

TEST(FreeAreas, EmptiesBothLists) {
    Datas d;
    NewArea(d);
    NewArea(d);
    for (auto& a : d.AreaList) {
        d.ViewList.push_back(a.get());
    }
    FreeAreas(d);
    EXPECT_TRUE(d.AreaList.empty());
    EXPECT_TRUE(d.ViewList.empty());
}

struct TOrphanCase {
    const char* Name;
    uint8_t Type;
    int Links;
    int Passive;
    uint8_t PassThru;
    uint8_t Expected;
};

TEST(UpdateOrphans, RuleOverTypesAndLinks) {
    const TOrphanCase cases[] = {
        {"echo without links", atEchoArea, 0, 0, 0, 1},
        {"echo without links but with a passive one", atEchoArea, 0, 1, 0, 1},
        {"pass-through echo with its feed only", atEchoArea, 1, 0, 1, 1},
        {"pass-through echo with feed and a passive link", atEchoArea, 1, 1, 1, 0},
        {"echo with one link, not pass-through", atEchoArea, 1, 0, 0, 0},
        {"pass-through echo with two links", atEchoArea, 2, 0, 1, 0},
        {"net area without links", atNetArea, 0, 0, 0, 0},
        {"bad area without links", atBadArea, 0, 0, 0, 0},
        {"dupe area without links", atDupeArea, 0, 0, 1, 0},
    };
    Datas d;
    TSettings s;
    ASSERT_TRUE(s.Config.CalculateOrphanedEchoes);
    for (const auto& c : cases) {
        TArea* a = NewArea(d);
        a->AreaType = c.Type;
        a->Links.assign(static_cast<size_t>(c.Links), "2:400/1");
        a->Passive.assign(static_cast<size_t>(c.Passive), "2:400/2");
        a->Flags.PassThru = c.PassThru;
        a->Orphan = c.Expected ? 0 : 1; // the opposite, so a stale mark shows
        if (c.Type != atEchoArea) {
            a->Orphan = 0;
        }
        d.ViewList.push_back(a);
    }
    UpdateOrphans(d, s);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(d.AreaList[i]->Orphan, cases[i].Expected);
    }
}

TEST(UpdateOrphans, FollowsEditsOfTheLinks) {
    Datas d;
    TSettings s;
    TArea* a = NewArea(d);
    a->Links = {"2:400/1"};
    d.ViewList.push_back(a);
    UpdateOrphans(d, s);
    EXPECT_EQ(a->Orphan, 0);

    a->Links.clear(); // the last link removed
    UpdateOrphans(d, s);
    EXPECT_EQ(a->Orphan, 1);

    a->Links = {"2:400/5"}; // a link added again
    UpdateOrphans(d, s);
    EXPECT_EQ(a->Orphan, 0);
}

TEST(UpdateOrphans, NothingWhenSwitchedOff) {
    Datas d;
    TSettings s;
    s.Config.CalculateOrphanedEchoes = false;
    TArea* a = NewArea(d); // an echo without links
    d.ViewList.push_back(a);
    UpdateOrphans(d, s);
    EXPECT_EQ(a->Orphan, 0);
}

TEST(UpdateOrphans, OnlyAreasOfTheView) {
    Datas d;
    TSettings s;
    TArea* shown = NewArea(d);
    TArea* hidden = NewArea(d);
    d.ViewList.push_back(shown);
    UpdateOrphans(d, s);
    EXPECT_EQ(shown->Orphan, 1);
    EXPECT_EQ(hidden->Orphan, 0);
}

// Every field that holds a value of the area tells two records apart; the marks, what was read
// beside the values and the bookkeeping of new and deleted areas do not. A record that holds only
// the values copied through VisitAreaValues compares equal to its area.
TEST(SameAreaValues, ComparesEveryValueAndNothingElse) {
    TArea full;
    full.Name = "R50.SYSOP";
    full.Path = "/fido/r50sysop";
    full.Flags.Aka = "2:5020/1";
    full.Links = TNodeList{"2:5020/10", "11"};
    full.ReadOnly = TNodeList{"2:5020/10"};
    full.Update = TNodeList{"11"};
    full.SeenBy = TNodeList{"2:5020/12"};
    full.Group = "A";
    full.Desc = "\"Sysops\"";
    full.DescOem = "\"Sysops\"";
    full.Passive = TNodeList{"2:5020/13"};
    full.SquishExtra = {"-$"};
    full.SqaFixExtra = {"-x"};
    full.SquishComment = "; s";
    full.SqaFixComment = "; q";
    full.ParmaWords = {"-$gA"};

    using TEdit = void (*)(TArea&);
    const std::pair<const char*, TEdit> values[] = {
        {"AreaType", [](TArea& a) { a.AreaType = atNetArea; }},
        {"Name", [](TArea& a) { a.Name = "R50.SYSOP2"; }},
        {"Path", [](TArea& a) { a.Path += "2"; }},
        {"FidoFormat", [](TArea& a) { a.Flags.FidoFormat = 0; }},
        {"Aka", [](TArea& a) { a.Flags.Aka = "2:5020/2"; }},
        {"StripPvt", [](TArea& a) { a.Flags.StripPvt = 1; }},
        {"HideMsgs", [](TArea& a) { a.Flags.HideMsgs = 1; }},
        {"PassThru", [](TArea& a) { a.Flags.PassThru = 1; }},
        {"SquishBase", [](TArea& a) { a.Flags.SquishBase = 1; }},
        {"KeepMsgs", [](TArea& a) { a.Flags.KeepMsgs = 10; }},
        {"SkipMsgs", [](TArea& a) { a.Flags.SkipMsgs = 10; }},
        {"KeepDays", [](TArea& a) { a.Flags.KeepDays = 10; }},
        {"Links", [](TArea& a) { a.Links.push_back("14"); }},
        {"ReadOnly", [](TArea& a) { a.ReadOnly.clear(); }},
        {"Update", [](TArea& a) { a.Update.push_back("2:5020/10"); }},
        {"SeenBy", [](TArea& a) { a.SeenBy[0] = "2:5020/15"; }},
        {"Group", [](TArea& a) { a.Group = "B"; }},
        {"Desc", [](TArea& a) { a.Desc.clear(); }},
        {"DescOem", [](TArea& a) { a.DescOem.clear(); }},
        {"Passive", [](TArea& a) { a.Passive.clear(); }},
        {"Visible", [](TArea& a) { a.Visible = 1; }},
        {"Rescan", [](TArea& a) { a.Rescan = -1; }},
        {"AccessLevel", [](TArea& a) { a.AccessLevel = 5; }},
        {"SquishExtra", [](TArea& a) { a.SquishExtra.clear(); }},
        {"SqaFixExtra", [](TArea& a) { a.SqaFixExtra.push_back("-y"); }},
        {"SquishComment", [](TArea& a) { a.SquishComment.clear(); }},
        {"SqaFixComment", [](TArea& a) { a.SqaFixComment = "; r"; }},
        {"ParmaWords", [](TArea& a) { a.ParmaWords.clear(); }},
    };
    for (const auto& [name, edit] : values) {
        SCOPED_TRACE(name);
        TArea other = full;
        edit(other);
        EXPECT_FALSE(SameAreaValues(full, other));
        EXPECT_FALSE(SameAreaValues(other, full));
    }
    const std::pair<const char*, TEdit> others[] = {
        {"Marked", [](TArea& a) { a.Marked = 1; }},
        {"Orphan", [](TArea& a) { a.Orphan = 1; }},
        {"Changed", [](TArea& a) { a.Changed = 1; }},
        {"ParmaGroup", [](TArea& a) { a.ParmaGroup = "A"; }},
        {"ParmaDesc", [](TArea& a) { a.ParmaDesc = "d"; }},
        {"ParmaPassive", [](TArea& a) { a.ParmaPassive = TNodeList{"2:5020/13"}; }},
        {"HasSqaFixStatement", [](TArea& a) { a.HasSqaFixStatement = 1; }},
        {"BeforeMainAddress", [](TArea& a) { a.BeforeMainAddress = 1; }},
        {"Unwritable", [](TArea& a) { a.Unwritable = "its address is no address"; }},
        {"SourceFile", [](TArea& a) { a.SourceFile = "echo.cfg"; }},
        {"SourceLine", [](TArea& a) { a.SourceLine = 7; }},
        {"ReadOrder", [](TArea& a) { a.ReadOrder = 3; }},
        {"Deleted", [](TArea& a) { a.Deleted = 1; }},
        {"SquishPending", [](TArea& a) { a.SquishPending = 1; }},
        {"SqaFixPending", [](TArea& a) { a.SqaFixPending = 1; }},
        {"NewFile", [](TArea& a) { a.NewFile = "echo.cfg"; }},
    };
    for (const auto& [name, edit] : others) {
        SCOPED_TRACE(name);
        TArea other = full;
        edit(other);
        EXPECT_TRUE(SameAreaValues(full, other));
    }

    TArea copied;
    VisitAreaValues([&](auto field) {
        field(copied) = field(full);
        return true;
    });
    EXPECT_TRUE(SameAreaValues(copied, full));
    EXPECT_TRUE(copied.SourceFile.empty());
    // A walk stops at the first field its visitor refuses.
    int visited = 0;
    EXPECT_FALSE(VisitAreaValues([&](auto) { return ++visited < 3; }));
    EXPECT_EQ(visited, 3);
}

} // namespace

// The lists most areas leave empty hold no list until a word comes; a copy is a list of its
// own, and an emptied list is the same as one never filled.
TEST(TRareList, BehavesAsAListOfTexts) {
    TRareList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(list, TStringList());

    list.emplace_back("-$X");
    list.push_back("-Q");
    EXPECT_EQ(list, (TStringList{"-$X", "-Q"}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], "-Q");

    TRareList copy = list;
    copy.emplace_back("-P");
    EXPECT_EQ(list, (TStringList{"-$X", "-Q"})); // the copy's word stays in the copy
    EXPECT_NE(copy, list);
    copy = list;
    EXPECT_EQ(copy, list);

    for (std::string& word : copy) {
        word += "!";
    }
    EXPECT_EQ(copy, (TStringList{"-$X!", "-Q!"}));
    EXPECT_EQ(list, (TStringList{"-$X", "-Q"}));

    const TStringList asList = copy;
    EXPECT_EQ(asList, (TStringList{"-$X!", "-Q!"}));
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy, TRareList());
    EXPECT_EQ(TRareList{}, TRareList(TStringList()));
}
