/*
 * Tests how a TMask picks areas and what the mask actions do to their marks. The MaskTest fixture
 * builds four areas that differ field by field; a table case enables a few criteria in a fresh
 * TMask and compares the names that match, or lets ApplyMask change the marks and compares those.
 * AreaList owns the areas while ViewList holds plain pointers to the rows shown, and a mask
 * reaches an area only through ViewList. The remaining tests work without the fixture: they check
 * the number comparison, the conversion of texts to codes and numbers, and node words written
 * short.
 */
#include "schemes/mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A small table of areas, all rows.
class MaskTest : public ::testing::Test {
protected:
    // The order of the Add calls fixes the order of every expected list below: echo.local,
    // NETMAIL, DUPES, SU.GENERAL. A field left alone here keeps its default, and several cases
    // depend on that, so setting one more field can change the areas they expect.
    void SetUp() override {
        TArea& local = Add("echo.local");
        // Differs from the group of DUPES in letter case alone, so the group criterion "a" shows
        // that case counts there.
        local.Group = "A";
        local.Desc = "Local Talk";
        // The four areas have 2, 0, 0 and 3 links, which lets Equal 2, Greater 0 and Less 1 each
        // pick a different set.
        local.Links = {"2:460/10", "2:460/11"};
        local.Flags.PassThru = 1;
        local.Visible = 1;
        local.Flags.KeepMsgs = 500;

        TArea& net = Add("NETMAIL", atNetArea);
        net.Flags.Aka = "2:460/1";
        net.Rescan = -1;
        // Zero is a value that was set. DUPES and SU.GENERAL keep the default instead, which the
        // cases find with the -1 that MaskNumber gives for an empty text.
        net.Flags.KeepMsgs = 0;

        TArea& dupes = Add("DUPES", atDupeArea);
        dupes.Group = "a";
        dupes.Orphan = 1;
        dupes.ReadOnly = {"2:460/12"};
        // Visible has three states: 1 for echo.local, -1 here, and the default in the other two
        // areas, which match neither the criterion for on nor the one for off.
        dupes.Visible = -1;
        dupes.AccessLevel = 5;

        TArea& big = Add("SU.GENERAL");
        big.Links = {"2:5020/1", "1:2/3", "2:460/99"};
        big.Passive = {"2:460/10"};
        big.Update = {"2:5020/1"};
        big.SeenBy = {"2:5020/2"};
        big.Flags.HideMsgs = 1;
        big.Flags.StripPvt = 1;
        big.Flags.KeepDays = 14;
        big.Flags.SkipMsgs = 3;
    }
    // Each area sits behind its own unique_ptr, so the returned reference and the pointer in
    // ViewList stay good when AreaList grows and moves its elements.
    TArea& Add(const std::string& name, uint8_t type = atEchoArea) {
        d.AreaList.push_back(std::make_unique<TArea>());
        TArea& a = *d.AreaList.back();
        a.Name = name;
        a.AreaType = type;
        d.ViewList.push_back(&a);
        return a;
    }
    // Gives the names in ViewList order. No node context is passed, so the "Find" criteria compare
    // the text of the links as written.
    std::vector<std::string> Matching(const TMask& m) const {
        std::vector<std::string> names;
        for (const TArea* a : d.ViewList) {
            if (MaskMatches(m, *a)) {
                names.push_back(a->Name);
            }
        }
        return names;
    }
    // Reads AreaList and not ViewList, so a mark changed on an area that is not shown would be
    // noticed.
    std::vector<int> Marks() const {
        std::vector<int> marks;
        for (const auto& a : d.AreaList) {
            marks.push_back(a->Marked);
        }
        return marks;
    }

    Datas d;
};

} // namespace

TEST_F(MaskTest, Criteria) {
    struct TCase {
        const char* What;
        // Gets a TMask with nothing enabled and switches on the criteria of the case.
        std::function<void(TMask&)> Set;
        std::vector<std::string> Expected;
    };
    const std::vector<std::string> all = {"echo.local", "NETMAIL", "DUPES", "SU.GENERAL"};
    const TCase cases[] = {
        {"nothing enabled", [](TMask&) {}, all},
        {"disabled text is ignored", [](TMask& m) { m.NameMask.Text = "nothing"; }, all},
        {"name, case ignored",
         [](TMask& m) { m.NameMask = TextCriterion("*.LOCAL"); },
         {"echo.local"}},
        {"name ? is one character",
         [](TMask& m) { m.NameMask = TextCriterion("?UPES"); },
         {"DUPES"}},
        {"name must match whole", [](TMask& m) { m.NameMask = TextCriterion("SU"); }, {}},
        {"group, case significant", [](TMask& m) { m.GroupMask = TextCriterion("a"); }, {"DUPES"}},
        {"empty text matches empty value only",
         [](TMask& m) { m.GroupMask = TextCriterion(""); },
         {"NETMAIL", "SU.GENERAL"}},
        {"star matches empty values too", [](TMask& m) { m.DescMask = TextCriterion("*"); }, all},
        {"desc, case ignored",
         [](TMask& m) { m.DescMask = TextCriterion("local*"); },
         {"echo.local"}},
        {"aka", [](TMask& m) { m.AkaMask = TextCriterion("2:460/*"); }, {"NETMAIL"}},
        {"type Dupes",
         [](TMask& m) { m.TypeMask = TypeCriterion(*MaskTypeCode("Dupes")); },
         {"DUPES"}},
        {"type Mail",
         [](TMask& m) { m.TypeMask = TypeCriterion(*MaskTypeCode("Mail")); },
         {"NETMAIL"}},
        {"links count equal",
         [](TMask& m) { m.LinksCount = CountCriterion(OpEqual, 2); },
         {"echo.local"}},
        {"links count greater",
         [](TMask& m) { m.LinksCount = CountCriterion(OpGreater, 0); },
         {"echo.local", "SU.GENERAL"}},
        {"links count less",
         [](TMask& m) { m.LinksCount = CountCriterion(OpLess, 1); },
         {"NETMAIL", "DUPES"}},
        {"empty number, Equal: no area",
         [](TMask& m) { m.LinksCount = CountCriterion(OpEqual, MaskNumber("")); },
         {}},
        {"empty number, Not Equal: every area",
         [](TMask& m) { m.LinksCount = CountCriterion(OpNotEqual, MaskNumber("")); }, all},
        {"unknown operator fails", [](TMask& m) { m.LinksCount = CountCriterion(2, 0); }, {}},
        {"find in links",
         [](TMask& m) { m.LinksFind = TextCriterion("2:460/1?"); },
         {"echo.local"}},
        {"find star needs an entry",
         [](TMask& m) { m.ReadOnlyFind = TextCriterion("*"); },
         {"DUPES"}},
        {"empty find text matches no area", [](TMask& m) { m.LinksFind = TextCriterion(""); }, {}},
        {"find in passive",
         [](TMask& m) { m.PassiveFind = TextCriterion("2:460/10"); },
         {"SU.GENERAL"}},
        {"find in update and seen-by",
         [](TMask& m) {
             m.UpdateFind = TextCriterion("2:5020/*");
             m.SeenByFind = TextCriterion("*/2");
         },
         {"SU.GENERAL"}},
        {"count of read-only, seen-by, update, passive",
         [](TMask& m) {
             // Three areas have no read-only node, so this count alone would let echo.local and
             // NETMAIL through as well; the three counts of 1 leave SU.GENERAL.
             m.ReadOnlyCount = CountCriterion(OpEqual, 0);
             m.SeenByCount = CountCriterion(OpEqual, 1);
             m.UpdateCount = CountCriterion(OpEqual, 1);
             m.PassiveCount = CountCriterion(OpEqual, 1);
         },
         {"SU.GENERAL"}},
        {"pass-thru on", [](TMask& m) { m.PassThruMask = FlagCriterion(true); }, {"echo.local"}},
        {"pass-thru off",
         [](TMask& m) { m.PassThruMask = FlagCriterion(false); },
         {"NETMAIL", "DUPES", "SU.GENERAL"}},
        {"hide and strip",
         [](TMask& m) {
             m.HideMsgsMask = FlagCriterion(true);
             m.StripPvtMask = FlagCriterion(true);
         },
         {"SU.GENERAL"}},
        {"orphan", [](TMask& m) { m.OrphanMask = FlagCriterion(true); }, {"DUPES"}},
        {"visible on: only +V",
         [](TMask& m) { m.VisibleMask = FlagCriterion(true); },
         {"echo.local"}},
        {"visible off: only -V", [](TMask& m) { m.VisibleMask = FlagCriterion(false); }, {"DUPES"}},
        {"rescan off", [](TMask& m) { m.RescanMask = FlagCriterion(false); }, {"NETMAIL"}},
        {"keep msgs not set, empty number",
         [](TMask& m) { m.KeepMsgsMask = CountCriterion(OpEqual, MaskNumber("")); },
         {"DUPES", "SU.GENERAL"}},
        {"keep msgs 0 is set",
         [](TMask& m) { m.KeepMsgsMask = CountCriterion(OpEqual, 0); },
         {"NETMAIL"}},
        {"keep days, skip msgs, access",
         [](TMask& m) {
             // SU.GENERAL passes with 14 > 7, 3 other than -1, and an access level never set,
             // which therefore must default to 0.
             m.KeepDaysMask = CountCriterion(OpGreater, 7);
             m.SkipMsgsMask = CountCriterion(OpNotEqual, -1);
             m.AccessLevelMask = CountCriterion(OpEqual, 0);
         },
         {"SU.GENERAL"}},
        {"access level",
         [](TMask& m) { m.AccessLevelMask = CountCriterion(OpGreater, 4); },
         {"DUPES"}},
        {"all enabled criteria must hold",
         [](TMask& m) {
             // Each criterion holds somewhere: the star for all four areas, pass-thru for
             // echo.local, three links for SU.GENERAL. No area has all of them, so a mask that
             // joined them with "or" would fail here.
             m.NameMask = TextCriterion("*");
             m.PassThruMask = FlagCriterion(true);
             m.LinksCount = CountCriterion(OpEqual, 3);
         },
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMask m;
        c.Set(m);
        EXPECT_THAT(Matching(m), ElementsAreArray(c.Expected));
    }
}

// A mask with no criterion enabled matches every area, so the action alone decides: And keeps the
// marks as they were, and Invert and Xor both flip all four.
TEST_F(MaskTest, ActionsWithNoCriterion) {
    // Marks before: echo.local and DUPES.
    struct {
        TMaskAction Action;
        std::vector<int> Marks;
    } cases[] = {
        {TMaskAction::Mark, {1, 1, 1, 1}},   {TMaskAction::Unmark, {0, 0, 0, 0}},
        {TMaskAction::Invert, {0, 1, 0, 1}}, {TMaskAction::Xor, {0, 1, 0, 1}},
        {TMaskAction::And, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Action));
        // The cases share the fixture's areas, so the marks of the case before must be cleared
        // first.
        for (const auto& a : d.AreaList) {
            a->Marked = 0;
        }
        d.AreaList[0]->Marked = 1;
        d.AreaList[2]->Marked = 1;
        ApplyMask(d, TMask{}, c.Action);
        EXPECT_THAT(Marks(), ElementsAreArray(c.Marks));
    }
}

// Marks before are 1, 1, 0, 0 and matches are 1, 0, 0, 1, so each pairing of mark and match occurs
// once. Mark gives 1, 1, 0, 1 and leaves the second area marked though it does not match; And
// gives 1, 0, 0, 0 and clears it.
TEST_F(MaskTest, ActionsWithACriterion) {
    TMask m;
    m.LinksCount = CountCriterion(OpGreater, 0); // echo.local and SU.GENERAL match
    struct {
        TMaskAction Action;
        std::vector<int> Marks;
    } cases[] = {
        {TMaskAction::Mark, {1, 1, 0, 1}},   {TMaskAction::Unmark, {0, 1, 0, 0}},
        {TMaskAction::Invert, {0, 1, 0, 1}}, {TMaskAction::Xor, {0, 1, 0, 1}},
        {TMaskAction::And, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Action));
        for (const auto& a : d.AreaList) {
            a->Marked = 0;
        }
        d.AreaList[0]->Marked = 1;
        d.AreaList[1]->Marked = 1;
        ApplyMask(d, m, c.Action);
        EXPECT_THAT(Marks(), ElementsAreArray(c.Marks));
        // A mark is a selection and no edit, so it must not make an area count as changed.
        for (const auto& a : d.AreaList) {
            EXPECT_EQ(a->Changed, 0);
        }
    }
}

// With NETMAIL as the one row shown, an action may change its mark and no other.
TEST_F(MaskTest, HiddenAreasAreNeitherTestedNorChanged) {
    d.ViewList = {d.AreaList[1].get()};
    ApplyMask(d, TMask{}, TMaskAction::Mark);
    EXPECT_THAT(Marks(), ElementsAre(0, 1, 0, 0));
    // Marked by hand while hidden: Invert must turn NETMAIL from 1 to 0 and leave this mark at 1.
    d.AreaList[3]->Marked = 1;
    ApplyMask(d, TMask{}, TMaskAction::Invert);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1));
    // With no rows at all an action does nothing, and the mark on the hidden area survives.
    d.ViewList.clear();
    ApplyMask(d, TMask{}, TMaskAction::Mark);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1));
}

// The codes are 0 for equal, -1 for less, 1 for greater and 255 for not equal. Other codes, here
// 2, 254 and -255, never hold, whatever the numbers. The cases with INT32_MIN and INT32_MAX need a
// direct comparison: the difference of such a pair does not fit in 32 bits.
TEST(CountHolds, OperatorCodes) {
    struct {
        // Number stands on the left of the operator: 4, 5, -1 asks whether 4 is less than 5.
        int32_t Number, Value, Op;
        bool Holds;
    } cases[] = {
        {5, 5, 0, true},          {5, 6, 0, false},   {4, 5, -1, true},
        {5, 5, -1, false},        {6, 5, 1, true},    {5, 5, 1, false},
        {5, 6, 255, true},        {5, 5, 255, false}, {INT32_MIN, INT32_MAX, -1, true},
        {-1, 0, -1, true},        {5, 5, 2, false},   {5, 6, -255, false},
        {INT32_MAX, -1, 1, true}, {0, 0, 254, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Number << " op " << c.Op << " " << c.Value);
        EXPECT_EQ(CountHolds(c.Number, c.Value, c.Op), c.Holds);
    }
}

TEST(MaskTexts, ComboAndFieldTexts) {
    EXPECT_EQ(OperatorCode("Equal"), OpEqual);
    EXPECT_EQ(OperatorCode("Less"), OpLess);
    EXPECT_EQ(OperatorCode("Greater"), OpGreater);
    EXPECT_EQ(OperatorCode("Not Equal"), OpNotEqual);
    // The texts must match to the letter, case included; a near miss gives nullopt and not a
    // default operator.
    for (const char* text : {"Greather", "greater", "equal", "", "Not equal"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OperatorCode(text), std::nullopt);
    }
    EXPECT_EQ(MaskTypeCode("Echo"), atEchoArea);
    EXPECT_EQ(MaskTypeCode("Mail"), atNetArea);
    EXPECT_EQ(MaskTypeCode("Bad"), atBadArea);
    EXPECT_EQ(MaskTypeCode("Dupes"), atDupeArea);
    EXPECT_EQ(MaskTypeCode("Dupe"), std::nullopt);
    EXPECT_EQ(MaskActionCode("AND"), TMaskAction::And);
    EXPECT_EQ(MaskActionCode("XOR"), TMaskAction::Xor);
    EXPECT_EQ(MaskActionCode("Unmark"), TMaskAction::Unmark);
    EXPECT_EQ(MaskActionCode("and"), std::nullopt);

    // The whole text must be a decimal number that fits in 32 bits, without blanks around it.
    // Anything else gives -1: 2147483648 is one above INT32_MAX, while -2147483648 is just
    // INT32_MIN and is taken.
    struct {
        const char* Text;
        int32_t Value;
    } numbers[] = {{"12", 12}, {"-7", -7}, {"", -1},           {"abc", -1},
                   {" 5", -1}, {"5 ", -1}, {"2147483648", -1}, {"-2147483648", INT32_MIN},
                   {"0", 0}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.Text);
        EXPECT_EQ(MaskNumber(n.Text), n.Value);
    }
}

namespace {

// Node words written short mean what the addresses before them make of them: with the node
// context, a "Find" criterion finds them by that meaning as well as by their text.
TEST(MaskFind, ShortNodeWordsAreFoundByMeaning) {
    Datas d;
    d.MainAddress = "2:5020/1";
    d.AreaList.push_back(std::make_unique<TArea>());
    TArea& a = *d.AreaList.back();
    a.Name = "A";
    a.Flags.Aka = "2:5020/1";
    // A short word takes what it lacks from the address before it, so "11" after 2:5030/10 means
    // 2:5030/11.
    a.Links = {"2:5030/10", "11"};
    // First in its list, so there is no address before it; it is read against the primary address
    // 2:5020/1 and means 2:5020/7.
    a.ReadOnly = {"7"};
    d.ViewList.push_back(&a);
    const TNodeContext nodes{"2:5020/1", false};

    struct TCase {
        const char* Name;
        TMask Mask;
        bool WithContext;
        bool Expected;
    };
    TMask link;
    link.LinksFind = TextCriterion("2:5030/11");
    TMask readOnly;
    readOnly.ReadOnlyFind = TextCriterion("2:5020/7");
    TMask wrongNet;
    // This is what "11" would mean if it were read against the main address, so it must not be
    // found.
    wrongNet.LinksFind = TextCriterion("2:5020/11");
    TMask asWritten;
    asWritten.LinksFind = TextCriterion("11");
    const TCase cases[] = {
        {"link found by its full form", link, true, true},
        {"without the context only the text counts", link, false, false},
        {"read-only node read against the primary address", readOnly, true, true},
        {"the chain decides the net, not the main address", wrongNet, true, false},
        {"the text as written still matches", asWritten, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Mark only sets marks, so one left from the case before would hide a failed match.
        a.Marked = 0;
        ApplyMask(d, c.Mask, TMaskAction::Mark, c.WithContext ? &nodes : nullptr);
        EXPECT_EQ(a.Marked, c.Expected ? 1 : 0);
    }
}

} // namespace
