// morvane-cli area add, delete and import end to end: the executable on copies of the fixture
// node, its files compared with what the core writes for the same request.
#include "cliutil.h"

#include "edits/echolist.h"
#include "edits/newarea.h"
#include "platform/codepage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::HasSubstr;

namespace {

// A private copy of the fixture folder for each object, so a save in one test leaves nothing
// behind for another. Dir, being a member, exists before the constructor's body runs, and
// CopyFixture needs its folder to be there.
struct TNode {
    TNode() { CopyFixture("node", Dir.Path() + "/."); }
    std::string Path() const { return Dir.Path(); }
    TTempDir Dir;
};

// The save's lines for the files of the node whose bytes differ between two snapshots, in the
// order the sets are written (a file that keeps its bytes is neither written nor backed up).
std::string WroteLines(const TSnapshot& before, const TSnapshot& after, bool sqaFix) {
    std::string lines;
    for (const char* name : {"squish.cfg", "areas.cfg", "sqafix.cfg"}) {
        const std::string file = name;
        if (file == "sqafix.cfg" && !sqaFix) {
            continue;
        }
        const auto was = before.find(file);
        const auto now = after.find(file);
        if (was != before.end() && now != after.end() && was->second != now->second) {
            // Cuts the four characters of ".cfg" for the name of the backup: squish.cfg gives
            // "wrote squish.cfg (backup squish.mv)".
            lines += "wrote " + file + " (backup " + file.substr(0, file.size() - 4) + ".mv)\n";
        }
    }
    return lines;
}

const char* const ParmaSettings = "[Files]\r\nSquishConfig=squish.cfg\r\nSqaFixPresent=1\r\n"
                                  "ParmaTosserCompatible=1\r\nSqaFixConfig=sqafix.cfg\r\n";

// RU.NEW.ONE with this template is expected to give /var/spool/fido/ru.new.one, so the tag goes
// into the path in lower case.
const char* const TemplateSettings = "[Files]\r\nSquishConfig=squish.cfg\r\nSqaFixPresent=1\r\n"
                                     "SqaFixConfig=sqafix.cfg\r\n"
                                     "AreaPathTemplate=/var/spool/fido/%t\r\n";

// The command line passes a description as UTF-8, while the core's parameters hold ANSI text; the
// core call must be given the converted text for the two copies to agree.
std::string Ansi(const std::string& utf8) {
    return TCodePages().Utf8ToAnsi(utf8);
}

// One request run through the tool on one copy and through the core on another: the files
// must come out the same, and the tool must say what it did.
struct TAreaCase {
    const char* Label;
    std::vector<std::string> Args;
    // Makes the request on the loaded node in memory only. ExpectSameAsCore calls SaveAll
    // afterwards, so the function must not save by itself.
    std::function<void(TCoreNode&)> Core;
    std::string Said; // standard output before the save's lines
    size_t Changed;
    const char* Settings = nullptr;
    const char* ListFile = nullptr; // x.na in both copies
};

// Checks the tool in two ways: its output against Said and the lines worked out from its own
// snapshots, then its files against the core's copy, byte for byte. The request has to change at
// least one file, or the comparison of before and after fails; a request without effect needs a
// test of its own.
void ExpectSameAsCore(const TAreaCase& c) {
    SCOPED_TRACE(c.Label);
    TNode viaCli, viaCore;
    // Both copies get the same extra files before the first snapshot, so these count neither as
    // changes by the tool nor as differences between the copies.
    for (TNode* node : {&viaCli, &viaCore}) {
        if (c.Settings) {
            node->Dir.Write("mvsetup.ini", c.Settings);
        }
        if (c.ListFile) {
            node->Dir.Write("x.na", c.ListFile);
        }
    }
    const TSnapshot before = Snapshot(viaCli.Path());
    // Standard input is /dev/null here, so the arguments must carry --yes or -y for the save to go
    // ahead.
    const TCliRun run = RunCliIn(viaCli.Path(), c.Args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    bool sqaFix = false;
    {
        // Moves the working directory of the whole test process until the destructor sets it back
        // at the end of the block. The answer about SqaFix is copied out because WroteLines needs
        // it after that.
        TCoreNode core(viaCore.Path());
        sqaFix = core.Settings.SqaFixInUse();
        // A failed ASSERT inside Core leaves only that function, so SaveAll still runs and the
        // comparisons below may add failures that merely follow from the first.
        c.Core(core);
        core.SaveAll();
    }
    const TSnapshot after = Snapshot(viaCli.Path());
    const std::string wrote = WroteLines(before, after, sqaFix);
    EXPECT_EQ(run.Out, c.Said + wrote + std::to_string(c.Changed) +
                           (c.Changed == 1 ? " area changed\n" : " areas changed\n"));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Snapshot(viaCore.Path()));
}

// Adds in memory and leaves the saving to ExpectSameAsCore. The check sits in a function returning
// void because ASSERT_EQ leaves by a plain return.
void Add(TCoreNode& n, const TNewAreaParams& p) {
    const TAddAreaResult r = AddNewArea(n.D, n.Settings, p, SquishSetFiles(n.Settings));
    ASSERT_EQ(r.Error, "");
}

} // namespace

// Each case pairs a command line with the parameters it should turn into, so an option passed on
// wrongly shows as a byte difference. Fields of p that a case leaves alone keep their defaults and
// stand for options not given.
TEST(CliArea, AddWritesWhatTheCoreWritersWrite) {
    const TAreaCase cases[] = {
        {"an echo with its links, option words, group and description, in the include file",
         {"area", "add", "su.new", "--path", "/var/spool/fido/sunew", "--flags", "-$m500 -h",
          "--link", "2:5020/10", "--link", "2:5030/1", "--group", "SU", "--desc", "Новая эха",
          "--file", "areas.cfg", "--yes"},
         [](TCoreNode& n) {
             TNewAreaParams p;
             // Lower case on both sides, while the expected line says SU.NEW: the code under test
             // puts the tag into upper case, not the caller.
             p.Tag = "su.new";
             p.Path = "/var/spool/fido/sunew";
             p.OptionWords = "-$m500 -h";
             p.Links = {"2:5020/10", "2:5030/1"};
             p.Group = "SU";
             p.Desc = Ansi("Новая эха");
             p.File = "areas.cfg";
             Add(n, p);
         },
         "new area SU.NEW (/var/spool/fido/sunew) at the end of areas.cfg\n",
         1},
        {"a NetArea in the main file: no SqaFix statement",
         {"-y", "area", "add", "NETMAIL2", "--type", "mail", "--path", "/var/spool/fido/nm2",
          "--flags=-f"},
         [](TCoreNode& n) {
             TNewAreaParams p;
             // The cases without --type leave AreaType at its default. No group is given either,
             // which a NetArea may do; for an echo the refusals test expects "needs a SqaFix
             // group".
             p.AreaType = atNetArea;
             p.Tag = "NETMAIL2";
             p.Path = "/var/spool/fido/nm2";
             p.OptionWords = "-f";
             Add(n, p);
         },
         "new area NETMAIL2 (/var/spool/fido/nm2) at the end of squish.cfg\n",
         1},
        {"ParmaTosser mode: group and description in the Squish statement",
         {"area", "add", "LOCAL.NEW", "--path", "/var/spool/fido/locnew", "--flags", "-$",
          "--group", "loc", "--desc", "Местная", "-y"},
         [](TCoreNode& n) {
             TNewAreaParams p;
             p.Tag = "LOCAL.NEW";
             p.Path = "/var/spool/fido/locnew";
             p.OptionWords = "-$";
             p.Group = "loc";
             p.Desc = Ansi("Местная");
             Add(n, p);
         },
         "new area LOCAL.NEW (/var/spool/fido/locnew) at the end of squish.cfg\n",
         1,
         ParmaSettings},
        {"the path made from the settings' template",
         {"area", "add", "RU.NEW.ONE", "--group", "ru", "-y"},
         [](TCoreNode& n) {
             TNewAreaParams p;
             p.Tag = "RU.NEW.ONE";
             // Written out instead of left to the core, so that the tool's expansion of the
             // template is measured against a fixed path.
             p.Path = "/var/spool/fido/ru.new.one";
             p.Group = "ru";
             Add(n, p);
         },
         "new area RU.NEW.ONE (/var/spool/fido/ru.new.one) at the end of squish.cfg\n",
         1,
         TemplateSettings},
    };
    for (const TAreaCase& c : cases) {
        ExpectSameAsCore(c);
    }
}

// The first half compares with the core, the second looks into the files directly, so that a
// deletion missed by the tool and the core alike would still be noticed.
TEST(CliArea, DeleteLeavesOutEveryAreaOfEachTagAndTheBasesStay) {
    ExpectSameAsCore({"two tags, in two files, one written in lower case",
                      {"area", "delete", "r50.sysop", "SU.FILES", "--yes"},
                      [](TCoreNode& n) {
                          // The areas of both tags go into one DeleteAreas call, as the tool gets
                          // both tags in one command. A size of 2 means one area for each tag.
                          std::vector<TArea*> areas = AreasOfTag(n.D, "R50.SYSOP");
                          for (TArea* a : AreasOfTag(n.D, "SU.FILES")) {
                              areas.push_back(a);
                          }
                          ASSERT_EQ(areas.size(), 2u);
                          ASSERT_EQ(DeleteAreas(n.D, n.Settings, areas).Error, "");
                      },
                      "area R50.SYSOP deleted (message base /var/spool/fido/r50sysop)\n"
                      "area SU.FILES deleted (message base /var/spool/fido/sufiles)\n"
                      "The message bases on disk are not touched.\n",
                      2});
    // The tosser and the area manager see neither area again.
    TNode node;
    ASSERT_EQ(RunCliIn(node.Path(), {"area", "delete", "R50.SYSOP", "-y"}).Code, 0);
    const std::string squish = ReadFileBytes(node.Dir.File("squish.cfg"));
    const std::string sqafix = ReadFileBytes(node.Dir.File("sqafix.cfg"));
    EXPECT_EQ(squish.find("R50.SYSOP"), std::string::npos);
    EXPECT_EQ(sqafix.find("R50.SYSOP"), std::string::npos);
    // Makes sure that a neighbour stays; an emptied squish.cfg would pass the two searches above.
    EXPECT_THAT(squish, HasSubstr("EchoArea LOCAL.TALK"));
}

TEST(CliArea, ImportAddsTheNewTagsAndCountsThePresentOnes) {
    // R50.SYSOP and SU.FILES, the latter in lower case here, are in the fixture already;
    // SU.NEW.ONE and SU.NEW.TWO are new. Hence "2 new areas, 2 already present", the comment line
    // counting as no tag.
    const char* const list = "; from the uplink\r\n"
                             "R50.SYSOP    R50 sysops\r\n"
                             "SU.NEW.ONE   First new one\r\n"
                             "su.files     Files, newly described\r\n"
                             "SU.NEW.TWO\r\n";
    ExpectSameAsCore({"new tags only",
                      {"area", "import", "x.na", "--path-template", "/var/spool/fido/%t", "--group",
                       "SU", "--link", "2:5020/10", "--flags", "-$m300", "-y"},
                      [list](TCoreNode& n) {
                          TImportParams p;
                          p.PathTemplate = "/var/spool/fido/%t";
                          p.Group = "SU";
                          p.Links = {"2:5020/10"};
                          p.OptionWords = "-$m300";
                          const TImportResult r =
                              ImportEchoList(n.D, n.Settings, ParseEchoList(list, "x.na"), p,
                                             SquishSetFiles(n.Settings));
                          ASSERT_EQ(r.Error, "");
                      },
                      "2 new areas, 2 already present\n",
                      2,
                      nullptr,
                      list});
    ExpectSameAsCore({"descriptions of present tags updated, the template from the settings",
                      {"area", "import", "x.na", "--group", "SU", "--update-desc", "-y"},
                      [list](TCoreNode& n) {
                          TImportParams p;
                          // The command line names no template and the tool takes it from
                          // TemplateSettings, whereas the core call is given it outright. Two new
                          // areas and two new descriptions make the 4 changed areas.
                          p.PathTemplate = "/var/spool/fido/%t";
                          p.Group = "SU";
                          p.UpdateDesc = true;
                          const TImportResult r =
                              ImportEchoList(n.D, n.Settings, ParseEchoList(list, "x.na"), p,
                                             SquishSetFiles(n.Settings));
                          ASSERT_EQ(r.Error, "");
                      },
                      "2 new areas, 2 already present, 2 descriptions updated\n",
                      4,
                      TemplateSettings,
                      list});
    // A description that repeats the present one changes nothing of that area.
    TNode node;
    // Repeats the description SU.FILES has in the fixture. ExpectSameAsCore cannot be used, as it
    // demands a change; the exact output shows instead that no file was written and no description
    // counted.
    node.Dir.Write("x.na", "SU.FILES Files\r\n");
    const TCliRun run = RunCliIn(node.Path(), {"area", "import", "x.na", "--path-template",
                                               "/var/spool/fido/%t", "--update-desc", "-y"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "0 new areas, 1 already present\n0 areas changed\n");
}

// Each case gets a fresh copy and must leave its bytes alone. Exit code 1 stands for a request
// that is refused, 2 for a list that cannot be read.
TEST(CliArea, RefusalsNameTheReasonAndWriteNothing) {
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        const char* Message;
    };
    // Nearly all cases carry -y, so the refusal cannot come from a missing answer, for which the
    // tool exits with 3. Some break more than one rule, such as "/x y" without a group; the
    // message then fixes one reason that must be named.
    const TCase cases[] = {
        {{"area", "add", "Ru.Chat", "--path", "/x", "-y"}, 1, "An area RU.CHAT already exists"},
        {{"area", "add", "NEW", "--path", "/var/spool/fido/local", "-y", "--group", "G"},
         1,
         "message base of the area LOCAL.TALK"},
        {{"area", "add", "NEW", "--path", "/x y", "-y"}, 1, "holds a blank"},
        {{"area", "add", "NEW;1", "--path", "/x", "-y"}, 1, "holds a ';'"},
        {{"area", "add", "NEW", "--path", "/x", "--link", "5020/1", "-y"},
         1,
         "The link \"5020/1\" is no full address"},
        {{"area", "add", "NEW", "--path", "/x", "-y"}, 1, "needs a SqaFix group"},
        {{"area", "add", "NEW", "--path", "/x", "--group", "A B", "-y"}, 1, "holds a blank"},
        {{"--no-sqafix", "area", "add", "NEW", "--path", "/x", "--desc", "d", "-y"},
         1,
         "written nowhere"},
        {{"area", "add", "NEW", "--path", "/x", "--group", "G", "--file", "other.cfg", "-y"},
         1,
         "other.cfg is not a file of the Squish configuration"},
        {{"area", "add", "NEW", "--group", "G", "-y"}, 1, "the settings hold no AreaPathTemplate"},
        {{"area", "add", "NEW", "--path", "/x", "--type", "news", "-y"}, 1, "--type: 'news'"},
        {{"area", "add", "NEW", "--path", "/x", "--flags", "-$mmany", "-y"},
         1,
         "not a decimal number"},
        {{"area", "delete", "R50.SYSOP", "NO.SUCH", "-y"}, 1, "there is no area NO.SUCH"},
        {{"area", "import", "x.na", "-y"}, 1, "--path-template is needed"},
        {{"area", "import", "x.na", "--path-template", "/msg/all", "-y"}, 1, "neither %t nor %T"},
        {{"area", "import", "x.na", "--path-template", "/m/%t", "--group", "G", "-y"},
         1,
         "x.na:2: The tag \"BAD\"TAG\" holds a double quote"},
        {{"area", "import", "none.na", "--path-template", "/m/%t", "-y"},
         2,
         "none.na: cannot read"},
        {{"area", "remove", "X"}, 1, "'remove' is no area operation"},
        {{"area"}, 1, "A subcommand is required"},
    };
    for (const TCase& c : cases) {
        std::string label;
        for (const std::string& a : c.Args) {
            label += a + " ";
        }
        SCOPED_TRACE(label);
        TNode node;
        node.Dir.Write("x.na", "GOOD.ONE fine\r\nBAD\"TAG quoted\r\n");
        const TSnapshot before = Snapshot(node.Path());
        const TCliRun run = RunCliIn(node.Path(), c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_THAT(run.Err, HasSubstr(c.Message));
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
}

TEST(CliArea, FollowsTheGlobalOptionsOfSaving) {
    const std::vector<std::string> add = {"area",           "add",     "NEW.ECHO", "--path",
                                          "/var/spool/new", "--group", "G"};
    {
        SCOPED_TRACE("--dry-run --diff: the diff of both files, nothing written");
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        std::vector<std::string> args = add;
        args.insert(args.end(), {"--dry-run", "--diff"});
        const TCliRun run = RunCliIn(node.Path(), args);
        EXPECT_EQ(run.Code, 0) << run.Err;
        // The two expected lines come from different files: the one with the path from squish.cfg,
        // the one with the group G from sqafix.cfg. The blanks between the columns are part of the
        // check.
        EXPECT_THAT(run.Out, HasSubstr("+EchoArea NEW.ECHO                      /var/spool/new  "));
        EXPECT_THAT(run.Out, HasSubstr("+EchoArea NEW.ECHO                      G \r\n"));
        EXPECT_THAT(run.Out, HasSubstr("1 area changed (dry run: nothing written)"));
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
    {
        SCOPED_TRACE("no --yes and no terminal: nothing written, exit 3");
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        const TCliRun run = RunCliIn(node.Path(), {"area", "delete", "RU.CHAT"});
        EXPECT_EQ(run.Code, 3);
        EXPECT_THAT(run.Err, HasSubstr("--yes"));
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
    if (TerminalAvailable()) {
        SCOPED_TRACE("on a terminal both questions are asked");
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        // One No for each question. Both questions must show up, so a No to the first may not cut
        // off the second.
        const TCliRun run = RunCliIn(node.Path(), add, std::string("n\nn\n"));
        EXPECT_EQ(run.Code, 3);
        EXPECT_THAT(run.Err, HasSubstr("Save Squish Config with all changes?"));
        EXPECT_THAT(run.Err, HasSubstr("Save SqaFix Config with all changes?"));
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
    {
        SCOPED_TRACE("--settings and --squish name the files");
        TNode node;
        // Names a Squish configuration that is not in the node, so the run succeeds only if
        // --squish takes precedence over the settings file.
        node.Dir.Write("other.ini", "[Files]\r\nSquishConfig=nonexistent.cfg\r\n");
        std::vector<std::string> args = {"--settings", "other.ini", "--squish", "squish.cfg",
                                         "--no-sqafix"};
        args.insert(args.end(), {"area", "add", "NEW.ECHO", "--path", "/var/spool/new", "-y"});
        const TCliRun run = RunCliIn(node.Path(), args);
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_THAT(ReadFileBytes(node.Dir.File("squish.cfg")), HasSubstr("NEW.ECHO"));
        EXPECT_THAT(ReadFileBytes(node.Dir.File("sqafix.cfg")), ::testing::Not(HasSubstr("NEW")));
    }
}

// Looks for fragments only, so the text around them may be reworded; the blanks inside "area
// adds" are part of the check.
TEST(CliArea, HelpExplainsTheOperations) {
    TNode node;
    const TCliRun main = RunCliIn(node.Path(), {"--help"});
    EXPECT_THAT(main.Out, HasSubstr("area    adds an area, deletes areas or imports an echolist"));
    const TCliRun help = RunCliIn(node.Path(), {"area", "--help"});
    EXPECT_EQ(help.Code, 0);
    for (const char* text :
         {"area add TAG --path PATH", "area delete TAG...", "area import FILE.na",
          "--path-template TEMPLATE", "--update-desc", "message bases on disk", "%t is the tag",
          "--flags=\"-$ -$m500 -h\"", "An import is refused as a whole"}) {
        EXPECT_THAT(help.Out, HasSubstr(text));
    }
    const TCliRun add = RunCliIn(node.Path(), {"area", "add", "--help"});
    for (const char* text :
         {"--path", "--type", "--link", "--flags", "--group", "--desc", "--file"}) {
        EXPECT_THAT(add.Out, HasSubstr(text));
    }
}
