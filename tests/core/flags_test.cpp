/*
 * Checks the edit that sets the AKA, group, description, flags and counts of the current area or
 * of all marked areas in view. A TSetFlagsValues pairs each value with a check mark, and
 * ApplySetFlags tests the checked ones before it touches an area, so an error leaves everything as
 * it was. The fixture compares areas with a snapshot to prove this. The tests after it follow an
 * edit through the configuration files, where a new AKA must not alter which nodes are meant and a
 * change mark must last until both files hold the edit.
 */
#include "edits/flags.h"

#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "platform/codepage.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Four echo areas, one link each, pass-through off; A1 and A3 marked; A2 already changed.
class FlagsTest : public ::testing::Test {
protected:
    // SqaFix is switched on, so the group rules apply from the start. The snapshot comes last and
    // therefore includes the marks; a test that prepares areas further has to take it again.
    void SetUp() override {
        settings.SqaFixPresent = true;
        for (int i = 0; i < 4; ++i) {
            d.AreaList.push_back(std::make_unique<TArea>());
            TArea& a = *d.AreaList.back();
            a.Name = "A" + std::to_string(i);
            a.Links = {"2:460/1"};
            a.Flags.Aka = "2:460/0";
            a.Group = "G";
            // The areas live behind unique_ptr, so these plain pointers stay valid while AreaList
            // grows.
            d.ViewList.push_back(&a);
        }
        Area(1).Marked = 1;
        Area(3).Marked = 1;
        Area(2).Changed = 1;
        snapshot = Copy();
    }
    TArea& Area(int i) { return *d.AreaList[static_cast<size_t>(i)]; }
    // Copies the areas themselves, not pointers to them, so later edits do not reach the snapshot.
    std::vector<TArea> Copy() const {
        std::vector<TArea> copy;
        for (const auto& a : d.AreaList) {
            copy.push_back(*a);
        }
        return copy;
    }
    // Compares field by field, so a field added to TArea is watched only once it is listed here.
    static bool Same(const TArea& a, const TArea& b) {
        return a.Name == b.Name && a.Flags.Aka == b.Flags.Aka && a.Group == b.Group &&
               a.Desc == b.Desc && a.Flags.PassThru == b.Flags.PassThru &&
               a.Flags.HideMsgs == b.Flags.HideMsgs && a.Flags.StripPvt == b.Flags.StripPvt &&
               a.Flags.KeepMsgs == b.Flags.KeepMsgs && a.Flags.KeepDays == b.Flags.KeepDays &&
               a.Flags.SkipMsgs == b.Flags.SkipMsgs && a.AccessLevel == b.AccessLevel &&
               a.Visible == b.Visible && a.Rescan == b.Rescan && a.Changed == b.Changed &&
               a.Orphan == b.Orphan && a.Marked == b.Marked && a.Links == b.Links &&
               a.AreaType == b.AreaType && a.Path == b.Path &&
               a.Flags.SquishBase == b.Flags.SquishBase && a.Flags.FidoFormat == b.Flags.FidoFormat;
    }
    void ExpectUnchanged(int i) {
        SCOPED_TRACE("area " + std::to_string(i));
        EXPECT_TRUE(Same(Area(i), snapshot[static_cast<size_t>(i)]));
    }
    void ExpectNothingChanged() {
        for (int i = 0; i < 4; ++i) {
            ExpectUnchanged(i);
        }
    }

    Datas d;
    TSettings settings;
    std::vector<TArea> snapshot;
};

} // namespace

TEST_F(FlagsTest, AllMarkedWithOnlyPassThruOff) {
    Area(1).Flags.PassThru = 1;
    Area(3).Flags.PassThru = 1;
    // PassThru was switched on after SetUp, and the comparison has to start from that state.
    snapshot = Copy();
    TSetFlagsValues v;
    v.PassThru = {true, TFlagChoice::Off};
    // With true the marked areas are edited and the row is ignored: row 0 is given, yet A0 must
    // stay as it was.
    TEditResult r = ApplySetFlags(d, settings, v, true, 0);
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(r.Touched, 2u);
    for (int i : {1, 3}) {
        // Built from the snapshot with two differences, so a side effect on another compared field
        // fails the test.
        TArea expected = snapshot[static_cast<size_t>(i)];
        // PassThru is a two-way flag and Off stores 0. Visible and Rescan are three-way, and there
        // Off stores -1.
        expected.Flags.PassThru = 0;
        expected.Changed = 1;
        EXPECT_TRUE(Same(Area(i), expected)) << i;
    }
    ExpectUnchanged(0);
    ExpectUnchanged(2);
}

// One edit with every box checked, on row 2. The numbers are typed text and may carry a sign:
// "+20" becomes 20 and "-3" becomes -3.
TEST_F(FlagsTest, CurrentAreaGetsEveryCheckedValueInOrder) {
    TSetFlagsValues v;
    v.Aka = {true, "2:5020/1.5"};
    v.Group = {true, "B"};
    v.Desc = {true, "Local talk, no quotes"};
    v.HideMsgs = {true, TFlagChoice::On};
    v.StripMsgs = {true, TFlagChoice::On};
    v.PassThru = {true, TFlagChoice::On};
    v.KeepMsgs = {true, "0"};
    v.KeepDays = {true, "-1"};
    v.SkipMsgs = {true, "+20"};
    v.Access = {true, "-3"};
    // For the three-way fields None is a value to store, 0, which is not the same as leaving the
    // box unchecked.
    v.Visible = {true, TFlagChoice::None};
    v.Rescan = {true, TFlagChoice::Off};
    TEditResult r = ApplySetFlags(d, settings, v, false, 2);
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(r.Touched, 1u);
    const TArea& a = Area(2);
    EXPECT_EQ(a.Flags.Aka, "2:5020/1.5");
    EXPECT_EQ(a.Group, "B");
    EXPECT_EQ(a.Desc, "Local talk, no quotes");
    EXPECT_EQ(a.Flags.HideMsgs, 1);
    EXPECT_EQ(a.Flags.StripPvt, 1);
    EXPECT_EQ(a.Flags.PassThru, 1);
    EXPECT_EQ(a.Flags.KeepMsgs, 0);
    EXPECT_EQ(a.Flags.KeepDays, -1);
    EXPECT_EQ(a.Flags.SkipMsgs, 20);
    EXPECT_EQ(a.AccessLevel, -3);
    EXPECT_EQ(a.Visible, 0);
    EXPECT_EQ(a.Rescan, -1);
    EXPECT_EQ(a.Changed, 1);
    // Marks do not matter on the current-area path.
    ExpectUnchanged(1);
    ExpectUnchanged(3);
}

TEST_F(FlagsTest, ThreeWayChoices) {
    // None has to write 0 over the -1 left by the round before, as all three rounds edit the same
    // area.
    const std::pair<TFlagChoice, int32_t> choices[] = {
        {TFlagChoice::On, 1}, {TFlagChoice::Off, -1}, {TFlagChoice::None, 0}};
    for (const auto& [choice, value] : choices) {
        SCOPED_TRACE(value);
        TSetFlagsValues v;
        v.Visible = {true, choice};
        v.Rescan = {true, choice};
        ASSERT_TRUE(ApplySetFlags(d, settings, v, false, 0).Ok());
        EXPECT_EQ(Area(0).Visible, value);
        EXPECT_EQ(Area(0).Rescan, value);
    }
}

TEST_F(FlagsTest, NoBoxCheckedChangesNothing) {
    TSetFlagsValues v;
    // Text in a box that is not checked is not looked at and not stored.
    v.Aka.Text = "ignored";
    v.KeepMsgs.Text = "not a number"; // unchecked: never converted
    TEditResult r = ApplySetFlags(d, settings, v, true, 0);
    EXPECT_TRUE(r.Ok());
    // Touched counts the areas edited, not the areas marked, so two marked areas still give 0.
    EXPECT_EQ(r.Touched, 0u);
    ExpectNothingChanged();
    EXPECT_EQ(Area(2).Changed, 1);
    // The function for a single area keeps the same rule; its empty result means no error.
    EXPECT_TRUE(ApplyFlagsToArea(Area(0), v, NodeContext(d, settings)).empty());
    ExpectUnchanged(0);
}

// All numbers are converted before the first area is written. Otherwise a bad count would leave
// the first marked area with a new AKA and the next one without it.
TEST_F(FlagsTest, BadNumberChangesNoAreaAtAll) {
    struct {
        const char* What;
        void (*Set)(TSetFlagsValues&);
        const char* Message;
    } cases[] = {
        {"empty keep msgs",
         [](TSetFlagsValues& v) {
             v.KeepMsgs = {true, ""};
         },
         "'' is not a valid integer value"},
        {"keep days out of range",
         [](TSetFlagsValues& v) {
             // One more than 2147483647, the largest 32-bit signed value.
             v.KeepDays = {true, "2147483648"};
         },
         "'2147483648' is not a valid integer value"},
        {"skip msgs with a blank",
         [](TSetFlagsValues& v) {
             v.SkipMsgs = {true, "5 "};
         },
         "'5 ' is not a valid integer value"},
        {"access as text",
         [](TSetFlagsValues& v) {
             v.Access = {true, "ten"};
         },
         "'ten' is not a valid integer value"},
        {"first failing field is named",
         [](TSetFlagsValues& v) {
             // Both values are bad; the keep count is converted before the access level, so the
             // message names 'x'.
             v.KeepMsgs = {true, "x"};
             v.Access = {true, "y"};
         },
         "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSetFlagsValues v;
        // Values that come before the numbers must not reach the first marked area either.
        v.Aka = {true, "9:9/9"};
        v.PassThru = {true, TFlagChoice::On};
        c.Set(v);
        // Row 1 is A1, which is also marked, so both ways of choosing areas would hit it if the
        // check came too late.
        for (bool forMarked : {true, false}) {
            TEditResult r = ApplySetFlags(d, settings, v, forMarked, 1);
            EXPECT_EQ(r.Error, c.Message);
            EXPECT_EQ(r.Touched, 0u);
            ExpectNothingChanged();
        }
        // A direct call for one area refuses the same values with the same message and leaves that
        // area alone too.
        EXPECT_EQ(ApplyFlagsToArea(Area(0), v, NodeContext(d, settings)), c.Message);
        ExpectUnchanged(0);
    }
}

// In a SqaFix statement the group is one of several words parted by blanks. A blank inside it
// would shift the words after it, and an empty group would let the next word take its place.
TEST_F(FlagsTest, GroupMustSurviveTheConfigurationItIsWrittenTo) {
    struct {
        const char* What;
        bool SqaFixPresent, Parma;
        const char* Group;
        bool Accepted;
        // The message for the blank and tab cases. The empty group names its own, and accepted
        // cases do not read it.
        const char* Message = "Group must be one word without blanks";
    } cases[] = {
        {"one word with SqaFix", true, false, "ECHO_RU", true},
        {"blank with SqaFix", true, false, "two words", false},
        {"tab with SqaFix", true, false, "a\tb", false},
        {"empty with SqaFix", true, false, "", false,
         "Group must not be empty: every SqaFix area statement names its group"},
        {"empty in ParmaTosser mode: no group", true, true, "", true},
        {"blank in ParmaTosser mode", true, true, "a b", false},
        {"anything without SqaFix", false, false, "a b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        settings.SqaFixPresent = c.SqaFixPresent;
        settings.Config.ParmaTosserCompatible = c.Parma;
        TSetFlagsValues v;
        v.Group = {true, c.Group};
        // A good value next to the group: it must be stored when the group is accepted and held
        // back when it is refused.
        v.KeepMsgs = {true, "100"};
        TEditResult r = ApplySetFlags(d, settings, v, true, 0);
        EXPECT_EQ(r.Ok(), c.Accepted) << r.Error;
        if (c.Accepted) {
            EXPECT_EQ(Area(1).Group, c.Group);
            EXPECT_EQ(Area(3).Flags.KeepMsgs, 100);
        } else {
            EXPECT_EQ(r.Error, c.Message);
            ExpectNothingChanged();
        }
        // The check without an edit has to come to the same verdict as ApplySetFlags.
        EXPECT_EQ(CheckFlagsValues(v, settings).empty(), c.Accepted);
        // Reset for the next case.
        for (size_t i = 0; i < 4; ++i) {
            *d.AreaList[i] = snapshot[i];
        }
    }
}

// The edit box holds text in the ANSI page, while the files use the OEM page. A character found
// only in the first would be lost on saving, so the edit is refused and the character named.
TEST_F(FlagsTest, DescriptionCharacterTheOemPageLacksIsRefusedByName) {
    const TCodePages pages; // CP866 and CP1251, the settings' defaults
    struct {
        const char* What;
        std::string Desc; // UTF-8
        const char* Error;
    } cases[] = {
        {"Cyrillic converts", "\"Путешествия\"", ""},
        {"the euro sign is in CP1251, not in CP866", "\"Путешествия €\"",
         "The description holds '€', which the OEM code page CP866 of the configuration files "
         "lacks"},
        {"each lacking character named once", "\"‰ € ‰\"",
         "The description holds '‰', '€', which the OEM code page CP866 of the configuration "
         "files lacks"},
        {"a question mark of its own is no loss", "\"What?\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSetFlagsValues v;
        v.Desc = {true, pages.Utf8ToAnsi(c.Desc)};
        // Makes sure that the text itself survives the ANSI page, so that a loss reported below
        // can only come from the OEM page.
        ASSERT_EQ(pages.AnsiToUtf8(v.Desc.Text), c.Desc); // typed in the ANSI page
        // The same sentence is expected from the description check, from the check of all values
        // and from the edit.
        EXPECT_EQ(DescriptionProblem(v.Desc.Text, settings), c.Error);
        EXPECT_EQ(CheckFlagsValues(v, settings), c.Error);
        const TEditResult r = ApplySetFlags(d, settings, v, true, 0);
        EXPECT_EQ(r.Error, c.Error);
        // An empty message marks a case that must be accepted.
        if (*c.Error != '\0') {
            ExpectNothingChanged();
        }
        for (size_t i = 0; i < 4; ++i) {
            *d.AreaList[i] = snapshot[i];
        }
    }
}

// The address needs zone, net and node, with the point optional; a trailing blank or a word in
// place of the node is refused. An empty text is allowed and means the main address.
TEST_F(FlagsTest, AkaMustBeAFullAddress) {
    const struct {
        const char* Aka;
        bool Accepted;
    } cases[] = {
        {"2:5020/52", true},   {"2:5020/52.1", true}, {"", true}, // the main address
        {"5020/52", false},    {"2:5020/52 ", false}, {"2:5020/52.0", true},
        {"002:5020/52", true}, {"70000:1/1", false},  {"2:5020/ASKED", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Aka);
        TSetFlagsValues v;
        v.Aka = {true, c.Aka};
        v.KeepMsgs = {true, "100"};
        const TEditResult r = ApplySetFlags(d, settings, v, true, 0);
        EXPECT_EQ(CheckAkaValue(v).empty(), c.Accepted);
        if (c.Accepted) {
            ASSERT_TRUE(r.Ok()) << r.Error;
            // The address is stored as typed: 002:5020/52 keeps its zeros and 2:5020/52.0 its
            // point.
            EXPECT_EQ(Area(1).Flags.Aka, c.Aka);
        } else {
            EXPECT_EQ(r.Error, std::string("'") + c.Aka +
                                   "' is not a FidoNet address (zone:net/node or "
                                   "zone:net/node.point)");
            ExpectNothingChanged();
        }
        for (size_t i = 0; i < 4; ++i) {
            *d.AreaList[i] = snapshot[i];
        }
    }
}

// The edit for marked areas goes through ViewList, not AreaList, so a filter also protects marked
// areas it hides.
TEST_F(FlagsTest, HiddenMarkedAreasAreNotTouched) {
    d.ViewList = {&Area(2)}; // "Show changed": A1 and A3 are marked but hidden
    Area(2).Marked = 1;
    snapshot = Copy();
    TSetFlagsValues v;
    v.Desc = {true, "\"quoted\""};
    TEditResult r = ApplySetFlags(d, settings, v, true, 0);
    ASSERT_TRUE(r.Ok());
    // Three areas are marked, but one is in view.
    EXPECT_EQ(r.Touched, 1u);
    EXPECT_EQ(Area(2).Desc, "\"quoted\"");
    ExpectUnchanged(1);
    ExpectUnchanged(3);
}

TEST_F(FlagsTest, CurrentAreaOfAnEmptyGridIsRefused) {
    TSetFlagsValues v;
    v.PassThru = {true, TFlagChoice::On};
    // Four areas have rows 0 to 3, so 4 is the first row past the end.
    EXPECT_EQ(ApplySetFlags(d, settings, v, false, 4).Error, "No area to edit.");
    // AreaList still holds four areas. The row counts in the view, so with an empty view even row
    // 0 is refused.
    d.ViewList.clear();
    EXPECT_FALSE(ApplySetFlags(d, settings, v, false, 0).Ok());
    // With no rows the all-marked path simply finds no area.
    TEditResult r = ApplySetFlags(d, settings, v, true, 0);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Touched, 0u);
    ExpectNothingChanged();
}

// The orphan mark is worked out again for each area edited, in both directions.
TEST_F(FlagsTest, OrphanMarksFollowTheNewFlags) {
    // A pass-through echo with its only link and no passive link is orphaned.
    TSetFlagsValues v;
    v.PassThru = {true, TFlagChoice::On};
    ASSERT_TRUE(ApplySetFlags(d, settings, v, true, 0).Ok());
    EXPECT_EQ(Area(1).Orphan, 1);
    EXPECT_EQ(Area(3).Orphan, 1);
    // A0 has a single link as well, but it is not pass-through.
    EXPECT_EQ(Area(0).Orphan, 0);
    v.PassThru = {true, TFlagChoice::Off};
    // Only row 1 is edited here, so A1 loses its mark while A3 stays pass-through and orphaned.
    ASSERT_TRUE(ApplySetFlags(d, settings, v, false, 1).Ok());
    EXPECT_EQ(Area(1).Orphan, 0);
    EXPECT_EQ(Area(3).Orphan, 1);
}

namespace {

// The configuration read with the words kept as written (the default), edited, written by the
// writer and read again with every node in full form: what the tosser takes each word to mean.
struct TAkaCase {
    const char* What;
    bool Parma;
    const char* Statement; // of area A, under Address 2:5020/1 2:463/1
    const char* NewAka;    // as typed into the AKA box
    bool Expanded;         // whether A's short words are stored in full form
    TStringList Links, ReadOnly, Update, Passive;
};

// A short link takes its net from the link before it: in the first case 11 after 2:5030/10 means
// 2:5030/11. The words -x3 and -u7 count from the area's own address 2:5020/1 and mean 2:5020/3
// and 2:5020/7. Left short under the new AKA 2:463/1, the 3 would turn into 2:463/3, so such words
// have to be stored in full.
const TAkaCase AkaCases[] = {
    {"another net: every short word keeps its node",
     false,
     "EchoArea A /a -$ -x3 2:5030/10 11 -u7 -+8 9",
     "2:463/1",
     true,
     {"2:5030/10", "2:5030/11", "2:5030/9"},
     {"2:5020/3"},
     {"2:5020/7"},
     {}},
    {"from a -p address back to the main address",
     false,
     "EchoArea A /a -$ -p2:463/1 5 -x5",
     "",
     true,
     {"2:463/5"},
     {"2:463/5"},
     {},
     {}},
    {"the same address typed again: nothing to keep",
     false,
     "EchoArea A /a -$ -x3 2:5030/10 11",
     "2:5020/1.0",
     false,
     {"2:5030/10", "2:5030/11"},
     {"2:5020/3"},
     {},
     {}},
    {"ParmaTosser: -x links and -y words too",
     true,
     "EchoArea A /a -$ 2:5030/10 -x3 11 -y4",
     "2:463/1",
     true,
     // The writer puts the "-x" words first.
     {"2:5020/3", "2:5030/10", "2:5030/11"},
     {"2:5020/3"},
     {},
     {"2:5020/4"}},
};

} // namespace

// Each case is run for marked areas and for the current one. The statement is read with its words
// as written, given a new AKA, written out, and read again with short words made full, which shows
// which nodes the new text means.
TEST(ApplySetFlags, AnotherAkaKeepsWhatShortNodeWordsMean) {
    for (const TAkaCase& c : AkaCases) {
        for (bool forMarked : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (forMarked ? ", marked areas" : ", current area"));
            TTempDir dir;
            TSettings settings;
            settings.Config.ParmaTosserCompatible = c.Parma;
            settings.Config.SquishConfig =
                dir.Write("squish.cfg", std::string("Address 2:5020/1 2:463/1\n") + c.Statement +
                                            "\nEchoArea B /b -$ 2:5030/10 11 -u3\n");
            TScriptedHost host;
            Datas d;
            ReadSquishConfig(d, settings, host);
            ShowAll(d);
            TArea& a = *d.AreaList.at(0);
            // A copy, since a refers to the area about to be edited.
            const TArea asRead = a;
            a.Marked = 1;
            TSetFlagsValues v;
            v.Aka = {true, c.NewAka};
            ASSERT_TRUE(ApplySetFlags(d, settings, v, forMarked, 0).Ok());
            EXPECT_EQ(a.Flags.Aka, c.NewAka);
            // 2:5020/1.0 is the main address again, as point 0 is the node itself. The net does
            // not change, so 11 and 3 may stay short.
            if (!c.Expanded) {
                EXPECT_EQ(a.Links, asRead.Links);
                EXPECT_EQ(a.ReadOnly, asRead.ReadOnly);
            }
            // B is not touched: its words stay as written.
            EXPECT_THAT(d.AreaList.at(1)->Links, ElementsAre("2:5030/10", "11"));
            EXPECT_THAT(d.AreaList.at(1)->Update, ElementsAre("3"));

            TTempDir again;
            // The expansion is switched on in a copy. With it on in the first settings the words
            // would be full from the start and the edit would have nothing to keep.
            TSettings full = settings;
            full.Config.ConvertShortAddressesToFull = true;
            // The preview gives the new text without saving, so the file that was read stays as it
            // was.
            full.Config.SquishConfig = again.Write(
                "squish.cfg", PreviewSquishConfig(d, settings).Outputs.at(0).NewContent);
            Datas meant;
            ReadSquishConfig(meant, full, host);
            // Checked first because both areas are indexed below.
            ASSERT_EQ(meant.AreaList.size(), 2u);
            const TArea& m = *meant.AreaList[0];
            EXPECT_THAT(m.Links, ElementsAreArray(c.Links));
            EXPECT_THAT(m.ReadOnly, ElementsAreArray(c.ReadOnly));
            EXPECT_THAT(m.Update, ElementsAreArray(c.Update));
            EXPECT_THAT(m.Passive, ElementsAreArray(c.Passive));
            // B was written out again with its short words, and they still mean the same nodes.
            EXPECT_THAT(meant.AreaList[1]->Links, ElementsAre("2:5030/10", "2:5030/11"));
        }
    }
}

TEST(ApplyFlagsToArea, AnotherAkaStoresShortWordsInFullFirst) {
    TArea a;
    a.Flags.Aka = "2:5020/1";
    a.Links = {"2:5030/10", "11"};
    a.ReadOnly = {"3"};
    TSetFlagsValues v;
    v.Aka = {true, "2:463/1"};
    v.KeepMsgs = {true, "x"}; // a failing value: nothing changes, words included
    // The words are made full against this context, as no configuration is read here.
    const TNodeContext ctx{"2:5020/1", false};
    EXPECT_FALSE(ApplyFlagsToArea(a, v, ctx).empty());
    // Making the words full is itself a change, so it has to wait until all values have passed.
    EXPECT_THAT(a.Links, ElementsAre("2:5030/10", "11"));
    EXPECT_EQ(a.Flags.Aka, "2:5020/1");
    // Resets the box to unchecked, so that its text is not converted any more.
    v.KeepMsgs = {};
    EXPECT_TRUE(ApplyFlagsToArea(a, v, ctx).empty());
    EXPECT_EQ(a.Flags.Aka, "2:463/1");
    EXPECT_THAT(a.Links, ElementsAre("2:5030/10", "2:5030/11"));
    // The result shows the order of steps: 3 is completed from the old AKA to 2:5020/3 before the
    // new one is stored. The other way round it would be 2:463/3.
    EXPECT_THAT(a.ReadOnly, ElementsAre("2:5020/3"));
    EXPECT_EQ(a.Changed, 1);
}

// Save Squish, then edit, then save SqaFix: the edit has not reached the Squish file, so its
// mark must outlive the SqaFix save (and the next Squish save writes it).
TEST(ApplySetFlags, AnEditBetweenTheTwoSavesKeepsItsMark) {
    TTempDir dir;
    TSettings settings;
    settings.SqaFixPresent = true;
    settings.Config.SquishConfig = dir.Write("squish.cfg", "Address 2:5020/1\n"
                                                           "EchoArea A /a -$ 2:5020/2\n"
                                                           "EchoArea B /b -$ 2:5020/3\n");
    settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", "EchoArea A G \"a\" 2:5020/9\n"
                                                           "EchoArea B G \"b\" 2:5020/9\n");
    TScriptedHost host;
    Datas d;
    host.OnShowAll = [&d] { ShowAll(d); };
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);
    // References to the areas in the list, so the marks read after each save are the current ones.
    TArea& a = *d.AreaList[0];
    TArea& b = *d.AreaList[1];

    TSetFlagsValues keep;
    keep.KeepMsgs = {true, "100"};
    ASSERT_TRUE(ApplySetFlags(d, settings, keep, false, 0).Ok()); // A
    // One answer for each of the three saves.
    host.Answers = {true, true, true};
    ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
    // The Squish file is already written at this point, so B's keep count is known only in memory.
    ASSERT_TRUE(ApplySetFlags(d, settings, keep, false, 1).Ok()); // B, after the Squish save
    ASSERT_EQ(SaveSqaFixConfig(d, settings, host), TSaveResult::Saved);

    EXPECT_EQ(b.Changed, 1) << "B's keep count is not in the Squish file yet";
    // The text looked for ends in B's link, so A's own -$m100, followed by 2:5020/2, does not
    // match.
    EXPECT_EQ(ReadFileBytes(settings.Config.SquishConfig).find("-$m100 2:5020/3"),
              std::string::npos);
    ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
    EXPECT_NE(ReadFileBytes(settings.Config.SquishConfig).find("-$m100 2:5020/3"),
              std::string::npos);
    // Both configurations now hold every edit.
    EXPECT_EQ(a.Changed, 0);
    // B's mark may go now: the SqaFix save came after its edit, and this second Squish save has
    // put the keep count into the file.
    EXPECT_EQ(b.Changed, 0);
}
