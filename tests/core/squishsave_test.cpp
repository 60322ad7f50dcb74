// The Squish writer: the layout of written statements byte for byte, the questions and the
// order of the host calls, ClearChanged, the preview, and what is refused.
#include "config/squishsave.h"

#include "areas/datas.h"
#include "areas/nodes.h"
#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// MORVANE_TEST_DATA is a macro that has to come from the build and has to expand to a string
// literal or something else std::string can be made from. The case name is put straight after this
// path, so the closing slash is needed.
const std::string SaveData = std::string(MORVANE_TEST_DATA) + "/save/";

// A node set up from a case folder of tests/data/save: in/ copied to a temporary folder and
// read as the program reads it at start-up.
class TNode {
public:
    // The steps depend on their order. The files are copied before the paths are set, and
    // configure runs after SqaFixPresent has been worked out, so a case can still override it, as
    // the BothSavesInEitherOrder test does. Read comes last, so reading and saving work under the
    // same settings.
    explicit TNode(const std::string& caseName, const std::function<void(TSettings&)>& configure) {
        CaseDir = SaveData + caseName;
        for (const auto& entry : fs::directory_iterator(CaseDir + "/in")) {
            const std::string name = entry.path().filename().string();
            Inputs.push_back(name);
            Dir.Write(name, ReadFileBytes(entry.path().string()));
        }
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        // Whether the case works with a SqaFix configuration is decided by its folder alone: a
        // case without sqafix.cfg leaves SqaFixPresent as TSettings sets it, and Read then goes by
        // that flag.
        if (FileExists(Dir.File("sqafix.cfg"))) {
            Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
            Settings.SqaFixPresent = true;
        }
        configure(Settings);
        // The callback keeps the address of this object, so a TNode must not be copied or moved
        // after construction: the copy's Host would refresh the areas of the first one. A test may
        // replace the callback afterwards, as InfoPopupClosedWhenShowAllFails does.
        Host.OnShowAll = [this] { ShowAll(D); };
        Read();
    }

    // May be called again after a save to read back what was written. FreeAreas comes first so
    // that the second reading does not add to the areas of the first, and ShowAll last so that the
    // view follows the new list. Take areas from Find again afterwards and do not use references
    // from before the call.
    void Read() {
        FreeAreas(D);
        ReadSquishConfig(D, Settings, Host);
        if (Settings.SqaFixPresent) {
            ReadSqaFixConfig(D, Settings, Host);
        }
        ShowAll(D);
    }

    // The first area of the tag.
    TArea& Find(const std::string& tag) { return FindArea(D, tag); }
    // The same, marked as changed.
    TArea& Change(const std::string& tag) {
        // The mark is what makes a save take up the area: with no area marked the save returns
        // NothingToSave and asks nothing. A test that edits through Find alone would therefore see
        // its edit ignored.
        TArea& area = Find(tag);
        area.Changed = 1;
        return area;
    }

    // Asks the same function for the name that the program has for it. The second argument is 0
    // where the extension is added to the whole name and 1 where it replaces the old one: with
    // ".mv", squish.cfg gives squish.cfg.mv for 0 and squish.mv for 1. The settings are looked at
    // on each call, so the name follows what configure has set.
    std::string Backup(const std::string& name) const {
        return TCfgFiles::BackupName(Dir.File(name), Settings.Config.AddBackupExtension ? 0 : 1,
                                     Settings.Config.BackupExtension);
    }

    // Every file of out/ as written, every file of in/ in its backup, and nothing else.
    void ExpectFilesOfCase() const {
        // Gathers the names that may be in the folder, from out/, from in/ and from the backups
        // found, while comparing contents on the way. The set drops duplicates, so a file that is
        // in both in/ and out/ counts once.
        std::set<std::string> expected;
        for (const auto& entry : fs::directory_iterator(CaseDir + "/out")) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            EXPECT_EQ(ReadFileBytes(Dir.File(name)), ReadFileBytes(entry.path().string()));
            expected.insert(name);
        }
        // Only the name is added here. The content of an input is compared in the loop above, and
        // only where out/ has a file of the same name, so a case that wants a file proved
        // untouched has to put it in out/ too.
        for (const std::string& name : Inputs) {
            expected.insert(name);
        }
        for (const std::string& name : Inputs) {
            if (!FileExists(Backup(name))) {
                continue; // a set not saved
            }
            SCOPED_TRACE("backup of " + name);
            EXPECT_EQ(ReadFileBytes(Backup(name)), ReadFileBytes(CaseDir + "/in/" + name));
            expected.insert(fs::path(Backup(name)).filename().string());
        }
        std::set<std::string> present;
        // Listing the folder itself, instead of asking for known names, also catches a leftover: a
        // temporary file that a save did not remove would make the two sets differ.
        for (const auto& entry : fs::directory_iterator(Dir.Path())) {
            present.insert(entry.path().filename().string());
        }
        EXPECT_EQ(present, expected);
    }

    std::string CaseDir;
    // Names without a folder, as found in in/. They serve twice in ExpectFilesOfCase: for the
    // files that have to remain and for the names their backups would have.
    std::vector<std::string> Inputs;
    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

// The two settings are independent and can be on together.
// LinksKeepTheirMeaningWhereTheReferenceIsNoAddress shows the effect of both: the link 5030/2 is
// written as 2:5030/2 with neither and stays 5030/2 with both.
void BothConversions(TSettings& s) {
    s.Config.ConvertShortAddressesToFull = true;
    s.Config.ConvertFullAddressesToShort = true;
}

// Configure runs before the areas are read and Edit after it, so settings that influence reading
// belong in the first and changes to areas in the second.
struct TLayoutCase {
    const char* Name; // the case folder
    std::function<void(TSettings&)> Configure;
    std::function<void(TNode&)> Edit;
    // The number of statements the writer is expected to leave as they stood, counted by the
    // errors shown to the host. A refusal does not fail the save: the result is Saved in these
    // cases too.
    size_t Refusals;
};

TEST(SquishSave, LayoutOfWrittenStatements) {
    const TLayoutCase cases[] = {
        {"squish_basic", BothConversions,
         [](TNode& n) {
             // One area gets most of the flags at once, so its single statement shows the order in
             // which the words are put out, which the comparison with out/ then holds to the byte.
             TArea& a = n.Change("LOCAL.TALK");
             a.Flags.Aka = "2:400/20";
             a.Flags.StripPvt = 1;
             a.Flags.SquishBase = 1;
             a.Flags.KeepMsgs = 500;
             a.Flags.SkipMsgs = -1;
             a.Flags.KeepDays = 30;
             a.ReadOnly = {"2:400/30"};
             // Two links of net 400 and 410 in one list: the third has the zone and net of the
             // second, which gives the shortening something to shorten, while the step from
             // 2:400/100 to 2:410/1 changes the net.
             a.Links = {"2:400/100", "2:410/1", "2:410/2"};
             TArea& none = n.Change("LOCAL.NONUM");
             // The three numbers are set to -1 here, and LOCAL.BELOW below has -5 and 0, so the
             // cases stand on both sides of zero. What is written for them is in the out/ folder.
             none.Flags.KeepMsgs = none.Flags.SkipMsgs = none.Flags.KeepDays = -1;
             TArea& below = n.Change("LOCAL.BELOW");
             below.Flags.KeepMsgs = -5;
             below.Flags.SkipMsgs = 0;
             TArea& net = n.Change("NETMAIL");
             net.Flags.HideMsgs = 1;
             net.Flags.PassThru = 1;
             TArea& bad = n.Change("BAD_MSGS");
             bad.Flags.SquishBase = 1;
             n.Change("DUPES");
             // The tag has 35 characters, more than the 29 the writer pads a tag to, so no padding
             // is left and only the separating blank may stand between tag and path.
             n.Change("A.TAG.LONGER.THAN.TWENTY.NINE.CHARS");
         },
         0},
        {"squish_split",
         [](TSettings& s) {
             BothConversions(s);
             // A low limit makes the writer spread one area over several lines, each starting with
             // the keyword, tag and path again. MANY.LINKS has 110 links, far too many for 300
             // characters.
             s.Config.SquishConfigMaxStringLength = 300;
         },
         [](TNode& n) {
             n.Change("SPLIT.AREA").Flags.KeepMsgs = 20;
             n.Change("MANY.LINKS");
         },
         0},
        {"squish_words",
         [](TSettings& s) {
             BothConversions(s);
             s.Config.SquishConfigMaxStringLength = 4095;
         },
         [](TNode& n) { n.Change("WORDS"); }, 0},
        {"squish_oneline",
         [](TSettings& s) {
             BothConversions(s);
             s.Config.SquishConfigMaxStringLength = 256;
         },
         [](TNode& n) { n.Change("ONE.LINE"); }, 0},
        {"squish_parma",
         [](TSettings& s) {
             BothConversions(s);
             s.Config.ParmaTosserCompatible = true;
         },
         [](TNode& n) {
             TArea& a = n.Change("PARMA.ECHO");
             a.Flags.KeepMsgs = 60;
             a.Links.push_back("2:400/400");
             a.Links.push_back("2:400/500");
             // 2:400/500 is put in both Links and ReadOnly, so the statement has to carry a node
             // that is in two lists of the same area.
             a.ReadOnly.push_back("2:400/500");
             TArea& typed = n.Change("PARMA.TYPED");
             // The description is held without quotes. The writer has to add them, because the
             // blank would otherwise end the word after "Local"; DescriptionWord is tested for
             // this by itself further down.
             typed.Desc = "Local talks";
             typed.Group = "LOC";
             n.Change("PARMA.UPPER").Desc = "\xCF\xD0\xC8\xC2\xC5\xD2"; // in CP1251
             // The blank in the group makes this the one refusal the case counts: "-$gMY GROUP"
             // would be read as two words. The other changed areas are still written.
             n.Change("PARMA.BADGROUP").Group = "MY GROUP";
         },
         1},
        {"squish_quoted", BothConversions,
         [](TNode& n) { n.Change("\"Quoted Tag\"").Flags.KeepMsgs = 6; }, 0},
        {"squish_abbrev", BothConversions,
         [](TNode& n) {
             for (const char* tag : {"A", "B", "C", "D"}) {
                 n.Change(tag);
             }
         },
         0},
        {"squish_chain_off", [](TSettings& s) { s.Config.SquishConfigMaxStringLength = 300; },
         [](TNode& n) { n.Change("CHAIN"); }, 0},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNode node(c.Name, c.Configure);
        c.Edit(node);
        // Answers the one question a save asks. Without a yes nothing is written and the result is
        // Declined.
        node.Host.Answers = {true};
        EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        node.ExpectFilesOfCase();
        EXPECT_EQ(node.Host.Errors.size(), c.Refusals);
    }
}

TEST(SquishSave, TrailingCommentsStayAtTheEndOfTheStatement) {
    struct TCase {
        const char* Name;
        int32_t Limit;
        std::string In;
        std::function<void(Datas&)> Edit;
        std::string Out;
    };
    // In the first case "128" stands in a comment and must not become a link, and the new link has
    // to go before the semicolon. In the last one the statement's start takes 59 characters and
    // the comment 261. After "1:2/1 " that makes 326, above the limit of 300, so the comment moves
    // to a line of its own. There it still makes 320, which is accepted: a comment is not cut.
    const TCase cases[] = {
        {"a link added before the comment", 1024,
         "Address 2:5020/10\n"
         "EchoArea RU.SECURITY /m/sec -$ -$m300 2:5020/52 ; 128 asked to drop it\n"
         "EchoArea UNTOUCHED /m/u 2:5020/3 ; stays as it is\n",
         [](Datas& d) { FindArea(d, "RU.SECURITY").Links.push_back("2:5020/2000"); },
         "Address 2:5020/10\n"
         "EchoArea RU.SECURITY                   /m/sec              -$m300 2:5020/52 2:5020/2000 "
         "; 128 asked to drop it\n"
         "EchoArea UNTOUCHED /m/u 2:5020/3 ; stays as it is\n"},
        {"comments of joined lines at the end of the last line", 1024,
         "EchoArea TWO.LINES /m/two 1:2/1 ;first\nEchoArea TWO.LINES /m/two 1:2/2 ; second\n",
         [](Datas&) {},
         "EchoArea TWO.LINES                     /m/two              1:2/1 1:2/2 ;first ; "
         "second\n"},
        {"a comment too long for the last line goes on a line of its own", 300,
         "EchoArea LONG /m/l 1:2/1 ;" + std::string(260, 'c') + "\n", [](Datas&) {},
         "EchoArea LONG                          /m/l                1:2/1 \n"
         "EchoArea LONG                          /m/l                ;" +
             std::string(260, 'c') + "\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig = dir.Write("squish.cfg", c.In);
        settings.Config.SquishConfigMaxStringLength = c.Limit;
        TScriptedHost host;
        Datas d;
        // A save calls the host's ShowAll, and the view has to be rebuilt from the areas of this
        // case. The Datas is captured by reference, so the callback is good only as long as d
        // lives.
        host.OnShowAll = [&d] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        c.Edit(d);
        d.AreaList[0]->Changed = 1; // the first area of each case is the one rewritten
        host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
        EXPECT_TRUE(host.Errors.empty());
        EXPECT_EQ(ReadFileBytes(settings.Config.SquishConfig), c.Out);

        // Read again, the comment is the same and its words are still no links.
        Datas again;
        ReadSquishConfig(again, settings, host);
        ASSERT_EQ(again.AreaList.size(), d.AreaList.size());
        for (size_t i = 0; i < d.AreaList.size(); ++i) {
            EXPECT_EQ(again.AreaList[i]->SquishComment, d.AreaList[i]->SquishComment);
            EXPECT_EQ(again.AreaList[i]->Links, d.AreaList[i]->Links);
        }
    }
}

// A word that is no address is written as it was read, whatever the conversions.
TEST(SquishSave, WordsThatAreNoAddressesAreWrittenAsRead) {
    struct TCase {
        const char* Name;
        std::string In;
        std::string Out; // the rewritten statement, without the head
    };
    // A status word such as "-x6" is written before the links, so "5 -x6" becomes "-x6 5 ". The
    // links keep the node they stood for: in the first case the reference is 2:5820/, so 5 is put
    // out as 2:5820/5. Each written word is followed by a blank, which is why the expected texts
    // end in one.
    const TCase cases[] = {
        {"an empty node part after -p", "Address 2:400/10\nEchoArea A p -p2:5820/ 5\n",
         "-p2:5820/ 2:5820/5 "}, // the area manager would read "5" as 2:400/5
        {"a main address that begins with '-'", "Address -1:2/3\nEchoArea A p 5 -x6\n", "-x6 5 "},
        {"a word with quotes", "Address 2:400/10\nEchoArea A p 2:400/5 \"a/b/c\"\n",
         "2:400/5 \"a/b/c\" "},
        {"no address line: '/' and '.0'", "EchoArea A p / .0\n", "/ .0 "},
        {"letters kept as written", "Address 2:400/10\nEchoArea A p 2:5020/12x4 7 -u1:2/3x\n",
         "-u1:2/3x 2:5020/12x4 7 "},
    };
    // With the conversions on, a word may take another form, so the exact text is compared only
    // with them off. The comparison of the areas read back holds for both.
    for (const bool convert : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (convert ? ", converted" : ""));
            TTempDir dir;
            TSettings settings;
            settings.Config.SquishConfig = dir.Write("squish.cfg", c.In);
            settings.Config.ConvertShortAddressesToFull = convert;
            settings.Config.ConvertFullAddressesToShort = convert;
            TScriptedHost host;
            Datas d;
            host.OnShowAll = [&d] { ShowAll(d); };
            ReadSquishConfig(d, settings, host);
            ASSERT_EQ(d.AreaList.size(), 1u);
            // A copy, taken before the save, so that the checks below compare with the area as it
            // was read and would notice a save that changes the lists it writes.
            const TArea before = *d.AreaList[0];
            d.AreaList[0]->Changed = 1;
            host.Answers = {true};
            ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
            EXPECT_TRUE(host.Errors.empty());
            const std::string text = ReadFileBytes(settings.Config.SquishConfig);
            // The layout pads the tag to 29 characters and the path to 19, with one blank after
            // each. Tag "A" gets 28 blanks of padding and one more, which is 29, and path "p" gets
            // 18 and one more, which is 19.
            const std::string head =
                "EchoArea A" + std::string(29, ' ') + "p" + std::string(19, ' ');
            if (!convert) {
                EXPECT_NE(text.find(head + c.Out + "\n"), std::string::npos) << text;
            }
            Datas again;
            ReadSquishConfig(again, settings, host);
            ASSERT_EQ(again.AreaList.size(), 1u);
            const TArea& after = *again.AreaList[0];
            EXPECT_EQ(after.Flags.Aka, before.Flags.Aka);
            // The links mean what they meant (a word may now be written in full form).
            EXPECT_EQ(FullLists(after, NodeContext(again, settings)).Links,
                      FullLists(before, NodeContext(d, settings)).Links);
            EXPECT_EQ(after.ReadOnly, before.ReadOnly);
            EXPECT_EQ(after.Update, before.Update);
            EXPECT_EQ(after.SquishExtra, before.SquishExtra);
        }
    }
}

// Where the links have no full primary address to be read against (no ADDRESS line, one not
// in full form, a "-p" word that is no address), or a word that is no address stands among
// them, each link is written where it reads as it did: a short one that would be read after
// another starts a line of its own.
TEST(SquishSave, LinksKeepTheirMeaningWhereTheReferenceIsNoAddress) {
    struct TCase {
        const char* Name;
        std::string In;
        bool ToFull, ToShort, Parma;
        std::vector<std::string> Lines; // the words after the head of each written line
    };
    // The two statements become one area, but "3 4" cannot be joined to the first line: after
    // 5030/2 the 3 would be read as 2:5030/3, while at the start of its own line it has nothing
    // before it to be read against. The expected lines therefore stay two.
    const std::string noAddress = "EchoArea A p 2:5020/10 5030/2\nEchoArea A p 3 4\n";
    // The word "-pfoo" goes to the front of the first line, before 2:5020/1, although it was read
    // from the second. 5 and 6 had only that word as their reference and so start a line of their
    // own.
    const std::string badAka = "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p -pfoo 5 6\n";
    // Here the main address 2:400/10 is a full one, so 5 after "foo" means 2:400/5. Written after
    // 2:5020/1 on the joined line it has to show its net, as 2:400/5 or, with shortening on, as
    // 400/5. A plain 5 would read as 2:5020/5.
    const std::string wordFirst = "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p foo 5\n";
    const TCase cases[] = {
        {"no ADDRESS line", noAddress, false, false, false, {"2:5020/10 2:5030/2 ", "3 4 "}},
        {"no ADDRESS line, converted", noAddress, true, true, false, {"2:5020/10 5030/2 ", "3 4 "}},
        {"no ADDRESS line, in ParmaTosser mode",
         "EchoArea A p -$ 2:5020/10 5030/2 -x7\nEchoArea A p 3 4\n",
         false,
         true,
         true,
         {"-$ -x7 2:5020/10 5030/2 ", "3 4 "}},
        {"an ADDRESS not in full form",
         "Address 5020/1\nEchoArea A p 7 2:5020/10 3\nEchoArea A p 3\n",
         false,
         true,
         false,
         {"7 2:5020/10 3 ", "5020/3 "}},
        {"a -p word that is no address", badAka, false, false, false, {"-pfoo 2:5020/1 ", "5 6 "}},
        {"a -p word that is no address, converted",
         badAka,
         true,
         true,
         false,
         {"-pfoo 2:5020/1 ", "5 6 "}},
        {"a word that is no address first on a continuation line",
         wordFirst,
         false,
         false,
         false,
         {"2:5020/1 foo 2:400/5 "}},
        {"the same, shortened", wordFirst, false, true, false, {"5020/1 foo 400/5 "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig = dir.Write("squish.cfg", c.In);
        settings.Config.ConvertShortAddressesToFull = c.ToFull;
        settings.Config.ConvertFullAddressesToShort = c.ToShort;
        settings.Config.ParmaTosserCompatible = c.Parma;
        TScriptedHost host;
        Datas d;
        host.OnShowAll = [&d] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        ASSERT_EQ(d.AreaList.size(), 1u);
        d.AreaList[0]->Changed = 1;
        host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
        EXPECT_TRUE(host.Errors.empty());
        const std::string head = "EchoArea A" + std::string(29, ' ') + "p" + std::string(19, ' ');
        // Starts with whatever stands before the first statement. Where the text begins with
        // "EchoArea", find gives 0 and the start is empty.
        std::string expected = c.In.substr(0, c.In.find("EchoArea"));
        for (const std::string& line : c.Lines) {
            expected += head + line + "\n";
        }
        // The whole file is compared, not just searched, so a statement left over from the old
        // text or a line too many would show.
        EXPECT_EQ(ReadFileBytes(settings.Config.SquishConfig), expected);
    }
}

// Statements whose meaning a save once changed: each is written so that it reads back the same.
TEST(SquishSave, ASaveKeepsWhatTheStatementMeans) {
    struct TCase {
        const char* Name;
        std::string Statement; // of area A under Address 2:400/10
        std::string Written;   // after the head
    };
    // The last base word wins when a line is read, so "-$ -f" is a *.MSG base and needs no word at
    // all. "-$m5" reads as a Squish base by itself, so "-f" has to be written after it to turn the
    // base back while the number 5 is kept. An unknown word is kept too, in capitals: "-$x"
    // becomes "-$X".
    const TCase cases[] = {
        {"-$ then -f: a *.MSG base", "-$ -f 2:400/1", "2:400/1 "},
        {"-$m then -f: the number kept, the base *.MSG", "-$m5 -f 2:400/1", "-$m5 -f 2:400/1 "},
        {"an unknown -$ word then -f", "-$x -f 2:400/1", "-$X -f 2:400/1 "},
        {"ParmaTosser words outside ParmaTosser mode, without a SqaFix statement",
         "-$ -$gGrp -$n\"Two words\" -y2:400/5 2:400/1",
         "-$ -$gGrp -$n\"Two words\" -y2:400/5 2:400/1 "},
        {"ParmaTosser words of a *.MSG area", "-$gG -f 2:400/1", "-$gG -f 2:400/1 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig =
            dir.Write("squish.cfg", "Address 2:400/10\nEchoArea A p " + c.Statement + "\n");
        TScriptedHost host;
        Datas d;
        host.OnShowAll = [&d] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        ASSERT_EQ(d.AreaList.size(), 1u);
        const TArea before = *d.AreaList[0];
        d.AreaList[0]->Changed = 1;
        host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
        EXPECT_TRUE(host.Errors.empty());
        EXPECT_EQ(ReadFileBytes(settings.Config.SquishConfig),
                  "Address 2:400/10\nEchoArea A" + std::string(29, ' ') + "p" +
                      std::string(19, ' ') + c.Written + "\n");
        Datas again;
        ReadSquishConfig(again, settings, host);
        ASSERT_EQ(again.AreaList.size(), 1u);
        EXPECT_TRUE(SameAreaValues(*again.AreaList[0], before));
        // The base format, the group and the passive nodes are what these cases turn on, so they
        // are compared by name as well as through SameAreaValues.
        EXPECT_EQ(again.AreaList[0]->Flags.SquishBase, before.Flags.SquishBase);
        EXPECT_EQ(again.AreaList[0]->Group, before.Group);
        EXPECT_EQ(again.AreaList[0]->Passive, before.Passive);
    }
}

// Every statement the writer produces means the same nodes to the tosser and to the area
// manager, whatever the conversions; the tosser's reading stays what it was.
TEST(SquishSave, WrittenStatementsMeanTheSameToBothReaders) {
    // Eighty links of five characters each, blank included, make 400 characters. That is above the
    // limit of 300 set below, so the last two cases must run on to at least a second line.
    std::string many;
    for (int i = 1; i <= 80; ++i) {
        many += " " + std::to_string(1000 + i);
    }
    struct TCase {
        const char* Name;
        std::string Address;
        std::string Statement; // of area A
        // Left empty where the statement has to take more than one line. The check on the number
        // of lines relies on this: empty means several lines, filled means exactly one.
        std::string FirstLine; // expected, after the head, with both conversions off
    };
    // The two readers may take a short address after a status word against different references,
    // so the first link after one is written in full. With "-x5020/3 100 2" under 2:400/10 the 100
    // becomes 2:400/100, and 2 can stay short, since the link before it now gives zone and net to
    // both. After "-p2:5020/77" the reference is that address, so 5 becomes 2:5020/5.
    const TCase cases[] = {
        {"status words in another zone", "2:5020/10", "-$ -u1:123/3822 -+1:123/324 5020/1232",
         "-$ -u1:123/3822 -+1:123/324 2:5020/1232 "},
        {"-x then a short link", "2:400/10", "-$ -x5020/3 100 2", "-$ -x5020/3 2:400/100 2 "},
        {"a link before a status word", "2:400/10", "100 -x5020/3 2", "-x5020/3 2:400/100 2 "},
        {"-x after -x", "2:400/10", "-x5020/3 -x4 5", "-x5020/3 -x2:400/4 2:400/5 "},
        {"-p then -x", "2:400/10", "-p2:5020/77 -x1:1/1 5", "-p2:5020/77 -x1:1/1 2:5020/5 "},
        {"point addresses", "2:400/10", "-x.3 200.1 .2", "-x.3 2:400/200.1 .2 "},
        {"a continuation line with -p", "2:400/10", "-p2:5020/77 -$" + many, ""},
        {"a continuation line without -p", "2:400/10", "-$" + many, ""},
    };
    // Two bits cover the four combinations: bit 0 turns on short to full, bit 1 full to short. 0
    // is the one with both off, for which FirstLine is given.
    for (const int conversions : {0, 1, 2, 3}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", conversions " + std::to_string(conversions));
            TTempDir dir;
            TSettings settings;
            settings.Config.SquishConfig = dir.Write(
                "squish.cfg", "Address " + c.Address + "\nEchoArea A p " + c.Statement + "\n");
            settings.Config.ConvertShortAddressesToFull = (conversions & 1) != 0;
            settings.Config.ConvertFullAddressesToShort = (conversions & 2) != 0;
            settings.Config.SquishConfigMaxStringLength = 300;
            TScriptedHost host;
            Datas d;
            host.OnShowAll = [&d] { ShowAll(d); };
            ReadSquishConfig(d, settings, host);
            ASSERT_EQ(d.AreaList.size(), 1u);
            // Taken before the save, with the addresses spelled out, so that the comparison at the
            // end is of nodes and does not depend on the form a link was written in.
            const TFullLists meant = FullLists(*d.AreaList[0], NodeContext(d, settings));
            d.AreaList[0]->Changed = 1;
            host.Answers = {true};
            ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
            const std::string text = ReadFileBytes(settings.Config.SquishConfig);
            const std::string head =
                "EchoArea A" + std::string(29, ' ') + "p" + std::string(19, ' ');
            if (conversions == 0 && !c.FirstLine.empty()) {
                EXPECT_NE(text.find(head + c.FirstLine + "\n"), std::string::npos) << text;
            }
            // Declared outside the loop, so that the lines of the statement are read with one
            // primary address between them, in the order in which they stand in the file. Moving
            // it into the loop would start each continuation line from the main address again.
            std::string primary = c.Address;
            size_t lines = 0;
            // Finds the written lines by their common start, which continuation lines repeat in
            // full. The search goes on one character past the last hit, so the same line is not
            // found twice.
            for (size_t at = text.find(head); at != std::string::npos;
                 at = text.find(head, at + 1)) {
                const size_t end = text.find('\n', at);
                TLineWords words;
                // The words collected below are views and not copies, so the text they point into
                // has to stay alive until both readings have been compared.
                const std::string line = text.substr(at, end - at);
                SplitConfigLine(line, TLineCase::Squish, words);
                std::vector<std::string_view> rest;
                // Words 0 to 2 are the keyword, the tag and the path, so the nodes begin at 3.
                // Last() is the index of the last word and not a count, hence the <=.
                for (int i = 3; i <= words.Last(); ++i) {
                    rest.push_back(words.RawWord(i));
                }
                const TLineReadings r = ReadLineBothWays(rest, primary, c.Address);
                EXPECT_EQ(r.StopsAt, -1) << line;
                for (const auto& link : r.Links) {
                    // The test's main point: the tosser and the area manager have to arrive at the
                    // same node for each link of the line. A failure shows the word, both readings
                    // and the line.
                    EXPECT_TRUE(SameAddress(link.Tosser, link.Manager))
                        << link.Word << ": " << link.Tosser << " / " << link.Manager << " in "
                        << line;
                }
                ++lines;
            }
            // Holds the cases to the number of lines they were made for. A short statement split
            // for no reason fails here, and so do the two long ones if they stay on one line and
            // leave continuation lines untested.
            EXPECT_EQ(lines > 1, c.FirstLine.empty()) << text;
            Datas again;
            ReadSquishConfig(again, settings, host);
            ASSERT_EQ(again.AreaList.size(), 1u);
            const TFullLists read = FullLists(*again.AreaList[0], NodeContext(again, settings));
            EXPECT_EQ(read.Links, meant.Links);
            EXPECT_EQ(read.ReadOnly, meant.ReadOnly);
            EXPECT_EQ(read.Update, meant.Update);
            EXPECT_EQ(read.SeenBy, meant.SeenBy);
        }
    }
}

TEST(SquishSave, ReadingTheWrittenFileGivesTheSameAreas) {
    TNode node("squish_split", [](TSettings& s) {
        BothConversions(s);
        s.Config.SquishConfigMaxStringLength = 300;
    });
    node.Change("MANY.LINKS");
    // A copy is needed, because node.Read() below frees the areas this list belongs to.
    const TNodeList links = node.D.AreaList.at(2)->Links;
    ASSERT_EQ(links.size(), 110u);
    node.Host.Answers = {true};
    ASSERT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    node.Read();
    // Still three areas after reading: the continuation lines of MANY.LINKS were joined to one
    // area again and not taken for new ones.
    ASSERT_EQ(node.D.AreaList.size(), 3u);
    EXPECT_EQ(node.D.AreaList[2]->Name, "MANY.LINKS");
    EXPECT_EQ(node.D.AreaList[2]->Links, links);
}

TEST(SquishSave, HostCallsInOrder) {
    TNode node("squish_quoted", BothConversions);
    node.Change("PLAIN.TAG");
    node.D.ViewList.clear(); // a filtered view: the save shows all areas again
    node.Host.Answers = {true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    // The view is rebuilt while the popup is open and the popup is closed before the grid is drawn
    // again. No error stands between them, since Calls records errors as well.
    const std::vector<std::string> calls = {"Ask: Save Squish Config with all changes?",
                                            "ShowInfo: Saving Squish Config...", "ShowAll",
                                            "HideInfo", "RefreshGrid"};
    EXPECT_EQ(node.Host.Calls, calls);
    EXPECT_EQ(node.D.ViewList.size(), node.D.AreaList.size());
    // The save leaves the tag of the changed area here. In the declined save further down it keeps
    // its old value.
    EXPECT_EQ(node.D.LastAreaName, "PLAIN.TAG");
    EXPECT_FALSE(node.D.SquishSaved); // cleared again by ClearChanged
    for (const auto& area : node.D.AreaList) {
        EXPECT_EQ(area->Changed, 0);
    }
}

TEST(SquishSave, NothingChangedAsksNothingAndTouchesNothing) {
    TNode node("squish_basic", BothConversions);
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::NothingToSave);
    // No call at all, not even the question: the check for changed areas comes before anything the
    // user could see.
    EXPECT_TRUE(node.Host.Calls.empty());
    EXPECT_FALSE(FileExists(node.Backup("squish.cfg")));
    EXPECT_EQ(ReadFileBytes(node.Dir.File("squish.cfg")),
              ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
}

TEST(SquishSave, AnsweringNoWritesNothingAndChangesNoFlag) {
    TNode node("squish_basic", BothConversions);
    node.Change("LOCAL.TALK").Flags.KeepMsgs = 1;
    // A value no area has, so that the check below shows whether a declined save has written to
    // it.
    node.D.LastAreaName = "BEFORE";
    node.Host.Answers = {false};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Declined);
    EXPECT_EQ(node.Host.Calls,
              std::vector<std::string>{"Ask: Save Squish Config with all changes?"});
    EXPECT_FALSE(FileExists(node.Backup("squish.cfg")));
    EXPECT_EQ(ReadFileBytes(node.Dir.File("squish.cfg")),
              ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
    EXPECT_FALSE(node.D.SquishSaved);
    EXPECT_EQ(node.D.LastAreaName, "BEFORE");
    // The mark stays after a no, so the same change is offered again by the next save.
    EXPECT_EQ(node.D.AreaList.at(0)->Changed, 1);
}

TEST(SquishSave, BackupNamesFollowTheSettings) {
    struct TCase {
        bool Append;
        const char* Ext;
        const char* MainBackup;
        const char* IncludeBackup;
    };
    const TCase cases[] = {
        {false, ".mv", "squish.mv", "areas.mv"},
        {true, ".mv", "squish.cfg.mv", "areas.inc.mv"},
        {false, ".old", "squish.old", "areas.old"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MainBackup);
        // The settings have to be in place before the save and before Backup names are expected.
        // The case replaces the conversions by the two backup settings, so what is written for
        // DUPES is not compared here, only what is kept.
        TNode node("squish_basic", [&](TSettings& s) {
            s.Config.AddBackupExtension = c.Append;
            s.Config.BackupExtension = c.Ext;
        });
        // DUPES stands in the main file, so of the two files only squish.cfg has a statement to
        // rewrite.
        node.Change("DUPES");
        node.Host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        EXPECT_EQ(ReadFileBytes(node.Dir.File(c.MainBackup)),
                  ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
        // The include file holds no changed area: neither written nor backed up.
        EXPECT_EQ(ReadFileBytes(node.Dir.File("areas.inc")),
                  ReadFileBytes(node.CaseDir + "/in/areas.inc"));
        EXPECT_FALSE(FileExists(node.Dir.File(c.IncludeBackup)));
        // The change is in its area's include file: the main file stays, and so does the
        // backup of its earlier change.
        node.Dir.Write(c.MainBackup, "the earlier change\n");
        node.Change("INC.UNCHANGED").Flags.KeepMsgs = 5;
        node.Host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        EXPECT_EQ(ReadFileBytes(node.Dir.File(c.MainBackup)), "the earlier change\n");
        EXPECT_EQ(ReadFileBytes(node.Dir.File(c.IncludeBackup)),
                  ReadFileBytes(node.CaseDir + "/in/areas.inc"));
    }
}

TEST(SquishSave, BackupNameEqualToTheFileIsRefusedAndShownOnce) {
    TNode node("squish_basic", [](TSettings& s) {
        s.Config.AddBackupExtension = true;
        s.Config.BackupExtension = "";
    });
    node.Change("DUPES");
    node.Host.Answers = {true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Failed);
    ASSERT_EQ(node.Host.Errors.size(), 1u);
    EXPECT_NE(node.Host.Errors[0].find("Squish Config not saved."), std::string::npos);
    EXPECT_NE(node.Host.Errors[0].find(node.Dir.File("squish.cfg")), std::string::npos);
    // The error comes last and directly after HideInfo, so the popup is gone before the message
    // appears. RefreshGrid is not called, since it would have been recorded after them.
    EXPECT_EQ(node.Host.Calls.back(), "ShowError: " + node.Host.Errors[0]);
    EXPECT_EQ(node.Host.Calls[node.Host.Calls.size() - 2], "HideInfo");
    EXPECT_FALSE(node.D.SquishSaved);
    // The failed save keeps the mark, so the change can be saved once the settings allow it.
    EXPECT_EQ(node.Find("DUPES").Changed, 1);
    EXPECT_EQ(ReadFileBytes(node.Dir.File("squish.cfg")),
              ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
}

TEST(SquishSave, MissingIncludeFileFailsWithNothingWritten) {
    TNode node("squish_basic", BothConversions);
    // Removed after the node has read it, so the failure comes from the save itself. The change is
    // in the main file only, and the save still refuses, because it needs the whole set of files
    // before it writes one.
    fs::remove(node.Dir.File("areas.inc"));
    node.Change("DUPES");
    node.Host.Answers = {true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Failed);
    ASSERT_EQ(node.Host.Errors.size(), 1u);
    EXPECT_NE(node.Host.Errors[0].find("areas.inc"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(node.Dir.File("squish.cfg")),
              ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
    // No backup either: the set is found incomplete before the first file is touched.
    EXPECT_FALSE(FileExists(node.Backup("squish.cfg")));
    EXPECT_EQ(node.Find("DUPES").Changed, 1);
}

// ClearChanged needs both saves when a SqaFix configuration is in use, in either order.
TEST(ClearChanged, BothSavesInEitherOrder) {
    struct TCase {
        const char* Name;
        // Given to the node through configure, which runs after the constructor has looked for
        // sqafix.cfg, so false here hides the file that the case folder has.
        bool SqaFixPresent;
        bool Parma;
        bool SqaFixFirst;
        // True where the Squish save is the only one needed. The test then stops after it and does
        // not save the SqaFix configuration.
        bool ClearedAfterFirst;
    };
    const TCase cases[] = {
        {"no SqaFix: the Squish save clears", false, false, false, true},
        {"ParmaTosser: the Squish save clears", true, true, false, true},
        {"Squish then SqaFix", true, false, false, false},
        {"SqaFix then Squish", true, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNode node("sqafix_basic", [&](TSettings& s) {
            s.SqaFixPresent = c.SqaFixPresent;
            s.Config.ParmaTosserCompatible = c.Parma;
        });
        node.Change("LOCAL.SAME");
        auto squish = [&] {
            // Each save asks its own question, so an answer is added before each one.
            node.Host.Answers.push_back(true);
            EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        };
        auto sqafix = [&] {
            node.Host.Answers.push_back(true);
            EXPECT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        };
        if (c.SqaFixFirst) {
            sqafix();
            // After the first of two saves only this flag shows that the SqaFix half is done. The
            // marks stay, as the next check shows, until the Squish half follows.
            EXPECT_TRUE(node.D.SqaFixSaved);
        } else {
            squish();
        }
        EXPECT_EQ(node.Find("LOCAL.SAME").Changed, c.ClearedAfterFirst ? 0 : 1);
        if (c.ClearedAfterFirst) {
            EXPECT_FALSE(node.D.SquishSaved);
            continue;
        }
        if (c.SqaFixFirst) {
            squish();
        } else {
            sqafix();
        }
        EXPECT_EQ(node.Find("LOCAL.SAME").Changed, 0);
        // Both flags go back together with the marks. A flag left set would let a later single
        // save clear the marks of changes the other configuration has not yet taken.
        EXPECT_FALSE(node.D.SquishSaved);
        EXPECT_FALSE(node.D.SqaFixSaved);
        EXPECT_EQ(node.Host.Calls.back(), "RefreshGrid");
    }
}

// A change one configuration has not taken keeps its mark, whatever the save of the other
// configuration does afterwards: an area a writer left as it stood, or a change made after a
// completed save and then not written because the next save of that configuration failed.
TEST(ClearChanged, AChangeNotWrittenKeepsItsMark) {
    // The settings are a parameter, so that one node can be saved with its own settings and then
    // with those that make the save fail.
    auto save = [](TNode& n, bool squish, const TSettings& settings) {
        n.Host.Answers.push_back(true);
        return squish ? SaveSquishConfig(n.D, settings, n.Host)
                      : SaveSqaFixConfig(n.D, settings, n.Host);
    };
    struct TCase {
        const char* Name;
        bool SquishFirst;
        // Between two saves of the first configuration; the second of them fails.
        bool FailAgain;
        std::function<void(TArea&)> Edit; // what the first configuration's save cannot write
    };
    // In the first two cases the save itself succeeds but leaves the one area unwritten. In the
    // last two the first save writes everything, and only a newer change is held back by the
    // failing one. In both the other configuration's save comes last and must not clear the mark.
    const TCase cases[] = {
        {"the Squish writer leaves the area as it stood", true, false,
         [](TArea& a) { a.Links.push_back("2:400/1 2:400/2"); }},
        {"the SqaFix writer leaves the area as it stood", false, false,
         [](TArea& a) { a.Group = ""; }},
        {"a Squish save fails after a completed one", true, true, [](TArea&) {}},
        {"a SqaFix save fails after a completed one", false, true, [](TArea&) {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNode node("sqafix_basic", [](TSettings&) {});
        TSettings failing = node.Settings;
        failing.Config.AddBackupExtension = true;
        failing.Config.BackupExtension = ""; // refused before a file is touched
        TArea& area = node.Change("LOCAL.TALK");
        c.Edit(area);
        // Saved, even where the writer left this area alone: the result tells about the save as a
        // whole and not about each area. That is why the mark of the area has to be kept apart
        // from it.
        ASSERT_EQ(save(node, c.SquishFirst, node.Settings), TSaveResult::Saved);
        if (c.FailAgain) {
            // A second change after the completed save. From here on the first configuration is
            // out of date again, although its earlier save did succeed, and the mark has to
            // outlive the next save of the other one.
            area.Flags.KeepMsgs = 5;
            area.Group = "NEWER";
            area.Changed = 1;
            ASSERT_EQ(save(node, c.SquishFirst, failing), TSaveResult::Failed);
        }
        ASSERT_EQ(save(node, !c.SquishFirst, node.Settings), TSaveResult::Saved);
        // If the marks were cleared just because both configurations had been saved at some time,
        // this would be 0 and the unwritten change would no longer be offered for saving.
        EXPECT_EQ(area.Changed, 1);
    }
}

// The info popup is closed whatever ends a save, also a failure of the window's ShowAll.
TEST(SquishSave, InfoPopupClosedWhenShowAllFails) {
    for (bool squish : {true, false}) {
        SCOPED_TRACE(squish ? "Squish" : "SqaFix");
        TNode node("sqafix_basic", [](TSettings&) {});
        node.Change("LOCAL.TALK");
        // Replaces the callback the node has set. The throw comes from inside the save, between
        // ShowInfo and HideInfo, the place where an open popup could be left behind.
        node.Host.OnShowAll = [] { throw std::runtime_error("no memory for the rows"); };
        node.Host.Answers = {true};
        const TSaveResult result = squish ? SaveSquishConfig(node.D, node.Settings, node.Host)
                                          : SaveSqaFixConfig(node.D, node.Settings, node.Host);
        // The exception does not leave the save function. It becomes the result Failed and one
        // error text, and ShowError comes after HideInfo in the list of calls below.
        EXPECT_EQ(result, TSaveResult::Failed);
        ASSERT_EQ(node.Host.Errors.size(), 1u);
        const std::string what = squish ? "Squish" : "SqaFix";
        const std::vector<std::string> calls = {"Ask: Save " + what + " Config with all changes?",
                                                "ShowInfo: Saving " + what + " Config...",
                                                "ShowAll", "HideInfo",
                                                "ShowError: " + node.Host.Errors[0]};
        EXPECT_EQ(node.Host.Calls, calls);
        EXPECT_FALSE(node.D.SquishSaved || node.D.SqaFixSaved);
        EXPECT_EQ(node.Find("LOCAL.TALK").Changed, 1);
    }
}

TEST(SquishPreview, NewContentWithoutTouchingAFile) {
    TNode node("squish_split", [](TSettings& s) {
        BothConversions(s);
        s.Config.SquishConfigMaxStringLength = 300;
    });
    node.Change("SPLIT.AREA").Flags.KeepMsgs = 20;
    node.Change("MANY.LINKS");
    // The preview gets no host, so it cannot ask, show a popup or report. Both contents are
    // returned to the caller, and statements it refuses come back in the Refusals of the result.
    const TSavePreview preview = PreviewSquishConfig(node.D, node.Settings);
    ASSERT_EQ(preview.Outputs.size(), 1u);
    EXPECT_EQ(preview.Outputs[0].NewContent, ReadFileBytes(node.CaseDir + "/out/squish.cfg"));
    EXPECT_EQ(preview.Outputs[0].OldContent, ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
    EXPECT_FALSE(FileExists(node.Backup("squish.cfg")));
    EXPECT_EQ(ReadFileBytes(node.Dir.File("squish.cfg")),
              ReadFileBytes(node.CaseDir + "/in/squish.cfg"));
    EXPECT_TRUE(node.Host.Calls.empty());
    EXPECT_EQ(node.D.AreaList.at(0)->Changed, 1);

    const std::string diff = DiffOutputs(preview.Outputs);
    const std::string file = node.Dir.File("squish.cfg");
    // Everything before the first "@@" is the header. Both of its lines name the same file, since
    // old and new content belong to one path.
    EXPECT_EQ(diff.substr(0, diff.find("@@")), "--- " + file + "\n+++ " + file + "\n");
    EXPECT_NE(diff.find("-EchoArea SPLIT.AREA /msg/split 102 103\n"), std::string::npos);
}

// Statements that would not read back as held are kept as they stood and reported.
TEST(SquishSave, StatementsThatWouldNotReadBackAreKeptAndReported) {
    struct TCase {
        const char* Name;
        std::function<void(TArea&)> Edit;
        // Part of the message shown to the host, so the wording around it may change without
        // touching the cases.
        const char* Reason;
    };
    const TCase cases[] = {
        {"a group with a blank", [](TArea& a) { a.Group = "MY GROUP"; }, "blank or tab"},
        {"a description with a double quote of its own",
         [](TArea& a) { a.Desc = "Dad's \"best\" echo"; }, "double quote"},
        {"a description with an unbalanced quote", [](TArea& a) { a.Desc = "\"open"; },
         "double quote"},
        {"a link holding a blank", [](TArea& a) { a.Links.push_back("2:400/1 2:400/2"); },
         "blank or tab"},
        {"a link with a line break", [](TArea& a) { a.Links.push_back("2:400/1\n"); },
         "line break"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNode node("squish_parma", [](TSettings& s) {
            BothConversions(s);
            s.Config.ParmaTosserCompatible = true;
        });
        c.Edit(node.Change("PARMA.TYPED"));
        // A second changed area next to the refused one: a refusal concerns one statement, and the
        // rest of the file has to be written all the same.
        node.Change("PARMA.UPPER").Flags.KeepMsgs = 9;
        node.Host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        const std::string written = ReadFileBytes(node.Dir.File("squish.cfg"));
        // The statement is looked for with its old spacing and its CR LF, so it was copied as it
        // stood. A rewritten one would have been padded to the fixed columns.
        EXPECT_NE(written.find("EchoArea PARMA.TYPED C:\\MSG\\TYPED -$ 100\r\n"),
                  std::string::npos);
        EXPECT_NE(written.find("-$m9 "), std::string::npos); // the other area is saved
        ASSERT_EQ(node.Host.Errors.size(), 1u);
        EXPECT_NE(node.Host.Errors[0].find("PARMA.TYPED"), std::string::npos);
        EXPECT_NE(node.Host.Errors[0].find(c.Reason), std::string::npos);
        // The message gives the file and the number of the line the statement stands on, in the
        // form file:line, so the user can find it.
        EXPECT_NE(node.Host.Errors[0].find("squish.cfg:3"), std::string::npos);
        // Its change is not lost: it stays marked, the saved one does not.
        EXPECT_EQ(node.Find("PARMA.TYPED").Changed, 1);
        EXPECT_EQ(node.Find("PARMA.UPPER").Changed, 0);
    }
}

// In ParmaTosser mode a description or group is written as a "-$n" or "-$g" word, which the
// tosser reads as a Squish base: an area kept in *.MSG files is not turned into one.
TEST(SquishSave, ParmaTosserDescriptionOrGroupLeavesAMsgBaseAlone) {
    struct TCase {
        const char* Name;
        const char* Statement;
        std::function<void(TArea&)> Edit;
        // False where the statement has to stay as it was and be reported. The two cases marked
        // false have a base that is not a Squish one and get a description or group, which would
        // be written as a "-$" word.
        bool Written;
    };
    const TCase cases[] = {
        {"a description for a *.MSG base", "EchoArea FIDO /msg/fido -f 100",
         [](TArea& a) { a.Desc = "\"Fido talks\""; }, false},
        {"a group for a base of the default format", "EchoArea FIDO /msg/fido 100",
         [](TArea& a) { a.Group = "LOC"; }, false},
        {"a description for a Squish base", "EchoArea FIDO /msg/fido -$ 100",
         [](TArea& a) { a.Desc = "\"Fido talks\""; }, true},
        {"a *.MSG base without description and group", "EchoArea FIDO /msg/fido -f 100",
         [](TArea& a) { a.Flags.StripPvt = 1; }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSettings settings;
        settings.Config.ParmaTosserCompatible = true;
        const std::string text = std::string("Address 2:400/10\n") + c.Statement + "\n";
        settings.Config.SquishConfig = dir.Write("squish.cfg", text);
        TScriptedHost host;
        Datas d;
        host.OnShowAll = [&d] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        TArea& area = *d.AreaList.at(0);
        // Kept from before the edit, for the comparison after the file has been read again. The
        // written cases cover both formats, one with -$ and one with -f.
        const uint8_t squishBase = area.Flags.SquishBase;
        c.Edit(area);
        area.Changed = 1;
        host.Answers = {true};
        ASSERT_EQ(SaveSquishConfig(d, settings, host), TSaveResult::Saved);
        if (!c.Written) {
            EXPECT_EQ(ReadFileBytes(settings.Config.SquishConfig), text);
            ASSERT_EQ(host.Errors.size(), 1u);
            EXPECT_NE(host.Errors[0].find("squish.cfg:2: FIDO:"), std::string::npos);
            EXPECT_EQ(area.Changed, 1);
            continue;
        }
        // Makes sure the statement was rewritten. Otherwise the check of the base format below
        // would only read the old line again.
        EXPECT_NE(ReadFileBytes(settings.Config.SquishConfig), text);
        EXPECT_TRUE(host.Errors.empty());
        // The same Datas is filled again, so it is emptied first. The reference area belongs to
        // the old list and is not used after this; the last check goes through AreaList.
        FreeAreas(d);
        ReadSquishConfig(d, settings, host);
        EXPECT_EQ(d.AreaList.at(0)->Flags.SquishBase, squishBase);
    }
}

TEST(DescriptionWord, WrittenSoItReadsBack) {
    struct TCase {
        const char* Desc;
        bool Squish;
        const char* Word; // nullptr: refused
    };
    // With Squish true a plain word is read in capitals, so "LOCAL" can go out bare, but "Local"
    // would come back as "LOCAL" and needs quotes. A text already in quotes is not quoted again.
    // After a closing quote a blank ends the word, so in "closed" tail words the rest would become
    // words of their own.
    const TCase cases[] = {
        {"\"Local talks\"", false, "\"Local talks\""},
        {"\"Local talks\"", true, "\"Local talks\""},
        {"Local talks", false, "\"Local talks\""},
        {"Local talks", true, "\"Local talks\""},
        {"LOCAL", true, "LOCAL"},                 // reads back as it stands
        {"Local", true, "\"Local\""},             // upper-casing would change it
        {"LOCAL", false, "\"LOCAL\""},            // SqaFix needs the quote
        {"\"a\"b\"c\"", false, "\"a\"b\"c\""},    // as read from a file
        {"Dad's \"best\" echo", false, nullptr},  // its own quotes
        {"\"open", false, nullptr},               // left open
        {"\"closed\" tail words", true, nullptr}, // the tail would split
        {"two\nlines", false, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Desc);
        std::string word;
        // The result is the reason for a refusal, and the finished word comes back through the
        // third argument. For a refused description only the reason is checked, so nothing may be
        // assumed about the word then.
        const std::string problem = DescriptionWord(c.Desc, c.Squish, word);
        if (c.Word) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(word, c.Word);
        } else {
            EXPECT_NE(problem, "");
        }
    }
}

// Which line belongs to which area: the grouping the reader makes, not the first changed area
// of a tag.
TEST(SquishSave, EachStatementGoesToTheAreaItWasReadInto) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::function<void(Datas&)> Edit;
        std::string Expected;
    };
    // The fixed layout of a written statement's start.
    auto head = [](const std::string& keyword, const std::string& tag, const std::string& path) {
        // Builds the start from the same widths the writer uses. The tag may have at most 29
        // characters and the path at most 19: the sizes are unsigned, so a longer one would wrap
        // around to a huge number of blanks and std::string would throw.
        return keyword + " " + tag + std::string(29 - tag.size(), ' ') + " " + path +
               std::string(19 - path.size(), ' ') + " ";
    };
    // The lines of tag SAME have different paths and another area between them, so they form two
    // areas, at positions 0 and 2. Changing position 2 must rewrite the last line and leave the
    // first one alone. A writer that looked areas up by tag would find position 0 for both lines.
    const TCase cases[] = {
        {"two areas of one tag, the second changed",
         "Address 2:400/10\nEchoArea SAME /msg/a 1\nEchoArea OTHER /msg/o 2\n"
         "EchoArea SAME /msg/b 3\n",
         [](Datas& d) { d.AreaList.at(2)->Changed = 1; },
         "Address 2:400/10\nEchoArea SAME /msg/a 1\nEchoArea OTHER /msg/o 2\n" +
             head("EchoArea", "SAME", "/msg/b") + "3 \n"},
        {"two areas of one tag, both changed",
         "Address 2:400/10\nEchoArea SAME /msg/a 1\nEchoArea OTHER /msg/o 2\n"
         "EchoArea SAME /msg/b 3\n",
         [](Datas& d) {
             d.AreaList.at(0)->Changed = 1;
             d.AreaList.at(2)->Changed = 1;
         },
         "Address 2:400/10\n" + head("EchoArea", "SAME", "/msg/a") +
             "1 \nEchoArea OTHER /msg/o 2\n" + head("EchoArea", "SAME", "/msg/b") + "3 \n"},
        {"an EchoArea line continued by a NetArea line is written once, as NetArea",
         "Address 2:400/10\nEchoArea SAME /msg/a 1\nNetArea SAME /msg/a 2\n",
         [](Datas& d) { d.AreaList.at(0)->Changed = 1; },
         // The continuation's first link was read in full form, where it now stands.
         "Address 2:400/10\n" + head("NetArea", "SAME", "/msg/a") + "1 2:400/2 \n"},
        {"a statement before the first ADDRESS keeps its own address",
         "EchoArea EARLY /msg/e 2:400/1\nAddress 2:400/10\n",
         [](Datas& d) { d.AreaList.at(0)->Changed = 1; },
         head("EchoArea", "EARLY", "/msg/e") + "2:400/1 \nAddress 2:400/10\n"},
        {"an area handled under the main address before the first ADDRESS names it",
         "EchoArea EARLY /msg/e 2:400/1\nAddress 2:400/10\n",
         [](Datas& d) {
             d.AreaList.at(0)->Changed = 1;
             // The address is the same as that of the ADDRESS line, but that line comes only after
             // the statement. Where the statement stands no main address is known yet, so it has
             // to be written out as -p2:400/10.
             d.AreaList.at(0)->Flags.Aka = "2:400/10";
         },
         head("EchoArea", "EARLY", "/msg/e") + "-p2:400/10 2:400/1 \nAddress 2:400/10\n"},
        {"an area without a path takes no words", "Address 2:400/10\nEchoArea NOPATH\n",
         [](Datas& d) { d.AreaList.at(0)->Changed = 1; },
         "Address 2:400/10\n" + head("EchoArea", "NOPATH", "") + "\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig = dir.Write("squish.cfg", c.Text);
        TScriptedHost host;
        Datas d;
        host.OnShowAll = [&d] { ShowAll(d); };
        ReadSquishConfig(d, settings, host);
        c.Edit(d);
        // The preview gives the new content without writing, so the whole file can be compared in
        // one step. The first output is the main file.
        EXPECT_EQ(PreviewSquishConfig(d, settings).Outputs.at(0).NewContent, c.Expected);
    }
}

TEST(SquishSave, AnAreaWithoutPathButWithWordsIsKept) {
    TTempDir dir;
    TSettings settings;
    const std::string text = "Address 2:400/10\nEchoArea NOPATH\n";
    settings.Config.SquishConfig = dir.Write("squish.cfg", text);
    TScriptedHost host;
    Datas d;
    ReadSquishConfig(d, settings, host);
    d.AreaList.at(0)->Changed = 1;
    // The word after the tag is read as the path. Without a path, 2:400/1 would move into that
    // place and come back as the path and not as a link, so the statement has to be refused.
    // Without links, as in the last case of the test above, nothing can move there.
    d.AreaList.at(0)->Links = {"2:400/1"};
    const TSavePreview preview = PreviewSquishConfig(d, settings);
    EXPECT_EQ(preview.Outputs.at(0).NewContent, text);
    ASSERT_EQ(preview.Refusals.size(), 1u);
    EXPECT_EQ(preview.Refusals[0].Reason, "it has no path");
}

// The writers split only the start of a line; its first two words must be those of the whole
// line as the readers split it.
TEST(PrefixOfWords, FirstWordsAsTheWholeLineSplits) {
    // The lines cover what can move the end of a word: leading blanks and tabs, a quote that is
    // never closed, quotes within a word, empty quoted words, and lines with fewer than two words.
    const char* lines[] = {
        "EchoArea TAG /path 1 2",
        "  \tEchoArea\t\"Quoted Tag\" x",
        "echoarea \"open tag",
        "EchoArea",
        "",
        "   ",
        "Echo\"Area x\" TAG rest",
        "\"\" \"\" x",
        "a\tb\tc",
        "EchoArea TAG\"with quote\"s p",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        for (TLineCase rule : {TLineCase::Squish, TLineCase::SqaFix}) {
            TLineWords whole;
            TLineWords start;
            SplitConfigLine(line, rule, whole);
            // PrefixOfWords gives the length of the start that holds the first two words, so
            // substr cuts the line there before it is split by the same rule as the whole.
            SplitConfigLine(std::string_view(line).substr(0, PrefixOfWords(line, 2)), rule, start);
            // Last() is an index, so two words give 1, and a line with fewer words keeps its
            // smaller value. For such lines the checks of Word below also ask for a word past the
            // last one, which has to give the same for both splits.
            EXPECT_EQ(start.Last(), std::min(whole.Last(), 1));
            EXPECT_EQ(start.Word(0), whole.Word(0));
            EXPECT_EQ(start.Word(1), whole.Word(1));
        }
    }
}

// The short path for links written as held writes what the general path writes, byte for byte:
// short and full forms in both settings of ConvertFullAddressesToShort, ParmaTosser mode, parts
// with leading zeros, points and point 0, words that are no address, a primary address that is
// none or short, status words before the links, and continuation lines near the length limit;
// then the same over statements drawn at random from such words.
std::string RandomNodeWord(std::mt19937& rng) {
    static const char* const odd[] = {"abc",   "2:5020/x", ".0",        "2:5020/84.0", "1:2:3/4",
                                      "5020/", "65536",    "2:050/050", "050/7.00"};
    // Empty entries are there for their weight. A zone is drawn in half of the cases and a net in
    // two thirds, and a zone without a net is dropped. So about a third of the words are full,
    // like 2:5020/7, a third have only the net, like 463/7, and a third are a node alone. Half of
    // all get a point.
    static const char* const zones[] = {"2", "1", "", "", "", "050"};
    static const char* const nets[] = {"5020", "50", "", "", "463", "050"};
    static const char* const nodes[] = {"0", "00", "1", "2", "050", "50", "84", "65535", "7"};
    static const char* const points[] = {"", "", "", "", "0", "1", "15", "00"};
    auto pick = [&](auto& table) {
        return std::string(
            table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(rng)]);
    };
    // One word in twenty comes from the table of odd ones. Most of a drawn line therefore consists
    // of ordinary addresses, with an odd word now and then to interrupt the run.
    if (rng() % 20 == 0) {
        return pick(odd);
    }
    const std::string zone = pick(zones);
    const std::string net = pick(nets);
    std::string word =
        zone.empty() || net.empty() ? (net.empty() ? "" : net + "/") : zone + ":" + net + "/";
    word += pick(nodes);
    const std::string point = pick(points);
    return point.empty() ? word : word + "." + point;
}

TEST(SquishSave, TheShortPathForLinksAsHeldWritesWhatTheGeneralPathWrites) {
    std::string fixed = "Address 2:5020/1000\n"
                        "Address 2:50/100\n"
                        "EchoArea FULL /f -$ 2:5020/1 2:5020/2 2:50/3 1:1/1 2:5020/1.5\n"
                        "EchoArea SHORT /s -$ 2:5020/1 2 3 50/4 5.1 .2 1:1/1 2 2:5020/7\n"
                        "EchoArea ZEROS /z 2:050/050 050 2:50/050 051.00 2:5020/084.0 84.0\n"
                        "EchoArea POINTS /p 2:5020/1000.1 .2 .0 3.0 2:5020/4.00 .00\n"
                        "EchoArea STATUS /t -x2:5020/5 -+6 -u7 2:5020/8 9 -x10 11\n"
                        "EchoArea WORDS /w 2:5020/1 abc 2 x:y 3 65536 4\n"
                        "EchoArea AKA.FULL /a -p2:50/100 2:50/1 2 3 2:5020/4 5\n"
                        "EchoArea AKA.POINT /b -p2:5020/1000.5 1 2 .3 4.0\n"
                        "EchoArea AKA.SHORT /c -p5020/7 1 2 3 2:5020/4\n"
                        "EchoArea AKA.NONE /d -pxyz 1 2 2:5020/3 4\n"
                        "EchoArea PARMA /y -x2:5020/5 2:5020/5 6 -y2:5020/9 7\n";
    std::string longLine = "EchoArea LONG /l -$";
    // Every seventh link is written in full and the ones between are short, which gives runs of
    // short links that hang on a full one: i = 7 gives 2:5020/259, and i = 8 gives 296 after it.
    // At the smaller limits this takes several lines, and the comment at the end has to follow the
    // last of them.
    for (int i = 1; i <= 140; ++i) {
        longLine += " " + std::string(i % 7 == 0 ? "2:5020/" : "") + std::to_string(i * 37 % 997);
    }
    fixed += longLine + " ; a comment at the end\n";
    // Long runs of words in their own full form, of many lengths: runs that cross the limits
    // of a line's length and words, and outgrow the room reserved for the statement.
    std::string runs = "EchoArea RUNS /u -$";
    // For i = 4 this gives " -x2:36696/148.3644". The points grow up to 145760, beyond 65535, from
    // i = 72 on, so the run also has words with a number too large for sixteen bits, which both
    // paths have to treat alike.
    for (int i = 1; i <= 160; ++i) {
        runs += " -x" + std::to_string(i % 3 + 1) + ":" + std::to_string(5020 + i * 7919 % 40000) +
                "/" + std::to_string(i * 37) + (i % 4 == 0 ? "." + std::to_string(i * 911) : "");
    }
    // The first of these is 2:49749/7. After the links 97, 194 and 291 a short 33 follows, which
    // breaks the run of full forms, so the short path has to stop and pick up again in the middle.
    for (int i = 1; i <= 300; ++i) {
        runs += " " + std::to_string(i % 2 + 1) + ":" + std::to_string(5020 + i * 104729 % 60000) +
                "/" + std::to_string(i * 7 % 65000) + (i % 5 == 0 ? ".12345" : "") +
                (i % 97 == 0 ? " 33" : "");
    }
    fixed += runs + "\n";
    // Short ones: the count of words ends a line before its length does.
    std::string shortRuns = "EchoArea SHORTRUNS /v";
    for (int i = 1; i <= 300; ++i) {
        shortRuns += std::string(i < 140 && i % 2 == 0 ? " -u" : " ") + std::to_string(i % 9 + 1) +
                     ":" + std::to_string(i % 7 + 1) + "/" + std::to_string(i % 5);
    }
    fixed += shortRuns + "\n";
    // The seed is fixed, so a failure comes back on the next run. The words may still differ
    // between standard libraries, because the distributions are not laid down to the number. The
    // test does not mind, as it compares two outputs for the same input and holds no expected
    // text.
    std::mt19937 rng(20261222);
    std::string drawn = "Address 2:5020/1000\n";
    for (int area = 0; area < 60; ++area) {
        std::string line = "EchoArea R" + std::to_string(area) + " /r" + std::to_string(area);
        // One area in four gets a -p word, placed directly after the path. Its address is drawn
        // like the others and can be short or no address at all.
        if (rng() % 4 == 0) {
            line += " -p" + RandomNodeWord(rng);
        }
        const int words = std::uniform_int_distribution<int>(0, 70)(rng);
        for (int w = 0; w < words; ++w) {
            // Seven of the ten entries are empty, so about seven words in ten are links and the
            // rest are status words mixed in between them.
            static const char* const prefixes[] = {"", "", "", "", "", "", "", "-x", "-u", "-+"};
            line += std::string(" ") + prefixes[rng() % std::size(prefixes)] + RandomNodeWord(rng);
        }
        drawn += line + "\n";
    }
    // A primary address that is none (no ADDRESS line before the area), or a short one.
    const std::string noMain = "EchoArea NOMAIN /n 1 2 2:5020/3 4 .5\nAddress 5020/1000\n"
                               "EchoArea AFTER /a 1 463/2 3 2:5020/3 4 .5\n";

    // Three texts, three switches and four length limits give 96 rounds. In each, two previews of
    // the same areas are compared.
    for (const std::string& config : {fixed, drawn, noMain}) {
        for (const bool edited : {false, true}) {
            for (const bool toShort : {false, true}) {
                for (const bool parma : {false, true}) {
                    for (const int32_t limit : {1024, 300, 257, 120}) {
                        SCOPED_TRACE(config.substr(0, 60) + (edited ? " edited" : "") +
                                     (toShort ? " short" : "") + (parma ? " parma" : "") +
                                     " limit " + std::to_string(limit));
                        TTempDir dir;
                        TSettings settings;
                        settings.Config.SquishConfig = dir.Write("squish.cfg", config);
                        settings.Config.ConvertFullAddressesToShort = toShort;
                        settings.Config.ParmaTosserCompatible = parma;
                        settings.Config.SquishConfigMaxStringLength = limit;
                        Datas d;
                        TScriptedHost host;
                        ReadSquishConfig(d, settings, host);
                        // Started afresh with the same seed in each round, so a given text gets
                        // the same edited lists under all settings and limits. Two failing rounds
                        // can then be compared with each other.
                        std::mt19937 lists(20261224);
                        for (const auto& area : d.AreaList) {
                            area->Changed = 1;
                            if (edited) {
                                // Lists as an edit may leave them, which no reading makes: words
                                // held against another reference than the one they stand after.
                                TNodeList links;
                                // May be 0, so areas whose links were all taken away are part of
                                // the comparison.
                                const int count = std::uniform_int_distribution<int>(0, 50)(lists);
                                for (int i = 0; i < count; ++i) {
                                    links.push_back(RandomNodeWord(lists));
                                }
                                area->Links = links;
                                if (lists() % 3 == 0) {
                                    area->ReadOnly = {RandomNodeWord(lists), RandomNodeWord(lists)};
                                }
                            }
                        }
                        // The switch belongs to no object, so it stays as set for whatever runs
                        // later. The general path goes first and the short path second, which
                        // leaves the short path on when the round ends. Both previews work on the
                        // same d, which a preview does not change.
                        UseHeldLinkShortPath(false);
                        const TSavePreview general = PreviewSquishConfig(d, settings);
                        UseHeldLinkShortPath(true);
                        const TSavePreview fast = PreviewSquishConfig(d, settings);
                        ASSERT_EQ(fast.Outputs.size(), general.Outputs.size());
                        for (size_t i = 0; i < fast.Outputs.size(); ++i) {
                            EXPECT_EQ(fast.Outputs[i].NewContent, general.Outputs[i].NewContent);
                        }
                        // Only the number is compared. A path that refused a statement the other
                        // one writes would also show in the contents above.
                        EXPECT_EQ(fast.Refusals.size(), general.Refusals.size());
                        // Both rewrote the statements: the comparison is of written lines.
                        EXPECT_TRUE(fast.Outputs.at(0).Rewritten());
                    }
                }
            }
        }
    }
}

} // namespace

// The short reader of line heads gives what the general split gives wherever it reads a line,
// and leaves the lines it cannot be sure of to the split: quotes, comments among the first
// words, tabs, letter case, keywords alone, lookalike keywords, ADDRESS lines, bytes above
// 127 and a CR that a caller leaves in a line.
TEST(SquishLineHead, TheShortReaderGivesWhatTheGeneralSplitGives) {
    struct TCase {
        const char* Line;
        // False means that the short reader has to give nothing, so that its caller turns to the
        // general split. It is not a mark of a bad line: an ADDRESS line is valid and still left
        // to the split.
        bool Plain; // the short reader reads it
    };
    // What decides is where a quote or semicolon stands. In the keyword or tag, as in
    // "TAG;comment", the short reader gives up, while the same characters after the tag do not
    // concern it. Lines of other keywords are still read, because their kind can be told without a
    // split. Tags of fifteen and sixteen letters stand next to each other because sixteen bytes
    // are read at once.
    const TCase cases[] = {
        {"EchoArea R50.SYSOP /m/r50 -$ 2:5020/1 2", true},
        {"echoarea r50.sysop /m/r50", true},
        {"ECHOAREA MiXeD.Tag", true},
        {"  \tEchoArea\t\tTAG\t/path", true},
        {"NetArea NETMAIL /m/net", true},
        {"netarea netmail /m/net -p2:50/1", true},
        {"BadArea BAD_MSGS /m/bad", true},
        {"DupeArea DUPES /m/dupes -$", true},
        {"dUpEaReA dupes", true},
        {"EchoArea", true},
        {"EchoArea   \t ", true},
        {"", true},
        {"   \t", true},
        {"Origin The node ; \"quoted\"", true},
        {"Include echo1.cfg", true},
        {"EchoAreaX TAG /p", true},
        {"EchoAre TAG /p", true},
        {"`CHOAREA TAG /p", true},
        {"EchoArea TAG ;a comment", true},
        {"EchoArea TAG /p -$ ; a comment with \"quotes", true},
        {"EchoArea TAG \"x y\" 1 2", true},
        {"EchoArea TAG /p \"open", true},
        {"EchoArea \x8f\xe0\xa8\xa2\xa5\xe2.tag /p", true},
        {"EchoArea TAG\r", true},
        {"EchoArea\rTAG /p", true},
        {"EchoArea TAG;comment", false},
        {"EchoArea;comment TAG /p", false},
        {";EchoArea TAG /p", false},
        {"   ; EchoArea TAG", false},
        {"EchoArea \"Quoted Tag\" /p", false},
        {"EchoArea TAG\"x y\" /p", false},
        {"Echo\"Area x\" TAG", false},
        {"\"EchoArea\" TAG", false},
        {"Address 2:5020/1", false},
        {"ADDRESS", false},
        {"address 2:5020/1.1 2:50/1", false},
        {"Address \"2:5020/1\"", false},
        // Longer than the sixteen bytes read at once: words and blanks across their bounds.
        {"EchoArea A.VERY.LONG.TAG.OF.MANY.PARTS /m/long -$ 2:5020/1 2 3 4 5 6 7 8 9 10", true},
        {"EchoArea a.very.long.tag.of.many.parts.in.small.letters /m/long 1 2 3 4 5 6 7", true},
        {"EchoArea SIXTEEN.LETTERS! /p 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", true},
        {"EchoArea FIFTEEN.LETTERS /p 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", true},
        {"EchoArea ALLCAPITALS.BUT.THE.LAST.PARt /p 1 2 3 4 5 6 7 8 9 10", true},
        {"                      EchoArea                      TAG /p 1 2 3 4 5", true},
        {"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tNetArea\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tnet x", true},
        {"EchoArea TAG.WITH.A.QUOTE.FAR.IN\"SIDE /p 1 2 3 4 5 6 7 8 9 10 11", false},
        {"EchoArea TAG.WITH.A.SEMICOLON.FAR;IN /p 1 2 3 4 5 6 7 8 9 10 11", false},
        {"EchoArea TAG.WITH.\xe0\xe1\xe2.HIGH.BYTES.LONG /p 1 2 3 4 5 6 7 8 9", true},
        {"Origin A line that is long enough to be read sixteen bytes at a time", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TLineWords words;
        // Filled with a text before the first use, so a result that included old content of the
        // buffer would differ from that of the split.
        std::string upper = "left from before";
        const TSquishLineHead general = SquishLineHead(c.Line, words);
        const std::optional<TSquishLineHead> plain = PlainSquishLineHead(c.Line, upper);
        // Checked for every line, so the short reader may neither claim a line it should leave nor
        // leave one it should read: the second would give correct results and lose only its use.
        ASSERT_EQ(plain.has_value(), c.Plain);
        if (plain) {
            EXPECT_EQ(plain->Kind, general.Kind);
            EXPECT_EQ(plain->Word, general.Word);
        }
        // The same line with more after it (every head then read sixteen bytes at a time,
        // where the line is short): what it reads, it reads as the split does.
        const std::string longer = std::string(c.Line) + " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
        // The word list is used again here, and upper in the next line, so the results of the
        // first comparison must be done with by now.
        const TSquishLineHead longGeneral = SquishLineHead(longer, words);
        if (const std::optional<TSquishLineHead> longPlain = PlainSquishLineHead(longer, upper)) {
            EXPECT_EQ(longPlain->Kind, longGeneral.Kind);
            EXPECT_EQ(longPlain->Word, longGeneral.Word);
        }
    }
    // What the general split makes of some of them, so that the comparison above compares.
    TLineWords words;
    // Fixed values for the general split: the tag in capitals, the tag cut off at the semicolon, a
    // keyword without a tag taken as Other, and the address of an ADDRESS line given as its word.
    // Without them two readers that were wrong in the same way would still agree.
    EXPECT_EQ(SquishLineHead("echoarea MiXeD.tag /p", words).Word, "MIXED.TAG");
    EXPECT_EQ(SquishLineHead("EchoArea TAG;comment", words).Word, "TAG");
    EXPECT_EQ(SquishLineHead("EchoArea", words).Kind, TSquishLineHead::Other);
    EXPECT_EQ(SquishLineHead("Address 2:5020/1", words).Word, "2:5020/1");
    EXPECT_EQ(SquishLineHead("Origin x", words).Kind, TSquishLineHead::Other);
}
