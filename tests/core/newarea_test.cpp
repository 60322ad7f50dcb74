// New and deleted areas: what is refused, and what the writers make of them, byte for byte.
#include "edits/newarea.h"

#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/flags.h"
#include "edits/links.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using ::testing::HasSubstr;

namespace {

// The main configuration ends its lines in LF; its include file in CR LF, and its last line has
// none. OLD.ECHO's statement is continued over two lines with a comment between them.
const char* const SquishCfg = "; node\n"
                              "Address 2:5020/1000 2:5020/1000.1\n"
                              "EchoArea RU.LINUX   msg/ru_linux  -$m100 2:5020/52\n"
                              "EchoArea OLD.ECHO   msg/old_echo  -$ 2:5020/52\n"
                              "; between the lines of one statement\n"
                              "EchoArea OLD.ECHO   msg/old_echo  2:5030/1\n"
                              "EchoArea KEEP.ECHO  msg/Keep      -$ 2:5020/52\n"
                              "Include areas.inc\n";
// With no line end after the last statement, an area appended here needs one put in first.
const char* const AreasInc = "EchoArea LOCAL.TALK msg/local -$\r\n"
                             "NetArea  NETMAIL    msg/netmail\r\n"
                             "EchoArea LOCAL.FILES msg/files -$";
const char* const SqaFixCfg = "% sqafix\n"
                              "EchoArea RU.LINUX A \"Linux\"\n"
                              "EchoArea OLD.ECHO A \"Old\"\n"
                              "Include sqaecho.inc\n";
// The second statement names OLD.ECHO in lower case and in another file than the first, so
// deleting that area has to reach across files and letter cases.
const char* const SqaEchoInc = "EchoArea KEEP.ECHO A \"Keep\"\r\n"
                               "EchoArea old.echo A 2:5020/99\r\n";

// A node written into a temporary folder and read as the program reads it.
class TNode {
public:
    // Without sqafix neither SqaFix file is written and the settings do not name one, so areas
    // must then be added without a group.
    explicit TNode(bool sqafix = true, const std::function<void(TNode&)>& files = {}) {
        Files = {{"squish.cfg", SquishCfg}, {"areas.inc", AreasInc}};
        if (sqafix) {
            Files["sqafix.cfg"] = SqaFixCfg;
            Files["sqaecho.inc"] = SqaEchoInc;
        }
        // Called when the default contents are in place but not yet on disk, so it can replace an
        // entry of Files. The areas are not read at this point.
        if (files) {
            files(*this);
        }
        for (const auto& [name, content] : Files) {
            Dir.Write(name, content);
        }
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        if (sqafix) {
            Settings.SqaFixPresent = true;
            Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        }
        // Holds this, so a TNode must stay where it was built and not be copied or moved.
        Host.OnShowAll = [this] { ShowAll(D); };
        Read();
    }

    // Frees the old areas first, so pointers and references taken before a second Read are no
    // longer good. Squish comes before SqaFix because its statements make the areas, and the
    // SqaFix statements then add groups and descriptions to them. ShowAll comes last to fill the
    // view with the fresh areas.
    void Read() {
        FreeAreas(D);
        ReadSquishConfig(D, Settings, Host);
        if (Settings.SqaFixPresent) {
            ReadSqaFixConfig(D, Settings, Host);
        }
        ShowAll(D);
    }

    std::vector<std::string> SetFiles() const { return SquishSetFiles(Settings); }

    // The outcome is in the result: an empty Error and the new Area, or a message and a null Area.
    // The file set is worked out again at each call, so it follows the settings of the moment.
    TAddAreaResult Add(const TNewAreaParams& p) { return AddNewArea(D, Settings, p, SetFiles()); }

    // "Save All" answered Yes to both questions.
    void SaveAll() {
        // One answer for each of the two saves; whatever was left from before is replaced.
        Host.Answers = {true, true};
        EXPECT_EQ(SaveSquishConfig(D, Settings, Host), TSaveResult::Saved);
        if (Settings.SqaFixInUse()) {
            EXPECT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
        }
        // The message is built only if the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(Host.Errors.empty()) << Host.Errors.front();
    }

    // Returns the bytes as they are on disk, so the comparisons below see CR LF and LF as
    // different.
    std::string File(const std::string& name) const { return ReadFileBytes(Dir.File(name)); }

    std::vector<std::string> Tags() const {
        std::vector<std::string> tags;
        for (const auto& area : D.AreaList) {
            tags.push_back(area->Name);
        }
        return tags;
    }

    // Contents by file name, written once by the constructor. A test that wants to change a file
    // later has to use Dir.Write.
    std::map<std::string, std::string> Files;
    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

// A request that is accepted when SqaFix is in use; the tests change single fields of it. Aka and
// File stay empty, which means no address of its own and the main Squish configuration. The words
// "-$ -$m500" overlap on purpose: the saved statement shows "-$m500" alone.
TNewAreaParams NewEcho() {
    TNewAreaParams p;
    p.Tag = "new.echo";
    p.Path = "msg/new_echo";
    p.OptionWords = "-$ -$m500";
    p.Links = {"2:5020/52", "2:5030/1"};
    p.Group = "B";
    p.Desc = "New echo";
    return p;
}

} // namespace

// Each case spoils a valid request in one respect, so the message it expects can only come from
// that. The checks after the call make sure that a refusal leaves no trace in the areas, the view
// or the count of changes.
TEST(NewArea, EachRefusalSaysWhyAndChangesNothing) {
    struct TCase {
        const char* Name;
        // Takes the settings as well, because some refusals depend on the mode or on SqaFix being
        // in use.
        std::function<void(TNewAreaParams&, TSettings&)> Edit;
        // A part of the message that is enough to tell the reason from the others.
        const char* Message;
    };
    const TCase cases[] = {
        {"a tag that exists, in another letter case",
         [](TNewAreaParams& p, TSettings&) { p.Tag = "Ru.Linux"; },
         "An area RU.LINUX already exists."},
        {"no tag", [](TNewAreaParams& p, TSettings&) { p.Tag = ""; }, "no tag"},
        {"a tag with a blank", [](TNewAreaParams& p, TSettings&) { p.Tag = "NEW ECHO"; },
         "holds a blank"},
        {"a tag with a double quote", [](TNewAreaParams& p, TSettings&) { p.Tag = "\"NEW\""; },
         "holds a double quote"},
        {"a tag with a semicolon", [](TNewAreaParams& p, TSettings&) { p.Tag = "NEW;ECHO"; },
         "holds a ';'"},
        {"a tag beginning with a percent sign",
         [](TNewAreaParams& p, TSettings&) { p.Tag = "%NEW"; }, "begins with '%'"},
        {"a tag longer than the tosser reads",
         [](TNewAreaParams& p, TSettings&) { p.Tag = std::string(64, 'A'); },
         "longer than the tosser reads"},
        {"no path", [](TNewAreaParams& p, TSettings&) { p.Path = ""; }, "no message base path"},
        {"a path with a blank", [](TNewAreaParams& p, TSettings&) { p.Path = "C:\\My Msgs\\a"; },
         "holds a blank"},
        {"a path with a semicolon", [](TNewAreaParams& p, TSettings&) { p.Path = "msg/a;b"; },
         "holds a ';'"},
        {"a path another area uses, written otherwise",
         [](TNewAreaParams& p, TSettings&) { p.Path = "./msg\\KEEP/"; },
         "is the message base of the area KEEP.ECHO"},
        {"a link written short", [](TNewAreaParams& p, TSettings&) { p.Links = {"52"}; },
         "The link \"52\" is no full address"},
        {"a link with a part out of range",
         [](TNewAreaParams& p, TSettings&) { p.Links = {"2:5020/70000"}; }, "no full address"},
        {"a link given twice",
         [](TNewAreaParams& p, TSettings&) {
             // Point 0 is the node itself, so the two spellings are one address; comparing the
             // texts would miss it.
             p.Links = {"2:5020/52", "2:5020/52.0"};
         },
         "given twice"},
        {"an option word that is a link",
         [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$ 2:5020/52"; },
         "does not begin with '-'"},
        {"an option word with a quote",
         [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$n\"x\""; }, "holds a double quote"},
        {"a read-only node written short",
         [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$ -x52"; }, "names no full address"},
        {"a number that is none", [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$mlots"; },
         "is not a decimal number"},
        {"an address that is not the node's",
         [](TNewAreaParams& p, TSettings&) { p.Aka = "2:5020/2000"; },
         "not one of this node's addresses (2:5020/1000, 2:5020/1000.1)"},
        {"an address and a -p word that disagree",
         [](TNewAreaParams& p, TSettings&) {
             // Both are addresses of this node, so neither is refused alone; the request fails
             // because they differ.
             p.Aka = "2:5020/1000.1";
             p.OptionWords = "-$ -p2:5020/1000";
         },
         "disagree"},
        {"a description given as an option word",
         [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$nWORD"; }, "given apart"},
        {"a group with a blank", [](TNewAreaParams& p, TSettings&) { p.Group = "A B"; },
         "The group \"A B\" holds a blank"},
        {"a group beginning with a percent sign",
         [](TNewAreaParams& p, TSettings&) { p.Group = "%A"; }, "begins with '%'"},
        {"an echo without a group while SqaFix is in use",
         [](TNewAreaParams& p, TSettings&) { p.Group = ""; }, "needs a SqaFix group"},
        {"a description with a double quote of its own",
         [](TNewAreaParams& p, TSettings&) { p.Desc = "The \"new\" one"; }, "double quote"},
        {"a group for a NetArea", [](TNewAreaParams& p, TSettings&) { p.AreaType = atNetArea; },
         "Only an echo area gets a SqaFix statement"},
        {"a group without SqaFix in use",
         [](TNewAreaParams&, TSettings& s) { s.SqaFixPresent = false; }, "written nowhere"},
        {"a group in ParmaTosser mode without a Squish base",
         [](TNewAreaParams& p, TSettings& s) {
             s.Config.ParmaTosserCompatible = true;
             // Replaces the option words of NewEcho and so drops its "-$", while the group B
             // stays.
             p.OptionWords = "-f";
         },
         "give the option word \"-$\" too"},
        {"a description with a semicolon in ParmaTosser mode",
         [](TNewAreaParams& p, TSettings& s) {
             // The "-$" of NewEcho is kept, so the group is accepted and the description is what
             // gets refused.
             s.Config.ParmaTosserCompatible = true;
             p.Desc = "Talk ;-)";
         },
         "holds a ';'"},
        {"a -y link outside ParmaTosser mode",
         [](TNewAreaParams& p, TSettings&) { p.OptionWords = "-$ -y2:5020/5"; }, "-y"},
        {"a file that is not in the set",
         [](TNewAreaParams& p, TSettings&) { p.File = "/etc/passwd"; },
         "is not a file of the Squish configuration"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A node for each case, since an edit may change the settings too.
        TNode node;
        TNewAreaParams p = NewEcho();
        // Runs after the configuration was read, so a changed setting acts on the adding alone.
        c.Edit(p, node.Settings);
        const std::vector<std::string> before = node.Tags();
        const size_t rows = node.D.ViewList.size();
        const TAddAreaResult r = node.Add(p);
        EXPECT_THAT(r.Error, HasSubstr(c.Message));
        EXPECT_EQ(r.Area, nullptr);
        EXPECT_EQ(node.Tags(), before);
        EXPECT_EQ(node.D.ViewList.size(), rows);
        EXPECT_EQ(ChangedAreaCount(node.D), 0u);
    }
}

TEST(NewArea, TakenAreaHasTheValuesAskedFor) {
    TNode node;
    TNewAreaParams p = NewEcho();
    // Covers four ways for a word to be kept: "-$m500" sets both the Squish base and the number of
    // messages, "-h" sets a flag, "-x" adds a read-only node, and "-q" has no field of its own and
    // goes to SquishExtra in upper case.
    p.OptionWords = "-$m500 -h -x2:5020/77 -q";
    p.Aka = "2:5020/1000.1";
    const TAddAreaResult r = node.Add(p);
    ASSERT_EQ(r.Error, "");
    const TArea& a = *r.Area;
    // The tag was given in lower case and is stored in upper case; the path keeps its case.
    EXPECT_EQ(a.Name, "NEW.ECHO");
    EXPECT_EQ(a.Path, "msg/new_echo");
    EXPECT_EQ(a.AreaType, atEchoArea);
    EXPECT_EQ(a.Flags.SquishBase, 1);
    EXPECT_EQ(a.Flags.KeepMsgs, 500);
    EXPECT_EQ(a.Flags.HideMsgs, 1);
    EXPECT_EQ(a.Flags.Aka, "2:5020/1000.1");
    EXPECT_EQ(a.ReadOnly, TStringList({"2:5020/77"}));
    EXPECT_EQ(a.SquishExtra, TStringList({"-Q"}));
    EXPECT_EQ(a.Links, TStringList({"2:5020/52", "2:5030/1"}));
    EXPECT_EQ(a.Group, "B");
    // The description is stored with its quotes, though it was given without them. That is also
    // why a quote inside the text is refused.
    EXPECT_EQ(a.Desc, "\"New echo\"");
    // No file was asked for, so the area goes to the main configuration.
    EXPECT_EQ(a.NewFile, node.Dir.File("squish.cfg"));
    EXPECT_EQ(a.Changed, 1);
    ASSERT_FALSE(node.D.ViewList.empty());
    // The new area is shown at once, as the last row.
    EXPECT_EQ(node.D.ViewList.back(), r.Area);
    // Its tag and path are taken now.
    TNewAreaParams again = NewEcho();
    // Only the tag differs from the first request, so the path is what gets this one refused.
    again.Tag = "OTHER";
    EXPECT_THAT(node.Add(again).Error, HasSubstr("message base of the area NEW.ECHO"));
}

// Three areas go through one save: an echo to the main file, an echo to the include file and a
// NetArea. The expected contents are the old bytes plus the new statements, so a change to
// existing text would show too.
TEST(NewArea, AppendedAtTheEndOfItsFileWithTheFileLineEnds) {
    TNode node;
    ASSERT_EQ(node.Add(NewEcho()).Error, "");
    TNewAreaParams second;
    second.Tag = "LOCAL.NEW";
    second.Path = "msg/local_new";
    second.Links = {"2:5020/1000.1"};
    // A group with no description: its SqaFix statement ends after the group.
    second.Group = "L";
    // The doubled slash must still lead to the file of the set and not be refused as unknown.
    second.File = node.Dir.Path() + "//areas.inc"; // another spelling of the include's name
    ASSERT_EQ(node.Add(second).Error, "");
    TNewAreaParams mail;
    mail.AreaType = atNetArea;
    mail.Tag = "NETMAIL.2";
    mail.Path = "msg/netmail2";
    mail.OptionWords = "-f";
    ASSERT_EQ(node.Add(mail).Error, "");
    EXPECT_EQ(node.D.AreaList.back()->NewFile, node.Dir.File("squish.cfg"));

    // Nothing is written before a save; the preview shows both sets.
    const TSavePreview squish = PreviewSquishConfig(node.D, node.Settings);
    // Both previews are taken before the save, because afterwards no area is changed and there
    // would be nothing to preview.
    const TSavePreview sqafix = PreviewSqaFixConfig(node.D, node.Settings);
    EXPECT_EQ(node.File("squish.cfg"), SquishCfg);
    EXPECT_EQ(node.File("sqafix.cfg"), SqaFixCfg);

    node.SaveAll();
    // Tag and path are padded to columns and a blank follows the last link. These blanks are part
    // of what the writer puts out, so they must be kept here.
    const std::string newEcho =
        "EchoArea NEW.ECHO                      msg/new_echo        -$m500 2:5020/52 2:5030/1 ";
    const std::string newMail = "NetArea NETMAIL.2                     msg/netmail2        ";
    // New statements follow one another in the order in which the areas were added, each ended by
    // LF like the rest of this file.
    EXPECT_EQ(node.File("squish.cfg"), std::string(SquishCfg) + newEcho + "\n" + newMail + "\n");
    // The leading CR LF ends the old last line, which had no line end; the new statement then gets
    // one of its own.
    EXPECT_EQ(node.File("areas.inc"),
              std::string(AreasInc) +
                  "\r\nEchoArea LOCAL.NEW                     msg/local_new       "
                  "2:5020/1000.1 \r\n");
    // Its SqaFix statement goes at the end of the main SqaFix configuration; a NetArea gets none.
    EXPECT_EQ(node.File("sqafix.cfg"),
              std::string(SqaFixCfg) + "EchoArea NEW.ECHO                      B \"New echo\" \n"
                                       "EchoArea LOCAL.NEW                     L \n");
    // LOCAL.NEW is in a Squish include file, but its SqaFix statement went to the main SqaFix file
    // and this include stays as it was.
    EXPECT_EQ(node.File("sqaecho.inc"), SqaEchoInc);
    EXPECT_EQ(squish.Outputs.size(), 2u);
    // The main file is the first output, and the preview must equal what was then written, byte
    // for byte.
    EXPECT_EQ(squish.Outputs[0].NewContent, node.File("squish.cfg"));
    EXPECT_EQ(sqafix.Outputs[0].NewContent, node.File("sqafix.cfg"));
    EXPECT_EQ(ChangedAreaCount(node.D), 0u);

    // Read again, the areas are those asked for; saving again changes nothing.
    node.Read();
    TArea& echo = FindArea(node.D, "NEW.ECHO");
    EXPECT_EQ(echo.Links, TStringList({"2:5020/52", "2:5030/1"}));
    EXPECT_EQ(echo.Flags.KeepMsgs, 500);
    EXPECT_EQ(echo.Group, "B");
    EXPECT_EQ(echo.Desc, "\"New echo\"");
    EXPECT_EQ(FindArea(node.D, "LOCAL.NEW").Group, "L");
    EXPECT_EQ(FindArea(node.D, "NETMAIL.2").AreaType, atNetArea);
}

TEST(NewArea, SavedOnceWhenTheOtherConfigurationWaits) {
    // Either configuration saved twice while the other waits: one statement in each.
    for (const bool squishFirst : {true, false}) {
        SCOPED_TRACE(squishFirst ? "Squish first" : "SqaFix first");
        TNode node;
        ASSERT_EQ(node.Add(NewEcho()).Error, "");
        // Gives one Yes for one save, so the other configuration stays unsaved until it is asked
        // for.
        const auto save = [&node](bool squish) {
            node.Host.Answers = {true};
            return squish ? SaveSquishConfig(node.D, node.Settings, node.Host)
                          : SaveSqaFixConfig(node.D, node.Settings, node.Host);
        };
        // The area still counts as changed after its first save, since the other configuration
        // lacks it. The second round therefore writes again and must replace its own statement
        // instead of appending another.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(save(squishFirst), TSaveResult::Saved);
            EXPECT_EQ(ChangedAreaCount(node.D), 1u);
        }
        // With the second configuration written too, nothing waits any more and the count drops to
        // 0.
        EXPECT_EQ(save(!squishFirst), TSaveResult::Saved);
        EXPECT_EQ(ChangedAreaCount(node.D), 0u);
        for (const char* name : {"squish.cfg", "sqafix.cfg"}) {
            const std::string text = node.File(name);
            EXPECT_NE(text.find("NEW.ECHO"), std::string::npos) << name;
            // The first and the last place found are the same, so the tag occurs exactly once. The
            // path msg/new_echo is spelled differently and does not count.
            EXPECT_EQ(text.find("NEW.ECHO"), text.rfind("NEW.ECHO")) << name;
        }
    }
}

TEST(NewArea, StaleSqaFixStatementsOfTheTagAreReplaced) {
    // The SqaFix configuration names an echo the Squish configuration lacks: once in the main
    // file before its end, once in the include file after it.
    for (const bool inMain : {true, false}) {
        SCOPED_TRACE(inMain ? "in the main file" : "in the include file");
        // Differs from the new area in tag case, group and description and has an address of its
        // own, so anything left of it would show.
        const std::string stale = "EchoArea new.echo Z \"Stale\" 2:9/9";
        // The lambda may capture by reference because the constructor calls it before returning.
        TNode node(true, [&](TNode& n) {
            if (inMain) {
                n.Files["sqafix.cfg"] = "% sqafix\n" + stale + "\nInclude sqaecho.inc\n";
            } else {
                // SqaEchoInc ends in CR LF, so the stale statement starts on a line of its own.
                n.Files["sqaecho.inc"] = std::string(SqaEchoInc) + stale + "\r\n";
            }
        });
        ASSERT_EQ(node.Add(NewEcho()).Error, "");
        node.SaveAll();
        const std::string statement = "EchoArea NEW.ECHO                      B \"New echo\" ";
        if (inMain) {
            // The new statement takes the place of the stale one, before the Include line, and is
            // not appended at the end.
            EXPECT_EQ(node.File("sqafix.cfg"),
                      "% sqafix\n" + statement + "\nInclude sqaecho.inc\n");
        } else {
            // A stale statement in the include file is removed there, and the new one goes to the
            // end of the main file.
            EXPECT_EQ(node.File("sqafix.cfg"), SqaFixCfg + statement + "\n");
            EXPECT_EQ(node.File("sqaecho.inc"), SqaEchoInc);
        }
        node.Read();
        // Empty, so the address 2:9/9 of the stale statement has not come back with the area.
        EXPECT_EQ(FindArea(node.D, "NEW.ECHO").Passive, TStringList());
        EXPECT_EQ(FindArea(node.D, "NEW.ECHO").Group, "B");
    }
}

TEST(NewArea, AppendingInsideAStatementThatContinuesInTheNextFileIsRefused) {
    // The main file ends with a statement of RU.LINUX that the include file continues.
    TNode node(false, [](TNode& n) {
        // The two lines for RU.LINUX, one in each file, are read as one statement, which gives the
        // single area checked below. A new area at the end of the main file would come between
        // them and split it.
        n.Files["squish.cfg"] = "Address 2:5020/1000\nEchoArea RU.LINUX msg/ru_linux 2:5020/52\n"
                                "Include areas.inc\n";
        n.Files["areas.inc"] = "EchoArea RU.LINUX msg/ru_linux 2:5030/1\n";
    });
    ASSERT_EQ(node.D.AreaList.size(), 1u);
    TNewAreaParams p = NewEcho();
    // SqaFix is not in use on this node, so a group or description would be refused before the
    // save is reached.
    p.Group.clear();
    p.Desc.clear();
    // Adding works; the conflict is found only when the files are about to be written.
    ASSERT_EQ(node.Add(p).Error, "");
    const std::string before = node.File("squish.cfg");
    node.Host.Answers = {true};
    // A failed save writes neither file and keeps the area as changed, so the user can pick
    // another file and save again.
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Failed);
    ASSERT_EQ(node.Host.Errors.size(), 1u);
    EXPECT_THAT(node.Host.Errors[0], HasSubstr("new area NEW.ECHO"));
    EXPECT_THAT(node.Host.Errors[0], HasSubstr("choose another file"));
    EXPECT_EQ(node.File("squish.cfg"), before);
    EXPECT_EQ(node.File("areas.inc"), "EchoArea RU.LINUX msg/ru_linux 2:5030/1\n");
    EXPECT_EQ(ChangedAreaCount(node.D), 1u);
    // In the include file it can go.
    node.D.AreaList.back()->NewFile = node.Dir.File("areas.inc");
    // The scripted host keeps its messages, so those of the failed save are cleared before the
    // next try.
    node.Host.Errors.clear();
    node.Host.Answers = {true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    node.Read();
    // RU.LINUX still has the links of both its lines, so its statement was not broken up.
    EXPECT_EQ(FindArea(node.D, "RU.LINUX").Links, TStringList({"2:5020/52", "2:5030/1"}));
    EXPECT_EQ(FindArea(node.D, "NEW.ECHO").Links, TStringList({"2:5020/52", "2:5030/1"}));
}

TEST(NewArea, FileLeftOutOfTheSetIsReportedAndTheAreaStaysChanged) {
    TNode node(false);
    TNewAreaParams p = NewEcho();
    p.Group.clear();
    p.Desc.clear();
    // Part of the set at this moment, because squish.cfg still includes it; that is why the
    // request is taken.
    p.File = node.Dir.File("areas.inc");
    ASSERT_EQ(node.Add(p).Error, "");
    // The include line goes before the save.
    node.Dir.Write("squish.cfg", "Address 2:5020/1000\nEchoArea RU.LINUX msg/ru_linux 2:5020/52\n");
    node.Host.Answers = {true};
    // The save itself succeeds, since the missing file concerns this one area. The set is worked
    // out again from the files on disk, so the removed Include line is noticed.
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    ASSERT_EQ(node.Host.Errors.size(), 1u);
    EXPECT_THAT(node.Host.Errors[0], HasSubstr("NEW.ECHO: its file"));
    EXPECT_THAT(node.Host.Errors[0], HasSubstr("no longer part of the set"));
    // Its statement was written nowhere, so the area must not be taken for saved.
    EXPECT_EQ(FindArea(node.D, "NEW.ECHO").Changed, 1);
}

TEST(DeleteAreas, StatementsLeftOutOfBothSetsWholeAndNothingElseChanges) {
    TNode node;
    // Found by a tag in lower case. The two lines of OLD.ECHO make one area, hence one pointer.
    std::vector<TArea*> old = AreasOfTag(node.D, "old.echo");
    ASSERT_EQ(old.size(), 1u);
    const TEditResult r = DeleteAreas(node.D, node.Settings, old);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Touched, 1u);
    EXPECT_EQ(node.Tags(), std::vector<std::string>(
                               {"RU.LINUX", "KEEP.ECHO", "LOCAL.TALK", "NETMAIL", "LOCAL.FILES"}));
    EXPECT_EQ(node.D.ViewList.size(), 5u);
    // The area has left AreaList but still counts as a change until its statements are gone from
    // the files.
    EXPECT_EQ(ChangedAreaCount(node.D), 1u);
    // Show changed shows it, and no edit reaches it there.
    ASSERT_TRUE(ShowChanged(node.D));
    ASSERT_EQ(node.D.ViewList.size(), 1u);
    // The row points to an area kept in DeletedAreas, so it can be shown until the save.
    EXPECT_EQ(node.D.ViewList[0]->Name, "OLD.ECHO");
    EXPECT_EQ(node.D.ViewList[0]->Deleted, 1);
    // The mark makes the deleted area a candidate for the edits below, so it is the deletion and
    // not a missing mark that keeps them away.
    MarkAll(node.D);
    TSetFlagsValues values;
    values.HideMsgs = TChoiceValue{true, TFlagChoice::On};
    // Two ways of applying the same values: this one passes over the deleted area and touches
    // nothing, the next one answers with an error.
    EXPECT_EQ(ApplySetFlags(node.D, node.Settings, values, true, 0).Touched, 0u);
    EXPECT_THAT(ApplySetFlags(node.D, node.Settings, values, false, 0).Error,
                HasSubstr("is deleted"));
    TGroupLinkParams link;
    link.Text = "2:5020/5";
    EXPECT_EQ(ApplyGroupLinks(node.D, node.Settings, link).Touched, 0u);
    // The counts alone could be wrong, so the fields are checked too: the flag is still off and
    // there are still two links, not three.
    EXPECT_EQ(node.D.ViewList[0]->Flags.HideMsgs, 0);
    EXPECT_EQ(node.D.ViewList[0]->Links.size(), 2u);

    node.SaveAll();
    // Both lines of the statement are gone, while the comment between them belongs to no area and
    // stays.
    EXPECT_EQ(node.File("squish.cfg"), "; node\n"
                                       "Address 2:5020/1000 2:5020/1000.1\n"
                                       "EchoArea RU.LINUX   msg/ru_linux  -$m100 2:5020/52\n"
                                       "; between the lines of one statement\n"
                                       "EchoArea KEEP.ECHO  msg/Keep      -$ 2:5020/52\n"
                                       "Include areas.inc\n");
    EXPECT_EQ(node.File("areas.inc"), AreasInc);
    // Both statements of its tag go, the one in the include file written in lower case too.
    EXPECT_EQ(node.File("sqafix.cfg"), "% sqafix\n"
                                       "EchoArea RU.LINUX A \"Linux\"\n"
                                       "Include sqaecho.inc\n");
    EXPECT_EQ(node.File("sqaecho.inc"), "EchoArea KEEP.ECHO A \"Keep\"\r\n");
    // Saved, it is gone for good.
    EXPECT_EQ(ChangedAreaCount(node.D), 0u);
    EXPECT_TRUE(node.D.DeletedAreas.empty());
    // The view held nothing but the deleted area, which the save has freed. It must be filled
    // again with the remaining five, or it would keep a pointer to nothing.
    EXPECT_EQ(node.D.ViewList.size(), 5u);
}

TEST(DeleteAreas, OfTwoAreasOfOneTagOnlyTheOneDeletedGoes) {
    // Two areas DUP with another between them.
    const auto files = [](bool sqafix) {
        // Captures sqafix by value, because the inner lambda runs after the call of the outer one
        // has ended.
        return [sqafix](TNode& n) {
            // Lines of one tag that follow each other are one area, so this gives DUP, MID and a
            // second DUP with two links. MID is what keeps the two apart.
            n.Files["squish.cfg"] = "Address 2:5020/1000\n"
                                    "EchoArea DUP msg/dup1 2:5020/1\n"
                                    "EchoArea MID msg/mid 2:5020/2\n"
                                    "EchoArea DUP msg/dup2 2:5020/3\n"
                                    "EchoArea DUP msg/dup2 2:5020/4\n";
            // The main file includes nothing here, so the default contents are emptied.
            n.Files["areas.inc"] = "";
            if (sqafix) {
                n.Files["sqafix.cfg"] = "EchoArea DUP G \"Dup\"\nEchoArea MID G\n";
                n.Files["sqaecho.inc"] = "";
            }
        };
    };
    {
        SCOPED_TRACE("without SqaFix");
        TNode node(false, files(false));
        ASSERT_EQ(node.Tags(), std::vector<std::string>({"DUP", "MID", "DUP"}));
        // MID cannot go: the two DUP would become one area.
        const TEditResult refused = DeleteAreas(node.D, node.Settings, {node.D.AreaList[1].get()});
        // Without MID the lines of both DUP would follow each other and be read as one area at the
        // next reading. The refusal leaves all three in place.
        EXPECT_THAT(refused.Error, HasSubstr("the two areas DUP"));
        EXPECT_EQ(node.Tags(), std::vector<std::string>({"DUP", "MID", "DUP"}));
        EXPECT_EQ(ChangedAreaCount(node.D), 0u);

        ASSERT_EQ(DeleteAreas(node.D, node.Settings, {node.D.AreaList[0].get()}).Error, "");
        // A Squish save twice: the second DUP stays.
        for (int i = 0; i < 2; ++i) {
            node.Host.Answers = {true};
            // The first save uses up the deletion. If it were still pending, the second save could
            // take the remaining DUP, which has the same tag.
            EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host),
                      i == 0 ? TSaveResult::Saved : TSaveResult::NothingToSave);
        }
        EXPECT_EQ(node.File("squish.cfg"), "Address 2:5020/1000\n"
                                           "EchoArea MID msg/mid 2:5020/2\n"
                                           "EchoArea DUP msg/dup2 2:5020/3\n"
                                           "EchoArea DUP msg/dup2 2:5020/4\n");
        node.Read();
        EXPECT_EQ(node.Tags(), std::vector<std::string>({"MID", "DUP"}));
        // These are the links of the second DUP, so the right one of the two was kept.
        EXPECT_EQ(FindArea(node.D, "DUP").Links, TStringList({"2:5020/3", "2:5020/4"}));
    }
    {
        SCOPED_TRACE("with SqaFix");
        TNode node(true, files(true));
        // The first DUP holds the SqaFix statement, which would pass to the second.
        const TEditResult refused = DeleteAreas(node.D, node.Settings, {node.D.AreaList[0].get()});
        // One SqaFix statement serves the whole tag, so deleting the first DUP alone would hand
        // its group and description to the other.
        EXPECT_THAT(refused.Error, HasSubstr("Delete every area of the tag together"));
        EXPECT_EQ(ChangedAreaCount(node.D), 0u);
        // The second may go; the statement stays with the first, saved in either order and
        // each twice.
        ASSERT_EQ(DeleteAreas(node.D, node.Settings, {node.D.AreaList[2].get()}).Error, "");
        // Both saves report Saved, since the deletion still waits for the Squish configuration.
        // Neither may remove the statement, which belongs to the DUP that stays.
        for (int i = 0; i < 2; ++i) {
            node.Host.Answers = {true};
            EXPECT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
        }
        for (int i = 0; i < 2; ++i) {
            node.Host.Answers = {true};
            // Squish is the last to be saved, so the first round completes the deletion and the
            // second finds nothing to do.
            EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host),
                      i == 0 ? TSaveResult::Saved : TSaveResult::NothingToSave);
        }
        EXPECT_EQ(node.File("squish.cfg"), "Address 2:5020/1000\n"
                                           "EchoArea DUP msg/dup1 2:5020/1\n"
                                           "EchoArea MID msg/mid 2:5020/2\n");
        EXPECT_EQ(node.File("sqafix.cfg"), "EchoArea DUP G \"Dup\"\nEchoArea MID G\n");
        // Every area of the tag together may go, and the statement with them.
        node.Read();
        // With both areas of the tag given together, no area is left for the statement to pass to,
        // and the refusal above does not apply.
        ASSERT_EQ(DeleteAreas(node.D, node.Settings, AreasOfTag(node.D, "dup")).Error, "");
        node.SaveAll();
        EXPECT_EQ(node.File("sqafix.cfg"), "EchoArea MID G\n");
    }
}

TEST(DeleteAreas, NewAreaNotSavedYetIsDroppedWithNothingToSave) {
    TNode node;
    const TAddAreaResult r = node.Add(NewEcho());
    ASSERT_EQ(r.Error, "");
    // No file has a statement of this area yet, so it is dropped at once and not kept for a save.
    // r.Area must not be used after this.
    ASSERT_EQ(DeleteAreas(node.D, node.Settings, {r.Area}).Error, "");
    EXPECT_EQ(ChangedAreaCount(node.D), 0u);
    EXPECT_TRUE(node.D.DeletedAreas.empty());
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::NothingToSave);
    // With nothing to save, the user is not even asked.
    EXPECT_TRUE(node.Host.Questions.empty());
}

TEST(DeleteAreas, NewAreaSavedToOneConfigurationIsTakenOutOfIt) {
    TNode node;
    const TAddAreaResult r = node.Add(NewEcho());
    ASSERT_EQ(r.Error, "");
    node.Host.Answers = {true};
    EXPECT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    // Makes sure that the statement was really written; otherwise the comparison at the end would
    // prove nothing.
    ASSERT_NE(node.File("sqafix.cfg"), SqaFixCfg);
    // Deleted before the Squish save: the SqaFix statement must go again, and the Squish set
    // never gets one.
    ASSERT_EQ(DeleteAreas(node.D, node.Settings, {r.Area}).Error, "");
    // Unlike an area never saved, this one must be remembered as deleted, because sqafix.cfg still
    // names it.
    EXPECT_EQ(ChangedAreaCount(node.D), 1u);
    node.SaveAll();
    // Both main files are back to their first contents, byte for byte, with no blank line or other
    // trace of the area.
    EXPECT_EQ(node.File("squish.cfg"), SquishCfg);
    EXPECT_EQ(node.File("sqafix.cfg"), SqaFixCfg);
}

TEST(DeleteAreas, DeletedTagAddedAgainGetsItsNewStatements) {
    TNode node;
    ASSERT_EQ(DeleteAreas(node.D, node.Settings, AreasOfTag(node.D, "OLD.ECHO")).Error, "");
    TNewAreaParams p = NewEcho();
    p.Tag = "OLD.ECHO";
    // Accepted because a deleted area no longer holds its path or its tag, even before the
    // deletion is saved.
    p.Path = "msg/old_echo"; // the old message base, no longer another area's
    ASSERT_EQ(node.Add(p).Error, "");
    // Deletion and addition of the same tag go out in one save, so removing the old statements
    // must not take the new ones with them.
    node.SaveAll();
    node.Read();
    EXPECT_EQ(AreasOfTag(node.D, "OLD.ECHO").size(), 1u);
    const TArea& echo = FindArea(node.D, "OLD.ECHO");
    EXPECT_EQ(echo.Links, TStringList({"2:5020/52", "2:5030/1"}));
    // The group was A before, so this value comes from the new statement.
    EXPECT_EQ(echo.Group, "B");
    EXPECT_EQ(echo.Passive, TStringList());
    // The old statement in the include file is removed and not rewritten there; with it goes the
    // address 2:5020/99.
    EXPECT_EQ(node.File("sqaecho.inc"), "EchoArea KEEP.ECHO A \"Keep\"\r\n");
}
