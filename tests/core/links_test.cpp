#include "dialogs/links.h"

#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr TCheckState G = TCheckState::Grayed;
constexpr TCheckState C = TCheckState::Checked;
constexpr TCheckState U = TCheckState::Unchecked;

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
    BuildLinkRows(ExampleArea(), rows);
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
    BuildLinkRows(a, rows);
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
    BuildLinkRows(a, rows);
    StoreLinkRows(a, rows);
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
    BuildLinkRows(a, rows);
    rows[1].IsPassive = true;
    rows[1].IsSeenBy = true;
    rows.push_back({"2:460/10", false, false, true, false}); // added twice: a second row
    StoreLinkRows(a, rows);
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
    BuildLinkRows(a, rows);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].IsReadOnly = false;
    StoreLinkRows(a, rows);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10"));
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:5020/7"));
    EXPECT_THAT(a.Update, ElementsAre("2:5020/8"));
    EXPECT_THAT(a.SeenBy, ElementsAre("2:5020/9", "2:5020/7"));

    // Once a row carries such an address, the row's marks decide.
    BuildLinkRows(a, rows);
    rows.push_back({"2:5020/7", false, false, false, true});
    StoreLinkRows(a, rows);
    EXPECT_THAT(a.Links, ElementsAre("2:460/10", "2:5020/7"));
    EXPECT_THAT(a.ReadOnly, IsEmpty());
    EXPECT_THAT(a.SeenBy, ElementsAre("2:5020/7", "2:5020/9"));
    EXPECT_THAT(a.Update, ElementsAre("2:5020/8"));
}

TEST(StoreLinkRows, EmptyRowsEmptyTheLinkLists) {
    TArea a = ExampleArea();
    StoreLinkRows(a, {});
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
    ASSERT_TRUE(Run(TGroupLinkOp::Add, "*", {G, G, C, C}).Ok());
    EXPECT_EQ(Area(2).Links.back(), "*");
    EXPECT_EQ(Area(2).Update.back(), "*");
    EXPECT_EQ(Area(2).SeenBy.back(), "*");
    ExpectHiddenUntouched();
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
