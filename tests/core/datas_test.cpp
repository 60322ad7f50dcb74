#include "areas/datas.h"
#include "edits/flags.h"
#include "edits/links.h"
#include "platform/parallel.h"
#include "settings/settings.h"

#include <functional>
#include <random>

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

// An area with a value in every field that holds one.
TArea FullArea() {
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
    return full;
}

using TEdit = void (*)(TArea&);

// A change of each value of FullArea, with the kind of value TValuesBefore keeps it under (0:
// none).
struct TValueEdit {
    const char* Name;
    TEdit Edit;
    uint8_t Kind;
};

const TValueEdit ValueEdits[] = {
    {"AreaType", [](TArea& a) { a.AreaType = atNetArea; }, 0},
    {"Name", [](TArea& a) { a.Name = "R50.SYSOP2"; }, 0},
    {"Path", [](TArea& a) { a.Path += "2"; }, 0},
    {"FidoFormat", [](TArea& a) { a.Flags.FidoFormat = 0; }, kvFlags},
    {"Aka", [](TArea& a) { a.Flags.Aka = "2:5020/2"; }, kvFlags},
    {"StripPvt", [](TArea& a) { a.Flags.StripPvt = 1; }, kvFlags},
    {"HideMsgs", [](TArea& a) { a.Flags.HideMsgs = 1; }, kvFlags},
    {"PassThru", [](TArea& a) { a.Flags.PassThru = 1; }, kvFlags},
    {"SquishBase", [](TArea& a) { a.Flags.SquishBase = 1; }, kvFlags},
    {"KeepMsgs", [](TArea& a) { a.Flags.KeepMsgs = 10; }, kvFlags},
    {"SkipMsgs", [](TArea& a) { a.Flags.SkipMsgs = 10; }, kvFlags},
    {"KeepDays", [](TArea& a) { a.Flags.KeepDays = 10; }, kvFlags},
    {"Links", [](TArea& a) { a.Links.push_back("14"); }, kvNodeLists},
    {"Links, one word for another", [](TArea& a) { a.Links[1] = "12"; }, kvNodeLists},
    {"Links and ReadOnly, a word moved from one to the other",
     [](TArea& a) {
         a.ReadOnly.push_back(a.Links.back());
         a.Links.pop_back();
     },
     kvNodeLists},
    {"Links, the same words in another order", [](TArea& a) { std::swap(a.Links[0], a.Links[1]); },
     kvNodeLists},
    {"ReadOnly", [](TArea& a) { a.ReadOnly.clear(); }, kvNodeLists},
    {"ReadOnly and Update, their words swapped", [](TArea& a) { std::swap(a.ReadOnly, a.Update); },
     kvNodeLists},
    {"Update", [](TArea& a) { a.Update.push_back("2:5020/10"); }, kvNodeLists},
    {"SeenBy", [](TArea& a) { a.SeenBy[0] = "2:5020/15"; }, kvNodeLists},
    {"Group", [](TArea& a) { a.Group = "B"; }, kvSqaFixValues},
    {"Desc", [](TArea& a) { a.Desc.clear(); }, kvSqaFixValues},
    {"Desc, one letter", [](TArea& a) { a.Desc[1] = 's'; }, kvSqaFixValues},
    {"DescOem", [](TArea& a) { a.DescOem.clear(); }, 0},
    {"Passive", [](TArea& a) { a.Passive.clear(); }, kvNodeLists},
    {"Visible", [](TArea& a) { a.Visible = 1; }, kvSqaFixValues},
    {"Rescan", [](TArea& a) { a.Rescan = -1; }, kvSqaFixValues},
    {"AccessLevel", [](TArea& a) { a.AccessLevel = 5; }, kvSqaFixValues},
    {"SquishExtra", [](TArea& a) { a.SquishExtra.clear(); }, 0},
    {"SqaFixExtra", [](TArea& a) { a.SqaFixExtra.push_back("-y"); }, 0},
    {"SquishComment", [](TArea& a) { a.SquishComment.clear(); }, 0},
    {"SqaFixComment", [](TArea& a) { a.SqaFixComment = "; r"; }, 0},
    {"ParmaWords", [](TArea& a) { a.ParmaWords.clear(); }, 0},
};

// Every field that holds a value of the area tells two records apart; the marks, what was read
// beside the values and the bookkeeping of new and deleted areas do not. A record that holds only
// the values copied through VisitAreaValues compares equal to its area.
TEST(SameAreaValues, ComparesEveryValueAndNothingElse) {
    const TArea full = FullArea();
    for (const TValueEdit& e : ValueEdits) {
        SCOPED_TRACE(e.Name);
        TArea other = full;
        e.Edit(other);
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

// The values kept tell an area apart from what it was exactly when a value of a kind kept
// changed, in any mix of kinds; a change of any other value goes unseen.
TEST(TValuesBefore, SeesTheValuesOfTheKindsKeptAndOnlyThose) {
    for (const uint8_t kept : {uint8_t(kvNodeLists), uint8_t(kvFlags), uint8_t(kvSqaFixValues),
                               LinkEditValues, FlagEditValues}) {
        for (const TValueEdit& e : ValueEdits) {
            SCOPED_TRACE(std::string(e.Name) + ", kinds kept " + std::to_string(kept));
            TArea area = FullArea();
            area.Marked = 1;
            TValuesBefore before(kept, {&area});
            ASSERT_EQ(before.size(), 1u);
            EXPECT_EQ(&before.Area(0), &area);
            EXPECT_TRUE(before.Same(0));
            e.Edit(area);
            const bool seen = (e.Kind & kept) != 0;
            EXPECT_EQ(before.Same(0), !seen);
            area.Changed = 1;
            EXPECT_EQ(before.RestoreUnchanged(), seen ? 0u : 1u);
            EXPECT_EQ(area.Changed, seen ? 1 : 0);
        }
    }
}

// Only the marked areas that are not changed yet are kept, each with its own values however
// long its lists; an area changed already stays changed.
TEST(TValuesBefore, KeepsTheMarkedAreasNotChangedYet) {
    std::vector<TArea> areas(6, FullArea());
    areas[1].Links.clear();
    areas[2].Links = TNodeList{"2:5020/20", "21", "22", "23", "24"};
    areas[2].Desc = "\"A longer description\"";
    areas[3].Changed = 1; // changed by an earlier edit
    areas[4].Marked = 0;
    std::vector<TArea*> rows;
    for (TArea& a : areas) {
        a.Marked = &a == &areas[4] ? 0 : 1;
        rows.push_back(&a);
    }
    TValuesBefore before(FlagEditValues, rows);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(&before.Area(0), &areas[0]);
    EXPECT_EQ(&before.Area(1), &areas[1]);
    EXPECT_EQ(&before.Area(2), &areas[2]);
    EXPECT_EQ(&before.Area(3), &areas[5]);
    for (TArea& a : areas) {
        a.Changed = 1;
    }
    // The edit gives area 1 a link, takes one of area 2 and puts it back, and changes the
    // description of area 5 by one letter.
    areas[1].Links.push_back("2:5020/10");
    areas[2].Links.pop_back();
    areas[2].Links.push_back("24");
    areas[5].Desc[1] = 'x';
    EXPECT_TRUE(before.Same(0));
    EXPECT_FALSE(before.Same(1));
    EXPECT_TRUE(before.Same(2));
    EXPECT_FALSE(before.Same(3));
    EXPECT_EQ(before.RestoreUnchanged(), 2u);
    const uint8_t changed[] = {0, 1, 0, 1, 1, 1};
    for (size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(areas[i].Changed, changed[i]) << "area " << i;
    }
    before.Clear();
    EXPECT_EQ(before.size(), 0u);
    EXPECT_EQ(before.RestoreUnchanged(), 0u);
}

// Values of many areas fill several blocks: an area whose values do not fit in what is left of
// a block, and one whose lists alone are more than a block, are kept whole, each with its own
// values, and a change of the last word of any list is seen.
TEST(TValuesBefore, KeepsEachAreaWholeAcrossBlocks) {
    const size_t block = TValuesBefore::BlockSize;
    const size_t sizes[] = {block - 20, block - 20, 3 * block + 7, 1, block / 2, 0};
    std::vector<TArea> areas;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        TArea a = FullArea();
        a.Marked = 1;
        a.Links.clear();
        for (size_t k = 0; k < sizes[i]; ++k) {
            a.Links.push_back(
                TNodeWord("2:" + std::to_string(i + 1) + "/" + std::to_string(k % 7)));
        }
        a.Desc = std::string(i * 1000, 'd');
        areas.push_back(std::move(a));
    }
    std::vector<TArea*> rows;
    for (TArea& a : areas) {
        rows.push_back(&a);
    }
    for (const uint8_t kept : {LinkEditValues, FlagEditValues}) {
        SCOPED_TRACE("kinds kept " + std::to_string(kept));
        for (size_t changedAt = 0; changedAt < areas.size(); ++changedAt) {
            TValuesBefore before(kept, rows);
            ASSERT_EQ(before.size(), areas.size());
            TArea& a = areas[changedAt];
            const TNodeList links = a.Links;
            const TNodeList seenBy = a.SeenBy;
            if (!a.Links.empty()) {
                a.Links.back() = TNodeWord("2:9999/1");
            } else {
                a.SeenBy.back() = TNodeWord("2:9999/1");
            }
            for (TArea& other : areas) {
                other.Changed = 1;
            }
            EXPECT_EQ(before.RestoreUnchanged(), areas.size() - 1);
            for (size_t i = 0; i < areas.size(); ++i) {
                EXPECT_EQ(areas[i].Changed, i == changedAt ? 1 : 0) << "area " << i;
            }
            a.Links = links;
            a.SeenBy = seenBy;
            a.Changed = 0;
        }
    }
}

// How the verdicts of the values kept compared with a comparison of every value.
struct TVerdicts {
    size_t Disagree = 0;      // kept values and every value disagree on an area
    size_t Same = 0;          // every value of an area kept is what it was
    size_t ChangedSame = 0;   // the edit marked an area changed and left its values
    size_t ChangedDiffer = 0; // the edit marked an area changed and changed a value
};

// Runs edit on d with the values of kind kept, and counts for every area kept whether the
// values kept say what a comparison of every value with a full copy made before says.
void CompareWithFullCopy(Datas& d, uint8_t kept, const std::function<void(Datas&)>& edit,
                         TVerdicts& v) {
    std::vector<TArea> copies;
    for (const TArea* a : d.ViewList) {
        copies.push_back(*a);
    }
    TValuesBefore before(kept, d.ViewList);
    edit(d);
    for (size_t i = 0; i < before.size(); ++i) {
        const TArea& area = before.Area(i);
        const size_t row = static_cast<size_t>(
            std::find(d.ViewList.begin(), d.ViewList.end(), &area) - d.ViewList.begin());
        ASSERT_LT(row, copies.size());
        const bool same = SameAreaValues(area, copies[row]);
        v.Disagree += before.Same(i) != same ? 1 : 0;
        v.Same += same ? 1 : 0;
        if (area.Changed) {
            ++(same ? v.ChangedSame : v.ChangedDiffer);
        }
    }
}

// Random areas and random edits: node words in full and short forms, points, domains and letter
// case; flags and SqaFix values; in and out of ParmaTosser mode.
class TRandomEdits {
public:
    explicit TRandomEdits(uint32_t seed) : Random(seed) {}

    template <size_t N> const char* Pick(const char* const (&texts)[N]) {
        return texts[std::uniform_int_distribution<size_t>(0, N - 1)(Random)];
    }
    int Number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(Random); }
    bool Chance(int percent) { return Number(1, 100) <= percent; }

    TNodeList Nodes(int most) {
        static const char* const words[] = {"2:5020/10",
                                            "2:5020/10.0",
                                            "2:5020/10.1",
                                            "2:5020/11",
                                            "2:460/5",
                                            "1:2/3",
                                            "2:5020/10@fidonet",
                                            "2:5020/10@FidoNet",
                                            "11",
                                            "12",
                                            "460/5",
                                            ".1",
                                            "5020/10"};
        TNodeList list;
        for (int i = Number(0, most); i > 0; --i) {
            list.push_back(Pick(words));
        }
        return list;
    }

    void Fill(Datas& d, TSettings& settings) {
        settings.Config.ParmaTosserCompatible = Chance(30);
        settings.SqaFixPresent = true;
        settings.Config.SqaFixConfig = "sqafix.cfg";
        d.MainAddress = "2:5020/1";
        static const char* const akas[] = {"", "2:5020/1", "2:5020/1.1", "2:460/1"};
        static const char* const texts[] = {"", "A", "B"};
        static const char* const descs[] = {"", "\"x\"", "\"y\""};
        for (int i = Number(1, 6); i > 0; --i) {
            TArea& a = *NewArea(d);
            d.ViewList.push_back(&a);
            a.Name = "AREA" + std::to_string(i);
            a.Links = Nodes(5);
            a.ReadOnly = Nodes(2);
            a.Update = Nodes(2);
            a.SeenBy = Nodes(2);
            a.Passive = Nodes(2);
            a.Flags.Aka = Pick(akas);
            // Read before the first ADDRESS line: no primary address while Aka is empty.
            a.BeforeMainAddress = Chance(15) ? 1 : 0;
            a.Flags.HideMsgs = static_cast<uint8_t>(Number(0, 1));
            a.Flags.StripPvt = static_cast<uint8_t>(Number(0, 1));
            a.Flags.PassThru = static_cast<uint8_t>(Number(0, 1));
            a.Flags.KeepMsgs = Number(-1, 1) * 5;
            a.Flags.KeepDays = Number(-1, 1) * 5;
            a.Flags.SkipMsgs = Number(-1, 1) * 5;
            a.Group = Pick(texts);
            a.Desc = Pick(descs);
            a.Visible = Number(-1, 1);
            a.Rescan = Number(-1, 1);
            a.AccessLevel = Number(0, 2);
            a.Marked = Chance(85) ? 1 : 0;
            a.Changed = Chance(10) ? 1 : 0;
        }
    }

    TSetFlagsValues SetValues() {
        static const char* const akas[] = {"", "2:5020/1", "2:5020/1.1", "2:460/1", "2:5020/2"};
        static const char* const groups[] = {"A", "B"};
        static const char* const descs[] = {"", "\"x\"", "\"y\""};
        static const char* const numbers[] = {"-1", "0", "5"};
        const TFlagChoice choices[] = {TFlagChoice::On, TFlagChoice::Off, TFlagChoice::None};
        TSetFlagsValues v;
        auto text = [&](TTextValue& row, const auto& from) {
            if (Chance(25)) {
                row = TTextValue{true, Pick(from)};
            }
        };
        auto choice = [&](TChoiceValue& row, int ways) {
            if (Chance(25)) {
                row = TChoiceValue{true, choices[Number(0, ways - 1)]};
            }
        };
        while (!v.AnyChecked()) {
            text(v.Aka, akas);
            text(v.Group, groups);
            text(v.Desc, descs);
            choice(v.PassThru, 2);
            choice(v.HideMsgs, 2);
            choice(v.StripMsgs, 2);
            choice(v.Visible, 3);
            choice(v.Rescan, 3);
            text(v.KeepMsgs, numbers);
            text(v.KeepDays, numbers);
            text(v.SkipMsgs, numbers);
            if (Chance(25)) {
                v.Access = TTextValue{true, std::to_string(Number(0, 2))};
            }
        }
        return v;
    }

    TGroupLinkParams LinkParams(TGroupLinkOp op) {
        static const char* const addresses[] = {"2:5020/10", "2:5020/10.0", "2:5020/11",
                                                "2:460/5",   "2:5020/12",   "2:9999/1"};
        static const char* const masks[] = {"*",   "2:5020/1*",   "2:460/5",          "2:5020/10",
                                            "1:*", "2:5020/10.1", "2:5020/10@FIDONET"};
        const TCheckState states[] = {TCheckState::Unchecked, TCheckState::Grayed,
                                      TCheckState::Checked};
        TGroupLinkParams p;
        p.Op = op;
        p.Text = op == TGroupLinkOp::Add ? Pick(addresses) : Pick(masks);
        for (TCheckState& item : p.Items) {
            item = op == TGroupLinkOp::Add ? states[Number(1, 2)] : states[Number(0, 2)];
        }
        p.OnlyWhereMarksChange = Chance(50);
        return p;
    }

private:
    std::mt19937 Random;
};

struct TEditKind {
    const char* Name;
    uint8_t Kept;
    // The edit may mark an area changed and leave its values (a set of the value it has, a
    // re-marking that marks every matching area).
    bool MarksWithoutChange;
    std::function<void(Datas&, const TSettings&, TRandomEdits&)> Run;
};

const TEditKind EditKinds[] = {
    {"set", FlagEditValues, true,
     [](Datas& d, const TSettings& s, TRandomEdits& r) {
         const TEditResult result = ApplySetFlags(d, s, r.SetValues(), true, 0);
         ASSERT_TRUE(result.Ok()) << result.Error;
     }},
    {"link add", LinkEditValues, false,
     [](Datas& d, const TSettings& s, TRandomEdits& r) {
         ASSERT_TRUE(ApplyGroupLinks(d, s, r.LinkParams(TGroupLinkOp::Add)).Ok());
     }},
    {"link delete", LinkEditValues, false,
     [](Datas& d, const TSettings& s, TRandomEdits& r) {
         ASSERT_TRUE(ApplyGroupLinks(d, s, r.LinkParams(TGroupLinkOp::Delete)).Ok());
     }},
    {"link status", LinkEditValues, true,
     [](Datas& d, const TSettings& s, TRandomEdits& r) {
         ASSERT_TRUE(ApplyGroupLinks(d, s, r.LinkParams(TGroupLinkOp::ChangeStatus)).Ok());
     }},
};

// Every edit the batch tool makes on many areas changes only values of the kinds it keeps: on
// random areas the values kept tell each area apart from what it was exactly as a comparison of
// every value does, both where the edit changed values and where it only set the mark.
TEST(TValuesBefore, KeepsEveryValueTheEditsChange) {
    for (const TEditKind& kind : EditKinds) {
        SCOPED_TRACE(kind.Name);
        TRandomEdits random(20240611);
        TVerdicts v;
        for (int trial = 0; trial < 3000; ++trial) {
            Datas d;
            TSettings settings;
            random.Fill(d, settings);
            CompareWithFullCopy(
                d, kind.Kept, [&](Datas& edited) { kind.Run(edited, settings, random); }, v);
        }
        EXPECT_EQ(v.Disagree, 0u);
        EXPECT_GT(v.Same, 0u);
        EXPECT_GT(v.ChangedDiffer, 0u);
        if (kind.MarksWithoutChange) {
            EXPECT_GT(v.ChangedSame, 0u);
        }
    }
}

// The comparison above finds an edit that changes a value of a kind not kept: each value left
// out, changed after a link edit, is seen by every value and not by the values kept.
TEST(TValuesBefore, AComparisonWithEveryValueFindsAValueLeftOut) {
    for (const TValueEdit& e : ValueEdits) {
        if (e.Kind & FlagEditValues) {
            continue;
        }
        SCOPED_TRACE(e.Name);
        TRandomEdits random(7);
        TVerdicts v;
        for (int trial = 0; trial < 20; ++trial) {
            Datas d;
            TSettings settings;
            random.Fill(d, settings);
            for (TArea* a : d.ViewList) {
                const TArea full = FullArea(); // every value present, so that each edit applies
                VisitAreaValues([&](auto field) {
                    field(*a) = field(full);
                    return true;
                });
            }
            CompareWithFullCopy(
                d, FlagEditValues,
                [&](Datas& edited) {
                    EditKinds[1].Run(edited, settings, random);
                    for (TArea* a : edited.ViewList) {
                        if (a->Marked) {
                            e.Edit(*a);
                        }
                    }
                },
                v);
        }
        EXPECT_GT(v.Disagree, 0u);
    }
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

// Many areas are compared on several threads: each area edited (or edited back) is told apart
// as on one thread, wherever a thread's share of the areas begins.
TEST(TValuesBefore, ManyAreasOnSeveralThreadsAsOnOne) {
    const size_t threadsBefore = WorkThreads();
    std::vector<uint8_t> changedOnOne;
    for (size_t threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        SetWorkThreads(threads);
        std::vector<TArea> areas(40000, FullArea());
        std::vector<TArea*> rows;
        std::vector<TArea*> kept;
        for (size_t i = 0; i < areas.size(); ++i) {
            TArea& a = areas[i];
            a.Marked = i % 7 != 3 ? 1 : 0;
            a.Changed = i % 11 == 5 ? 1 : 0;
            a.Links.resize(i % 5);
            rows.push_back(&a);
            if (a.Marked && !a.Changed) {
                kept.push_back(&a);
            }
        }
        TValuesBefore before(LinkEditValues, rows);
        ASSERT_EQ(before.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(&before.Area(i), kept[i]) << "entry " << i;
        }
        for (size_t i = 0; i < areas.size(); ++i) {
            TArea& a = areas[i];
            a.Changed = 1;
            if (i % 3 == 0) {
                a.Links.push_back("2:5020/" + std::to_string(i % 100));
            } else if (i % 3 == 1 && !a.Links.empty()) {
                a.Links.back() = "2:5020/9999"; // the last word of a list
            } else if (!a.Update.empty()) {
                a.Update.push_back(a.Update.back()); // edited back below
                a.Update.pop_back();
            }
        }
        size_t same = 0;
        for (TArea* a : kept) {
            const size_t i = static_cast<size_t>(a - areas.data());
            same += i % 3 == 2 || (i % 3 == 1 && i % 5 == 0) ? 1 : 0;
        }
        EXPECT_EQ(before.RestoreUnchanged(), same);
        std::vector<uint8_t> changed;
        for (const TArea& a : areas) {
            changed.push_back(a.Changed);
        }
        if (changedOnOne.empty()) {
            changedOnOne = changed;
        }
        EXPECT_EQ(changed, changedOnOne);
    }
    SetWorkThreads(threadsBefore);
}
