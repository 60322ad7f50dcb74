/*
 * Runs scheme files and the grid's area rows through loading, sorting, display and saving, and
 * checks the results against fixtures, hand-written tables and a slow reference sort. Lines of a
 * scheme file become named lists of tag texts; the list in force becomes tag codes, and those
 * codes drive both the comparison of areas and the choice of cell text. Areas are owned by a Datas
 * object, while its ViewList holds bare pointers to them, so rows can be a subset or stand in
 * another order. Tests that write files do so in a temporary folder of their own, and expected
 * failures arrive as TIoError.
 */
#include "schemes/schemes.h"

#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(MORVANE_TEST_DATA) + "/schemes/" + name;
}

// Keeps the order of the schemes in the file and keeps duplicates, so a test can also see which of
// two names came first.
std::vector<std::string> Names(const TScheme& s) {
    std::vector<std::string> names;
    for (const auto& n : s.Schemes) {
        names.push_back(n.Name);
    }
    return names;
}

// The area is owned by AreaList and also appended as a row, so both lists start in the same order.
// It lives on the heap, so the returned reference stays valid when AreaList grows, and callers can
// set further fields on the call itself. Tests that want fewer or reordered rows change ViewList
// afterwards.
TArea& AddArea(Datas& d, const std::string& name, uint8_t type = atEchoArea) {
    d.AreaList.push_back(std::make_unique<TArea>());
    TArea& a = *d.AreaList.back();
    a.Name = name;
    a.AreaType = type;
    d.ViewList.push_back(&a);
    return a;
}

// Follows the pointers in ViewList, not AreaList, so the result shows the rows as sorted. The
// areas must still be alive when this is called.
std::vector<std::string> RowNames(const Datas& d) {
    std::vector<std::string> names;
    for (const TArea* a : d.ViewList) {
        names.push_back(a->Name);
    }
    return names;
}

} // namespace

TEST(TagTable, CodesTextsAndHeadsAgree) {
    // Scheme files of existing nodes name their columns by these texts: a wrong letter would
    // turn a tag into code 0 and drop the column or sort key without a word.
    struct TTag {
        uint8_t Code;
        const char* Text;
        const char* Head;
        int32_t Width;
    };
    // The rows must stand in code order, since the loop below expects the row at index i to have
    // code i + 1.
    const TTag tags[] = {
        {tcName, "Name", "Name", 230},
        {tcType, "Type", "Type", 50},
        {tcAka, "AKA", "AKA", 105},
        {tcLinks, "Links", "Links", 40},
        {tcReadOnly, "R/O Nodes", "RO", 40},
        {tcSeenBy, "SeenBy Nodes", "SB", 40},
        {tcUpdate, "Update Nodes", "Upd", 40},
        {tcPassThru, "Pass-Thru", "PT", 28},
        {tcStripPvt, "Strip Pvt", "SP", 28},
        {tcHideMsgs, "Hide Msgs", "H", 28},
        {tcKeepMsgs, "Keep Msgs", "Msgs", 40},
        {tcKeepDays, "Keep Days", "Days", 40},
        {tcSkipMsgs, "Skip Msgs", "Skip", 40},
        {tcGroup, "Group", "Grp", 40},
        {tcAccess, "Access", "Acs", 40},
        {tcVisible, "Visible", "Vis", 28},
        {tcRescan, "Rescan", "Rsc", 28},
        {tcOrphan, "Orphan", "Orp", 28},
        {tcSelected, "Selected", "Sel", 28},
        {tcPassive, "Passive Nodes", "Psv", 40},
        {tcDesc, "Desc", "Desc", 300},
    };
    // A tag added to GridHeads without a row here stops the test at once. The 21 rows then stand
    // for codes 1 to 21.
    ASSERT_EQ(std::size(tags), GridHeads.size());
    for (size_t i = 0; i < std::size(tags); ++i) {
        const TTag& t = tags[i];
        SCOPED_TRACE(t.Text);
        // Codes are positions counted from 1: tcName is 1 and tcDesc is 21. That leaves 0 free to
        // mean that a text is no tag.
        EXPECT_EQ(t.Code, i + 1);
        EXPECT_EQ(TagCode(t.Text), t.Code);
        EXPECT_EQ(TagText(t.Code), t.Text);
        const TGridHead* head = GridHead(t.Code);
        // An ASSERT, because the lines after it read through the pointer.
        ASSERT_NE(head, nullptr);
        EXPECT_STREQ(head->Head, t.Head);
        EXPECT_EQ(head->Tag, t.Code);
        EXPECT_EQ(head->Width, t.Width);
    }
}

TEST(TagTable, TextsThatAreNoTagGiveCodeZero) {
    // The lookup is exact: case and blanks count, and the short column heads "RO" and "Psv" are
    // not accepted in place of the tag texts. A carriage return left on a line spoils the match
    // too, so a loader has to remove it before the lookup.
    for (const char* text : {"", "name", "Name ", " Name", "NAME", "RO", "Psv", "Selected\r"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TagCode(text), 0);
    }
    EXPECT_EQ(TagText(0), "");
    // 22 is the first code past the last tag, so these checks sit just outside the valid range 1
    // to 21. Out-of-range codes give an empty text or a null head instead of reading past the
    // table.
    EXPECT_EQ(TagText(22), "");
    EXPECT_EQ(TagText(-1), "");
    EXPECT_EQ(GridHead(0), nullptr);
    EXPECT_EQ(GridHead(22), nullptr);
}

// One fixture file and what must be found after loading it. DefaultName is the name the file
// marks, empty when it marks none; Order is the tag list in force, which may come from the first
// scheme when there is no mark.
struct TLoadCase {
    const char* File;
    std::vector<std::string> Names;
    std::string DefaultName;
    std::vector<std::string> Order;
    size_t Notices;
};

TEST(LoadSchemeFile, FileFormat) {
    const TLoadCase cases[] = {
        // A three-word header marks the default.
        {"sort_quick.ini", {"Quick"}, "Quick", {"Type", "Name"}, 0},
        // Quotes keep the blank and go; any third word marks; four words mark nothing.
        {"headers.ini", {"By links", "Other", "Four"}, "Other", {"Name", "Type"}, 0},
        // The default is looked up without regard to case: the first match wins.
        {"case_default.ini", {"abc", "ABC"}, "ABC", {"Name"}, 0},
        {"last_default.ini", {"One", "Two"}, "Two", {"Type"}, 0},
        // No default marked: the first scheme is in force.
        {"no_default.ini", {"First", "Second"}, "", {"Group", "Name"}, 0},
        // Lines before the first header are skipped with a notice each (CR line ends).
        {"stray_tag.ini", {"Main"}, "Main", {"Type"}, 2},
        {"no_schemes.ini", {}, "", {}, 0},
        // The tag line is taken untrimmed.
        {"trailing_blank.ini", {"T"}, "T", {"Name ", "Type"}, 0},
        // A header without a name gives an empty name; commas split like blanks.
        {"noname.ini", {"", "With, comma"}, "With, comma", {"AKA"}, 0},
        // An empty quoted name is a word: the nameless default scheme as the editor writes it.
        {"empty_quoted.ini", {"", "Other", ""}, "", {"Type"}, 0},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.File);
        TScheme s;
        // The object starts out dirty so that loading has to reset it. With no_schemes.ini nothing
        // in the file overwrites these fields, and a loader that only assigned what it found would
        // leave "stale" in both.
        s.Unsaved = true;
        s.DefaultName = "stale";
        s.Order = {"stale"};
        std::vector<TNotice> notices = LoadSchemeFile(s, Fixture(c.File));
        EXPECT_THAT(Names(s), ElementsAreArray(c.Names));
        EXPECT_EQ(s.DefaultName, c.DefaultName);
        EXPECT_THAT(s.Order, ElementsAreArray(c.Order));
        EXPECT_EQ(notices.size(), c.Notices);
        // What was just read equals what is on disk, so the unsaved mark set above must be gone.
        EXPECT_FALSE(s.Unsaved);
    }
}

// Checks two things the table test leaves out: which tags land in which scheme, and the file and
// line that a notice carries.
TEST(LoadSchemeFile, SchemeKeepsItsOwnTagsAndNoticesSayWhere) {
    TScheme s;
    std::vector<TNotice> notices = LoadSchemeFile(s, Fixture("stray_tag.ini"));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].FileName, Fixture("stray_tag.ini"));
    // Lines count from 1, and the two stray lines are the first two of the file.
    EXPECT_EQ(notices[0].Line, 1);
    EXPECT_EQ(notices[1].Line, 2);
    EXPECT_NE(notices[0].Text.find("Name"), std::string::npos);

    // The second load goes into the same object and must replace its one scheme. Appending would
    // give four schemes instead of three.
    LoadSchemeFile(s, Fixture("headers.ini"));
    ASSERT_EQ(s.Schemes.size(), 3u);
    EXPECT_THAT(s.Schemes[0].Tags, ElementsAre("Links"));
    EXPECT_THAT(s.Schemes[2].Tags, ElementsAre("Desc"));
}

TEST(LoadSchemeFile, MissingAndUnreadableFilesThrowNamingTheFile) {
    TTempDir dir;
    TScheme s;
    const std::string missing = dir.File("SortOrd.ini");
    try {
        LoadSchemeFile(s, missing);
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, missing);
        EXPECT_EQ(e.Reason, "not found");
    }
    // A folder opens but cannot be read as a file.
    try {
        LoadSchemeFile(s, dir.Path());
        FAIL() << "no error";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, dir.Path());
        EXPECT_FALSE(e.Reason.empty());
        // A path that exists must not be reported as missing, because the startup code words its
        // advice for a missing file differently from other failures.
        EXPECT_NE(e.Reason, "not found");
    }
}

// Each text keeps its place: an unknown one, here "Name " with its blank, becomes 0 instead of
// being dropped, and a repeated tag is coded twice. Codes and texts can therefore be walked by the
// same index.
TEST(BuildTagCodes, OneCodePerTextZeroForUnknown) {
    TScheme s;
    // Five old codes against four new texts: a build that appended, or only overwrote the front,
    // would leave a 9 behind.
    s.Codes = {9, 9, 9, 9, 9};
    BuildTagCodes(s, {"Type", "Name ", "Selected", "Type"});
    EXPECT_THAT(s.Codes, ElementsAre(tcType, 0, tcSelected, tcType));
    BuildTagCodes(s, {});
    EXPECT_THAT(s.Codes, IsEmpty());
}

// A grid without columns would show nothing, so a view order without a single known tag is
// replaced by the built-in one, with a notice. An empty or useless sort order is harmless and
// stays as loaded, without a notice.
TEST(LoadStartupSchemes, ViewOrderNeverEmptySortOrderMayBe) {
    TTempDir dir;
    const std::string emptyDefault = dir.Write("empty.ini", "[Scheme] Bare Default\r\n");
    // Both tags miss by one detail, a trailing blank and a wrong case, so each gives code 0.
    const std::string noKnownTag =
        dir.Write("unknown.ini", "[Scheme] Typos Default\r\nName \r\nnamE\r\n");
    const std::vector<uint8_t> builtIn = {tcName, tcType, tcAka, tcLinks, tcGroup, tcDesc};
    // In the first case the view codes are {0, tcType}: one known tag is enough to keep the file's
    // order, including the 0. The last case uses one file for both roles, so the same two tags
    // stay {0, 0} for sorting but give way to the built-in order for the view.
    struct {
        std::string SortFile, ViewFile;
        std::vector<uint8_t> SortCodes, ViewCodes;
        size_t Notices;
    } cases[] = {
        {Fixture("sort_quick.ini"),
         Fixture("trailing_blank.ini"),
         {tcType, tcName},
         {0, tcType},
         0},
        {Fixture("no_schemes.ini"), Fixture("no_schemes.ini"), {}, builtIn, 1},
        {Fixture("no_schemes.ini"), emptyDefault, {}, builtIn, 1},
        {noKnownTag, noKnownTag, {0, 0}, builtIn, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ViewFile);
        Datas d;
        EXPECT_EQ(LoadStartupSchemes(d, c.SortFile, c.ViewFile).size(), c.Notices);
        EXPECT_THAT(d.SortScheme.Codes, ElementsAreArray(c.SortCodes));
        EXPECT_THAT(d.ViewScheme.Codes, ElementsAreArray(c.ViewCodes));
        // When the built-in order steps in, the texts must be replaced along with the codes.
        // Otherwise the two lists would differ in length, as with an empty scheme and six built-in
        // codes.
        EXPECT_EQ(d.ViewScheme.Order.size(), d.ViewScheme.Codes.size());
    }
}

TEST(LoadStartupSchemes, NoticesOfBothFilesAreReturned) {
    Datas d;
    auto notices = LoadStartupSchemes(d, Fixture("stray_tag.ini"), Fixture("stray_tag.ini"));
    // Two stray lines in each of the two loads; the notices of the first file must not be lost
    // when the second is read.
    EXPECT_EQ(notices.size(), 4u);
}

TEST(LoadStartupSchemes, AMissingFileIsNamedWithWhatItIsAndHowToGetOne) {
    TTempDir dir;
    struct TCase {
        const char* Missing;
        const char* WhatItIs;
    };
    const TCase cases[] = {
        {"SortOrd.ini", "SortOrd.ini is the sort scheme file (the sort orders of the grid)"},
        {"DrawOrd.ini", "DrawOrd.ini is the view scheme file (the columns of the grid)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Missing);
        // Just one of the two files is missing in each case and the other is a good fixture, so
        // the error can only concern the file under test.
        const bool sortMissing = std::string(c.Missing) == "SortOrd.ini";
        Datas d;
        try {
            LoadStartupSchemes(d, sortMissing ? dir.File(c.Missing) : Fixture("sort_quick.ini"),
                               sortMissing ? Fixture("headers.ini") : dir.File(c.Missing));
            FAIL() << "no error";
        } catch (const TIoError& e) {
            EXPECT_EQ(e.FileName, dir.File(c.Missing));
            // The whole message is compared, because it is the help shown to a user whose startup
            // failed. It names the folder twice: where the file is looked for and where a copy
            // should go.
            EXPECT_EQ(e.Reason,
                      std::string("not found.\n") + c.WhatItIs +
                          "; Morvane looks for it in its working folder, " + dir.Path() +
                          ".\nThe first run (in a folder without mvsetup.ini) writes a default " +
                          c.Missing + "; or copy " + c.Missing +
                          " from the examples folder that comes with Morvane into " + dir.Path() +
                          ".");
        }
    }
}

TEST(LoadStartupSchemes, AMissingFileGivenByARelativeNameIsNamedInFull) {
    TTempDir dir;
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before anything is checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Datas d;
    std::string fileName;
    std::string reason;
    // No FAIL() in this block: it would return from the test with the working folder still
    // changed. If nothing is thrown, fileName stays empty and the comparison below fails instead.
    try {
        // Both files are missing, and the error is expected to name the sort file, so that one has
        // to be tried first.
        LoadStartupSchemes(d, "./SortOrd.ini", "DrawOrd.ini");
    } catch (const TIoError& e) {
        fileName = e.FileName;
        reason = e.Reason;
    }
    std::filesystem::current_path(before);
    // The temporary folder may be reached through a symbolic link, while the working folder is
    // reported with links resolved. Resolving the path here makes the two comparable. The leading
    // "./" must be gone from the reported name as well.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    EXPECT_EQ(fileName, folder + "/SortOrd.ini");
    EXPECT_NE(reason.find("in its working folder, " + folder + ".\n"), std::string::npos) << reason;
}

TEST(LoadStartupSchemes, AnUnreadableFileKeepsTheSystemsReason) {
    TTempDir dir;
    Datas d;
    // A folder in the place of the file is there, but no scheme file.
    try {
        LoadStartupSchemes(d, dir.Path(), Fixture("headers.ini"));
        FAIL() << "no error";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, dir.Path());
        // The advice on how to get a missing file would mislead here, since something does exist
        // at this path.
        EXPECT_EQ(e.Reason.find("not found"), std::string::npos) << e.Reason;
    }
}

// Each case sets one or two fields on otherwise equal areas and sorts by a single code, so the
// result can come only from that code's rule.
TEST(CompareAreas, KindsOfComparison) {
    struct TCase {
        const char* What;
        uint8_t Code;
        // Plain function pointers are enough because the lambdas of the table capture nothing.
        void (*SetA)(TArea&);
        void (*SetB)(TArea&);
        int Expected;
    };
    // Several values are picked so that a wrong kind of comparison gives the opposite answer. Byte
    // 0xE0 is 224 and sorts after 'z' (122), but as a signed char it would be -32 and sort before
    // it. Keep days of 100 against 20 gives 1 as numbers, while as texts "100" would come before
    // "20".
    const TCase cases[] = {
        {"upper case sorts before lower", tcName, [](TArea& a) { a.Name = "ABC"; },
         [](TArea& b) { b.Name = "abc"; }, -1},
        {"prefix sorts first", tcName, [](TArea& a) { a.Name = "ECHO"; },
         [](TArea& b) { b.Name = "ECHO.LOCAL"; }, -1},
        {"empty sorts first", tcDesc, [](TArea& a) { a.Desc = "x"; }, [](TArea& b) { b.Desc = ""; },
         1},
        {"bytes are unsigned", tcName, [](TArea& a) { a.Name = "\xE0"; },
         [](TArea& b) { b.Name = "z"; }, 1},
        {"equal names", tcGroup, [](TArea& a) { a.Group = "A"; }, [](TArea& b) { b.Group = "A"; },
         0},
        {"AKA as text", tcAka, [](TArea& a) { a.Flags.Aka = "2:5020/1"; },
         [](TArea& b) { b.Flags.Aka = "2:460/1"; }, 1},
        {"mail before echo", tcType, [](TArea& a) { a.AreaType = atNetArea; },
         [](TArea& b) { b.AreaType = atEchoArea; }, -1},
        {"dupe after bad", tcType, [](TArea& a) { a.AreaType = atDupeArea; },
         [](TArea& b) { b.AreaType = atBadArea; }, 1},
        {"no links first", tcLinks, [](TArea&) {}, [](TArea& b) { b.Links = {"1:1/1"}; }, -1},
        {"read-only count", tcReadOnly,
         [](TArea& a) {
             // Only the number of entries counts: two against one gives 1, although the single
             // entry "3" is the higher text.
             a.ReadOnly = {"1", "2"};
         },
         [](TArea& b) { b.ReadOnly = {"3"}; }, 1},
        {"seen-by count", tcSeenBy, [](TArea& a) { a.SeenBy = {"1"}; }, [](TArea&) {}, 1},
        {"update count", tcUpdate, [](TArea&) {}, [](TArea& b) { b.Update = {"1"}; }, -1},
        {"passive count", tcPassive, [](TArea& a) { a.Passive = {"1"}; }, [](TArea&) {}, 1},
        {"no pass-thru first", tcPassThru, [](TArea&) {}, [](TArea& b) { b.Flags.PassThru = 1; },
         -1},
        {"any non-zero flag is set", tcStripPvt, [](TArea& a) { a.Flags.StripPvt = 2; },
         [](TArea& b) { b.Flags.StripPvt = 1; }, 0},
        {"hide flag", tcHideMsgs, [](TArea& a) { a.Flags.HideMsgs = 1; }, [](TArea&) {}, 1},
        {"keep msgs not set before 0", tcKeepMsgs, [](TArea& a) { a.Flags.KeepMsgs = -1; },
         [](TArea& b) { b.Flags.KeepMsgs = 0; }, -1},
        {"keep days as number", tcKeepDays, [](TArea& a) { a.Flags.KeepDays = 100; },
         [](TArea& b) { b.Flags.KeepDays = 20; }, 1},
        {"skip msgs signed", tcSkipMsgs, [](TArea& a) { a.Flags.SkipMsgs = -5; },
         [](TArea& b) { b.Flags.SkipMsgs = -1; }, -1},
        {"access level", tcAccess, [](TArea& a) { a.AccessLevel = 10; },
         [](TArea& b) { b.AccessLevel = 9; }, 1},
        {"visible -1 before 0", tcVisible, [](TArea& a) { a.Visible = -1; }, [](TArea&) {}, -1},
        {"rescan 0 before 1", tcRescan, [](TArea&) {}, [](TArea& b) { b.Rescan = 1; }, -1},
        {"orphan flag", tcOrphan, [](TArea& a) { a.Orphan = 1; }, [](TArea&) {}, 1},
        {"unmarked first", tcSelected, [](TArea&) {}, [](TArea& b) { b.Marked = 1; }, -1},
        {"code 0 passes over", 0, [](TArea& a) { a.Name = "B"; }, [](TArea& b) { b.Name = "A"; },
         0},
        {"code 22 passes over", 22, [](TArea& a) { a.Name = "B"; }, [](TArea& b) { b.Name = "A"; },
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TArea a, b;
        c.SetA(a);
        c.SetB(b);
        // The order is a list of one code here. The result is compared with exactly -1, 0 or 1, so
        // a raw difference or a plain negative number would not do.
        EXPECT_EQ(CompareAreas({c.Code}, a, b), c.Expected);
        // Swapping the areas must flip the sign. A comparison without this symmetry would give a
        // sort contradictory answers.
        EXPECT_EQ(CompareAreas({c.Code}, b, a), -c.Expected);
    }
}

// The two areas disagree by type and by name in opposite directions: b is mail and comes first by
// type, a has the lower name. Which code stands first therefore decides the sign.
TEST(CompareAreas, FirstDifferingCodeDecides) {
    Datas d;
    TArea a, b;
    a.AreaType = atEchoArea;
    a.Name = "A";
    b.AreaType = atNetArea;
    b.Name = "Z";
    d.SortScheme.Codes = {tcType, tcName};
    EXPECT_EQ(CompareAreas(d, a, b), 1);
    d.SortScheme.Codes = {tcName, tcType};
    EXPECT_EQ(CompareAreas(d, a, b), -1);
    // Code 0 is passed over, both areas have no links so tcLinks ties twice, and only then does
    // the name decide: "A" before "Z" gives -1.
    d.SortScheme.Codes = {0, tcLinks, tcLinks, tcName};
    EXPECT_EQ(CompareAreas(d, a, b), -1);
    // With no codes every pair ties, which is why the caller needs a tie rule of its own.
    d.SortScheme.Codes = {};
    EXPECT_EQ(CompareAreas(d, a, b), 0);
}

TEST(SortViewList, TypeThenNameFromTheQuickScheme) {
    Datas d;
    // The quick scheme sorts by type and then name; the second file fills only the view scheme and
    // has no part in the result.
    LoadStartupSchemes(d, Fixture("sort_quick.ini"), Fixture("headers.ini"));
    AddArea(d, "ZETA");
    AddArea(d, "DUPES", atDupeArea);
    AddArea(d, "NETMAIL", atNetArea);
    AddArea(d, "BAD", atBadArea);
    AddArea(d, "ALPHA");
    AddArea(d, "AGENT", atNetArea);
    SortViewList(d);
    // Types come in the order mail, echo, bad, dupe. Names decide only within a type, so NETMAIL
    // stands before ALPHA.
    EXPECT_THAT(RowNames(d), ElementsAre("AGENT", "NETMAIL", "ALPHA", "ZETA", "BAD", "DUPES"));
}

TEST(SortViewList, EqualAreasKeepAreaListOrder) {
    Datas d;
    for (const char* name : {"c", "a", "b", "d"}) {
        AddArea(d, name).Links = {"1:1/1"};
    }
    d.AreaList[1]->Links.clear(); // "a" has no links
    // The rows now stand d, b, a, c. A sort that was merely stable would give a, d, b, c; ties
    // have to be settled by the place in AreaList, which gives a, c, b, d.
    std::reverse(d.ViewList.begin(), d.ViewList.end());
    d.SortScheme.Codes = {tcLinks};
    SortViewList(d);
    EXPECT_THAT(RowNames(d), ElementsAre("a", "c", "b", "d"));
    // An order of code 0 only sorts nothing, but still gives the file order.
    std::reverse(d.ViewList.begin(), d.ViewList.end());
    // The rows were just reversed to d, b, c, a, so getting c, a, b, d back shows that the tie
    // rule works even when no code compares anything.
    d.SortScheme.Codes = {0};
    SortViewList(d);
    EXPECT_THAT(RowNames(d), ElementsAre("c", "a", "b", "d"));
}

// An order none of whose codes orders (0, codes past the last tag) ties every pair: the rows
// come out in AreaList order, whatever order they stood in, and only the rows are kept.
TEST(SortViewList, OrderWithoutAnOrderingCodeGivesAreaListOrder) {
    // 22 is the first code past the last tag, and 200 and 255 lie far beyond it. All of them must
    // be passed over like 0, also when mixed.
    const std::vector<std::vector<uint8_t>> orders = {{0}, {0, 0}, {22}, {0, 22, 200, 255}};
    for (const std::vector<uint8_t>& codes : orders) {
        SCOPED_TRACE(::testing::PrintToString(codes));
        Datas d;
        for (const char* name : {"D", "B", "A", "C", "E"}) {
            AddArea(d, name).Links = {"1:1/1"};
        }
        // The rows are E, D, C, B, and the area "A" is left out on purpose: a sort that rebuilt
        // the rows from AreaList would bring it back.
        d.ViewList = {d.AreaList[4].get(), d.AreaList[0].get(), d.AreaList[3].get(),
                      d.AreaList[1].get()};
        d.SortScheme.Codes = codes;
        SortViewList(d);
        EXPECT_THAT(RowNames(d), ElementsAre("D", "B", "C", "E"));
    }
}

TEST(SortViewList, EmptyOrderLeavesRowsAloneAndOnlyRowsAreSorted) {
    Datas d;
    AddArea(d, "B");
    AddArea(d, "A");
    AddArea(d, "C");
    // Rows C and B stand against the AreaList order, and A is no row.
    d.ViewList = {d.AreaList[2].get(), d.AreaList[0].get()};
    // No codes at all means no sorting: C stays before B. That differs from an order of {0}, which
    // would put the rows into AreaList order.
    SortViewList(d);
    EXPECT_THAT(RowNames(d), ElementsAre("C", "B"));
    d.SortScheme.Codes = {tcName};
    SortViewList(d);
    EXPECT_THAT(RowNames(d), ElementsAre("B", "C"));
    d.ViewList.clear();
    // An empty grid must pass through the sort even with a valid code set.
    SortViewList(d);
    EXPECT_THAT(d.ViewList, IsEmpty());
}

// The rows sorted one by one with CompareAreas, ties by AreaList position (rows AreaList lacks
// after the others, in their row order): the order SortViewList must give.
std::vector<TArea*> ReferenceOrder(const Datas& d) {
    // Works on a copy, so ViewList is untouched and can still be sorted by the code under test.
    // Call this before SortViewList, as the row order going in matters for areas that AreaList
    // lacks.
    std::vector<TArea*> rows = d.ViewList;
    // A plain search through AreaList, slow but simple enough to trust as a yardstick. SIZE_MAX
    // for an area that is not there puts it after the ones that are.
    auto position = [&](const TArea* a) {
        for (size_t i = 0; i < d.AreaList.size(); ++i) {
            if (d.AreaList[i].get() == a) {
                return i;
            }
        }
        return SIZE_MAX;
    };
    // Two areas that AreaList lacks both get SIZE_MAX, so neither is less than the other. The
    // stable sort then leaves them in their row order.
    std::stable_sort(rows.begin(), rows.end(), [&](const TArea* x, const TArea* y) {
        const int r = CompareAreas(d, *x, *y);
        return r != 0 ? r < 0 : position(x) < position(y);
    });
    return rows;
}

TEST(SortViewList, AgreesWithCompareAreasOnRandomAreas) {
    // Texts that share their first eight bytes, end inside or just past them, hold a zero byte
    // or bytes above 127; numbers of both signs and at the ends of their range.
    const std::string texts[] = {"",
                                 "A",
                                 std::string("A\0", 2),
                                 "AB",
                                 "ABCDEFGH",
                                 std::string("ABCDEFGH\0", 9),
                                 "ABCDEFGHI",
                                 "ABCDEFGHIJKLMNOP",
                                 "ABCDEFGHIJKLMNOQ",
                                 "ABCDEFGHIJKLMNOPQ",
                                 "abcdefgh",
                                 "\x80",
                                 "\xff\xfe",
                                 "ABCDEFG\xff",
                                 "Z"};
    // The ends of the range are included because a comparison by subtraction would overflow on
    // them, for instance INT32_MIN against 1.
    const int32_t numbers[] = {INT32_MIN, -2, -1, 0, 1, 2, 7, INT32_MAX};
    // The fixed seed gives the same lists on each run, so a failing round can be repeated. Adding
    // or moving a call of next() changes all the values after it.
    uint32_t seed = 12345;
    auto next = [&](uint32_t below) {
        // Unsigned arithmetic wraps at 32 bits by definition, so no overflow arises. The low bits
        // of such a generator repeat quickly, the lowest one simply alternating, and the shift
        // drops them before the remainder is taken. The argument must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    // Now and then a text of many values, so that large lists are split on many bytes.
    auto text = [&] {
        // About one text in four is drawn from "N.0" to "N.99999"; the rest come from the short
        // table, where repeats are common and lead to ties.
        return next(4) == 0 ? "N." + std::to_string(next(100000)) : texts[next(std::size(texts))];
    };
    auto number = [&] { return numbers[next(std::size(numbers))]; };
    for (int round = 0; round < 230; ++round) {
        SCOPED_TRACE(round);
        Datas d;
        // Every tenth list long: sorted by buckets of bytes before the comparisons.
        const size_t areaCount = round % 10 == 9 ? 200 + next(3000) : 2 + next(60);
        for (size_t i = 0; i < areaCount; ++i) {
            TArea& a = *NewArea(d);
            a.Name = text();
            a.Group = text();
            a.Desc = text();
            a.Flags.Aka = text();
            // Types, counts and flags have only three or four values, so many areas tie on them
            // and the later codes or the tie rule must decide. Flags reach 2 so that two different
            // non-zero values meet, which have to count as equal.
            a.AreaType = static_cast<uint8_t>(next(4));
            a.Links.resize(next(3));
            a.ReadOnly.resize(next(3));
            a.SeenBy.resize(next(3));
            a.Update.resize(next(3));
            a.Passive.resize(next(3));
            a.Flags.PassThru = static_cast<uint8_t>(next(3));
            a.Flags.StripPvt = static_cast<uint8_t>(next(3));
            a.Flags.HideMsgs = static_cast<uint8_t>(next(3));
            a.Flags.KeepMsgs = number();
            a.Flags.KeepDays = number();
            a.Flags.SkipMsgs = number();
            a.AccessLevel = number();
            a.Visible = number();
            a.Rescan = number();
            a.Orphan = static_cast<uint8_t>(next(3));
            a.Marked = static_cast<uint8_t>(next(3));
        }
        // Some rows only; in AreaList order or shuffled (a list sorted before).
        for (const auto& a : d.AreaList) {
            // Leaves out about one area in five.
            if (next(5) != 0) {
                d.ViewList.push_back(a.get());
            }
        }
        if (next(2) == 0) {
            // Swaps each place, from the last down, with a random place at or before it. The loop
            // stops at i = 2, so next() is never asked for a value below 0, and an empty list is
            // skipped.
            for (size_t i = d.ViewList.size(); i > 1; --i) {
                std::swap(d.ViewList[i - 1], d.ViewList[next(static_cast<uint32_t>(i))]);
            }
        }
        const size_t codeCount = 1 + next(4);
        for (size_t i = 0; i < codeCount; ++i) {
            // Codes run from 0 to 23, so 0, 22 and 23, which order nothing, turn up among the real
            // ones, and a code can occur twice.
            d.SortScheme.Codes.push_back(static_cast<uint8_t>(next(24)));
        }
        // Must be worked out before the next line, which reorders ViewList in place.
        const std::vector<TArea*> expected = ReferenceOrder(d);
        SortViewList(d);
        // Compares pointers, not names, so two areas with equal fields that changed places are
        // noticed.
        EXPECT_EQ(d.ViewList, expected);
    }
}

// Orders where a sort by keys made up front could go wrong without a word: keys longer than
// the part of them compared first, counts and values of different widths and signs, a zero
// byte inside a text, ties, and rows that AreaList no longer holds.
TEST(SortViewList, OrdersTheKeysMustKeep) {
    const std::string shared(30, 'S'); // longer than the part of a key compared first
    std::vector<std::string> scattered;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 have no common factor, so i * 17 % 40 gives each number from 0 to 39 once, in
        // a mixed order: 0, 17, 34, 11 and so on.
        scattered.push_back(std::to_string(i * 17 % 40));
    }
    struct TCase {
        const char* What;
        std::vector<uint8_t> Codes;
        // A std::function rather than a function pointer, since some of the builders capture the
        // texts declared above.
        std::function<void(Datas&)> Build; // the areas and the rows, in this order
        std::vector<std::string> Expected;
    };
    const std::vector<TCase> cases = {
        {"names that differ only past their first 30 bytes",
         {tcName},
         [&](Datas& d) {
             // The four names agree in their first 30 bytes, so the order rests on what follows:
             // nothing, then "A", "AA" and "B".
             AddArea(d, shared + "B");
             AddArea(d, shared + "A");
             AddArea(d, shared);
             AddArea(d, shared + "AA");
         },
         {shared, shared + "A", shared + "AA", shared + "B"}},
        {"a long group decides before the name after it",
         {tcGroup, tcName},
         [&](Datas& d) {
             // Area "A" has the lowest name but the highest group, so it must end last. If only
             // the front of the group were compared, the groups would tie and the name would
             // wrongly put it first.
             AddArea(d, "A").Group = shared + "2";
             AddArea(d, "B").Group = shared + "1";
             AddArea(d, "C").Group = shared + "1";
         },
         {"B", "C", "A"}},
        {"equal long keys keep AreaList order, whatever the rows' order",
         {tcGroup},
         [&](Datas& d) {
             // All three groups are equal over their full length and the rows are reversed below,
             // so only the place in AreaList can give the expected order.
             AddArea(d, "first").Group = shared;
             AddArea(d, "second").Group = shared;
             AddArea(d, "third").Group = shared;
             std::reverse(d.ViewList.begin(), d.ViewList.end());
         },
         {"first", "second", "third"}},
        {"a zero byte sorts after the end of a text and before every other byte",
         {tcName, tcType},
         [](Datas& d) {
             // The explicit length keeps the zero byte in the name. A comparison that stopped at a
             // zero would tie "A" with "A\0", and the second code would then put the mail area
             // before the dupe area, the reverse of what is expected.
             AddArea(d, std::string("A\x01", 2));
             AddArea(d, std::string("A\0", 2), atNetArea);
             AddArea(d, "A", atDupeArea);
         },
         {"A", std::string("A\0", 2), std::string("A\x01", 2)}},
        {"link counts of one, two and three bytes",
         {tcLinks, tcName},
         [](Datas& d) {
             // 70000 needs three bytes, 256 two and 255 one. 256 has a low byte of 0, so a key
             // that kept one byte would tie it with n0, and one of two bytes would turn 70000 into
             // 4464.
             AddArea(d, "n70000").Links.resize(70000);
             AddArea(d, "n256").Links.resize(256);
             AddArea(d, "n255").Links.resize(255);
             AddArea(d, "n0");
             AddArea(d, "n1").Links.resize(1);
         },
         {"n0", "n1", "n255", "n256", "n70000"}},
        {"signed values: not given (-1) before 0, the lowest first",
         {tcKeepMsgs, tcName},
         [](Datas& d) {
             // Read as unsigned, -1 and INT32_MIN would sort after INT32_MAX. They have to come
             // first, with INT32_MIN before -1.
             AddArea(d, "max").Flags.KeepMsgs = INT32_MAX;
             AddArea(d, "zero").Flags.KeepMsgs = 0;
             AddArea(d, "none").Flags.KeepMsgs = -1;
             AddArea(d, "min").Flags.KeepMsgs = INT32_MIN;
             AddArea(d, "256").Flags.KeepMsgs = 256;
         },
         {"min", "none", "zero", "256", "max"}},
        {"any non-zero flag is one value: ties by AreaList",
         {tcStripPvt},
         [](Datas& d) {
             // "two" is added before "one", so a key made of the raw flag value would give the
             // wrong order, 1 before 2.
             AddArea(d, "two").Flags.StripPvt = 2;
             AddArea(d, "off");
             AddArea(d, "one").Flags.StripPvt = 1;
         },
         {"off", "two", "one"}},
        {"a deleted area among the rows sorts by its key, after equal AreaList rows",
         {tcType},
         [](Datas& d) {
             AddArea(d, "echo");
             AddArea(d, "echo 2");
             auto gone = std::make_unique<TArea>();
             gone->Name = "deleted echo";
             gone->Deleted = 1;
             auto goneNet = std::make_unique<TArea>();
             goneNet->Name = "deleted net";
             goneNet->AreaType = atNetArea;
             goneNet->Deleted = 1;
             // The row goes in at the front and must still end behind the echo areas. The bare
             // pointers are taken before the owners move into DeletedAreas; moving a unique_ptr
             // does not move the area, so the rows stay valid.
             d.ViewList.insert(d.ViewList.begin(), gone.get());
             d.ViewList.push_back(goneNet.get());
             d.DeletedAreas.push_back(std::move(gone));
             d.DeletedAreas.push_back(std::move(goneNet));
         },
         {"deleted net", "echo", "echo 2", "deleted echo"}},
        {"deleted areas that tie keep their row order (more than a small sort's rows)",
         {tcType, 0},
         [&](Datas& d) {
             // AreaList stays empty here, so all 40 rows tie and have no position. Only their
             // order as rows is left to keep, and an unstable sort would mix them up.
             for (const std::string& name : scattered) {
                 auto gone = std::make_unique<TArea>();
                 gone->Name = name;
                 gone->Deleted = 1;
                 d.ViewList.push_back(gone.get());
                 d.DeletedAreas.push_back(std::move(gone));
             }
         },
         scattered},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Datas d;
        c.Build(d);
        d.SortScheme.Codes = c.Codes;
        // The codes must be set before this call, since the reference reads them from the same
        // object.
        const std::vector<TArea*> expected = ReferenceOrder(d);
        SortViewList(d);
        // The hand-written names are checked besides the reference, because a mistake in
        // CompareAreas itself could appear on both sides of the second check.
        EXPECT_THAT(RowNames(d), ElementsAreArray(c.Expected));
        EXPECT_EQ(d.ViewList, expected) << "against CompareAreas";
    }
}

TEST(SchemeFileText, HeadersTagsAndDefaultMarker) {
    TScheme s;
    // Writing marks the name that matches exactly, so "ABC" gets no marker although it differs
    // only in case. A scheme without tags still gets its header and the blank line after it.
    s.DefaultName = "abc";
    s.Schemes = {{"ABC", {"Name"}}, {"abc", {"Type", "Name"}}, {"By links", {}}};
    EXPECT_EQ(SchemeFileText(s), "[Scheme] \"ABC\"\r\nName\r\n\r\n"
                                 "[Scheme] \"abc\" Default\r\nType\r\nName\r\n\r\n"
                                 "[Scheme] \"By links\"\r\n\r\n");
    s.Schemes.clear();
    EXPECT_EQ(SchemeFileText(s), "");
}

TEST(SaveSchemeFile, WritesAndReadsBackTheSameSchemes) {
    TTempDir dir;
    TScheme s;
    s.DefaultName = "By links";
    // The blank in "Name " must survive the round trip: the tag is unknown with it, but the file's
    // text is not to be altered. The scheme without tags must not vanish either.
    s.Schemes = {{"Quick", {"Type", "Name"}}, {"By links", {"Links", "Name "}}, {"Empty", {}}};
    // The target already exists, so saving has to replace its content; the byte comparison below
    // would show anything left of the old text.
    const std::string file = dir.Write("SortOrd.ini", "old content that is longer than the new\n");
    SaveSchemeFile(s, file);
    EXPECT_EQ(ReadFileBytes(file), SchemeFileText(s));

    TScheme back;
    LoadSchemeFile(back, file);
    EXPECT_EQ(back.DefaultName, "By links");
    ASSERT_EQ(back.Schemes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Schemes[i].Name, s.Schemes[i].Name);
        EXPECT_EQ(back.Schemes[i].Tags, s.Schemes[i].Tags);
    }
    // The order in force after loading is that of the default scheme, not of the first one.
    EXPECT_THAT(back.Order, ElementsAre("Links", "Name "));
}

// A name is written between quotes on a single line, so a quote or a line break inside it would
// cut it short. Commas and blanks are held by the quotes, and a scheme may even be called
// "Default", as the marker is only looked for after the name.
TEST(SchemeNameWritable, NamesThatReadBackUnchanged) {
    TTempDir dir;
    const std::pair<const char*, bool> names[] = {
        {"By links", true}, {"With, comma", true},  {"", true},      {"Default", true},
        {"a\"b", false},    {"line\nbreak", false}, {"cr\r", false},
    };
    for (const auto& [name, writable] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SchemeNameWritable(name), writable);
        if (!writable) {
            continue;
        }
        // What is writable reads back under its own name.
        TScheme s;
        s.Schemes = {{name, {"Name"}}};
        const std::string file = dir.File("names.ini");
        SaveSchemeFile(s, file);
        // A fresh object, so the name can only come from the file.
        TScheme back;
        LoadSchemeFile(back, file);
        ASSERT_EQ(back.Schemes.size(), 1u);
        EXPECT_EQ(back.Schemes[0].Name, name);
    }
}

TEST(SaveSchemeFile, KeepsPermissionsFollowsLinksLeavesNoTemporaryFile) {
    TTempDir dir;
    TScheme s;
    s.Schemes = {{"One", {"Name"}}};
    const std::string real = dir.Write("real.ini", "x");
    // A mode set by hand, so that a file newly made in place of the old one would show unless the
    // mode was carried over.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = dir.File("DrawOrd.ini");
    // The link's target is relative and resolves from the folder of the link, not from the working
    // folder.
    ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);

    SaveSchemeFile(s, link);
    struct stat st {};
    // lstat looks at the link itself. Had the save renamed a new file over the given path, a
    // regular file would stand here and real.ini would keep its old content.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFileBytes(real), SchemeFileText(s));

    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    // The link and its target, and nothing else.
    EXPECT_EQ(entries, 2u);
}

TEST(SaveSchemeFile, FailureThrowsAndLeavesNothingBehind) {
    TTempDir dir;
    TScheme s;
    s.Schemes = {{"One", {"Name"}}};
    const std::string file = dir.File("no-such-folder/SortOrd.ini");
    EXPECT_THROW(SaveSchemeFile(s, file), TIoError);
    // Also shows that the save does not create the missing folder on its own.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SaveSchemeFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TTempDir dir;
    const std::string before = "[Scheme] \"Old\" Default\r\nName\r\n\r\n";
    const std::string file = dir.Write("DrawOrd.ini", before);
    TScheme s;
    s.DefaultName = "New";
    s.Schemes = {{"New", {"Name", "Type", "AKA", "Links", "Group", "Desc"}}};
    {
        // The text to save cannot fit in 16: its first header alone, [Scheme] "New" Default, has
        // 22 characters. The write therefore breaks off part of the way.
        const TFileSizeLimit limit(16);
        EXPECT_THROW(SaveSchemeFile(s, file), TIoError);
    }
    // The old bytes must be whole, so the target cannot be emptied or overwritten before the new
    // text has been written in full.
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";
}

TEST(DefaultSchemeFileText, LoadsIntoValidOrders) {
    TTempDir dir;
    Datas d;
    // The default texts take the same path as a user's files, so they are checked by the real
    // loader.
    LoadStartupSchemes(d, dir.Write("SortOrd.ini", DefaultSchemeFileText(TSchemeKind::Sort)),
                       dir.Write("DrawOrd.ini", DefaultSchemeFileText(TSchemeKind::View)));
    EXPECT_THAT(d.SortScheme.Codes, ElementsAre(tcName));
    EXPECT_EQ(d.ViewScheme.Order, BuiltInViewOrder());
    // Without any scheme the loops below would check nothing and still pass.
    EXPECT_FALSE(d.SortScheme.Schemes.empty());
    for (const TScheme* s : {&d.SortScheme, &d.ViewScheme}) {
        for (const TNamedScheme& named : s->Schemes) {
            SCOPED_TRACE(named.Name);
            EXPECT_FALSE(named.Tags.empty());
            for (const std::string& tag : named.Tags) {
                EXPECT_NE(TagCode(tag), 0) << tag;
                // Comparing addresses tells which of the two scheme sets is being walked.
                if (s == &d.ViewScheme) {
                    // The editor does not offer these for view schemes.
                    EXPECT_NE(TagCode(tag), tcOrphan);
                    EXPECT_NE(TagCode(tag), tcSelected);
                }
            }
        }
    }
}

TEST(GridCellText, EveryCode) {
    Datas d;
    TSettings settings;
    TArea a;
    a.Name = "R50.SYSOP";
    a.AreaType = atNetArea;
    a.Flags.Aka = "2:5020/1";
    a.Links = {"1", "2", "3"};
    a.ReadOnly = {"1"};
    a.SeenBy = {"1", "2"};
    a.Passive = {"4", "5", "6", "7"};
    a.Flags.PassThru = 1;
    // 0 is a value of its own and is shown as "0". SkipMsgs is left untouched below and shows
    // "---", the sign for a value that was not given.
    a.Flags.KeepMsgs = 0;
    a.Flags.KeepDays = 30;
    a.Group = "A";
    a.AccessLevel = 7;
    a.Visible = -1;
    a.Rescan = 1;
    a.Marked = 1;
    a.Desc = "\"Sysops\"";
    // List fields show the number of their entries. Flags that are on show "%+", flags that are
    // off show nothing, and Visible at -1 shows "%-". The last three codes name no column and give
    // an empty cell.
    const std::pair<uint8_t, const char*> cells[] = {
        {tcName, "R50.SYSOP"},
        {tcType, "Mail"},
        {tcAka, "2:5020/1"},
        {tcLinks, "3"},
        {tcReadOnly, "1"},
        {tcSeenBy, "2"},
        {tcUpdate, "0"},
        {tcPassThru, "%+"},
        {tcStripPvt, ""},
        {tcHideMsgs, ""},
        {tcKeepMsgs, "0"},
        {tcKeepDays, "30"},
        {tcSkipMsgs, "---"},
        {tcGroup, "A"},
        {tcAccess, "7"},
        {tcVisible, "%-"},
        {tcRescan, "%+"},
        {tcOrphan, ""},
        {tcSelected, "%+"},
        {tcPassive, "4"},
        {tcDesc, "\"Sysops\""},
        {0, ""},
        {22, ""},
        {255, ""},
    };
    for (const auto& [code, text] : cells) {
        // A uint8_t would be printed as a character, so it is widened to show the number.
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(GridCellText(d, settings, a, code), text);
    }
    // Every field different from the area above, so a cell that showed another field's value
    // would be seen: an orphaned echo with the other flags set and other counts.
    TArea b;
    b.Name = "ECHO.LOCAL";
    b.AreaType = atEchoArea;
    // The five lists have one to five entries, so a column that counted the wrong list would show
    // a different number.
    b.Links = {"1"};
    b.ReadOnly = {"1", "2"};
    b.SeenBy = {"1", "2", "3"};
    b.Update = {"1", "2", "3", "4"};
    b.Passive = {"1", "2", "3", "4", "5"};
    b.Flags.StripPvt = 1;
    b.Flags.HideMsgs = 1;
    b.Flags.KeepDays = 7;
    b.Flags.SkipMsgs = 9;
    b.Rescan = -1;
    b.Orphan = 1;
    const std::pair<uint8_t, const char*> other[] = {
        {tcName, "ECHO.LOCAL"}, {tcType, "Echo"},   {tcAka, ""},         {tcLinks, "1"},
        {tcReadOnly, "2"},      {tcSeenBy, "3"},    {tcUpdate, "4"},     {tcPassThru, ""},
        {tcStripPvt, "%+"},     {tcHideMsgs, "%+"}, {tcKeepMsgs, "---"}, {tcKeepDays, "7"},
        {tcSkipMsgs, "9"},      {tcGroup, ""},      {tcAccess, "0"},     {tcVisible, ""},
        {tcRescan, "%-"},       {tcOrphan, "%+"},   {tcSelected, ""},    {tcPassive, "5"},
        {tcDesc, ""},
    };
    for (const auto& [code, text] : other) {
        SCOPED_TRACE(testing::Message() << "second area, code " << static_cast<int>(code));
        EXPECT_EQ(GridCellText(d, settings, b, code), text);
    }
    // 7 is not a type the grid knows, and its cell stays empty. Mail is left out because the first
    // table covers it.
    const std::pair<uint8_t, const char*> types[] = {
        {atEchoArea, "Echo"}, {atBadArea, "Bad"}, {atDupeArea, "Dupe"}, {7, ""}};
    for (const auto& [type, text] : types) {
        a.AreaType = type;
        EXPECT_EQ(GridCellText(d, settings, a, tcType), text);
    }
}

TEST(GridCellText, DefaultAreaFlagsFillOnlyMissingValues) {
    Datas d;
    // Each default differs from the area's own value below, with opposite signs for Visible and
    // Rescan, so a cell shows which source it was filled from.
    d.DefaultFlags.Visible = 1;
    d.DefaultFlags.Rescan = -1;
    d.DefaultFlags.AccessLevel = 5;
    TSettings settings;
    TArea own;
    own.Visible = -1;
    own.Rescan = 1;
    own.AccessLevel = 3;
    TArea none; // no V, R or L word of its own

    // The setting matters only for the area without values: its cells take the defaults when it is
    // on and show "", "" and "0" when it is off. The area with its own values shows the same cells
    // either way.
    struct {
        bool Convert;
        const TArea* Area;
        const char *Vis, *Rsc, *Acs;
    } cases[] = {
        {true, &none, "%+", "%-", "5"},
        {false, &none, "", "", "0"},
        {true, &own, "%-", "%+", "3"},
        {false, &own, "%-", "%+", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Convert << (c.Area == &own ? " own" : " none"));
        settings.Config.ConvertDefaultAreaFlags = c.Convert;
        EXPECT_EQ(GridCellText(d, settings, *c.Area, tcVisible), c.Vis);
        EXPECT_EQ(GridCellText(d, settings, *c.Area, tcRescan), c.Rsc);
        EXPECT_EQ(GridCellText(d, settings, *c.Area, tcAccess), c.Acs);
    }
    // A default of 0 leaves the cell empty.
    d.DefaultFlags.Visible = 0;
    settings.Config.ConvertDefaultAreaFlags = true;
    EXPECT_EQ(GridCellText(d, settings, none, tcVisible), "");
}

TEST(CreateSchemeFileIfMissing, WritesTheDefaultOnceAndNeverAPartOfIt) {
    TTempDir dir;
    const std::string file = dir.File("SortOrd.ini");
    {
        // The limit is far too small for a scheme file's text, so the first attempt fails while
        // writing.
        const TFileSizeLimit limit(16);
        EXPECT_THROW(CreateSchemeFileIfMissing(file, TSchemeKind::Sort), TIoError);
    }
    // An existing file is left alone by this function, so a partial one would be taken for the
    // user's own on the next run and never be completed.
    EXPECT_FALSE(FileExists(file)) << "a part written is removed";

    CreateSchemeFileIfMissing(file, TSchemeKind::Sort);
    EXPECT_EQ(ReadFileBytes(file), DefaultSchemeFileText(TSchemeKind::Sort));

    // The user's file differs from the default text, so any rewriting would be seen in the bytes.
    const std::string mine = dir.Write("DrawOrd.ini", "[Scheme] Mine Default\r\nName\r\n");
    CreateSchemeFileIfMissing(mine, TSchemeKind::View);
    EXPECT_EQ(ReadFileBytes(mine), "[Scheme] Mine Default\r\nName\r\n");
    // A missing folder is reported as an error and not passed over in silence.
    EXPECT_THROW(CreateSchemeFileIfMissing(dir.File("none/DrawOrd.ini"), TSchemeKind::View),
                 TIoError);
}
