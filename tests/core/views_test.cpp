/*
 * Tests the operations on the rows of the area list: filling ViewList from AreaList, marking rows,
 * stepping between marked rows, counting rows and finding one by name. AreaList owns the areas and
 * ViewList points at the same objects, so a mark set through one is seen through the other, and an
 * area can exist without being a row. Positions passed in and returned are row positions, not
 * places in AreaList. The counters describe the rows as of the last CountAreas, except
 * SelectedCount, which ToggleMark also keeps up.
 */
#include "areas/views.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Ten areas A0..A9 in AreaList, all rows.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i) {
            d.AreaList.push_back(std::make_unique<TArea>());
            d.AreaList.back()->Name = "A" + std::to_string(i);
        }
        // Adding to AreaList makes no rows; without this call the tests would start with an empty
        // ViewList.
        ShowAll(d);
    }
    // Indexes AreaList, so a test can also reach an area that is not a row at the moment.
    TArea& Area(int i) { return *d.AreaList[static_cast<size_t>(i)]; }
    std::vector<std::string> Rows() const {
        std::vector<std::string> names;
        for (const TArea* a : d.ViewList) {
            names.push_back(a->Name);
        }
        return names;
    }
    // Gives row positions, not area numbers: with rows A1, A3, A5 and marks on A1 and A5 the
    // result is 0, 2.
    std::vector<int> MarkedRows() const {
        std::vector<int> rows;
        for (size_t i = 0; i < d.ViewList.size(); ++i) {
            if (d.ViewList[i]->Marked) {
                rows.push_back(static_cast<int>(i));
            }
        }
        return rows;
    }

    Datas d;
};

} // namespace

TEST_F(ViewsTest, ShowAllRestoresAreaListOrder) {
    // Leaves nine rows, A9 down to A1, so ShowAll has to restore both the order and the lost A0.
    std::reverse(d.ViewList.begin(), d.ViewList.end());
    d.ViewList.pop_back();
    ShowAll(d);
    // Fatal on purpose: the loop below indexes ten rows.
    ASSERT_EQ(d.ViewList.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(d.ViewList[i], d.AreaList[i].get());
    }
}

TEST_F(ViewsTest, ShowMarkedAndChangedLookAtAreaListNotRows) {
    // Marked in the order 7, 2, so the expected A2, A7 cannot come from the order of marking.
    Area(7).Marked = 1;
    Area(2).Marked = 1;
    Area(4).Changed = 1;
    ASSERT_TRUE(ShowChanged(d));
    EXPECT_THAT(Rows(), ElementsAre("A4"));
    // The marked areas are hidden, yet they become the rows, in AreaList order.
    ASSERT_TRUE(ShowMarked(d));
    EXPECT_THAT(Rows(), ElementsAre("A2", "A7"));
    // Unmarking a row does not drop it.
    Area(2).Marked = 0;
    EXPECT_THAT(Rows(), ElementsAre("A2", "A7"));
}

TEST_F(ViewsTest, ShowWithNothingToShowKeepsRows) {
    // A shortened list tells "rows kept" apart from both an emptied list and a refill with all ten
    // areas.
    d.ViewList.resize(3);
    EXPECT_FALSE(ShowMarked(d));
    EXPECT_FALSE(ShowChanged(d));
    EXPECT_THAT(Rows(), ElementsAre("A0", "A1", "A2"));
}

TEST_F(ViewsTest, MarkCommandsReachOnlyRows) {
    d.ViewList = {&Area(1), &Area(3), &Area(5)};
    Area(3).Marked = 1;
    Area(9).Marked = 1; // not a row
    // Row 1 (A3) was marked and loses its mark, while rows 0 and 2 gain one.
    InvertAll(d);
    EXPECT_THAT(MarkedRows(), ElementsAre(0, 2));
    EXPECT_EQ(Area(9).Marked, 1);
    MarkAll(d);
    EXPECT_THAT(MarkedRows(), ElementsAre(0, 1, 2));
    UnmarkAll(d);
    EXPECT_THAT(MarkedRows(), IsEmpty());
    EXPECT_EQ(Area(9).Marked, 1);
    EXPECT_EQ(Area(0).Marked, 0);
    for (const auto& a : d.AreaList) {
        EXPECT_EQ(a->Changed, 0); // marking is no change
    }
}

TEST_F(ViewsTest, ToggleMarkKeepsSelectedCountWithoutRecount) {
    CountAreas(d);
    // A recount would put 10 here, so the 99 still present at the end shows that only
    // SelectedCount was touched.
    d.AreaCounters.TotalCount = 99; // a toggle must not recount
    EXPECT_TRUE(ToggleMark(d, 9));
    EXPECT_EQ(Area(9).Marked, 1);
    EXPECT_EQ(d.AreaCounters.SelectedCount, 1);
    EXPECT_TRUE(ToggleMark(d, 9));
    EXPECT_EQ(Area(9).Marked, 0);
    EXPECT_EQ(d.AreaCounters.SelectedCount, 0);
    EXPECT_EQ(d.AreaCounters.TotalCount, 99);
    // The rows are 0 to 9, so 10 is the first position past the end: the call reports false and
    // the count stays.
    EXPECT_FALSE(ToggleMark(d, 10));
    EXPECT_EQ(d.AreaCounters.SelectedCount, 0);
}

TEST_F(ViewsTest, PrevAndNextMarked) {
    Area(2).Marked = 1;
    Area(5).Marked = 1;
    // The current row itself is not a result: from row 2, which is marked, the next one is 5. A
    // position that is no row finds nothing, even 10 with marked rows above it. SIZE_MAX is there
    // because adding one to it wraps to 0, which would make row 2 look like the next marked row.
    struct {
        size_t Current;
        std::optional<size_t> Prev, Next;
    } cases[] = {
        {0, std::nullopt, 2},
        {2, std::nullopt, 5},
        {3, 2, 5},
        {5, 2, std::nullopt},
        {9, 5, std::nullopt},
        {10, std::nullopt, std::nullopt},
        {SIZE_MAX, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        EXPECT_EQ(PrevMarked(d, c.Current), c.Prev);
        EXPECT_EQ(NextMarked(d, c.Current), c.Next);
    }
}

TEST_F(ViewsTest, CountAreasCountsRowsOnly) {
    for (int i : {0, 1, 2}) {
        Area(i).Marked = 1;
    }
    Area(1).Orphan = 1;
    Area(2).Flags.PassThru = 1;
    Area(2).Changed = 1;
    Area(8).Changed = 1; // hidden by "Show marked"
    Area(9).Flags.PassThru = 1;
    // With all ten rows shown, A2 and A8 are changed and A2 and A9 are pass-through, hence 2 and
    // 2.
    CountAreas(d);
    EXPECT_EQ(d.AreaCounters.TotalCount, 10);
    EXPECT_EQ(d.AreaCounters.ChangedCount, 2);
    EXPECT_EQ(d.AreaCounters.PassThruCount, 2);
    ASSERT_TRUE(ShowMarked(d));
    // The rows are now A0, A1 and A2, so A8 and A9 drop out of the counts and only A1 (orphan) and
    // A2 (pass-through and changed) remain.
    CountAreas(d);
    EXPECT_EQ(d.AreaCounters.TotalCount, 3);
    EXPECT_EQ(d.AreaCounters.SelectedCount, 3);
    EXPECT_EQ(d.AreaCounters.OrphanedCount, 1);
    EXPECT_EQ(d.AreaCounters.PassThruCount, 1);
    EXPECT_EQ(d.AreaCounters.ChangedCount, 1);
}

TEST(StatisticsText, SixLinesFirstEmpty) {
    TAreaCounters c;
    c.TotalCount = 10;
    c.SelectedCount = 3;
    c.OrphanedCount = 1;
    c.PassThruCount = 2;
    // A negative count is printed as it is; the text also ends without a line break.
    c.ChangedCount = -4;
    EXPECT_EQ(StatisticsText(c), "\n Total \t\t: 10\n Selected \t: 3\n Orphaned \t: 1\n"
                                 " PassThru \t: 2\n Changed \t: -4");
}

TEST(QuickFind, ModesDirectionsAndCase) {
    Datas d;
    // Rows 0 to 5 in this order. The two spellings of one name show that the search text is
    // upper-cased but the names are not: "su." finds row 4, not row 3.
    for (const char* name : {"ABC", "R50.SYSOP", "ABD", "su.general", "SU.GENERAL", "XAB"}) {
        d.AreaList.push_back(std::make_unique<TArea>());
        d.AreaList.back()->Name = name;
    }
    ShowAll(d);
    const auto none = std::nullopt;
    struct {
        const char* Text;
        int Direction;
        size_t Current;
        // A plain byte, so the table can hold a mode without a name. With mode 7, "B" finds
        // nothing although ABC contains it, because no name starts with B.
        uint8_t Mode;
        std::optional<size_t> Expected;
    } cases[] = {
        {"a", 0, 5, QuickSearchStartsWith, 0},      // from the first row, whatever the current
        {"ab", 0, 5, QuickSearchStartsWith, 0},     //
        {"abd", 0, 0, QuickSearchStartsWith, 2},    //
        {"su.", 0, 0, QuickSearchStartsWith, 4},    // lower-case names never match
        {"Su.", 0, 0, QuickSearchContains, 4},      //
        {"AB", 0, 0, QuickSearchContains, 0},       //
        {"AB", 1, 0, QuickSearchStartsWith, 2},     // below the current row
        {"AB", 1, 2, QuickSearchStartsWith, none},  //
        {"AB", 1, 2, QuickSearchContains, 5},       // XAB contains AB
        {"AB", 1, 5, QuickSearchContains, none},    // on the last row
        {"AB", -1, 5, QuickSearchStartsWith, 2},    // above the current row
        {"AB", -1, 0, QuickSearchStartsWith, none}, // on the first row
        {"AB", -1, 6, QuickSearchStartsWith, none}, // not a row
        {"ZZZ", 0, 3, QuickSearchStartsWith, none}, // no match: nothing moves
        {"", 0, 3, QuickSearchStartsWith, 0},       // empty text: the first row
        {"", 1, 3, QuickSearchContains, 0},         //
        {"B", 0, 0, 7, none},                       // any other mode is starts-with
        {"A", 2, 0, QuickSearchStartsWith, none},   // no such direction
        {"\xC0", 0, 0, QuickSearchContains, none},  // bytes above 127 are left as they are
    };
    for (const auto& c : cases) {
        // The cast makes the mode print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << '"' << c.Text << "\" dir " << c.Direction << " cur "
                                        << c.Current << " mode " << int(c.Mode));
        EXPECT_EQ(QuickFind(d, c.Text, c.Direction, c.Current, c.Mode), c.Expected);
    }
}

TEST(EmptyViewList, EveryOperationIsSafe) {
    Datas d;
    // ShowAll is left out, so the area exists and is marked but there are no rows.
    d.AreaList.push_back(std::make_unique<TArea>());
    d.AreaList.back()->Marked = 1;
    MarkAll(d);
    UnmarkAll(d);
    InvertAll(d);
    EXPECT_EQ(d.AreaList.back()->Marked, 1);
    EXPECT_FALSE(ToggleMark(d, 0));
    EXPECT_EQ(PrevMarked(d, 0), std::nullopt);
    EXPECT_EQ(NextMarked(d, 0), std::nullopt);
    // Empty text otherwise finds the first row; here there is none to find.
    EXPECT_EQ(QuickFind(d, "", 0, 0, QuickSearchStartsWith), std::nullopt);
    EXPECT_EQ(QuickFind(d, "A", 1, 0, QuickSearchStartsWith), std::nullopt);
    CountAreas(d);
    EXPECT_EQ(d.AreaCounters.TotalCount, 0);
    EXPECT_EQ(d.AreaCounters.SelectedCount, 0);
}
