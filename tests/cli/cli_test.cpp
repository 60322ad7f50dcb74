// morvane-cli end to end: the executable on fixture nodes in temporary folders.
#include "cliutil.h"

#include "edits/flags.h"
#include "edits/links.h"
#include "platform/codepage.h"
#include "schemes/mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A fresh copy of the node fixture.
struct TNode {
    // Dir is declared below but is initialised before this body runs, so its path is ready for the
    // copy.
    TNode() { CopyFixture("node", Dir.Path() + "/."); }
    std::string Path() const { return Dir.Path(); }
    TTempDir Dir;
};

// Copies each argument into a string of its own, so the vector does not depend on the pointers
// once the call is over. A c_str() of a temporary may therefore be passed.
std::vector<std::string> Words(std::initializer_list<const char*> args) {
    return std::vector<std::string>(args.begin(), args.end());
}

// The names "list --format tsv --columns Name" prints for the selection args.
std::vector<std::string> SelectedNames(const std::string& dir, std::vector<std::string> args) {
    // Cuts the output at its newlines, beginning with the one that ends the head. For
    // "Name\nDUPES\n" pos is 4 and end is 10, which gives the five characters of "DUPES"; then pos
    // + 1 is 11, the size, and the loop stops. A last line without a newline would still be taken
    // whole, because end is then npos and both substr and the loop condition allow for it.
    std::vector<std::string> cmd{"list", "--format", "tsv", "--columns", "Name"};
    cmd.insert(cmd.end(), args.begin(), args.end());
    const TCliRun run = RunCliIn(dir, cmd);
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one. After a failed run the names are still collected, and the
    // caller's comparison fails as well.
    EXPECT_EQ(run.Code, 0) << run.Err;
    std::vector<std::string> names;
    size_t pos = run.Out.find('\n'); // past the head
    while (pos != std::string::npos && pos + 1 < run.Out.size()) {
        const size_t end = run.Out.find('\n', pos + 1);
        names.push_back(run.Out.substr(pos + 1, end - pos - 1));
        pos = end;
    }
    return names;
}

// A save of R50.SYSOP: areas.cfg holds no changed area and is neither written nor backed up.
const char* const SavedAllOut = "wrote squish.cfg (backup squish.mv)\n"
                                "wrote sqafix.cfg (backup sqafix.mv)\n";

} // namespace

// Runs one listing for each row against a single copy of the node, which can be shared because
// list changes no file. The names are compared as vectors, so a row also fixes the order in which
// areas come out: the order of the configuration, not that of the alphabet.
TEST(CliSelection, EachCriterionFamilySelectsTheAreasItNames) {
    TNode node;
    // The areas of the fixture in file order. The expected lists below are parts of this one in
    // the same order, so an area added to the fixture has to be added here and in each row whose
    // criterion it meets.
    const std::vector<std::string> all{"NETMAIL",    "BAD_MSGS", "DUPES",    "R50.SYSOP",
                                       "LOCAL.TALK", "RU.CHAT",  "SU.FILES", "EMPTY.ECHO"};
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> Names;
    };
    // The rows lean on the values of the fixture. The link counts are 3 for R50.SYSOP, 2 for
    // RU.CHAT and SU.FILES, 1 for LOCAL.TALK and 0 for the other four, so "gt 1" gives three areas
    // and "ne 2" gives six. A keep number that an area does not have compares as -1, which is why
    // "eq -1" finds areas that are listed with "---". Flags such as visible and rescan have a
    // third state, neither on nor off, and an area in that state is found by neither value.
    const TCase cases[] = {
        {{}, all},
        {{"--name", "r50.*"}, {"R50.SYSOP"}}, // letter case ignored
        {{"--name", "*CHAT"}, {"RU.CHAT"}},
        {{"--type", "mail"}, {"NETMAIL"}},
        {{"--type", "dupe"}, {"DUPES"}},
        {{"--type", "bad"}, {"BAD_MSGS"}},
        {{"--type", "echo"}, {"R50.SYSOP", "LOCAL.TALK", "RU.CHAT", "SU.FILES", "EMPTY.ECHO"}},
        {{"--aka", "*.1"}, {"RU.CHAT"}},
        {{"--group", "ru"}, {"RU.CHAT"}},
        {{"--group", "RU"}, {}}, // letter case significant
        {{"--desc", "*r50*"}, {"R50.SYSOP"}},
        {{"--desc", "\"Болт*"}, {"RU.CHAT"}}, // UTF-8 to the ANSI page
        {{"--links", "gt", "1"}, {"R50.SYSOP", "RU.CHAT", "SU.FILES"}},
        {{"--links", "eq", "0"}, {"NETMAIL", "BAD_MSGS", "DUPES", "EMPTY.ECHO"}},
        {{"--links", "lt", "2"}, {"NETMAIL", "BAD_MSGS", "DUPES", "LOCAL.TALK", "EMPTY.ECHO"}},
        {{"--links", "ne", "2"},
         {"NETMAIL", "BAD_MSGS", "DUPES", "R50.SYSOP", "LOCAL.TALK", "EMPTY.ECHO"}},
        {{"--read-only", "eq", "1"}, {"R50.SYSOP"}},
        {{"--seen-by", "gt", "0"}, {"RU.CHAT"}},
        {{"--update", "eq", "1"}, {"RU.CHAT"}},
        {{"--passive", "eq", "2"}, {"RU.CHAT"}},
        {{"--find-link", "2:50/*"}, {"SU.FILES"}},
        {{"--find-link", "*/1?"}, {"R50.SYSOP"}},
        {{"--find-link", "2:5020/11"}, {"R50.SYSOP"}}, // written "11" after 2:5020/10
        {{"--find-link", "11"}, {"R50.SYSOP"}},        // and as written
        {{"--find-read-only", "*/12"}, {"R50.SYSOP"}},
        {{"--find-seen-by", "*"}, {"RU.CHAT"}},
        {{"--find-update", "2:5020/30"}, {"RU.CHAT"}},
        {{"--find-passive", "*/70"}, {"R50.SYSOP"}},
        {{"--pass-thru", "on"}, {"LOCAL.TALK"}},
        {{"--pass-thru", "off"},
         {"NETMAIL", "BAD_MSGS", "DUPES", "R50.SYSOP", "RU.CHAT", "SU.FILES", "EMPTY.ECHO"}},
        {{"--hide", "on"}, {"R50.SYSOP"}},
        {{"--strip", "on"}, {"R50.SYSOP"}},
        {{"--visible", "on"}, {"R50.SYSOP"}},
        {{"--visible", "off"}, {"LOCAL.TALK"}}, // neither +V nor -V matches neither
        {{"--rescan", "on"}, {"R50.SYSOP"}},
        {{"--rescan", "off"}, {"RU.CHAT"}},
        {{"--orphan", "on"}, {"LOCAL.TALK", "EMPTY.ECHO"}},
        {{"--keep-msgs", "eq", "-1"},
         {"NETMAIL", "BAD_MSGS", "LOCAL.TALK", "SU.FILES", "EMPTY.ECHO"}},
        {{"--keep-msgs", "gt", "150"}, {"DUPES", "R50.SYSOP"}},
        {{"--keep-days", "eq", "14"}, {"EMPTY.ECHO"}},
        {{"--skip-msgs", "eq", "5"}, {"RU.CHAT"}},
        {{"--access", "gt", "0"}, {"R50.SYSOP"}},
        // Every criterion must hold.
        {{"--type", "echo", "--links", "gt", "1", "--keep-msgs", "ne", "-1"},
         {"R50.SYSOP", "RU.CHAT"}},
        // Global options may follow the command.
        {{"--name", "DUPES", "--settings", "mvsetup.ini"}, {"DUPES"}},
    };
    // The rows have no label of their own, so the arguments are joined to one; a failure then
    // shows the command that was run. The first row has no arguments and leaves the label empty.
    for (const TCase& c : cases) {
        std::string label;
        for (const std::string& a : c.Args) {
            label += a + " ";
        }
        SCOPED_TRACE(label);
        EXPECT_EQ(SelectedNames(node.Path(), c.Args), c.Names);
    }
}

// Output that cannot be written (a full disk) is a failure of a command whose output is all it
// does: named, with the system's reason, and exit code 2, not 0.
TEST(CliList, OutputThatCannotBeWrittenIsAFailure) {
    // /dev/full is a device that refuses each write with "no space left on device", which gives a
    // full disk without filling one. Systems that lack it skip the test.
    if (!FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    TNode node;
    // All three formats are tried, so that none of them can drop the write error on its own path.
    for (const char* format : {"tsv", "text", "json"}) {
        SCOPED_TRACE(format);
        // The last argument names the place the tool's standard output goes to, so the listing
        // fails to be written while the message still arrives in run.Err.
        const TCliRun run = RunCliIn(node.Path(), Words({"list", "--format", format}), std::nullopt,
                                     {}, "/dev/full");
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find("the output could not be written: No space left on device"),
                  std::string::npos)
            << run.Err;
    }
    // On this fixture check has findings and would end with 4. The 2 expected here shows that
    // output that could not be written outranks the findings: a caller must not take the code for
    // a complete report.
    const TCliRun check = RunCliIn(node.Path(), Words({"check"}), std::nullopt, {}, "/dev/full");
    EXPECT_EQ(check.Code, 2) << check.Err;
}

// Fixes the layout byte for byte. The name column is as wide as its longest value, 10 characters
// for LOCAL.TALK, plus two blanks, so the next head starts after 12. Numbers stand at the right
// edge of their column and texts at the left. The last row has an empty description and ends right
// after its number, without trailing blanks.
TEST(CliList, TextTableIsAlignedUnderTheHeads) {
    TNode node;
    const TCliRun run =
        RunCliIn(node.Path(), Words({"list", "--columns", "Name,Links,Desc", "--type", "echo"}));
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Name        Links  Desc\n"
                       "R50.SYSOP       3  \"Сисопы R50\"\n"
                       "LOCAL.TALK      1  \"Local talks\"\n"
                       "RU.CHAT         2  \"Болтовня\"\n"
                       "SU.FILES        2  \"Files\"\n"
                       "EMPTY.ECHO      0\n");
    EXPECT_EQ(run.Err, "");
}

// Columns are asked for by their tags but headed by the short heads of the grid: "Pass-Thru" comes
// out as "PT" and "R/O Nodes" as "RO". A flag in neither state is an empty field and a missing
// number is "---". The mask "*.*" needs a dot in the name, which leaves out NETMAIL, BAD_MSGS and
// DUPES. The group of EMPTY.ECHO is empty, yet the tab before it stays, so each row has the same
// number of fields.
TEST(CliList, TsvWritesGridTextsWithMarksAsPlusAndMinus) {
    TNode node;
    const TCliRun run = RunCliIn(
        node.Path(), Words({"list", "--format", "tsv", "--columns",
                            "Name,Type,AKA,Pass-Thru,Visible,Rescan,Keep Msgs,Skip Msgs,Orphan,"
                            "R/O Nodes,Passive Nodes,Group",
                            "--name", "*.*"}));
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Name\tType\tAKA\tPT\tVis\tRsc\tMsgs\tSkip\tOrp\tRO\tPsv\tGrp\n"
                       "R50.SYSOP\tEcho\t2:5020/1042\t\t+\t+\t500\t---\t\t1\t1\tR50\n"
                       "LOCAL.TALK\tEcho\t2:5020/1042\t+\t-\t\t---\t---\t+\t0\t0\tLOCAL\n"
                       "RU.CHAT\tEcho\t2:5020/1042.1\t\t\t-\t100\t5\t\t0\t2\tru\n"
                       "SU.FILES\tEcho\t2:5020/1042\t\t\t\t---\t---\t\t0\t0\tSU\n"
                       "EMPTY.ECHO\tEcho\t2:5020/1042\t\t\t\t---\t---\t+\t0\t0\t\n");
}

// A listing many times larger than one write comes out whole and in order in every format; a
// tab in a description is a blank in tab-separated values and stays a tab in the table.
TEST(CliList, ALongListingIsWrittenWholeAndTabsBreakNoTsvLine) {
    TNode node;
    // With 6000 rows the tab-separated listing is about 263,000 bytes, which is well above the
    // three blocks of 65536 that are asserted further down. Lowering the count or shortening the
    // names can bring it below that bound.
    const int count = 6000;
    {
        // The inner block closes both streams, and so flushes them, before the tool reads the
        // files. Opened for appending, they leave the areas of the fixture in place; "BIG.*" later
        // selects the new ones alone.
        std::ofstream areas(node.Path() + "/areas.cfg", std::ios::app | std::ios::binary);
        std::ofstream sqafix(node.Path() + "/sqafix.cfg", std::ios::app | std::ios::binary);
        for (int i = 0; i < count; ++i) {
            // Counting from 10000 keeps the number at five digits up to 15999. All tags are then
            // 31 characters long, and the expected table can be built without working out any
            // padding for a single row.
            const std::string tag = "BIG.AREA.WITH.A.LONG.NAME." + std::to_string(10000 + i);
            areas << "EchoArea " << tag << " /var/spool/fido/big" << i << " 2:5020/1\n";
            sqafix << "EchoArea " << tag << " BIG \"Part\t" << i << "\"\n";
        }
    }
    std::string tsv = "Name\tDesc\n";
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string tag = "BIG.AREA.WITH.A.LONG.NAME." + std::to_string(10000 + i);
        // The expected texts differ in one place: the tab inside the description is a blank here,
        // since a tab would open another field, and remains a tab in the table.
        tsv += tag + "\t\"Part " + std::to_string(i) + "\"\n";
        text += tag + "  \"Part\t" + std::to_string(i) + "\"\n";
    }
    const auto args = [](const char* format) {
        return Words({"list", "--format", format, "--columns", "Name,Desc", "--name", "BIG.*"});
    };
    TCliRun run = RunCliIn(node.Path(), args("tsv"));
    EXPECT_EQ(run.Code, 0) << run.Err;
    // An ASSERT, because the comparisons after it prove little about long output if the listing is
    // short.
    ASSERT_GT(run.Out.size(), 3 * 65536u);
    EXPECT_EQ(run.Out, tsv);

    run = RunCliIn(node.Path(), args("text"));
    EXPECT_EQ(run.Code, 0) << run.Err;
    // The head is padded to the width of the column: 4 characters of "Name" and 29 blanks make 33,
    // which is the 31 of a tag and the two blanks between columns.
    EXPECT_EQ(run.Out, "Name" + std::string(29, ' ') + "Desc\n" + text);

    run = RunCliIn(node.Path(), args("json"));
    EXPECT_EQ(run.Code, 0) << run.Err;
    const nlohmann::ordered_json areas = nlohmann::ordered_json::parse(run.Out);
    // The count is asserted before back() is called, which must not be done on an empty array.
    ASSERT_EQ(areas.size(), static_cast<size_t>(count));
    // JSON escapes the tab, so the description comes back from the parser as it stands in the
    // file, unlike the tab-separated form.
    EXPECT_EQ(areas.back()["Desc"], "\"Part\t" + std::to_string(count - 1) + "\"");
    // Parsing would accept any layout, so the start and the end of the raw text are compared too:
    // an indent of two blanks for each level, and a newline after the closing bracket. The two
    // lengths, 19 and 6, are those of the expected pieces and change with them.
    EXPECT_EQ(run.Out.substr(0, 19), "[\n  {\n    \"AreaType");
    EXPECT_EQ(run.Out.substr(run.Out.size() - 6), "  }\n]\n");

    // No row: the heads alone, and an empty array.
    run = RunCliIn(node.Path(), Words({"list", "--format", "json", "--name", "NO.SUCH"}));
    // An empty selection is no error for list: the output is still a complete document that a
    // script can parse.
    EXPECT_EQ(run.Out, "[]\n");
    run = RunCliIn(node.Path(), Words({"list", "--columns", "Name,Links", "--name", "NO.SUCH"}));
    EXPECT_EQ(run.Out, "Name  Links\n");
}

// Takes the three sources of columns and order from the weakest to the strongest on one node. The
// steps depend on their sequence, because the scheme files copied in the middle stay there for all
// runs that follow.
TEST(CliList, SortAndColumnsComeFromOptionsOrSchemeFilesOrDefaults) {
    TNode node;
    // No scheme files: the built-in columns and file order.
    TCliRun run = RunCliIn(node.Path(), Words({"list", "--format", "tsv", "--name", "R*"}));
    EXPECT_EQ(run.Out, "Name\tType\tAKA\tLinks\tGrp\tDesc\n"
                       "R50.SYSOP\tEcho\t2:5020/1042\t3\tR50\t\"Сисопы R50\"\n"
                       "RU.CHAT\tEcho\t2:5020/1042.1\t2\tru\t\"Болтовня\"\n");

    // RU.CHAT and SU.FILES both have 2 links, so the second key, the name, decides between them.
    // "Links" is a sort key here although it is not among the columns shown.
    run = RunCliIn(node.Path(), Words({"list", "--format", "tsv", "--columns", "Name", "--sort",
                                       "Links,Name", "--type", "echo"}));
    EXPECT_EQ(run.Out, "Name\nEMPTY.ECHO\nLOCAL.TALK\nRU.CHAT\nSU.FILES\nR50.SYSOP\n");

    // The default schemes of DrawOrd.ini (Name, Links) and SortOrd.ini (Links, Name).
    CopyFixture("schemes", node.Path() + "/.");
    // The same command without --columns and --sort now follows the schemes. Two columns in place
    // of six show that the drawing order was read, and EMPTY.ECHO in front shows that the sort
    // order was.
    run = RunCliIn(node.Path(), Words({"list", "--format", "tsv", "--type", "echo"}));
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Name\tLinks\nEMPTY.ECHO\t0\nLOCAL.TALK\t1\nRU.CHAT\t2\nSU.FILES\t2\n"
                       "R50.SYSOP\t3\n");
    // Options win over the scheme files.
    run = RunCliIn(node.Path(), Words({"list", "--format", "tsv", "--type", "echo", "--columns",
                                       "Name", "--sort", "Name"}));
    EXPECT_EQ(run.Out, "Name\nEMPTY.ECHO\nLOCAL.TALK\nR50.SYSOP\nRU.CHAT\nSU.FILES\n");
}

// Fixes the JSON form that scripts rely on: the names of the fields, their order and the types of
// their values. Renaming or moving a field breaks this test by intention of its comparison of
// whole key lists.
TEST(CliList, JsonHoldsEveryFieldOfEveryArea) {
    TNode node;
    const TCliRun run = RunCliIn(node.Path(), Words({"list", "--format", "json"}));
    ASSERT_EQ(run.Code, 0) << run.Err;
    const nlohmann::ordered_json areas = nlohmann::ordered_json::parse(run.Out);
    ASSERT_TRUE(areas.is_array());
    // The code below indexes up to areas[7], so a shorter array has to stop the test here.
    ASSERT_EQ(areas.size(), 8u);

    // These names are compared by position. That works because ordered_json keeps the keys in the
    // order of the text; the plain json type would sort them, and a changed order would go
    // unnoticed.
    const std::vector<std::string> fields{
        "AreaType",    "Name",        "Path",       "Flags",     "Links",   "ReadOnly",
        "Update",      "SeenBy",      "Marked",     "Orphan",    "Changed", "Group",
        "Desc",        "DescOem",     "Passive",    "Visible",   "Rescan",  "AccessLevel",
        "SquishExtra", "SqaFixExtra", "SourceFile", "SourceLine"};
    for (const auto& area : areas) {
        std::vector<std::string> keys;
        for (const auto& item : area.items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys, fields);
    }

    // The indexes follow file order, so areas[3] is the fourth area, R50.SYSOP. Its name is
    // checked below before the values that belong to it.
    const nlohmann::ordered_json& r50 = areas[3];
    EXPECT_EQ(r50["AreaType"], 1);
    EXPECT_EQ(r50["Name"], "R50.SYSOP");
    EXPECT_EQ(r50["Path"], "/var/spool/fido/r50sysop");
    // The object is compared as a whole, so a flag that is added or missing fails as well as one
    // with a wrong value. SkipMsgs is -1 because the area has no such number.
    const nlohmann::ordered_json flags = {
        {"FidoFormat", 0}, {"Aka", "2:5020/1042"}, {"StripPvt", 1},
        {"HideMsgs", 1},   {"PassThru", 0},        {"SquishBase", 1},
        {"KeepMsgs", 500}, {"SkipMsgs", -1},       {"KeepDays", 30}};
    EXPECT_EQ(r50["Flags"], flags);
    // Links are given in the spelling of the file: "11" and "12" take their zone and net from the
    // 2:5020/10 before them. A script that needs full addresses has to carry them on from word to
    // word.
    EXPECT_EQ(r50["Links"], nlohmann::ordered_json({"2:5020/10", "11", "12"}));
    EXPECT_EQ(r50["ReadOnly"], nlohmann::ordered_json({"2:5020/12"}));
    // A list without entries is an empty array and not null, so a reader can loop over it without
    // a special case.
    EXPECT_EQ(r50["Update"], nlohmann::ordered_json::array());
    EXPECT_EQ(r50["Marked"], 1);
    EXPECT_EQ(r50["Orphan"], 0);
    EXPECT_EQ(r50["Changed"], 0);
    EXPECT_EQ(r50["Group"], "R50");
    EXPECT_EQ(r50["Desc"], "\"Сисопы R50\"");
    EXPECT_EQ(r50["Passive"], nlohmann::ordered_json({"2:5020/70"}));
    EXPECT_EQ(r50["Visible"], 1);
    EXPECT_EQ(r50["Rescan"], 1);
    EXPECT_EQ(r50["AccessLevel"], 5);
    EXPECT_EQ(r50["SourceFile"], "squish.cfg");
    // Lines are counted from 1, in the file that holds the statement. These are the same numbers
    // that check prints, as in "squish.cfg:11".
    EXPECT_EQ(r50["SourceLine"], 11);

    const nlohmann::ordered_json& chat = areas[5];
    EXPECT_EQ(chat["Flags"]["Aka"], "2:5020/1042.1");
    EXPECT_EQ(chat["Flags"]["SkipMsgs"], 5);
    EXPECT_EQ(chat["Update"], nlohmann::ordered_json({"2:5020/30"}));
    EXPECT_EQ(chat["SeenBy"], nlohmann::ordered_json({"2:5020/99"}));
    EXPECT_EQ(chat["Desc"], "\"Болтовня\"");
    // Visible and Rescan have three states: 1 stands for on and -1 for off, so they must not be
    // read as plain booleans.
    EXPECT_EQ(chat["Rescan"], -1);
    EXPECT_EQ(chat["SqaFixExtra"], nlohmann::ordered_json({"+X"}));
    EXPECT_EQ(chat["Passive"], nlohmann::ordered_json({"2:5020/31", "2:5020/32"}));

    // The numbers of the area types are part of the output: 0 for mail, 1 for echo, 2 for bad
    // messages and 3 for duplicates. They differ from the words that --type takes.
    EXPECT_EQ(areas[0]["AreaType"], 0);
    EXPECT_EQ(areas[1]["AreaType"], 2);
    EXPECT_EQ(areas[2]["AreaType"], 3);
    EXPECT_EQ(areas[4]["Orphan"], 1);
    EXPECT_EQ(areas[6]["Flags"]["FidoFormat"], 1);
    EXPECT_EQ(areas[6]["SourceFile"], "areas.cfg");
    // SU.FILES comes from areas.cfg, and its line is counted from the start of that file, not on
    // from the file before it.
    EXPECT_EQ(areas[6]["SourceLine"], 2);
    EXPECT_EQ(areas[7]["Desc"], "");
}

namespace {

// One writing command run through the tool on one copy and through the core on another.
struct TWriteCase {
    // Names the row in the trace of a failure.
    const char* Label;
    std::vector<std::string> Args;
    // Makes the same edit straight on the core's objects. The callback selects and edits but does
    // not save; ExpectSameAsCore does that afterwards, so a row cannot forget it.
    std::function<void(TCoreNode&)> Core;
    // The number of areas the tool must report, which also decides between "area" and "areas".
    size_t Changed;
    // Null leaves the settings file that came with the fixture.
    const char* Settings = nullptr; // replaces the fixture's mvsetup.ini in both copies
};

// Command arguments are UTF-8 while the core holds text in the ANSI code page. The core side of a
// row has to convert by itself what the tool converts on its own side; otherwise the written bytes
// would differ for Cyrillic text.
std::string AnsiOf(const std::string& utf8) {
    return TCodePages().Utf8ToAnsi(utf8);
}

// A settings file in ParmaTosser mode: the SqaFix values live in the Squish statements.
const char* const ParmaSettings = "[Files]\r\nSquishConfig=squish.cfg\r\nSqaFixPresent=1\r\n"
                                  "ParmaTosserCompatible=1\r\nSqaFixConfig=sqafix.cfg\r\n"
                                  "[Misc]\r\nConvertFullAddressesToShort=1\r\n";

// Runs the command on one copy of the node and the row's callback on another, then demands that
// both folders hold the same bytes, backups included. The expected bytes thus come from the core's
// writers and need not be spelled out in the rows. The message of the tool is rebuilt from the
// files that really changed, so a file reported but not written, or written but not reported,
// fails.
void ExpectSameAsCore(const TWriteCase& c) {
    SCOPED_TRACE(c.Label);
    TNode viaCli, viaCore;
    if (c.Settings) {
        // The settings are replaced in both copies and before the first snapshot, so the
        // replacement is not counted as a change of the command.
        viaCli.Dir.Write("mvsetup.ini", c.Settings);
        viaCore.Dir.Write("mvsetup.ini", c.Settings);
    }
    const TSnapshot before = Snapshot(viaCli.Path());
    // The trace set above stays in force for the whole function, so each failed check below names
    // its row.
    const TCliRun run = RunCliIn(viaCli.Path(), c.Args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    bool sqaFix = false;
    {
        // The block ends the core object before its folder is compared. Whether SqaFix is in use
        // is noted inside, since the settings go with the object.
        TCoreNode core(viaCore.Path());
        sqaFix = core.Settings.SqaFixInUse();
        c.Core(core);
        core.SaveAll();
    }
    const TSnapshot after = Snapshot(viaCli.Path());
    // Only the files whose bytes change are written, each after its backup.
    std::string wrote;
    size_t written = 0;
    // The order of this list is the order in which the tool reports its files: the Squish
    // configuration, its include, then SqaFix. A changed file with another name would be missing
    // from the expected text.
    for (const char* name : {"squish.cfg", "areas.cfg", "sqafix.cfg"}) {
        if (after.at(name) != before.at(name)) {
            // The backup takes the part of the name before the first dot: "squish.cfg" gives
            // "squish", so the backup is "squish.mv". It must hold the bytes from before the
            // command.
            const std::string base = std::string(name).substr(0, std::string(name).find('.'));
            wrote += "wrote " + std::string(name) + " (backup " + base + ".mv)\n";
            EXPECT_EQ(after.at(base + ".mv"), before.at(name));
            ++written;
        }
    }
    // When the settings do not use SqaFix, its file must be left as it was, even if the command
    // sets a value that otherwise belongs there.
    EXPECT_TRUE(sqaFix || after.at("sqafix.cfg") == before.at("sqafix.cfg"));
    EXPECT_EQ(run.Out, wrote + std::to_string(c.Changed) +
                           (c.Changed == 1 ? " area changed\n" : " areas changed\n"));
    // Two copies that were both left alone would be equal too. This demands at least one written
    // file, so a row whose edit does nothing cannot pass by accident.
    EXPECT_NE(written, 0u);
    // The folder may grow by one backup for each written file and by nothing else, which catches
    // temporary files left behind.
    EXPECT_EQ(after.size(), before.size() + written);
    EXPECT_EQ(after, Snapshot(viaCore.Path()));
}

// Sets the name criterion and leaves the rest of the mask as constructed, which restricts nothing:
// an unset mask selects all areas.
TMask NameMask(const std::string& text) {
    TMask m;
    m.NameMask = TextCriterion(text);
    return m;
}

} // namespace

// In set, an option such as --hide gives a value, while --name, --type, --links and --orphan still
// select. Each row pairs such a command with the mask and the values it should come down to.
TEST(CliSet, WritesWhatTheCoreWritersWrite) {
    const TWriteCase cases[] = {
        {"numbers and a flag",
         Words({"set", "--name", "r50.*", "--keep-msgs", "300", "--skip-msgs", "10", "--hide",
                "off", "--yes"}),
         [](TCoreNode& n) {
             // R50.SYSOP is the one name that "r50.*" matches, so one area changes. The skip
             // number is given along with the keep number because the tool refuses it alone.
             n.Select(NameMask("r50.*"));
             TSetFlagsValues v;
             v.KeepMsgs = {true, "300"};
             v.SkipMsgs = {true, "10"};
             v.HideMsgs = {true, TFlagChoice::Off};
             ASSERT_TRUE(ApplySetFlags(n.D, n.Settings, v, true, 0).Ok());
         },
         1},
        {"SqaFix values, the description quoted and in the ANSI page",
         Words({"--yes", "set", "--type", "echo", "--links", "gt", "1", "--group", "NEWGRP",
                "--desc", "Новое описание", "--visible", "none", "--access", "7"}),
         [](TCoreNode& n) {
             // Of the five echo areas those with more than one link are R50.SYSOP with 3, RU.CHAT
             // with 2 and SU.FILES with 2, which makes the three changed areas.
             TMask m;
             m.TypeMask = TypeCriterion(atEchoArea);
             m.LinksCount = CountCriterion(OpGreater, 1);
             n.Select(m);
             TSetFlagsValues v;
             v.Group = {true, "NEWGRP"};
             // The command line gives the description without quotes, and the tool adds them. The
             // core takes the value as it is to stand in the file, so the quotes are written out
             // here.
             v.Desc = {true, AnsiOf("\"Новое описание\"")};
             v.Visible = {true, TFlagChoice::None};
             v.Access = {true, "7"};
             ASSERT_TRUE(ApplySetFlags(n.D, n.Settings, v, true, 0).Ok());
         },
         3},
        {"address, pass-through off and a keep number removed",
         Words({"set", "--orphan", "on", "--pass-thru", "off", "--aka", "2:5020/1042.1",
                "--keep-days", "-1", "-y"}),
         [](TCoreNode& n) {
             // The orphans are LOCAL.TALK and EMPTY.ECHO. The first loses its pass-through flag
             // and the second its keep days of 14, since -1 takes the number out; both get the new
             // address, so two areas change.
             TMask m;
             m.OrphanMask = FlagCriterion(true);
             n.Select(m);
             TSetFlagsValues v;
             v.PassThru = {true, TFlagChoice::Off};
             v.Aka = {true, "2:5020/1042.1"};
             v.KeepDays = {true, "-1"};
             ASSERT_TRUE(ApplySetFlags(n.D, n.Settings, v, true, 0).Ok());
         },
         2},
        {"ParmaTosser mode: group and description go into the Squish statement",
         Words({"set", "--name", "LOCAL.TALK", "--group", "LOC", "--desc", "Местные", "--yes"}),
         [](TCoreNode& n) {
             // This row runs with ParmaSettings. Comparing with the core shows that both sides
             // agree on where the group and the description go under those settings.
             n.Select(NameMask("LOCAL.TALK"));
             TSetFlagsValues v;
             v.Group = {true, "LOC"};
             v.Desc = {true, AnsiOf("\"Местные\"")};
             ASSERT_TRUE(ApplySetFlags(n.D, n.Settings, v, true, 0).Ok());
         },
         1, ParmaSettings},
    };
    for (const TWriteCase& c : cases) {
        ExpectSameAsCore(c);
    }
}

namespace {

// The core side of a group link operation as the tool runs it.
TEditResult GroupLinksLikeTheTool(TCoreNode& n, const TGroupLinkParams& params) {
    // Hands the parameters on unchanged, so a difference found by a row lies in the parameters the
    // tool builds or in what it does afterwards, not in a step added here.
    return ApplyGroupLinks(n.D, n.Settings, params);
}

} // namespace

// Checks that the words of a link command are turned into the same operation, text and marks that
// the core is given directly. The expected counts also show which areas were really changed, not
// just how many were selected.
TEST(CliLink, EachOperationWritesWhatTheCoreWritersWrite) {
    using TItems = std::array<TCheckState, 4>;
    // A grayed mark is left as it is, a checked one is set and an unchecked one is cleared. The
    // absence of an option must therefore become grayed; taken for unchecked it would clear marks
    // that nobody named.
    const auto G = TCheckState::Grayed, C = TCheckState::Checked, U = TCheckState::Unchecked;
    // The marks are given by position: passive first, read-only second, update third. The fourth
    // stays grayed in all rows. Swapping two positions still compiles, so the order has to be kept
    // by hand.
    auto group = [](TGroupLinkOp op, std::string text, TItems items) {
        TGroupLinkParams p;
        p.Op = op;
        p.Text = std::move(text);
        p.Items = items;
        return p;
    };
    const TWriteCase cases[] = {
        {"add a read-only link to every echo area",
         Words({"link", "--type", "echo", "add", "2:5020/500", "--read-only", "--yes"}),
         [&](TCoreNode& n) {
             // None of the five echo areas has 2:5020/500, so all five change.
             TMask m;
             m.TypeMask = TypeCriterion(atEchoArea);
             n.Select(m);
             ASSERT_TRUE(
                 GroupLinksLikeTheTool(n, group(TGroupLinkOp::Add, "2:5020/500", {G, C, G, G}))
                     .Ok());
         },
         5},
        {"delete by mask in every area", Words({"link", "delete", "2:5020/3?", "--yes"}),
         [&](TCoreNode& n) {
             // An unset mask selects all eight areas, but the link mask meets links in RU.CHAT
             // alone. The count is of changed areas, so it is 1 and not 8.
             n.Select(TMask{});
             ASSERT_TRUE(
                 GroupLinksLikeTheTool(n, group(TGroupLinkOp::Delete, "2:5020/3?", {G, G, G, G}))
                     .Ok());
         },
         1},
        {"delete with a count criterion after the operation word",
         Words({"link", "delete", "*", "--passive", "gt", "0", "--yes"}),
         [&](TCoreNode& n) {
             // R50.SYSOP has one passive link and RU.CHAT two, which gives two areas. With an
             // operator and a number --passive is a criterion, even after the operation word; for
             // add it stands alone and is a mark.
             TMask m;
             m.PassiveCount = CountCriterion(OpGreater, 0);
             n.Select(m);
             ASSERT_TRUE(
                 GroupLinksLikeTheTool(n, group(TGroupLinkOp::Delete, "*", {G, G, G, G})).Ok());
         },
         2},
        {"status: update on, passive off, the rest left",
         Words({"link", "--links", "gt", "0", "status", "*", "--update", "on", "--passive", "off",
                "--yes"}),
         [&](TCoreNode& n) {
             // Four areas have links at all. RU.CHAT is among the changed ones although one of its
             // links already has the update mark, because the other link gets it now.
             TMask m;
             m.LinksCount = CountCriterion(OpGreater, 0);
             n.Select(m);
             ASSERT_TRUE(
                 GroupLinksLikeTheTool(n, group(TGroupLinkOp::ChangeStatus, "*", {U, G, C, G}))
                     .Ok());
         },
         4},
        {"ParmaTosser mode: a passive link written with -y, addresses shortened",
         Words({"link", "--name", "R50.SYSOP", "add", "2:5020/71", "--passive", "--yes"}),
         [&](TCoreNode& n) {
             // R50.SYSOP has the passive link 2:5020/70 already, and the new one joins it. The
             // settings of this row also ask for full addresses to be shortened, so the spelling
             // of the statement is compared as well.
             n.Select(NameMask("R50.SYSOP"));
             ASSERT_TRUE(
                 GroupLinksLikeTheTool(n, group(TGroupLinkOp::Add, "2:5020/71", {C, G, G, G}))
                     .Ok());
         },
         1, ParmaSettings},
    };
    for (const TWriteCase& c : cases) {
        ExpectSameAsCore(c);
    }
}

TEST(CliSettings, CommandLineOverridesTheSettingsFile) {
    TNode node;
    // The Group column serves as the witness in this test: it is filled when SqaFix is read and
    // empty when it is not.
    const auto names = Words({"list", "--format", "tsv", "--columns", "Name,Group"});
    // SqaFix off: no group is read.
    std::vector<std::string> args = names;
    // The global option goes in front of the command word and the criterion behind it, hence the
    // two different places of insertion.
    args.insert(args.begin(), "--no-sqafix");
    args.insert(args.end(), {"--name", "R50.SYSOP"});
    EXPECT_EQ(RunCliIn(node.Path(), args).Out, "Name\tGrp\nR50.SYSOP\t\n");
    // Other configurations named for this run.
    node.Dir.Write("other.cfg", "Address 2:5020/1\nEchoArea OTHER /o -$ 2:5020/2\n");
    // Both files have names that the settings do not know, so OTHER and its group can reach the
    // listing through the two options alone.
    node.Dir.Write("other.sqf", "EchoArea OTHER OTH\n");
    args = names;
    args.insert(args.begin(), {"--squish", "other.cfg", "--sqafix", "other.sqf"});
    EXPECT_EQ(RunCliIn(node.Path(), args).Out, "Name\tGrp\nOTHER\tOTH\n");
    // --sqafix switches SqaFix on when the settings file has it off.
    node.Dir.Write("mvsetup.ini", "[Files]\nSquishConfig=other.cfg\n");
    // These settings name the Squish file and say nothing of SqaFix. The first run shows that the
    // group is then not read; the second shows that naming a file with --sqafix is enough, without
    // a further switch.
    args = names;
    EXPECT_EQ(RunCliIn(node.Path(), args).Out, "Name\tGrp\nOTHER\t\n");
    args.insert(args.begin(), {"--sqafix", "other.sqf"});
    EXPECT_EQ(RunCliIn(node.Path(), args).Out, "Name\tGrp\nOTHER\tOTH\n");
}

// A word without a net takes it from the word before. Taking 2:5030/10 out of "2:5030/10 11" must
// not leave a bare "11" behind, which would then name another node. The rows remove words at
// different places and check that each remaining link is still the same node.
TEST(CliLink, EditingLinksKeepsWhatShortNodeWordsMean) {
    // "11" is 2:5030/11 and "6" is 2:5040/6 only after the words before them.
    struct TCase {
        std::vector<std::string> Args;
        const char* Line; // the statement as written, or nullptr when nothing is written
    };
    // In the second row "6" would follow 2:5030/11 once 2:5040/5 is gone and mean 2:5030/6, so it
    // is written as 2:5040/6. In the fourth the new -x word is put before the links, since option
    // words come first in a written statement. The last two rows add nodes the area already has:
    // the first is written as "11", the other differs by a point of 0, which counts as no point.
    const TCase cases[] = {
        {{"link", "delete", "2:5030/10"}, "-$ 2:5030/11 2:5040/5 2:5040/6 "},
        {{"link", "delete", "2:5040/5"}, "-$ 2:5030/10 2:5030/11 2:5040/6 "},
        {{"link", "delete", "2:5030/11"}, "-$ 2:5030/10 2:5040/5 2:5040/6 "},
        {{"link", "status", "2:5040/6", "--read-only", "on"},
         "-$ -x2:5040/6 2:5030/10 2:5030/11 2:5040/5 2:5040/6 "},
        {{"link", "add", "2:5030/11"}, nullptr}, // already a link, written short
        {{"link", "add", "2:5040/6.0"}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[1] + " " + c.Args[2]);
        TTempDir dir;
        dir.Write("mvsetup.ini", "[Files]\nSquishConfig=sq.cfg\n");
        // Kept so that the rows that write nothing can be compared with the bytes they started
        // from.
        const std::string old = "Address 2:5020/1\nEchoArea A /a -$ 2:5030/10 11 2:5040/5 6\n";
        dir.Write("sq.cfg", old);
        std::vector<std::string> args = c.Args;
        args.push_back("--yes");
        const TCliRun run = RunCliIn(dir.Path(), args);
        EXPECT_EQ(run.Code, 0) << run.Err;
        if (c.Line) {
            // A rewritten statement pads the name to 30 characters and the path to 20, and ends
            // with a blank after its last word. These blanks belong to the format and are compared
            // exactly.
            EXPECT_EQ(ReadFileBytes(dir.File("sq.cfg")),
                      "Address 2:5020/1\nEchoArea A                             /a               "
                      "   " +
                          std::string(c.Line) + "\n");
        } else {
            // Nothing changed means that the short words stay as they were too; the file is not
            // tidied along the way.
            EXPECT_EQ(run.Out, "0 areas changed\n");
            EXPECT_EQ(ReadFileBytes(dir.File("sq.cfg")), old);
        }
    }
}

namespace {

// The names of the areas whose statements a diff of the tool rewrites, in upper case.
std::set<std::string> RewrittenAreas(const std::string& diff) {
    // Reads the added lines of a diff and takes their second word. "+EchoArea R50.SYSOP /path"
    // gives R50.SYSOP; lines that start with "-" or a blank and the "+++" head are passed over. An
    // area rewritten in both the Squish and the SqaFix file counts once, because the names go into
    // a set.
    std::set<std::string> names;
    std::istringstream lines(diff);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("+++", 0) == 0 || line.empty() || line[0] != '+') {
            continue;
        }
        std::istringstream words(line.substr(1));
        std::string keyword, name;
        words >> keyword >> name;
        // The two files may spell a name in different letter case, so both are brought to upper
        // case. The character is taken as unsigned because toupper is undefined for negative
        // values other than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        names.insert(name);
    }
    return names;
}

} // namespace

// An operation that leaves an area with the values it had leaves it unchanged, even where it
// spells a value otherwise than the area does; an area it gives another value is changed. The
// areas changed are those the dry run's diff rewrites and the count it gives; where none is, a
// real run writes nothing.
TEST(CliSave, AnAreaTheOperationLeavesWithItsValuesStaysUnchanged) {
    struct TCase {
        const char* Label;
        std::vector<std::string> Args;
        std::set<std::string> Changed;
    };
    const TCase cases[] = {
        {"link add of a link the area has written short, given in full",
         {"link", "add", "2:5020/11", "--name", "R50.SYSOP"},
         {}},
        {"link add of a link the area has, with point 0",
         {"link", "add", "2:5020/11.0", "--name", "R50.SYSOP"},
         {}},
        {"link add of a link the area has, with point 0 where it has none",
         {"link", "add", "2:50/0.0", "--name", "SU.FILES"},
         {}},
        {"link add of a link the area lacks",
         {"link", "add", "2:5020/13", "--name", "R50.SYSOP"},
         {"R50.SYSOP"}},
        {"link add on every echo area, one of which has the link",
         {"link", "add", "2:5020/20", "--type", "echo"},
         {"R50.SYSOP", "RU.CHAT", "SU.FILES", "EMPTY.ECHO"}},
        {"link delete of a link the area lacks",
         {"link", "delete", "2:5020/777", "--name", "R50.SYSOP"},
         {}},
        {"link delete of a link the area has written short",
         {"link", "delete", "2:5020/11", "--name", "R50.SYSOP"},
         {"R50.SYSOP"}},
        {"status change to the status the link has",
         {"link", "status", "2:5020/12", "--read-only", "on", "--name", "R50.SYSOP"},
         {}},
        {"status change to a status the link lacks",
         {"link", "status", "2:5020/11", "--read-only", "on", "--name", "R50.SYSOP"},
         {"R50.SYSOP"}},
        {"status cleared on links of which one area's has it",
         {"link", "status", "2:5020/*", "--update", "off", "--type", "echo"},
         {"RU.CHAT"}},
        {"status cleared on links none of which has it",
         {"link", "status", "2:5020/1*", "--update", "off"},
         {}},
        {"set of a flag and a number the area has",
         {"set", "--name", "R50.SYSOP", "--hide", "on", "--keep-msgs", "500"},
         {}},
        {"set of a flag the areas have, off",
         {"set", "--type", "echo", "--strip", "off", "--name", "SU.*"},
         {}},
        {"set of a flag on every echo area, one of which has it",
         {"set", "--type", "echo", "--hide", "on"},
         {"LOCAL.TALK", "RU.CHAT", "SU.FILES", "EMPTY.ECHO"}},
        {"set of the group and the visibility the area has",
         {"set", "--name", "R50.SYSOP", "--group", "R50", "--visible", "on"},
         {}},
        {"set of a group the area lacks",
         {"set", "--name", "R50.SYSOP", "--group", "R51"},
         {"R50.SYSOP"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        // Both options are global and stand before the command. The diff is needed because
        // RewrittenAreas finds the names in it.
        std::vector<std::string> args{"-n", "--diff"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun dry = RunCliIn(node.Path(), args);
        EXPECT_EQ(dry.Code, 0) << dry.Err;
        EXPECT_EQ(RewrittenAreas(dry.Out), c.Changed);
        // Where no change is expected the command is run again for real. A dry run could not show
        // a file rewritten with the same values in another spelling; the snapshot below can.
        if (c.Changed.empty()) {
            EXPECT_EQ(dry.Out, "0 areas changed\n");
            args = c.Args;
            args.push_back("-y");
            const TCliRun run = RunCliIn(node.Path(), args);
            EXPECT_EQ(run.Code, 0) << run.Err;
            EXPECT_EQ(run.Out, "0 areas changed\n");
        } else {
            const size_t n = c.Changed.size();
            // The newline in front makes the count a whole line, so that "14 areas" is not taken
            // for "4 areas".
            EXPECT_THAT(dry.Out, ::testing::EndsWith("\n" + std::to_string(n) +
                                                     (n == 1 ? " area" : " areas") +
                                                     " changed (dry run: nothing written)\n"));
        }
        // Holds for both branches: one made a real run that had nothing to write, the other a dry
        // run alone.
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
}

TEST(CliSave, MessagesNameTheFileTheLineAndTheReasonOnce) {
    {
        SCOPED_TRACE("a selection that matches no area");
        TNode node;
        // The snapshot is taken once for both commands, so neither set nor link may leave a trace,
        // not even a backup.
        const TSnapshot before = Snapshot(node.Path());
        for (const auto& args : {Words({"set", "--name", "NOSUCH.*", "--hide", "on", "-y"}),
                                 Words({"link", "--name", "NOSUCH.*", "delete", "*", "-y"})}) {
            const TCliRun run = RunCliIn(node.Path(), args);
            // A selection without areas has a code of its own, 5. A script can tell a mask that
            // matches nothing from a command that found its areas and had nothing to change, which
            // ends with 0.
            EXPECT_EQ(run.Code, 5);
            EXPECT_EQ(run.Err, "morvane-cli: no area selected: the selection criteria match no "
                               "area; nothing changed, nothing written\n");
            EXPECT_EQ(run.Out, "");
        }
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
    {
        SCOPED_TRACE("a failed save is reported once");
        TNode node;
        // A folder holds the name the backup needs. This makes the backup fail for any user, while
        // a file without write permission would not stop one with full rights.
        fs::create_directory(node.Path() + "/squish.mv"); // the backup cannot be made
        const TCliRun run =
            RunCliIn(node.Path(), Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "7", "-y"}));
        EXPECT_EQ(run.Code, 2);
        EXPECT_THAT(run.Err, HasSubstr("Squish Config not saved."));
        EXPECT_THAT(run.Err, HasSubstr("squish.mv: Is a directory"));
        // The reason is already in the message about the save. A second message saying that the
        // file was not written would repeat it.
        EXPECT_THAT(run.Err, ::testing::Not(HasSubstr("not written")));
    }
    {
        SCOPED_TRACE("a missing include is named with its Include line");
        TNode node;
        // The include is added as the last line. The expected message places it at areas.cfg:4, so
        // the fixture's file must keep its three lines.
        node.Dir.Write("areas.cfg",
                       ReadFileBytes(node.Path() + "/areas.cfg") + "Include nothere.cfg\n");
        const TCliRun run = RunCliIn(node.Path(), Words({"list"}));
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Err, "morvane-cli: nothere.cfg: cannot read: No such file or directory "
                           "(named by the Include line at areas.cfg:4)\n");
    }
}

// The Cyrillic letters of the text exist in CP866 and the euro sign does not. The whole value is
// refused and the character named; replacing it silently would store a description the user did
// not give. The code is 1, as for other bad arguments, and not the 2 of a file error.
TEST(CliSet, ADescriptionCharacterTheCodePageLacksIsRefused) {
    TNode node;
    const TSnapshot before = Snapshot(node.Path());
    const TCliRun run = RunCliIn(
        node.Path(), Words({"set", "--name", "R50.SYSOP", "--desc", "Путешествия €", "-y"}));
    EXPECT_EQ(run.Code, 1);
    EXPECT_THAT(run.Err, HasSubstr("'€', which the OEM code page CP866"));
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Snapshot(node.Path()), before);
}

// RU.CHAT has 2:5020/31 as a passive link already. The area is selected but keeps its values, so
// the run ends with 0 and not with the 5 of an empty selection.
TEST(CliLink, AddingALinkEveryAreaHasWritesNothing) {
    TNode node;
    const TSnapshot before = Snapshot(node.Path());
    const TCliRun run = RunCliIn(
        node.Path(), Words({"link", "add", "2:5020/31", "--passive", "--name", "RU.CHAT", "-y"}));
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "0 areas changed\n");
    EXPECT_EQ(Snapshot(node.Path()), before);
}

TEST(CliSave, DryRunWithDiffPrintsTheWritersPreviewAndWritesNothing) {
    TNode viaCli, viaCore;
    const TSnapshot before = Snapshot(viaCli.Path());
    // -n has to stay the first argument: the second half of the test gets its command by leaving
    // out the first one.
    const auto args = Words({"-n", "--diff", "set", "--name", "R50.SYSOP", "--keep-msgs", "300",
                             "--desc", "\"Сисопы\""});
    const TCliRun run = RunCliIn(viaCli.Path(), args); // no --yes and no terminal: no question
    EXPECT_EQ(run.Code, 0) << run.Err;
    std::string diff;
    {
        // The core makes the same edit and is asked for its preview without saving, so the folder
        // of the core keeps its files. Here the description is given with its quotes on both
        // sides; the tool does not add a second pair.
        TCoreNode core(viaCore.Path());
        core.Select(NameMask("R50.SYSOP"));
        TSetFlagsValues v;
        v.KeepMsgs = {true, "300"};
        v.Desc = {true, AnsiOf("\"Сисопы\"")};
        ASSERT_TRUE(ApplySetFlags(core.D, core.Settings, v, true, 0).Ok());
        diff = core.PreviewDiff();
    }
    // Makes sure the edit is in the preview. Without it, two empty diffs would agree and the
    // comparison below would say nothing.
    ASSERT_THAT(diff, HasSubstr("-$m300"));
    EXPECT_EQ(run.Out, diff + "would write squish.cfg (backup squish.mv)\n"
                              "would write sqafix.cfg (backup sqafix.mv)\n"
                              "1 area changed (dry run: nothing written)\n");
    // The preview must not have made a backup either, since the snapshot covers the whole folder.
    EXPECT_EQ(Snapshot(viaCli.Path()), before);

    // The same with --yes and without --dry-run: the same diff, then the files are written.
    std::vector<std::string> write(args.begin() + 1, args.end());
    write.push_back("--yes");
    const TCliRun saved = RunCliIn(viaCli.Path(), write);
    EXPECT_EQ(saved.Code, 0) << saved.Err;
    // The diff comes first, then a line for each written file, then the count. Apart from "wrote"
    // and the missing note on the dry run this is what the preview announced.
    EXPECT_EQ(saved.Out, diff + SavedAllOut + "1 area changed\n");
    EXPECT_NE(Snapshot(viaCli.Path()), before);
}

// A dry run without --diff compares only: it names the same files as one with --diff, whose
// previews keep the new content, and the others not at all.
TEST(CliSave, DryRunWithoutDiffNamesTheFilesTheDiffShows) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Named; // the files named, in order
    };
    // SU.FILES stands in areas.cfg and has a SqaFix statement, so two files are named for it and
    // squish.cfg is not. EMPTY.ECHO has no SqaFix statement, and a link added to it touches
    // areas.cfg alone. The last row adds a link to all areas and reaches all three files.
    const TCase cases[] = {
        {Words({"set", "--name", "SU.FILES", "--keep-msgs", "300"}), "areas.cfg sqafix.cfg"},
        {Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "500"}), ""}, // as it stands
        {Words({"link", "add", "2:5020/77", "--name", "EMPTY.ECHO"}), "areas.cfg"},
        {Words({"link", "add", "2:9999/1"}), "squish.cfg areas.cfg sqafix.cfg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + " " + c.Args[2]);
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        std::vector<std::string> args = {"-n"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun plain = RunCliIn(node.Path(), args);
        // The option goes behind -n and before the command word. The two runs differ in nothing
        // else and can use one node, because a dry run leaves it as it was.
        args.insert(args.begin() + 1, "--diff");
        const TCliRun diff = RunCliIn(node.Path(), args);
        EXPECT_EQ(plain.Code, 0) << plain.Err;
        EXPECT_EQ(diff.Code, 0) << diff.Err;
        // The --diff run's output ends with what the plain one prints.
        ASSERT_GE(diff.Out.size(), plain.Out.size());
        EXPECT_EQ(diff.Out.substr(diff.Out.size() - plain.Out.size()), plain.Out);
        std::string named;
        // Steps from one "would write " to the next. The 12 is the length of that text, so at then
        // points to the file name, which ends at the next blank: "would write areas.cfg (backup
        // areas.mv)" gives "areas.cfg".
        for (size_t at = 0; (at = plain.Out.find("would write ", at)) != std::string::npos;) {
            at += 12;
            named +=
                (named.empty() ? "" : " ") + plain.Out.substr(at, plain.Out.find(' ', at) - at);
        }
        EXPECT_EQ(named, c.Named) << plain.Out;
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
}

TEST(CliSave, WithoutYesAndWithoutATerminalNothingIsWritten) {
    // With --diff as well: no file is rewritten, so there is nothing to show.
    for (const auto& args :
         {Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "300"}),
          Words({"--diff", "set", "--name", "R50.SYSOP", "--keep-msgs", "300"})}) {
        // The first argument is what tells the two commands apart.
        SCOPED_TRACE(args[0]);
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        const TCliRun run = RunCliIn(node.Path(), args);
        // Code 3 is kept for this case, so a script sees that the command itself was right and
        // lacked the consent. The message names the option that gives it.
        EXPECT_EQ(run.Code, 3);
        EXPECT_THAT(run.Err, HasSubstr("--yes"));
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
}

TEST(CliSave, OnATerminalTheQuestionsAreAsked) {
    // The questions need a terminal, which some build environments do not offer.
    if (!TerminalAvailable()) {
        GTEST_SKIP() << "no terminal can be opened here";
    }
    // R50.SYSOP stands in both the Squish and the SqaFix configuration, so this one edit raises
    // two questions.
    const auto args = Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "300"});
    {
        SCOPED_TRACE("answered No twice");
        TNode node;
        const TSnapshot before = Snapshot(node.Path());
        // One answer for each configuration, once as a letter and once as a word. Both are taken
        // as No, and the run ends with 3 like a refusal without a terminal.
        const TCliRun run = RunCliIn(node.Path(), args, std::string("n\nno\n"));
        EXPECT_EQ(run.Code, 3);
        EXPECT_THAT(run.Err, HasSubstr("Save Squish Config with all changes?"));
        EXPECT_THAT(run.Err, HasSubstr("Save SqaFix Config with all changes?"));
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
    {
        SCOPED_TRACE("answered Yes twice, after a stray answer");
        TNode viaCli, viaCore;
        // Three lines for two questions: "maybe" is neither yes nor no, so the first question is
        // asked again and takes the "y". The second takes "YES", which shows that letter case does
        // not matter.
        const TCliRun run = RunCliIn(viaCli.Path(), args, std::string("maybe\ny\nYES\n"));
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out, std::string(SavedAllOut) + "1 area changed\n");
        {
            TCoreNode core(viaCore.Path());
            core.Select(NameMask("R50.SYSOP"));
            TSetFlagsValues v;
            v.KeepMsgs = {true, "300"};
            ASSERT_TRUE(ApplySetFlags(core.D, core.Settings, v, true, 0).Ok());
            core.SaveAll();
        }
        // Saving after the questions must give the same bytes as saving through the core, backups
        // included.
        EXPECT_EQ(Snapshot(viaCli.Path()), Snapshot(viaCore.Path()));
    }
}

// A command that is wrong in itself ends with 1, prints nothing on standard output and names the
// wrong word on standard error. One node serves all rows, since none may change it.
TEST(CliUsage, BadOptionsAndValuesAreNamedAndNothingIsWritten) {
    TNode node;
    const TSnapshot before = Snapshot(node.Path());
    struct TCase {
        std::vector<std::string> Args;
        const char* Message;
    };
    // The -y in most set and link rows rules out another reason for stopping: without it a refusal
    // could come from the missing consent. An address part goes up to 65535, so 70000 and 99999
    // are refused, and so is a point that is only a dot. "5020/2000" is well formed but has no
    // zone, which gets a message of its own. A message here is a part of the full text, so a
    // change of wording elsewhere in it does no harm.
    const TCase cases[] = {
        {{}, "A subcommand is required"},
        {{"lst"}, "'lst' is no command"},
        {{"--name", "X"}, "--name: no such option before the command"},
        {{"link", "remove", "*"}, "'remove' is no link operation"},
        {{"list", "--bogus"}, "--bogus"},
        {{"list", "--format", "xml"}, "'xml' is not text, tsv or json"},
        {{"list", "--columns", "Name,Bogus"}, "unknown tag 'Bogus'"},
        {{"list", "--sort", "Name,"}, "--sort: empty tag"},
        {{"list", "--type", "news"}, "--type: 'news'"},
        {{"list", "--links", "eq", "x"}, "--links: 'x' is not a valid integer value"},
        {{"list", "--links", "about", "3"}, "--links: 'about' is no operator"},
        {{"list", "--links", "eq"}, "--links"},
        {{"list", "--links", "eq", "1", "--links", "gt", "2"}, "--links is given more than once"},
        // A stray word after an option's value is named, not taken as a second value.
        {{"list", "--type", "mail", "stray"}, "not expected: stray"},
        {{"list", "--links", "eq", "1", "stray"}, "not expected: stray"},
        {{"set", "--hide", "on", "stray", "-y"}, "not expected: stray"},
        {{"list", "--pass-thru", "yes"}, "--pass-thru: 'yes' is neither on nor off"},
        {{"list", "--name", "€*"}, "--name: '€*' holds characters the OEM code page"},
        {{"--no-sqafix", "list", "--group", "R50"}, "--group needs SqaFix"},
        {{"--no-sqafix", "--sqafix", "x.cfg", "list"}, "--no-sqafix"},
        {{"set", "--name", "R50.SYSOP"}, "no value to set"},
        {{"set", "--visible", "maybe", "-y"}, "--visible: 'maybe' is not on, off or none"},
        {{"set", "--keep-msgs", "gt", "5", "-y"}, "--keep-msgs in set takes one number"},
        {{"set", "--keep-msgs", "-2", "-y"}, "--keep-msgs: -2 is below -1"},
        {{"set", "--skip-msgs", "5", "-y"}, "--skip-msgs is set only together with --keep-msgs"},
        {{"set", "--access", "x", "-y"}, "--access: 'x' is not a valid integer value"},
        {{"set", "--aka", "5020/1", "-y"}, "--aka: '5020/1' is not one of this node's addresses"},
        {{"set", "--aka", "2:5020/9999", "-y"}, "not one of this node's addresses"},
        {{"set", "--group", "two words", "-y"}, "Group must be one word without blanks"},
        {{"set", "--desc", "a \"b\" c", "-y"}, "--desc: a description cannot hold a double quote"},
        {{"link"}, "A subcommand is required"},
        {{"--no-sqafix", "link", "add", "2:5020/7", "--passive", "-y"},
         "a passive link would be written nowhere"},
        {{"--no-sqafix", "link", "status", "*", "--passive", "on", "-y"},
         "a passive link would be written nowhere"},
        {{"link", "add", "*", "-y"}, "link add: '*' is no address"},
        {{"link", "add", "70000:5020/2000", "-y"}, "link add: '70000:5020/2000' is no address"},
        {{"link", "add", "2:99999/99999.99999", "-y"}, "'2:99999/99999.99999' is no address"},
        {{"link", "add", "2:5020/52.", "-y"}, "'2:5020/52.' is no address"},
        {{"link", "add", "5020/2000", "-y"}, "'5020/2000' is no full address"},
        {{"link", "add", "-y"}, "ADDR is required"},
        {{"link", "delete", "", "-y"}, "you must enter link or link mask"},
        {{"link", "status", "*", "-y"}, "give at least one of"},
        {{"link", "status", "*", "--update", "gt", "0", "-y"},
         "link status: --update is a mark here and takes one value, on or off, but a word after "
         "it was taken for a second: the link mask goes right after \"status\", selection "
         "criteria before it"},
        {{"link", "status", "--passive", "on", "2:5020/1", "-y"},
         "link status: --passive is a mark here"},
        {{"list", "--links", "gt"}, "--links takes two values, OP N (such as gt 1); it is given 1"},
    };
    for (const TCase& c : cases) {
        std::string label;
        for (const std::string& a : c.Args) {
            label += a + " ";
        }
        SCOPED_TRACE(label);
        const TCliRun run = RunCliIn(node.Path(), c.Args);
        // The code separates these cases from the 2 of file errors, so a caller knows that the
        // same command will fail again on any node.
        EXPECT_EQ(run.Code, 1);
        EXPECT_THAT(run.Err, HasSubstr(c.Message));
        EXPECT_EQ(run.Out, "");
    }
    // Compared once after all rows. A failure says that some row wrote, not which; the rows have
    // to be run alone to find it.
    EXPECT_EQ(Snapshot(node.Path()), before);
}

// Outside ParmaTosser mode the "-$g", "-$n" and "-y" words of an area without a SqaFix
// statement are kept as read and written back unchanged.
TEST(CliSave, ParmaTosserWordsOutsideParmaTosserModeAreWrittenBackAsRead) {
    TNode node;
    // Neither SqaFix nor ParmaTosser mode is set here, so the two words that look like a group and
    // a description have no meaning to the tool beyond their text.
    node.Dir.Write("mvsetup.ini", "[Files]\nSquishConfig=sq.cfg\n");
    node.Dir.Write("sq.cfg", "Address 2:5020/1\nEchoArea A /a -$ 2:5030/10 -y2:5030/11 "
                             "-$gGrp -$n\"x y\"\n");
    // Without a criterion set works on all areas, and here there is just the one.
    const TCliRun run = RunCliIn(node.Path(), Words({"set", "--keep-msgs", "5", "--yes"}));
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "wrote sq.cfg (backup sq.mv)\n1 area changed\n");
    // The keep number joins the "-$" word. The option words follow in their old order and the link
    // goes last, although it stood before them in the file. The quoted text with its blank must
    // come back as one word.
    EXPECT_EQ(ReadFileBytes(node.Dir.File("sq.cfg")),
              "Address 2:5020/1\nEchoArea A" + std::string(29, ' ') + "/a" + std::string(18, ' ') +
                  "-$m5 -y2:5030/11 -$gGrp -$n\"x y\" 2:5030/10 \n");
}

TEST(CliErrors, ConfigurationAndFileErrorsNameTheFileAndWriteNothing) {
    struct TCase {
        const char* Label;
        // Spoils the copy of the node before the run. It is called before the snapshot, so the
        // damage belongs to the state that must be kept.
        std::function<void(const TTempDir&)> Prepare;
        std::vector<std::string> Args;
        // The part of the message that names the file, and where it can the line, with the reason.
        const char* Message;
    };
    const TCase cases[] = {
        {"missing settings file", [](const TTempDir&) {}, Words({"-s", "nothere.ini", "list"}),
         "nothere.ini: settings file not found"},
        {"missing Squish configuration", [](const TTempDir&) {},
         Words({"--squish", "missing.cfg", "list"}), "Can't open Squish config \"missing.cfg\""},
        {"missing SqaFix configuration", [](const TTempDir&) {},
         Words({"--sqafix", "missing.sqf", "list"}),
         "Can't open SqaFix config \"missing.sqf\": No such file or directory"},
        {"missing include file",
         [](const TTempDir& d) {
             // The stream is a temporary and closes at the end of the statement, so the line is on
             // disk before the tool starts.
             std::ofstream(d.File("areas.cfg"), std::ios::app) << "Include nothere.cfg\n";
         },
         Words({"list"}), "nothere.cfg"},
        {"bad number in the settings",
         [](const TTempDir& d) {
             std::ofstream(d.File("mvsetup.ini"), std::ios::app)
                 << "SquishConfigMaxStringLength=abc\r\n";
         },
         Words({"list"}), "'abc' is not a valid integer value"},
        {"a changed area whose statement cannot be written as held",
         [](const TTempDir& d) {
             // A statement with a name but no group. It is read without complaint and refused when
             // the area is changed, because writing it back would need a group. Its place,
             // sqafix.cfg:8, depends on the seven lines the fixture has.
             std::ofstream(d.File("sqafix.cfg"), std::ios::app) << "EchoArea EMPTY.ECHO\r\n";
         },
         Words({"set", "--name", "EMPTY.ECHO", "--keep-days", "5", "--yes"}),
         "sqafix.cfg:8: EMPTY.ECHO: its group is empty"},
        {"a changed area without a SqaFix statement that would lose a new passive link",
         [](const TTempDir& d) {
             // The area has a "-$g" word but no SqaFix statement. Its new passive link would have
             // no place to be written, so the save is refused as a whole instead of dropping the
             // link.
             std::ofstream(d.File("areas.cfg"), std::ios::app)
                 << "EchoArea NEW.ECHO /n -$ 2:5020/1 -$gNEW\n";
         },
         Words({"link", "--name", "NEW.ECHO", "add", "2:5030/9", "--passive", "--yes"}),
         "areas.cfg:4: NEW.ECHO: its passive links 2:5030/9 would be lost"},
        {"a backup that cannot be made: neither set is written",
         [](const TTempDir& d) { d.Write("squish.mv/in-the-way", ""); },
         Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "1", "--yes"}),
         "cannot make the backup"},
        {"a failed save shows no diff: nothing was rewritten",
         [](const TTempDir& d) { d.Write("squish.mv/in-the-way", ""); },
         Words({"--diff", "set", "--name", "R50.SYSOP", "--keep-msgs", "1", "--yes"}),
         "cannot make the backup"},
        {"backup name equal to the file's own name",
         [](const TTempDir& d) {
             // With this extension the backup of squish.cfg would be squish.cfg itself, and saving
             // would overwrite the one copy of the old content.
             std::ofstream(d.File("mvsetup.ini"), std::ios::app) << "BackupExtension=.cfg\r\n";
         },
         Words({"set", "--name", "R50.SYSOP", "--keep-msgs", "1", "--yes"}), "squish.cfg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new node for each row, because the damage done by one must not reach the next.
        TNode node;
        c.Prepare(node.Dir);
        const TSnapshot before = Snapshot(node.Path());
        const TCliRun run = RunCliIn(node.Path(), c.Args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_THAT(run.Err, HasSubstr(c.Message));
        // Also holds for the row with --diff: a diff on standard output would suggest that the
        // files had been rewritten.
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Snapshot(node.Path()), before);
    }
}

TEST(CliCheck, ReportsFindingsWithFileAndLine) {
    TNode node;
    const TCliRun run = RunCliIn(node.Path(), Words({"check"}));
    // Findings are a result and not an error, so they have a code between the two: neither 0, nor
    // the 2 of a file that cannot be read.
    EXPECT_EQ(run.Code, 4);
    // R50.SYSOP's read-only 2:5020/12 is its link "12" read after 2:5020/10: no finding.
    EXPECT_EQ(run.Out,
              "squish.cfg:11: area R50.SYSOP: -x2:5020/12: an option word after a link; SqaFix "
              "stops reading the file here\n"
              "squish.cfg:13: area RU.CHAT: -u2:5020/30: an option word after a link; SqaFix "
              "stops reading the file here\n"
              "squish.cfg:12: orphaned echo LOCAL.TALK: a pass-through echo whose only link is "
              "its feed\n"
              "squish.cfg:13: node 2:5020/31 is both an active and a passive link of echo area "
              "RU.CHAT\n"
              "squish.cfg:13: seen-by node 2:5020/99 is no link of echo area RU.CHAT\n"
              "areas.cfg:3: orphaned echo EMPTY.ECHO: it has no links\n"
              "areas.cfg:3: echo area EMPTY.ECHO has no SqaFix statement\n");
}

// Puts each limit of the tosser one step over: a word of 64 characters, a line of 128 words and a
// line of 4096 characters. The rest of the two files holds one example each of a bad number, a
// doubled link, an update node without a link and SqaFix statements without an area.
TEST(CliCheck, ReportsLinesTheTosserCannotParseAndTheReadersNotices) {
    TTempDir dir;
    std::string words;
    // With "EchoArea", "C", "/c" and "-$" these 124 words make 128, one more than the tosser
    // takes. They are all different, so no doubled link is reported on top.
    for (int i = 0; i < 124; ++i) {
        words += " " + std::to_string(i + 1);
    }
    // The folder part has 16 characters and 48 more make 64, one above the limit of 63.
    const std::string longPath = "/var/spool/fido/" + std::string(48, 'p'); // 64 characters
    dir.Write("mvsetup.ini", "[Files]\r\nSquishConfig=sq.cfg\r\nSqaFixPresent=1\r\n"
                             "SqaFixConfig=sf.cfg\r\n");
    // The "; " and 4094 letters make the 4096 characters of the last line, so comments count for
    // the length of a line as well. In the statement of A the word "10" is the same node as
    // 2:5020/10 before it, which the report shows by giving both forms.
    dir.Write("sq.cfg", "Address 2:5020/1\n"
                        "EchoArea A /a -$ 2:5020/10 10 -u2:5020/11\n"
                        "EchoArea B " +
                            longPath +
                            " -$mMANY 2:5020/2\n"
                            "EchoArea C /c -$" +
                            words + "\n; " + std::string(4094, 'x') + "\n");
    // The lower-case "a" belongs to area A: names are compared without regard to letter case, so
    // no finding comes from it. D has no area, and the last statement has no name at all.
    dir.Write("sf.cfg",
              "EchoArea a G 2:5020/12\nEchoArea B G\nEchoArea C G\nEchoArea D G\nEchoArea\n");
    const TCliRun run = RunCliIn(dir.Path(), Words({"check"}));
    EXPECT_EQ(run.Code, 4);
    // The notice of the reader comes first, although it concerns a later line than the finding
    // after it.
    EXPECT_EQ(run.Out,
              "sq.cfg:3: Area B: \"-$mMANY\": the number of messages to keep is not a decimal "
              "number; the word is kept as written\n"
              "sq.cfg:2: area A: -u2:5020/11: an option word after a link; SqaFix stops "
              "reading the file here\n"
              "sq.cfg:3: word of 64 characters (the tosser takes 63): " +
                  longPath +
                  "\n"
                  "sq.cfg:4: line of 128 words (the tosser takes 127)\n"
                  "sq.cfg:5: line of 4096 characters (the tosser takes 4095)\n"
                  "sq.cfg:2: node 10 (2:5020/10) stands twice among the links of A\n"
                  "sq.cfg:2: update node 2:5020/11 is no link of echo area A\n"
                  "sf.cfg:4: SqaFix statement for D names no Squish area\n"
                  "sf.cfg:5: SqaFix statement names no area\n");
}

TEST(CliCheck, WordsThatAreNoAddressesAreNamedOnceWithTheirLine) {
    TTempDir dir;
    dir.Write("mvsetup.ini",
              "[Files]\nSquishConfig=sq.cfg\nSqaFixPresent=1\nSqaFixConfig=sf.cfg\n");
    // Each bad word breaks the form in another way: letters in the node, no numbers at all, a dot
    // without a point, a zone above 65535. "2:5020/52." stands there twice on purpose and is to be
    // reported twice as a bad word, but not as a doubled link.
    dir.Write("sq.cfg", "Address 2:5020/1\n"
                        "EchoArea A /a -$ 2:5020/52 2:5020/12x4 :/\n"
                        "EchoArea A /a 2:5020/52. 2:5020/52. -x70000:1/1\n");
    dir.Write("sf.cfg", "EchoArea A G 2:5020/52 2:5020/x1\n");
    const TCliRun run = RunCliIn(dir.Path(), Words({"check"}));
    EXPECT_EQ(run.Code, 4);
    // Starts with the closing quote of the word, so each expectation below ends in the word
    // itself.
    const std::string tail = "\" is no address (zone:net/node.point, each part a number from 0 "
                             "to 65535); the word is kept as written\n";
    // Neither a duplicate nor a read-only node that is no link: each named as no address.
    EXPECT_EQ(run.Out, "sq.cfg:2: Area A: \"2:5020/12x4" + tail + "sq.cfg:2: Area A: \":/" + tail +
                           "sq.cfg:3: Area A: \"2:5020/52." + tail +
                           "sq.cfg:3: Area A: \"2:5020/52." + tail +
                           "sq.cfg:3: Area A: \"-x70000:1/1" + tail +
                           "sf.cfg:1: Area A: \"2:5020/x1" + tail +
                           "sq.cfg:3: area A: -x70000:1/1: an option word after a link; SqaFix "
                           "stops reading the file here\n"
                           "sq.cfg:2: node 2:5020/52 is both an active and a passive link of "
                           "echo area A\n");
}

TEST(CliCheck, FileNamesAreAllInTheFormTheSquishConfigurationIsNamedIn) {
    TTempDir dir;
    fs::create_directory(dir.File("inc"));
    dir.Write("mvsetup.ini", "[Files]\nSquishConfig=sq.cfg\n");
    // One include is given with its absolute path and one with a detour through "..". Both must be
    // reported in the way the main file was named, not in the way they are written here.
    dir.Write("sq.cfg", "Address 2:5020/1\nEchoArea A /a\nInclude " + dir.File("inc/b.cfg") +
                            "\nInclude inc/../c.cfg\n");
    dir.Write("inc/b.cfg", "EchoArea B /b\n");
    dir.Write("c.cfg", "EchoArea C /c\n");
    // The main file is named "sq.cfg", so the includes come out relative to the same folder: the
    // absolute path is cut to "inc/b.cfg" and "inc/../c.cfg" becomes "c.cfg".
    const TCliRun run = RunCliIn(dir.Path(), Words({"check"}));
    EXPECT_EQ(run.Out, "sq.cfg:2: orphaned echo A: it has no links\n"
                       "inc/b.cfg:1: orphaned echo B: it has no links\n"
                       "c.cfg:1: orphaned echo C: it has no links\n");
    // The same configuration named by its full path. Now all three names are absolute, even that
    // of the include written as a relative one.
    const TCliRun absolute =
        RunCliIn(dir.Path(), std::vector<std::string>{"--squish", dir.File("sq.cfg"), "check"});
    EXPECT_EQ(absolute.Out, dir.File("sq.cfg") + ":2: orphaned echo A: it has no links\n" +
                                dir.File("inc/b.cfg") + ":1: orphaned echo B: it has no links\n" +
                                dir.File("c.cfg") + ":1: orphaned echo C: it has no links\n");
}

TEST(CliCheck, StatementsTheTwoReadersReadDifferentlyAreNamedWithBothReadings) {
    TTempDir dir;
    dir.Write("mvsetup.ini",
              "[Files]\nSquishConfig=sq.cfg\nSqaFixPresent=1\nSqaFixConfig=sf.cfg\n");
    // In A Squish completes 5020/1232 with zone 2 of the Address line and SqaFix with zone 1 of
    // the option words before it. In B the bare 100 gets net 5020 from Squish and net 5030, that
    // of the -x word, from SqaFix. In C the second statement begins with a bare 5: Squish reads on
    // with net 5030 of the first statement, SqaFix goes back to 5020.
    dir.Write("sq.cfg", "Address 2:5020/10\n"
                        "EchoArea A /a -$ -u1:123/3822 -+1:123/324 5020/1232 1:123/3822 324\n"
                        "EchoArea B /b -$ -x5030/3 100 5030/3\n"
                        "EchoArea C /c -p2:5030/77 1\n"
                        "EchoArea C /c 5\n"
                        "EchoArea D /d -$ -x1 2:5020/1 2\n"
                        "EchoArea E /e -x2:5020/1 2:5020/2 1\n");
    dir.Write("sf.cfg", "EchoArea A G\nEchoArea B G\nEchoArea C G\nEchoArea D G\nEchoArea E G\n");
    const TCliRun run = RunCliIn(dir.Path(), Words({"check"}));
    EXPECT_EQ(run.Code, 4);
    // D and E mean the same to both: nothing about them.
    EXPECT_EQ(run.Out, "sq.cfg:2: area A: 5020/1232: Squish 2:5020/1232, SqaFix 1:5020/1232\n"
                       "sq.cfg:3: area B: 100: Squish 2:5020/100, SqaFix 2:5030/100\n"
                       "sq.cfg:5: area C: 5: Squish 2:5030/5, SqaFix 2:5020/5\n");
}

TEST(CliCheck, ACleanNodeReportsNothing) {
    TTempDir dir;
    dir.Write("mvsetup.ini",
              "[Files]\nSquishConfig=sq.cfg\nSqaFixPresent=1\nSqaFixConfig=sf.cfg\n");
    // Each part avoids one finding: the option word stands before the links, its 11 is one of
    // them, and two links keep the area from being an orphan. The NetArea shows that an area of
    // that type needs no SqaFix statement.
    dir.Write("sq.cfg", "Address 2:5020/1\nNetArea N /n\nEchoArea A /a -$ -x11 2:5020/10 11\n");
    dir.Write("sf.cfg", "EchoArea A G \"Desc\"\n");
    const TCliRun run = RunCliIn(dir.Path(), Words({"check"}));
    // Findings go to standard output and errors to standard error, so both are shown when the code
    // is not 0.
    EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "");
    // Without SqaFix, the SqaFix findings go too.
    dir.Write("sf.cfg", "EchoArea Z G\n");
    // The file now leaves A without a statement and names an unknown Z. Both findings depend on
    // SqaFix, so switching it off brings the code back to 0 with the same files.
    EXPECT_EQ(RunCliIn(dir.Path(), Words({"check"})).Code, 4);
    EXPECT_EQ(RunCliIn(dir.Path(), Words({"--no-sqafix", "check"})).Code, 0);
}

TEST(CliHelp, ExplainsEveryCommandOptionAndExitCode) {
    TNode node;
    const TCliRun run = RunCliIn(node.Path(), Words({"--help"}));
    EXPECT_EQ(run.Code, 0);
    // A new option or exit code has to be added to this list by hand, since nothing here compares
    // it with the options the tool knows. Short words such as "set" are also parts of other words
    // in the text, so the long entries carry most of the weight.
    for (const char* text : {"list",
                             "set",
                             "link",
                             "check",
                             "--settings",
                             "--squish",
                             "--sqafix",
                             "--no-sqafix",
                             "--yes",
                             "--dry-run",
                             "--diff",
                             "--version",
                             "--name",
                             "--type",
                             "--aka",
                             "--group",
                             "--desc",
                             "--links",
                             "--read-only",
                             "--seen-by",
                             "--update",
                             "--passive",
                             "--find-link",
                             "--find-read-only",
                             "--find-seen-by",
                             "--find-update",
                             "--find-passive",
                             "--pass-thru",
                             "--hide",
                             "--strip",
                             "--visible",
                             "--rescan",
                             "--orphan",
                             "--keep-msgs",
                             "--keep-days",
                             "--skip-msgs",
                             "--access",
                             "eq, lt, gt or ne",
                             "Exit codes",
                             "3 nothing written for want of --yes",
                             "4 check found something",
                             "5 set or link selected no area"}) {
        EXPECT_THAT(run.Out, HasSubstr(text));
    }
    const TCliRun set = RunCliIn(node.Path(), Words({"set", "--help"}));
    EXPECT_EQ(set.Code, 0);
    EXPECT_THAT(set.Out, HasSubstr("these names never select"));
    const TCliRun link = RunCliIn(node.Path(), Words({"link", "--help"}));
    // The expected text holds a line break, so wrapping this paragraph of the help at another
    // width fails the test even if the words stay the same.
    EXPECT_THAT(link.Out, HasSubstr("go before\nthe operation word"));
    const TCliRun version = RunCliIn(node.Path(), Words({"--version"}));
    EXPECT_EQ(version.Code, 0);
    // The macro is a string literal and is joined with its neighbours at compile time; it must be
    // defined for the test program as well.
    EXPECT_EQ(version.Out, "morvane-cli " MORVANE_VERSION "\n");
}

namespace {

// A node's settings file naming a one-area Squish configuration of its own folder, so that the
// area listed tells which settings file was read.
void WriteOneAreaNode(const std::string& folder, const std::string& area) {
    // The folders come first, because opening a file for writing does not create them. The
    // settings name the Squish file with the folder in front, so for an absolute folder it is
    // found from any working folder. SqaFix is off, so no second configuration is needed.
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/one.cfg") << "Address 2:5020/1\nEchoArea " << area << " /tmp/x -$\n";
    std::ofstream(folder + "/mvsetup.ini")
        << "[Files]\r\nSquishConfig=" << folder << "/one.cfg\r\nSqaFixPresent=0\r\n";
}

} // namespace

TEST(CliSettings, LookedUpInTheWorkingFolderThenTheUserFolder) {
    TTempDir root;
    const std::string home = root.File("home"), work = root.File("work"), xdg = root.File("xdg");
    const std::string userFolder = home + "/.config/morvane";
    std::filesystem::create_directories(work);
    // These three nodes are made once and stay. The working folder is made anew for each row, as
    // some rows need a settings file in it and others must not have one.
    WriteOneAreaNode(userFolder, "HOME.ECHO");
    WriteOneAreaNode(xdg + "/morvane", "XDG.ECHO");
    WriteOneAreaNode(root.File("given"), "GIVEN.ECHO");

    struct TCase {
        const char* Label;
        bool WorkingFolderFile;
        // The changes to the environment of the run. An empty optional removes the variable, while
        // an empty string sets it to nothing; the first two rows need that difference.
        TEnvChanges Env;
        // Arguments put before the command.
        std::vector<std::string> Extra;
        const char* Area;
    };
    // The relative "../xdg" leads from the working folder to the very folder that holds XDG.ECHO.
    // If it were followed, that area would be listed; HOME.ECHO shows that it was passed over. In
    // the last two rows the weaker places are filled as well, so the result shows the precedence
    // and not the lack of a choice.
    const TCase cases[] = {
        {"the user folder under HOME",
         false,
         {{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}},
         {},
         "HOME.ECHO"},
        {"an empty XDG_CONFIG_HOME counts as not set",
         false,
         {{"HOME", home}, {"XDG_CONFIG_HOME", ""}},
         {},
         "HOME.ECHO"},
        {"XDG_CONFIG_HOME before HOME",
         false,
         {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}},
         {},
         "XDG.ECHO"},
        {"a relative XDG_CONFIG_HOME is ignored",
         false,
         {{"HOME", home}, {"XDG_CONFIG_HOME", "../xdg"}},
         {},
         "HOME.ECHO"},
        {"the working folder's file before the user's",
         true,
         {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}},
         {},
         "WORK.ECHO"},
        {"--settings before every other",
         true,
         {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}},
         {"--settings", root.File("given/mvsetup.ini")},
         "GIVEN.ECHO"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Removes the settings file a former row may have left, which would otherwise win over the
        // user's folder in the next one.
        std::filesystem::remove_all(work);
        if (c.WorkingFolderFile) {
            WriteOneAreaNode(work, "WORK.ECHO");
        } else {
            std::filesystem::create_directories(work);
        }
        std::vector<std::string> args = c.Extra;
        for (const char* w : {"list", "--format", "tsv", "--columns", "Name"}) {
            args.push_back(w);
        }
        const TCliRun run = RunCliIn(work, args, std::nullopt, c.Env);
        EXPECT_EQ(run.Code, 0) << run.Err;
        // Each settings file leads to an area of another name, so this one name tells which file
        // was used.
        EXPECT_EQ(run.Out, std::string("Name\n") + c.Area + "\n");
    }
}

TEST(CliSettings, NoSettingsFileAnywhereNamesBothPlaces) {
    TTempDir root;
    const std::string home = root.File("home");
    std::filesystem::create_directories(home);
    // HOME exists but is empty, and the root folder has no settings file, so both places of the
    // search fail. XDG_CONFIG_HOME is removed, so that the caller's own settings cannot be found.
    const TCliRun run = RunCliIn(root.Path(), Words({"list"}), std::nullopt,
                                 {{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}});
    EXPECT_EQ(run.Code, 2);
    // The message has to name both places looked at and the option that gives another, so the user
    // can mend it without the manual.
    EXPECT_THAT(run.Err, HasSubstr("./mvsetup.ini"));
    EXPECT_THAT(run.Err, HasSubstr(home + "/.config/morvane/mvsetup.ini"));
    EXPECT_THAT(run.Err, HasSubstr("--settings"));
    EXPECT_FALSE(std::filesystem::exists(home + "/.config")) << "the batch tool creates nothing";
}

TEST(CliSettings, SchemeFilesAreReadBesideTheSettingsFileInUse) {
    TTempDir root;
    const std::string home = root.File("home"), work = root.File("work");
    const std::string userFolder = home + "/.config/morvane";
    WriteOneAreaNode(userFolder, "HOME.ECHO");
    // The working folder has scheme files but no settings file: they are not the user's.
    std::filesystem::create_directories(work);
    // These files would change the columns if they were read from the working folder. The six
    // built-in columns expected below show that they are not.
    CopyFixture("schemes", work + "/.");
    const TEnvChanges env{{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}};

    TCliRun run = RunCliIn(work, Words({"list", "--format", "tsv"}), std::nullopt, env);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Name\tType\tAKA\tLinks\tGrp\tDesc\nHOME.ECHO\tEcho\t2:5020/1\t0\t\t\n");

    // The same files now lie beside the settings in use, and the same command shows the two
    // columns of the scheme.
    CopyFixture("schemes", userFolder + "/.");
    run = RunCliIn(work, Words({"list", "--format", "tsv"}), std::nullopt, env);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Name\tLinks\nHOME.ECHO\t0\n");

    // A settings file given with a folder: the schemes of that folder.
    std::filesystem::remove_all(work);
    // The working folder is empty again, so the two columns can come from nowhere but the folder
    // of the file that --settings names.
    std::filesystem::create_directories(work);
    run = RunCliIn(
        work,
        Words({"--settings", (userFolder + "/mvsetup.ini").c_str(), "list", "--format", "tsv"}),
        std::nullopt, env);
    EXPECT_EQ(run.Out, "Name\tLinks\nHOME.ECHO\t0\n");
}

// The node has a usable settings file in its working folder. An empty name that was treated as not
// given would find it and succeed, so the code 1 shows that the name itself is refused.
TEST(CliSettings, EmptyOrRepeatedSettingsOptionIsAUsageError) {
    TNode node;
    TCliRun run = RunCliIn(node.Path(), Words({"--settings", "", "list"}));
    EXPECT_EQ(run.Code, 1);
    EXPECT_THAT(run.Err, HasSubstr("--settings: the file name is empty"));
    // -s and --settings are one option, and giving it twice is an error even when both name the
    // same file.
    run = RunCliIn(node.Path(), Words({"-s", "mvsetup.ini", "--settings", "mvsetup.ini", "list"}));
    EXPECT_EQ(run.Code, 1);
    EXPECT_THAT(run.Err, HasSubstr("--settings"));
}
