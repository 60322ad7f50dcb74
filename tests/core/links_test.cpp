#include "edits/links.h"

#include "areas/views.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "platform/parallel.h"
#include "platform/wildcard.h"
#include "settings/settings.h"
#include "testutil.h"

#include <cctype>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr TCheckState G = TCheckState::Grayed;
constexpr TCheckState C = TCheckState::Checked;
constexpr TCheckState U = TCheckState::Unchecked;

// Areas whose words are all written in full: no main address needed, not ParmaTosser mode.
const TNodeContext Plain;

struct TRow {
    std::string Link;
    bool Psv, RO, Upd, SB;
};

std::vector<TRow> Rows(const TLinkRows& rows) {
    std::vector<TRow> out;
    for (const TLinks& r : rows) {
        out.push_back({r.Link, r.IsPassive, r.IsReadOnly, r.IsUpdate, r.IsSeenBy});
    }
    return out;
}

bool operator==(const TRow& a, const TRow& b) {
    return a.Link == b.Link && a.Psv == b.Psv && a.RO == b.RO && a.Upd == b.Upd && a.SB == b.SB;
}

std::ostream& operator<<(std::ostream& os, const TRow& r) {
    return os << r.Link << (r.Psv ? " psv" : "") << (r.RO ? " ro" : "") << (r.Upd ? " upd" : "")
              << (r.SB ? " sb" : "");
}

// Two links, the second read-only, and one passive link.
TArea ExampleArea() {
    TArea a;
    a.Links = {"2:460/10", "2:460/11"};
    a.ReadOnly = {"2:460/11"};
    a.Passive = {"2:460/12"};
    return a;
}

class GroupLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.Config.CalculateOrphanedEchoes = true;
        TArea& a = Add("A");
        a.Links = {"2:460/10", "2:5020/1"};
        a.ReadOnly = {"2:460/10"};
        a.Update = {"2:5020/1"};
        TArea& b = Add("B");
        b.Links = {"1:2/3"};
        b.Passive = {"2:460/10"};
        b.SeenBy = {"2:460/10"};
        TArea& c = Add("C");
        c.Links = {"2:460/19", "2:460/100", "2:460/1"};
        TArea& hidden = Add("HIDDEN");
        hidden.Links = {"2:460/10"};
        for (int i : {0, 1, 2, 3}) {
            d.AreaList[static_cast<size_t>(i)]->Marked = 1;
        }
        d.ViewList.pop_back(); // HIDDEN is marked but not a row
    }
    TArea& Add(const std::string& name) {
        d.AreaList.push_back(std::make_unique<TArea>());
        TArea& a = *d.AreaList.back();
        a.Name = name;
        d.ViewList.push_back(&a);
        return a;
    }
    TArea& Area(int i) { return *d.AreaList[static_cast<size_t>(i)]; }
    TEditResult Run(TGroupLinkOp op, const std::string& text, std::array<TCheckState, 4> items) {
        TGroupLinkParams p;
        p.Op = op;
        p.Text = text;
        p.Items = items;
        return ApplyGroupLinks(d, settings, p);
    }
    void ExpectHiddenUntouched() {
        EXPECT_THAT(Area(3).Links, ElementsAre("2:460/10"));
        EXPECT_EQ(Area(3).Changed, 0);
    }

    Datas d;
    TSettings settings;
};

} // namespace

TEST(BuildLinkRows, ActiveLinksThenPassiveWithMarks) {
    TLinkRows rows = {{"stale", true, true, true, true}};
    BuildLinkRows(ExampleArea(), rows, Plain);
    EXPECT_THAT(Rows(rows), ElementsAre(TRow{"2:460/10", false, false, false, false},
                                        TRow{"2:460/11", false, true, false, false},
                                        TRow{"2:460/12", true, false, false, false}));
}

TEST(BuildLinkRows, MembershipIgnoresCaseAndKeepsDuplicates) {
    TArea a;
    a.Links = {"2:460/10@fidonet", "2:460/10@fidonet"};
    a.Passive = {"2:460/10@FidoNet"};
    a.Update = {"2:460/10@FIDONET"};
    a.SeenBy = {"2:460/10@fidonet"};
    TLinkRows rows;
    BuildLinkRows(a, rows, Plain);
    ASSERT_EQ(rows.size(), 3u);
    for (const TLinks& r : rows) {
        EXPECT_TRUE(r.IsUpdate);
        EXPECT_TRUE(r.IsSeenBy);
        EXPECT_FALSE(r.IsReadOnly);
    }
    EXPECT_TRUE(rows[2].IsPassive);
    EXPECT_EQ(rows[2].Link, "2:460/10@FidoNet");
}

TEST(StoreLinkRows, UnchangedRowsGiveListsBackStatusListsInRowOrder) {
    TArea a;
    a.Links = {"2:460/10", "2:460/11", "2:460/12"};
    a.ReadOnly = {"2:460/12", "2:460/10"};
    a.Passive = {"2:460/13"};
    TLinkRows rows;
    BuildLinkRows(a, rows, Plain);
    StoreLinkRows(a, rows, Plain);
    EXPECT_EQ(a.Changed, 1);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10", "2:460/11", "2:460/12"));
    EXPECT_THAT(a.Passive, ElementsAre("2:460/13"));
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:460/10", "2:460/12"));
    EXPECT_THAT(a.Update, IsEmpty());
    EXPECT_THAT(a.SeenBy, IsEmpty());
}

TEST(StoreLinkRows, PassiveMarkMovesTheLinkWithItsMarks) {
    TArea a = ExampleArea();
    TLinkRows rows;
    BuildLinkRows(a, rows, Plain);
    rows[1].IsPassive = true;
    rows[1].IsSeenBy = true;
    rows.push_back({"2:460/10", false, false, true, false}); // added twice: a second row
    StoreLinkRows(a, rows, Plain);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10", "2:460/10"));
    EXPECT_THAT(a.Passive, ElementsAre("2:460/11", "2:460/12"));
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:460/11"));
    EXPECT_THAT(a.SeenBy, ElementsAre("2:460/11"));
    EXPECT_THAT(a.Update, ElementsAre("2:460/10"));
}

TEST(StoreLinkRows, StatusEntriesOfNoLinkAreKept) {
    TArea a;
    a.Links = {"2:460/10"};
    a.ReadOnly = {"2:5020/7", "2:460/10"};
    a.Update = {"2:5020/8"};
    a.SeenBy = {"2:5020/9", "2:5020/7"};
    TLinkRows rows;
    BuildLinkRows(a, rows, Plain);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].IsReadOnly = false;
    StoreLinkRows(a, rows, Plain);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10"));
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:5020/7"));
    EXPECT_THAT(a.Update, ElementsAre("2:5020/8"));
    EXPECT_THAT(a.SeenBy, ElementsAre("2:5020/9", "2:5020/7"));

    // Once a row carries such an address, the row's marks decide.
    BuildLinkRows(a, rows, Plain);
    rows.push_back({"2:5020/7", false, false, false, true});
    StoreLinkRows(a, rows, Plain);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10", "2:5020/7"));
    EXPECT_THAT(a.ReadOnly, IsEmpty());
    EXPECT_THAT(a.SeenBy, ElementsAre("2:5020/7", "2:5020/9"));
    EXPECT_THAT(a.Update, ElementsAre("2:5020/8"));
}

TEST(StrayStatusNodes, StatusNodesOfNoLinkWithTheirMarks) {
    TArea a;
    a.AreaType = atEchoArea;
    a.Flags.Aka = "2:5020/1";
    a.Links = {"2:460/10", "11"};
    a.Passive = {"2:460/12"};
    // 2:460/11 is the short link "11"; 2:5020/7 stands twice, once short against the primary.
    a.ReadOnly = {"2:5020/7", "2:460/11", "2:460/12"};
    a.Update = {"2:5020/8"};
    a.SeenBy = {"7", "2:460/10", "2:5020/8"};
    EXPECT_THAT(Rows(StrayStatusNodes(a, Plain)),
                ElementsAre(TRow{"2:5020/7", false, true, false, true},
                            TRow{"2:5020/8", false, false, true, true}));

    // What a store keeps: the same nodes, unless a row now carries the address.
    TLinkRows rows;
    BuildLinkRows(a, rows, Plain);
    rows.push_back({"2:5020/8", false, false, false, false});
    TArea stored = a;
    StoreLinkRows(stored, rows, Plain);
    EXPECT_THAT(Rows(StrayStatusNodes(stored, Plain)),
                ElementsAre(TRow{"2:5020/7", false, true, false, true}));

    TArea none = ExampleArea();
    EXPECT_THAT(StrayStatusNodes(none, Plain), IsEmpty());
}

TEST(StoreLinkRows, EmptyRowsEmptyTheLinkLists) {
    TArea a = ExampleArea();
    StoreLinkRows(a, {}, Plain);
    EXPECT_THAT(a.Links, IsEmpty());
    EXPECT_THAT(a.Passive, IsEmpty());
    EXPECT_THAT(a.ReadOnly, IsEmpty());
    EXPECT_EQ(a.Changed, 1);
}

TEST(AddIfMissing, WholeStringCaseIgnored) {
    TStringList list = {"2:460/10@fidonet"};
    AddIfMissing(list, "2:460/10@FIDONET");
    AddIfMissing(list, "2:460/1");
    AddIfMissing(list, "2:460/10");
    EXPECT_THAT(list, ElementsAre("2:460/10@fidonet", "2:460/1", "2:460/10"));
}

TEST_F(GroupLinksTest, AddSkipsAreasThatHaveTheLinkActiveOrPassive) {
    TEditResult r = Run(TGroupLinkOp::Add, "2:460/10", {G, G, G, G});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Touched, 1u);
    EXPECT_EQ(Area(0).Changed, 0); // active already, even though its marks differ
    EXPECT_THAT(Area(0).Links, ElementsAre("2:460/10", "2:5020/1"));
    EXPECT_EQ(Area(1).Changed, 0); // passive already
    EXPECT_THAT(Area(1).Links, ElementsAre("1:2/3"));
    EXPECT_EQ(Area(2).Changed, 1);
    EXPECT_THAT(Area(2).Links, ElementsAre("2:460/19", "2:460/100", "2:460/1", "2:460/10"));
    ExpectHiddenUntouched();
}

TEST_F(GroupLinksTest, AddWithMarksAndTheMaskTakenLiterally) {
    ASSERT_TRUE(Run(TGroupLinkOp::Add, "2:463/5", {C, C, U, G}).Ok());
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ContainsNoCase(Area(i).Passive, "2:463/5"));
        EXPECT_TRUE(ContainsNoCase(Area(i).ReadOnly, "2:463/5"));
        EXPECT_FALSE(ContainsNoCase(Area(i).Links, "2:463/5"));
        EXPECT_FALSE(ContainsNoCase(Area(i).Update, "2:463/5"));
        EXPECT_FALSE(ContainsNoCase(Area(i).SeenBy, "2:463/5"));
    }
    ExpectHiddenUntouched();
}

TEST_F(GroupLinksTest, AddRefusesWhatIsNoAddress) {
    for (const char* text : {"*", "2:460/*", "70000:5020/2000", "2:99999/99999.99999",
                             "2:5020/12x4", ":/", "2:5020/52.", "-1:2/3", "\"2:460/7"}) {
        SCOPED_TRACE(text);
        const TEditResult r = Run(TGroupLinkOp::Add, text, {G, G, C, C});
        EXPECT_NE(r.Error.find(std::string("'") + text + "' is no address"), std::string::npos)
            << r.Error;
        EXPECT_EQ(r.Touched, 0u);
        for (int i : {0, 1, 2}) {
            EXPECT_EQ(Area(i).Changed, 0);
            EXPECT_FALSE(ContainsNoCase(Area(i).Links, text));
        }
    }
}

TEST_F(GroupLinksTest, DeleteByMaskRemovesActiveAndPassiveWithMarks) {
    TEditResult r = Run(TGroupLinkOp::Delete, "2:460/*", {C, C, C, C});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Touched, 3u);
    EXPECT_THAT(Area(0).Links, ElementsAre("2:5020/1"));
    EXPECT_THAT(Area(0).ReadOnly, IsEmpty());
    EXPECT_THAT(Area(0).Update, ElementsAre("2:5020/1"));
    EXPECT_THAT(Area(1).Links, ElementsAre("1:2/3"));
    EXPECT_THAT(Area(1).Passive, IsEmpty());
    EXPECT_THAT(Area(1).SeenBy, IsEmpty());
    EXPECT_THAT(Area(2).Links, IsEmpty());
    ExpectHiddenUntouched();
}

TEST_F(GroupLinksTest, DeleteByQuestionMarkAndWithoutMatch) {
    TEditResult r = Run(TGroupLinkOp::Delete, "2:460/1?", {G, G, G, G});
    EXPECT_EQ(r.Touched, 3u);
    EXPECT_THAT(Area(0).Links, ElementsAre("2:5020/1"));
    EXPECT_THAT(Area(1).Passive, IsEmpty());
    // 2:460/1? matches 2:460/19 only: not 2:460/1 or 2:460/100.
    EXPECT_THAT(Area(2).Links, ElementsAre("2:460/100", "2:460/1"));

    for (const auto& a : d.AreaList) {
        a->Changed = 0;
    }
    r = Run(TGroupLinkOp::Delete, "3:*", {G, G, G, G});
    EXPECT_EQ(r.Touched, 0u);
    for (const auto& a : d.AreaList) {
        EXPECT_EQ(a->Changed, 0);
    }
}

TEST_F(GroupLinksTest, DeleteStarEmptiesLinksButKeepsStatusOfNoLink) {
    Area(2).ReadOnly = {"2:5020/77"}; // read-only node that is no link: has no row
    ASSERT_TRUE(Run(TGroupLinkOp::Delete, "*", {G, G, G, G}).Ok());
    for (int i : {0, 1, 2}) {
        EXPECT_THAT(Area(i).Links, IsEmpty());
        EXPECT_THAT(Area(i).Passive, IsEmpty());
        EXPECT_EQ(Area(i).Changed, 1);
    }
    EXPECT_THAT(Area(2).ReadOnly, ElementsAre("2:5020/77"));
    // Every row is an echo area now without links: orphaned.
    EXPECT_EQ(Area(0).Orphan, 1);
    EXPECT_EQ(Area(3).Orphan, 0); // not a row: not recomputed
}

TEST_F(GroupLinksTest, ChangeStatusSetsClearsOrLeaves) {
    ASSERT_TRUE(Run(TGroupLinkOp::ChangeStatus, "*", {G, G, C, G}).Ok());
    EXPECT_THAT(Area(0).Update, ElementsAre("2:460/10", "2:5020/1"));
    EXPECT_THAT(Area(0).ReadOnly, ElementsAre("2:460/10"));
    EXPECT_THAT(Area(1).Update, ElementsAre("1:2/3", "2:460/10"));
    EXPECT_THAT(Area(1).SeenBy, ElementsAre("2:460/10"));
    EXPECT_THAT(Area(1).Passive, ElementsAre("2:460/10"));

    // Passive unchecked makes a matching passive link active.
    ASSERT_TRUE(Run(TGroupLinkOp::ChangeStatus, "2:460/10", {U, U, G, G}).Ok());
    EXPECT_THAT(Area(1).Links, ElementsAre("1:2/3", "2:460/10"));
    EXPECT_THAT(Area(1).Passive, IsEmpty());
    EXPECT_THAT(Area(0).ReadOnly, IsEmpty());
    EXPECT_THAT(Area(1).SeenBy, ElementsAre("2:460/10"));

    // Passive checked moves it back.
    ASSERT_TRUE(Run(TGroupLinkOp::ChangeStatus, "2:460/10", {C, G, G, G}).Ok());
    EXPECT_THAT(Area(0).Links, ElementsAre("2:5020/1"));
    EXPECT_THAT(Area(0).Passive, ElementsAre("2:460/10"));
    ExpectHiddenUntouched();
}

TEST_F(GroupLinksTest, ChangeStatusAllGrayedMarksMatchingAreasChanged) {
    Area(0).ReadOnly = {"2:5020/1", "2:460/10"};
    TEditResult r = Run(TGroupLinkOp::ChangeStatus, "2:5020/*", {G, G, G, G});
    EXPECT_EQ(r.Touched, 1u);
    EXPECT_EQ(Area(0).Changed, 1);
    EXPECT_EQ(Area(1).Changed, 0);
    EXPECT_EQ(Area(2).Changed, 0);
    EXPECT_THAT(Area(0).Links, ElementsAre("2:460/10", "2:5020/1"));
    // The status list now follows the link order.
    EXPECT_THAT(Area(0).ReadOnly, ElementsAre("2:460/10", "2:5020/1"));
}

// Asked to (the batch tool), an area whose lists come out as they were keeps the Changed mark
// it had and is not counted; one the operation really changes is changed as ever.
TEST_F(GroupLinksTest, SameListsStayUnchangedWhereAsked) {
    struct TCase {
        const char* Name;
        TGroupLinkOp Op;
        const char* Text;
        std::array<TCheckState, 4> Items;
        uint8_t AChangedBefore;
        std::array<uint8_t, 3> Changed; // areas A, B, C after
        size_t Touched;
    };
    const TCase cases[] = {
        {"all items grayed", TGroupLinkOp::ChangeStatus, "2:460/10", {G, G, G, G}, 0, {0, 0, 0}, 0},
        {"read-only set where it is",
         TGroupLinkOp::ChangeStatus,
         "2:460/10",
         {G, C, G, G},
         0,
         {0, 1, 0},
         1},
        {"a link added", TGroupLinkOp::Add, "2:460/1", {G, G, G, G}, 0, {1, 1, 0}, 2},
        {"an area changed before stays changed",
         TGroupLinkOp::ChangeStatus,
         "2:460/10",
         {G, G, G, G},
         1,
         {1, 0, 0},
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        d = Datas();
        SetUp();
        // The lists in the order the operation stores them: a store gives them back as they
        // are.
        Area(0).Links = {"2:460/10", "2:5020/1"};
        Area(0).Changed = c.AChangedBefore;
        const TArea a = Area(0);
        TGroupLinkParams p;
        p.Op = c.Op;
        p.Text = c.Text;
        p.Items = c.Items;
        p.SameListsStayUnchanged = true;
        const TEditResult r = ApplyGroupLinks(d, settings, p);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.Touched, c.Touched);
        for (int i : {0, 1, 2}) {
            EXPECT_EQ(Area(i).Changed, c.Changed[static_cast<size_t>(i)]) << "area " << i;
        }
        if (c.Op == TGroupLinkOp::ChangeStatus) {
            EXPECT_EQ(NodeTexts(Area(0).Links), NodeTexts(a.Links));
            EXPECT_EQ(NodeTexts(Area(0).ReadOnly), NodeTexts(a.ReadOnly));
        }
        ExpectHiddenUntouched();
    }
}

TEST_F(GroupLinksTest, EmptyTextIsRefused) {
    for (TGroupLinkOp op : {TGroupLinkOp::Add, TGroupLinkOp::Delete, TGroupLinkOp::ChangeStatus}) {
        TEditResult r = Run(op, "", {C, C, C, C});
        EXPECT_EQ(r.Error, "You must enter link or link mask");
        EXPECT_EQ(r.Touched, 0u);
    }
    for (const auto& a : d.AreaList) {
        EXPECT_EQ(a->Changed, 0);
    }
    EXPECT_THAT(Area(2).Links, ElementsAre("2:460/19", "2:460/100", "2:460/1"));
}

TEST_F(GroupLinksTest, UnmarkedRowsAreNotTouched) {
    Area(1).Marked = 0;
    ASSERT_TRUE(Run(TGroupLinkOp::Delete, "*", {G, G, G, G}).Ok());
    EXPECT_THAT(Area(1).Links, ElementsAre("1:2/3"));
    EXPECT_EQ(Area(1).Changed, 0);
    EXPECT_THAT(Area(0).Links, IsEmpty());
}

TEST_F(GroupLinksTest, AddingALinkClearsTheOrphanMark) {
    Area(2).Links.clear();
    Area(2).Orphan = 1;
    ASSERT_TRUE(Run(TGroupLinkOp::Add, "2:460/5", {G, G, G, G}).Ok());
    EXPECT_EQ(Area(2).Orphan, 0);
}

namespace {

// A node read from Squish configuration text with the words kept as written (the default).
struct TSquishNode {
    explicit TSquishNode(const std::string& text, bool parma = false) {
        settings.Config.SquishConfig = dir.Write("squish.cfg", text);
        settings.Config.ParmaTosserCompatible = parma;
        settings.Config.CalculateOrphanedEchoes = true;
        host.OnShowAll = [this] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        ShowAll(d);
    }
    TArea& Area(const std::string& name) {
        for (const auto& a : d.AreaList) {
            if (a->Name == name) {
                return *a;
            }
        }
        throw std::runtime_error("no area " + name);
    }
    // The configuration as the writer would write it now.
    std::string Written() const {
        return PreviewSquishConfig(d, settings).Outputs.at(0).NewContent;
    }
    // The written configuration read again with every node in full form: what the tosser
    // takes each word to mean.
    Datas Meaning() const {
        TTempDir again;
        TSettings full = settings;
        full.Config.ConvertShortAddressesToFull = true;
        full.Config.SquishConfig = again.Write("squish.cfg", Written());
        Datas meant;
        TScriptedHost quiet;
        ReadSquishConfig(meant, full, quiet);
        return meant;
    }

    TTempDir dir;
    TSettings settings;
    TScriptedHost host;
    Datas d;
};

// "11" is 2:5030/11 and "6" is 2:5040/6 only after the words before them; B is never edited.
const char* const ShortWordsConfig = "Address 2:5020/1\n"
                                     "EchoArea A /a -$ 2:5030/10 11 2:5040/5 6\n"
                                     "EchoArea B /b -$ 2:5030/10 11\n";

TGroupLinkParams Group(TGroupLinkOp op, std::string text, std::array<TCheckState, 4> items) {
    TGroupLinkParams p;
    p.Op = op;
    p.Text = std::move(text);
    p.Items = items;
    return p;
}

} // namespace

TEST(LinkEditing, ShortNodeWordsKeepTheirMeaning) {
    struct TCase {
        const char* What;
        bool Parma;
        std::function<void(TSquishNode&)> Edit;
        bool Changed; // whether area A is changed
        TStringList Links, Passive, ReadOnly;
    };
    auto group = [](TGroupLinkParams p) {
        return [p](TSquishNode& n) {
            n.Area("A").Marked = 1;
            ASSERT_TRUE(ApplyGroupLinks(n.d, n.settings, p).Ok());
        };
    };
    const TCase cases[] = {
        {"delete the link the next word is short against",
         false,
         group(Group(TGroupLinkOp::Delete, "2:5030/10", {G, G, G, G})),
         true,
         {"2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
        {"delete the link in the middle",
         false,
         group(Group(TGroupLinkOp::Delete, "2:5040/5", {G, G, G, G})),
         true,
         {"2:5030/10", "2:5030/11", "2:5040/6"},
         {},
         {}},
        {"a mask matches a short word by its full form",
         false,
         group(Group(TGroupLinkOp::Delete, "2:5030/1?", {G, G, G, G})),
         true,
         {"2:5040/5", "2:5040/6"},
         {},
         {}},
        {"a mask for a short word alone",
         false,
         group(Group(TGroupLinkOp::Delete, "2:5040/6", {G, G, G, G})),
         true,
         {"2:5030/10", "2:5030/11", "2:5040/5"},
         {},
         {}},
        {"add a node that is a link written short",
         false,
         group(Group(TGroupLinkOp::Add, "2:5030/11", {G, G, G, G})),
         false,
         {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
        {"add it with point 0",
         false,
         group(Group(TGroupLinkOp::Add, "2:5040/6.0", {G, C, G, G})),
         false,
         {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
        {"add a new node",
         false,
         group(Group(TGroupLinkOp::Add, "2:5020/11", {G, C, G, G})),
         true,
         {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6", "2:5020/11"},
         {},
         {"2:5020/11"}},
        {"make a link passive: the words after it keep their meaning",
         true,
         group(Group(TGroupLinkOp::ChangeStatus, "2:5030/10", {C, G, G, G})),
         true,
         {"2:5030/11", "2:5040/5", "2:5040/6"},
         {"2:5030/10"},
         {}},
        {"make a short link read-only",
         true,
         group(Group(TGroupLinkOp::ChangeStatus, "2:5030/11", {G, C, G, G})),
         true,
         // A read-only node is a link too in ParmaTosser mode; "-x" words are written first.
         {"2:5030/11", "2:5030/10", "2:5040/5", "2:5040/6"},
         {},
         {"2:5030/11"}},
        {"re-mark without a change: the area is stored all the same",
         false,
         group(Group(TGroupLinkOp::ChangeStatus, "*", {G, G, G, G})),
         true,
         {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
        {"a mask that matches nothing leaves the words as written",
         false,
         group(Group(TGroupLinkOp::Delete, "2:5020/*", {G, G, G, G})),
         false,
         {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
        {"the links editor: delete the first row and confirm",
         false,
         [](TSquishNode& n) {
             TLinkRows rows;
             const TNodeContext ctx = NodeContext(n.d, n.settings);
             BuildLinkRows(n.Area("A"), rows, ctx);
             rows.erase(rows.begin());
             StoreLinkRows(n.Area("A"), rows, ctx);
         },
         true,
         {"2:5030/11", "2:5040/5", "2:5040/6"},
         {},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TSquishNode n(ShortWordsConfig, c.Parma);
        c.Edit(n);
        EXPECT_EQ(n.Area("A").Changed, c.Changed);
        if (!c.Changed) {
            // Left unchanged, the area keeps its words as written.
            EXPECT_THAT(n.Area("A").Links, ElementsAre("2:5030/10", "11", "2:5040/5", "6"));
        }
        const Datas meant = n.Meaning();
        ASSERT_EQ(meant.AreaList.size(), 2u);
        const TArea& a = *meant.AreaList[0];
        EXPECT_THAT(a.Links, ElementsAreArray(c.Links));
        EXPECT_THAT(a.Passive, ElementsAreArray(c.Passive));
        EXPECT_THAT(a.ReadOnly, ElementsAreArray(c.ReadOnly));
        EXPECT_THAT(meant.AreaList[1]->Links, ElementsAre("2:5030/10", "2:5030/11"));
        // B's line is copied as it stood.
        EXPECT_NE(n.Written().find("\nEchoArea B /b -$ 2:5030/10 11\n"), std::string::npos);
    }
}

TEST(BuildLinkRows, StatusMarksGoByMeaning) {
    struct {
        const char* What;
        const char* Statement;
        bool Parma;
        std::vector<TRow> Rows;
    } cases[] = {
        {"a read-only 11 is 2:5020/11, not the link 11 after 2:5030/10",
         "EchoArea A /a -$ -x11 -u5030/11 2:5030/10 11",
         false,
         {{"2:5030/10", false, false, false, false}, {"2:5030/11", false, false, true, false}}},
        {"the same node written short in both places",
         "EchoArea A /a -$ -+11 11 2:5030/10 11.0",
         false,
         {{"2:5020/11", false, false, false, true},
          {"2:5030/10", false, false, false, false},
          {"2:5030/11", false, false, false, false}}},
        {"ParmaTosser: a -x node is a link of its own, read against the primary address",
         "EchoArea A /a -$ 2:5030/10 -x11 12 -y13 -u13",
         true,
         {{"2:5030/10", false, false, false, false},
          {"2:5020/11", false, true, false, false},
          {"2:5030/12", false, false, false, false},
          {"2:5020/13", true, false, true, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSquishNode n(std::string("Address 2:5020/1\n") + c.Statement + "\n", c.Parma);
        TLinkRows rows;
        BuildLinkRows(n.Area("A"), rows, NodeContext(n.d, n.settings));
        EXPECT_THAT(Rows(rows), ElementsAreArray(c.Rows));
    }
}

TEST(StoreLinkRows, APassiveWordKeptShortIsStoredInFullWhenItBecomesALink) {
    // Outside ParmaTosser mode the passive links are SqaFix's words: kept as written.
    TArea a;
    a.Flags.Aka = "2:5020/1";
    a.Links = {"2:5030/10"};
    a.Passive = {"7"};
    const TNodeContext ctx{"2:5020/1", false};
    TLinkRows rows;
    BuildLinkRows(a, rows, ctx);
    ASSERT_THAT(Rows(rows), ElementsAre(TRow{"2:5030/10", false, false, false, false},
                                        TRow{"7", true, false, false, false}));
    StoreLinkRows(a, rows, ctx);
    EXPECT_THAT(a.Passive, ElementsAre("7"));
    rows[1].IsPassive = false;
    rows[1].IsReadOnly = true;
    StoreLinkRows(a, rows, ctx);
    EXPECT_THAT(a.Links, ElementsAre("2:5030/10", "2:5020/7"));
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:5020/7"));
    EXPECT_THAT(a.Passive, IsEmpty());
}

// A group operation that changes an area makes an earlier save of one configuration count no
// more towards clearing the marks; one that changes nothing leaves it.
TEST(GroupLinks, AnEditForgetsAHalfDoneSave) {
    for (bool touches : {true, false}) {
        SCOPED_TRACE(touches ? "an area changed" : "nothing changed");
        Datas d;
        d.AreaList.push_back(std::make_unique<TArea>());
        TArea& a = *d.AreaList.back();
        a.Name = "A";
        a.Links = {"2:5020/2"};
        a.Marked = 1;
        d.ViewList.push_back(&a);
        d.SquishSaved = true;
        TGroupLinkParams params;
        params.Op = TGroupLinkOp::Add;
        params.Text = touches ? "2:5020/3" : "2:5020/2";
        ASSERT_TRUE(ApplyGroupLinks(d, TSettings(), params).Ok());
        EXPECT_EQ(d.SquishSaved, !touches);
    }
}

// An edit that fails part way (here a word it may not enter) has changed the areas before the
// failure: a save begun before is forgotten for them as after a whole edit.
TEST(GroupLinks, AnEditThatFailsPartWayForgetsAHalfDoneSave) {
    Datas d;
    for (const char* link : {"2:5020/2", "5"}) {
        d.AreaList.push_back(std::make_unique<TArea>());
        TArea& a = *d.AreaList.back();
        a.Name = link;
        a.Flags.Aka = "2:7777/1";
        a.Links = {link}; // the second: a short word whose full form no area holds
        a.Marked = 1;
        d.ViewList.push_back(&a);
    }
    d.SquishSaved = true;
    TGroupLinkParams params;
    params.Op = TGroupLinkOp::Add;
    params.Text = "2:5020/3";
    const TNodeWord added(params.Text);
    {
        const TFrozenNodeWords frozen;
        EXPECT_THROW(ApplyGroupLinks(d, TSettings(), params), TNodeWordMissing);
    }
    EXPECT_EQ(d.AreaList[0]->Changed, 1);
    EXPECT_EQ(NodeTexts(d.AreaList[0]->Links), (TStringList{"2:5020/2", "2:5020/3"}));
    EXPECT_FALSE(d.SquishSaved);
}

namespace {

// The group operations as the text functions of one area give them: BuildLinkRows, the match
// of a row by its address as shown, what it means and that meaning's normal form, and
// StoreLinkRows; the add by the full lists of the area. The group operation works on handles
// and numbers and must come to the same lists.
bool ReferenceMatches(const TLinks& row, const std::string& meaning, const std::string& mask) {
    if (WildcardMatch(row.Link, mask, true) ||
        (meaning != row.Link && WildcardMatch(meaning, mask, true))) {
        return true;
    }
    const std::string normal = NormalAddress(meaning);
    return normal != meaning && WildcardMatch(normal, mask, true);
}

bool ReferenceAdd(TArea& area, const std::string& address, const std::array<TCheckState, 4>& items,
                  const TNodeContext& ctx) {
    const bool passive = items[ItemPassive] == C;
    const bool readOnly = items[ItemReadOnly] == C;
    const bool fromPrimary = passive || (ctx.ParmaTosser && readOnly);
    const TFullLists full = FullLists(area, ctx);
    TFtnAddr end = full.ChainEnd;
    const std::string meaning =
        fromPrimary ? FullFromPrimary(area, address, ctx) : ToFullAddress(end, address);
    if (HoldsAddress(full.Passive, meaning) || HoldsAddress(full.Links, meaning)) {
        return false;
    }
    ExpandShortNodes(area, full, ctx);
    area.Changed = 1;
    (passive ? area.Passive : area.Links).push_back(address);
    const std::pair<size_t, TNodeList*> marks[] = {
        {ItemReadOnly, &area.ReadOnly}, {ItemUpdate, &area.Update}, {ItemSeenBy, &area.SeenBy}};
    for (const auto& [item, list] : marks) {
        if (items[item] == C && !NodesHoldAddress(*list, meaning)) {
            list->push_back(address);
        }
    }
    return true;
}

bool ReferenceOp(TArea& area, const TGroupLinkParams& p, const TNodeContext& ctx) {
    if (p.Op == TGroupLinkOp::Add) {
        return ReferenceAdd(area, p.Text, p.Items, ctx);
    }
    TLinkRows rows;
    BuildLinkRows(area, rows, ctx);
    const TFullLists full = FullLists(area, ctx);
    std::vector<std::string> meanings = full.Links;
    meanings.insert(meanings.end(), full.Passive.begin(), full.Passive.end());
    bool any = false;
    TLinkRows kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        TLinks& row = rows[i];
        const bool match = ReferenceMatches(row, meanings[i], p.Text);
        if (p.Op == TGroupLinkOp::Delete) {
            any = any || match;
            if (!match) {
                kept.push_back(row);
            }
            continue;
        }
        if (match) {
            const TLinks before = row;
            bool* marks[] = {&row.IsPassive, &row.IsReadOnly, &row.IsUpdate, &row.IsSeenBy};
            for (size_t item = 0; item < 4; ++item) {
                if (p.Items[item] != G) {
                    *marks[item] = p.Items[item] == C;
                }
            }
            any = any || !p.OnlyWhereMarksChange || row.IsPassive != before.IsPassive ||
                  row.IsReadOnly != before.IsReadOnly || row.IsUpdate != before.IsUpdate ||
                  row.IsSeenBy != before.IsSeenBy;
        }
    }
    if (any) {
        StoreLinkRows(area, p.Op == TGroupLinkOp::Delete ? kept : rows, ctx);
    }
    return any;
}

// Node words where the numbers could part from the texts: digit counts ("050", "01"), point 0
// in its spellings, letters in both cases, near-addresses, words that are no address, parts out
// of range, and the plain ones a hub has.
const char* const GroupWords[] = {"2:5020/1",
                                  "5020/1",
                                  "1",
                                  ".1",
                                  ".0",
                                  "050",
                                  "2:050/1",
                                  "2:5020/1.0",
                                  "2:5020/01",
                                  "abc",
                                  "2:5020/ABC",
                                  "2:5020/abc",
                                  "463/10",
                                  "10.0",
                                  "10",
                                  "2:5020/10.00",
                                  "3:5020/1",
                                  "2:5020/65535",
                                  "2:5020/65536",
                                  "123456",
                                  "2:5020/",
                                  "2:5020/1.",
                                  "5020/2:1",
                                  "2:5020/1@fidonet",
                                  "0",
                                  "1.0",
                                  "2:463/5.5",
                                  "5020/01",
                                  "01",
                                  "2:5020/1.5",
                                  "",
                                  "/",
                                  "2:463/10",
                                  "1:1/1",
                                  "5030/10.0",
                                  "2:5020/1.00"};

const char* const GroupPrimaries[] = {"2:5020/1", "2:5020/1.5", "2:050/01", "5020/1",   "",
                                      "abc",      "2:5020",     "2:463/10", "02:5020/1"};

const char* const GroupMasks[] = {"2:5020/*", "*",     "*/1",     "5020/*",    "2:5020/1",
                                  "*.0",      "*abc*", "?:*",     "2:5020/1*", "*A*",
                                  "1",        "050",   "2:050/*", "*.*",       "2:5020/01"};

const char* const GroupAddresses[] = {
    "2:5020/1", "5020/1", "1",  ".1",  "2:5020/1.0", "050", "2:050/1", "2:5020/01", "10.0", "3:1/1",
    "2:9999/1", "463/10", "10", "1.0", "5020/1.0",   ".0",  "01"};

// Numbers, words and lists of GroupWords drawn from a seed: the same seed, the same draws.
struct TDraw {
    uint32_t Seed;

    uint32_t Next(uint32_t below) {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 8) % below;
    }
    template <typename TTable> std::string Pick(const TTable& table) {
        return std::string(table[Next(static_cast<uint32_t>(std::size(table)))]);
    }
    // Up to most words; with capitals, one in eight or so written in capitals.
    TStringList Words(size_t most, bool capitals) {
        TStringList out(Next(static_cast<uint32_t>(most) + 1));
        for (std::string& w : out) {
            w = Pick(GroupWords);
            if (capitals && Next(8) == 0) {
                for (char& ch : w) {
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                }
            }
        }
        return out;
    }
};

} // namespace

namespace {

// Random areas of odd words under each operation, compared with the text functions of one
// area. marksOnly: every operation a change of the status marks that moves no link between
// active and passive, or an add of an address written in full, outside ParmaTosser mode (the
// group operation's own shorter ways for these).
void CompareGroupOpsOnRandomAreas(uint32_t seed, bool marksOnly) {
    TDraw draw{seed};
    auto next = [&draw](uint32_t below) { return draw.Next(below); };
    auto pick = [&draw](const auto& table) { return draw.Pick(table); };
    // Now and then a word in capitals.
    auto list = [&draw](size_t most) { return draw.Words(most, true); };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Datas d;
        TSettings settings;
        settings.Config.ParmaTosserCompatible = !marksOnly && next(2) == 0;
        d.MainAddress = pick(GroupPrimaries);
        for (int i = 0; i < 30; ++i) {
            d.AreaList.push_back(std::make_unique<TArea>());
            TArea& a = *d.AreaList.back();
            a.Name = "A" + std::to_string(i);
            a.Flags.Aka = next(2) == 0 ? std::string() : pick(GroupPrimaries);
            a.BeforeMainAddress = next(6) == 0;
            a.Links = list(8);
            a.Passive = list(3);
            a.ReadOnly = list(3);
            a.Update = list(2);
            a.SeenBy = list(2);
            // Status nodes that are links of the area, as they mostly are.
            for (TNodeList* status : {&a.ReadOnly, &a.Update, &a.SeenBy}) {
                if (!a.Links.empty() && next(2) == 0) {
                    status->push_back(a.Links[next(static_cast<uint32_t>(a.Links.size()))]);
                }
                if (!a.Passive.empty() && next(3) == 0) {
                    status->push_back(a.Passive[next(static_cast<uint32_t>(a.Passive.size()))]);
                }
            }
            a.Marked = next(5) != 0;
            d.ViewList.push_back(&a);
        }
        TGroupLinkParams p;
        p.Op = static_cast<TGroupLinkOp>(next(3));
        if (marksOnly && p.Op == TGroupLinkOp::Delete) {
            p.Op = TGroupLinkOp::ChangeStatus;
        }
        p.Text = p.Op == TGroupLinkOp::Add ? pick(GroupAddresses) : pick(GroupMasks);
        for (TCheckState& item : p.Items) {
            const TCheckState states[] = {G, C, U};
            item = states[next(3)];
        }
        if (marksOnly && p.Op == TGroupLinkOp::ChangeStatus) {
            p.Items[ItemPassive] = G;
        }
        if (marksOnly && p.Op == TGroupLinkOp::Add) {
            const char* const full[] = {"2:5020/1", "2:050/1",  "2:5020/01",  "3:1/1",
                                        "2:9999/1", "2:463/10", "2:5020/1.5", "2:5020/1.0"};
            p.Text = pick(full);
        }
        p.OnlyWhereMarksChange = next(2) == 0;
        SCOPED_TRACE("op " + std::to_string(static_cast<int>(p.Op)) + " " + p.Text);

        std::vector<TArea> expected;
        size_t touched = 0;
        const TNodeContext ctx = NodeContext(d, settings);
        for (const auto& area : d.AreaList) {
            expected.push_back(*area);
            if (area->Marked) {
                touched += ReferenceOp(expected.back(), p, ctx) ? 1 : 0;
            }
        }
        const TEditResult result = ApplyGroupLinks(d, settings, p);
        ASSERT_TRUE(result.Ok()) << result.Error;
        EXPECT_EQ(result.Touched, touched);
        for (size_t i = 0; i < expected.size(); ++i) {
            const TArea& got = *d.AreaList[i];
            const TArea& want = expected[i];
            SCOPED_TRACE(want.Name);
            EXPECT_EQ(NodeTexts(got.Links), NodeTexts(want.Links));
            EXPECT_EQ(NodeTexts(got.Passive), NodeTexts(want.Passive));
            EXPECT_EQ(NodeTexts(got.ReadOnly), NodeTexts(want.ReadOnly));
            EXPECT_EQ(NodeTexts(got.Update), NodeTexts(want.Update));
            EXPECT_EQ(NodeTexts(got.SeenBy), NodeTexts(want.SeenBy));
            EXPECT_EQ(got.Changed, want.Changed);
        }
    }
}

} // namespace

TEST(GroupLinks, WordHandlesGiveWhatTheTextFunctionsGive) {
    CompareGroupOpsOnRandomAreas(11, false);
}

TEST(GroupLinks, MarkChangesAndAddsInFullGiveWhatTheTextFunctionsGive) {
    CompareGroupOpsOnRandomAreas(23, true);
}

namespace {

// What a group operation left: every list of every area as texts and as handles, the changed
// marks, the count it gave, and the handle the next new word gets.
struct TGroupOutcome {
    std::vector<std::vector<std::string>> Texts;
    std::vector<std::vector<uint32_t>> Handles;
    std::vector<uint8_t> Changed;
    std::vector<uint8_t> Orphans;
    size_t Touched = 0;
    uint32_t NextHandle = 0;
    uint32_t NextHandleBefore = 0; // before the operation
};

struct TManyAreasCase {
    const char* Name;
    TGroupLinkOp Op;
    const char* Text;
    std::array<TCheckState, 4> Items; // passive, read-only, update, seen-by
    bool Parma;
    uint32_t OwnAkaOneIn; // areas with an AKA no other area has: their short words' full
                          // forms are words the table does not hold yet
    bool SameListsStayUnchanged = false;
    uint32_t ChangedOneIn = 0; // areas changed before the operation (0: none)
};

// The operation on 6,000 areas drawn from seed, on a table of words emptied first, so that
// two runs start from the same handles.
TGroupOutcome RunOnManyAreas(const TManyAreasCase& c, uint32_t seed, size_t threads) {
    TDraw draw{seed};
    auto next = [&draw](uint32_t below) { return draw.Next(below); };
    auto pick = [&draw](const auto& table) { return draw.Pick(table); };
    auto list = [&draw](size_t most) { return draw.Words(most, false); };
    ForgetNodeWords();
    const size_t threadsBefore = WorkThreads();
    SetWorkThreads(threads);
    TGroupOutcome out;
    {
        Datas d;
        TSettings settings;
        settings.Config.ParmaTosserCompatible = c.Parma;
        d.MainAddress = "2:5020/1";
        for (int i = 0; i < 6000; ++i) {
            d.AreaList.push_back(std::make_unique<TArea>());
            TArea& a = *d.AreaList.back();
            a.Name = "A" + std::to_string(i);
            a.Flags.Aka = next(c.OwnAkaOneIn) == 0 ? "2:" + std::to_string(8000 + i) + "/1"
                                                   : pick(GroupPrimaries);
            a.Links = list(8);
            a.Passive = list(2);
            a.ReadOnly = list(2);
            a.Update = list(1);
            a.SeenBy = list(1);
            if (!a.Links.empty() && next(2) == 0) {
                a.ReadOnly.push_back(a.Links[next(static_cast<uint32_t>(a.Links.size()))]);
            }
            a.Marked = next(12) != 0;
            a.Changed = c.ChangedOneIn != 0 && next(c.ChangedOneIn) == 0 ? 1 : 0;
            // Marks to be made anew (an echo area's, unmarked ones' too) or left (the others').
            a.Orphan = next(2) == 0 ? 1 : 0;
            a.Flags.PassThru = next(3) == 0;
            a.AreaType = next(10) == 0 ? atNetArea : atEchoArea;
            a.Deleted = next(40) == 0;
            d.ViewList.push_back(&a);
        }
        TGroupLinkParams p;
        p.Op = c.Op;
        p.Text = c.Text;
        p.Items = c.Items;
        p.SameListsStayUnchanged = c.SameListsStayUnchanged;
        out.NextHandleBefore = TNodeWord("a word past the areas").Handle() + 1;
        const TEditResult result = ApplyGroupLinks(d, settings, p);
        EXPECT_TRUE(result.Ok()) << result.Error;
        out.Touched = result.Touched;
        out.NextHandle = TNodeWord("a word past the operation").Handle();
        for (const auto& area : d.AreaList) {
            for (const TNodeList* l :
                 {&area->Links, &area->Passive, &area->ReadOnly, &area->Update, &area->SeenBy}) {
                out.Texts.push_back(NodeTexts(*l));
                out.Handles.emplace_back();
                for (TNodeWord w : *l) {
                    out.Handles.back().push_back(w.Handle());
                }
            }
            out.Changed.push_back(area->Changed);
            out.Orphans.push_back(area->Orphan);
        }
    }
    SetWorkThreads(threadsBefore);
    ForgetNodeWords();
    return out;
}

} // namespace

// On thousands of areas the operation runs on several threads, each area on one; an area that
// needs a word the table does not hold yet is done after the others, in its order. Every list
// and every handle (which words were entered, and in what order) is what one thread gives.
TEST(GroupLinks, ManyAreasOnSeveralThreadsAsOnOne) {
    const TManyAreasCase cases[] = {
        {"add in full", TGroupLinkOp::Add, "2:9999/1", {G, C, G, G}, false, 40},
        {"add short, passive", TGroupLinkOp::Add, "1", {C, G, C, G}, true, 8},
        {"add short, most areas need words", TGroupLinkOp::Add, ".7", {U, C, G, G}, false, 1},
        {"delete", TGroupLinkOp::Delete, "*/1*", {G, G, G, G}, true, 20},
        {"marks", TGroupLinkOp::ChangeStatus, "2:5020/*", {G, C, U, G}, false, 40},
        {"marks, same lists unchanged",
         TGroupLinkOp::ChangeStatus,
         "*",
         {G, C, G, G},
         false,
         6,
         true,
         3},
        {"add, same lists unchanged", TGroupLinkOp::Add, "5020/1", {G, G, G, G}, true, 6, true},
        {"to passive", TGroupLinkOp::ChangeStatus, "*", {C, G, G, C}, true, 3},
        {"to active", TGroupLinkOp::ChangeStatus, "*.*", {U, U, G, G}, false, 5},
    };
    for (const TManyAreasCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGroupOutcome one = RunOnManyAreas(c, 77, 1);
        // The case is one where words are entered (the second pass ran on several threads).
        EXPECT_GT(one.NextHandle, one.NextHandleBefore);
        EXPECT_GT(one.Touched, 0u);
        for (size_t threads : {2, 5}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const TGroupOutcome many = RunOnManyAreas(c, 77, threads);
            EXPECT_EQ(many.Touched, one.Touched);
            EXPECT_EQ(many.Changed, one.Changed);
            EXPECT_EQ(many.Orphans, one.Orphans);
            EXPECT_EQ(many.NextHandle, one.NextHandle);
            ASSERT_EQ(many.Texts.size(), one.Texts.size());
            for (size_t i = 0; i < one.Texts.size(); ++i) {
                ASSERT_EQ(many.Texts[i], one.Texts[i]) << "list " << i;
                ASSERT_EQ(many.Handles[i], one.Handles[i]) << "list " << i;
            }
        }
    }
}

// An operation on many areas that fails part way (here a word it may not enter, on the pass
// after the threads) leaves every Orphan mark as it was, as on one thread: the marks are made
// after an operation that ends.
TEST(GroupLinks, ManyAreasFailingPartWayKeepTheirOrphanMarks) {
    const size_t threadsBefore = WorkThreads();
    for (size_t threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        SetWorkThreads(threads);
        Datas d;
        std::vector<uint8_t> before;
        for (int i = 0; i < 6000; ++i) {
            d.AreaList.push_back(std::make_unique<TArea>());
            TArea& a = *d.AreaList.back();
            a.Name = "A" + std::to_string(i);
            // One area in a hundred has an AKA no other has: the full form of its short link
            // is a word the table does not hold.
            a.Flags.Aka = i % 100 == 99 ? "2:" + std::to_string(9000 + i) + "/1" : "2:5020/1";
            a.Links = i % 3 == 0 ? TNodeList{} : TNodeList{"7", "2:5020/2"};
            a.Marked = 1;
            // Stale marks: what UpdateOrphans would make is the reverse.
            a.Orphan = a.Links.empty() ? 0 : 1;
            before.push_back(a.Orphan);
            d.ViewList.push_back(&a);
        }
        const TNodeWord held("2:5020/7"); // the full form of the short link under 2:5020/1
        TGroupLinkParams params;
        params.Op = TGroupLinkOp::Delete;
        params.Text = "2:5020/2";
        {
            const TFrozenNodeWords frozen;
            EXPECT_THROW(ApplyGroupLinks(d, TSettings(), params), TNodeWordMissing);
        }
        std::vector<uint8_t> after;
        for (const auto& a : d.AreaList) {
            after.push_back(a->Orphan);
        }
        EXPECT_EQ(after, before);
        // Areas were changed before the failure.
        EXPECT_TRUE(std::any_of(d.AreaList.begin(), d.AreaList.end(),
                                [](const auto& a) { return a->Changed != 0; }));
    }
    SetWorkThreads(threadsBefore);
}
