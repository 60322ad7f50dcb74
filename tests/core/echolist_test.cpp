// Echolists: reading a .NA file, the path template, and the import of a list into the table
// and through the writers.
#include "edits/echolist.h"

#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/newarea.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// A node of four echoes (RU.LINUX twice, in two areas) and a NetArea.
class TNode {
public:
    // The reader keeps file order, with the NetArea at index 0 of D.AreaList, RU.LINUX at 1,
    // FIDO.TEST at 2, OTHER at 3 and the second RU.LINUX at 4. The SqaFix file names RU.LINUX and
    // OTHER but not FIDO.TEST, which therefore has no statement to hold a description.
    explicit TNode(bool sqafix = true, bool parma = false) {
        Dir.Write("squish.cfg", "Address 2:5020/1000\r\n"
                                "NetArea NETMAIL msg/netmail\r\n"
                                "EchoArea RU.LINUX msg/ru_linux -$ 2:5020/52\r\n"
                                "EchoArea FIDO.TEST msg/fido_test -f 2:5020/52\r\n"
                                "EchoArea OTHER msg/other -$ 2:5020/52\r\n"
                                "EchoArea RU.LINUX msg/ru_linux2 -$ 2:5020/52\r\n");
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        Settings.Config.ParmaTosserCompatible = parma;
        if (sqafix) {
            Dir.Write("sqafix.cfg", "EchoArea RU.LINUX A \"Linux\"\r\nEchoArea OTHER A\r\n");
            Settings.SqaFixPresent = true;
            Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        }
        // Set before the reads so that it is in place for whatever they ask of the host. It
        // captures this, so a node must not be copied or moved once built.
        Host.OnShowAll = [this] { ShowAll(D); };
        ReadSquishConfig(D, Settings, Host);
        // The Squish file has to be read first: the groups and descriptions of the SqaFix
        // statements land in areas that already exist.
        if (sqafix) {
            ReadSqaFixConfig(D, Settings, Host);
        }
        ShowAll(D);
    }

    // The name given to the parser becomes the prefix of the messages, as in "echo.na:8:".
    // Settings are looked at when the import runs, so a test may alter them after the node is
    // built.
    TImportResult Import(const std::string& text, const TImportParams& params) {
        return ImportEchoList(D, Settings, ParseEchoList(text, "echo.na"), params,
                              SquishSetFiles(Settings));
    }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

// Values that import without an error on a node with SqaFix. Tests copy them and spoil or switch
// on what they are about.
TImportParams Params() {
    TImportParams p;
    p.PathTemplate = "msg/%t";
    // Links have to be full addresses: the short form "52" makes the import fail in a case further
    // down.
    p.Links = {"2:5020/52"};
    p.Group = "N";
    // The two words work together: the area added gets a keep count of 200, and the writer puts
    // out the single word -$m200.
    p.OptionWords = "-$ -$m200";
    return p;
}

const char* const List = "; the uplink's list\r\n"
                         "\r\n"
                         "RU.LINUX        Linux for everyone\r\n"
                         "   ; an indented comment\r\n"
                         "SU.NEW.ECHO     A new echo   \r\n"
                         "fido.test\tThe test echo\r\n"
                         "N5020.SYSOP\r\n"
                         "su.new.echo     Listed twice";

} // namespace

// The parser reports what is written: the case of a tag is kept, and a repeated tag stays as a
// second entry. Sorting out repeats is left to the import.
TEST(EchoList, LinesGiveTagAndDescription) {
    const TEchoList list = ParseEchoList(List, "echo.na");
    // Must stop the test on a mismatch, since the loop below indexes a fixed array of five by the
    // size of the list.
    ASSERT_EQ(list.Entries.size(), 5u);
    const std::tuple<const char*, const char*, int> expected[] = {
        {"RU.LINUX", "Linux for everyone", 3},
        {"SU.NEW.ECHO", "A new echo", 5},
        {"fido.test", "The test echo", 6},
        {"N5020.SYSOP", "", 7},
        {"su.new.echo", "Listed twice", 8}};
    for (size_t i = 0; i < list.Entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Entries[i].Tag, std::get<0>(expected[i]));
        EXPECT_EQ(list.Entries[i].Desc, std::get<1>(expected[i]));
        EXPECT_EQ(list.Entries[i].Line, std::get<2>(expected[i]));
    }
    // LF and CR alone end lines too.
    EXPECT_EQ(ParseEchoList("A one\nB two\rC", "x").Entries.size(), 3u);
    // No text means no entries, not one entry with an empty tag.
    EXPECT_TRUE(ParseEchoList("", "x").Entries.empty());
}

// The reader throws instead of returning an empty list, so a wrong path cannot pass for a list
// without echoes.
TEST(EchoList, MissingFileIsAnInputOutputError) {
    TTempDir dir;
    EXPECT_THROW(ReadEchoList(dir.File("none.na")), TIoError);
    dir.Write("list.na", "ECHO.ONE Desc\n");
    EXPECT_EQ(ReadEchoList(dir.File("list.na")).Entries.at(0).Tag, "ECHO.ONE");
}

// Letters a file name cannot hold each become one underscore, so the length is kept but different
// tags can meet: A:B and A_B both give a_b. The import has to catch such pairs.
TEST(PathTemplate, TagAsFileNameAndTheRules) {
    const std::pair<const char*, const char*> names[] = {
        {"RU.LINUX", "ru.linux"},
        {"A:B/C\\D", "a_b_c_d"},
        {"X*Y?Z", "x_y_z"},
        {"Q\"<>|;", "q_____"},
        {"N5020.SYSOP", "n5020.sysop"},
        {"R\xC0.T", "r\xC0.t"}, // a national letter stays as it is
    };
    for (const auto& [tag, name] : names) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(FileNameOfTag(tag), name);
    }
    // The replacement applies to the tag alone; the colon and backslashes of the template itself
    // stay.
    EXPECT_EQ(ExpandPathTemplate("C:\\Msg\\%t", "RU.LINUX"), "C:\\Msg\\ru.linux");
    // %T puts in the tag as written and %t its file name, so Ru.X gives Ru.X and then ru.x, while
    // %% leaves one percent sign.
    EXPECT_EQ(ExpandPathTemplate("/msg/%T/%t.100%%", "Ru.X"), "/msg/Ru.X/ru.x.100%");
    // An empty string means the template is usable. Either form of the tag is enough, but one of
    // them is required, or all new areas would share one message base.
    EXPECT_EQ(PathTemplateProblem("msg/%t"), "");
    EXPECT_EQ(PathTemplateProblem("%T"), "");
    EXPECT_THAT(PathTemplateProblem("msg/all"), HasSubstr("neither %t nor %T"));
    EXPECT_THAT(PathTemplateProblem("msg/%x%t"), HasSubstr("holds \"%x\""));
    EXPECT_THAT(PathTemplateProblem("msg/%t%"), HasSubstr("holds \"%\""));
    EXPECT_THAT(PathTemplateProblem("100%%t"), HasSubstr("neither")); // %% then a plain t
}

// Of the five entries RU.LINUX and fido.test are present, found without regard to case, and two
// tags are new. The repeated su.new.echo is counted as neither and leaves a note. RU.LINUX counts
// once although it has two areas.
TEST(ImportEchoList, NewTagsBecomeAreasAndPresentOnesAreCounted) {
    TNode node;
    const TImportResult r = node.Import(List, Params());
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Added, 2u);
    EXPECT_EQ(r.Present, 2u);
    EXPECT_EQ(r.DescUpdated, 0u);
    EXPECT_EQ(r.Summary(), "2 new areas, 2 already present");
    EXPECT_EQ(r.AddedTags, TStringList({"SU.NEW.ECHO", "N5020.SYSOP"}));
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_THAT(r.Notes[0], HasSubstr("echo.na:8: SU.NEW.ECHO is listed again"));
    const TArea& added = FindArea(node.D, "SU.NEW.ECHO");
    EXPECT_EQ(added.Path, "msg/su.new.echo");
    // A description is stored with its double quotes, the way the SqaFix file writes it. A tag
    // without one gets an empty string, not a pair of quotes.
    EXPECT_EQ(added.Desc, "\"A new echo\"");
    EXPECT_EQ(added.Group, "N");
    EXPECT_EQ(added.Flags.KeepMsgs, 200);
    EXPECT_EQ(added.Links, TStringList({"2:5020/52"}));
    EXPECT_EQ(FindArea(node.D, "N5020.SYSOP").Desc, "");
    // Present areas are left alone, their descriptions too.
    EXPECT_EQ(FindArea(node.D, "RU.LINUX").Desc, "\"Linux\"");
    // The two new areas alone are marked, so finding a tag already present does not make its area
    // look edited.
    EXPECT_EQ(ChangedAreaCount(node.D), 2u);

    // One answer for each of the two saves below.
    node.Host.Answers = {true, true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    EXPECT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    // The old statements come back byte for byte and the new ones follow in list order. Without a
    // description the statement ends after the group, with no empty quotes.
    EXPECT_EQ(ReadFileBytes(node.Dir.File("sqafix.cfg")),
              "EchoArea RU.LINUX A \"Linux\"\r\nEchoArea OTHER A\r\n"
              "EchoArea SU.NEW.ECHO                   N \"A new echo\" \r\n"
              "EchoArea N5020.SYSOP                   N \r\n");
    const std::string squish = ReadFileBytes(node.Dir.File("squish.cfg"));
    EXPECT_THAT(squish, HasSubstr("\r\nEchoArea SU.NEW.ECHO                   msg/su.new.echo     "
                                  "-$m200 2:5020/52 \r\n"));
}

// Descriptions of present areas are replaced only when UpdateDesc asks for it, and then only where
// a SqaFix statement can carry them.
TEST(ImportEchoList, UpdateDescTakesTheListsDescriptionWhereItIsKept) {
    TNode node;
    TImportParams p = Params();
    p.UpdateDesc = true;
    const TImportResult r =
        node.Import("RU.LINUX Linux for all\r\nOTHER Other \"things\"\r\nFIDO.TEST Test\r\n", p);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Present, 3u);
    // RU.LINUX: its first area holds the SqaFix statement; OTHER's quotes turn single; FIDO.TEST
    // has no statement to keep a description in.
    EXPECT_EQ(r.DescUpdated, 2u);
    EXPECT_EQ(r.Summary(), "0 new areas, 3 already present, 2 descriptions updated");
    EXPECT_EQ(node.D.AreaList[1]->Desc, "\"Linux for all\"");
    EXPECT_EQ(node.D.AreaList[1]->Changed, 1);
    EXPECT_EQ(node.D.AreaList[4]->Changed, 0); // the second RU.LINUX
    EXPECT_EQ(FindArea(node.D, "OTHER").Desc, "\"Other 'things'\"");
    EXPECT_EQ(FindArea(node.D, "FIDO.TEST").Changed, 0);
    ASSERT_EQ(r.Notes.size(), 2u);
    EXPECT_THAT(r.Notes[0], HasSubstr("OTHER: the double quotes"));
    EXPECT_THAT(r.Notes[1], HasSubstr("FIDO.TEST: its description is not updated"));
    // The same description again changes nothing.
    TNode again;
    // The list says Linux and the area holds it in quotes; the quotes alone must not count as a
    // difference, or every import would mark areas.
    again.Import("RU.LINUX Linux\r\n", p);
    EXPECT_EQ(ChangedAreaCount(again.D), 0u);
}

// The import is all or nothing: one bad entry keeps the good ones out too, as RU.GOOD in the first
// case. The reasons are gathered in one Error text, which is why several messages are looked for
// in the same string.
TEST(ImportEchoList, RefusedAsAWholeWithEveryReason) {
    struct TCase {
        const char* Name;
        const char* List;
        std::function<void(TImportParams&, TSettings&)> Edit;
        std::vector<const char*> Messages;
    };
    const auto none = [](TImportParams&, TSettings&) {};
    // In the first case RU.A:B and ru.a_b both turn into msg/ru.a_b. In the second, FIDO_TEST is a
    // new tag, but its path already belongs to FIDO.TEST.
    const TCase cases[] = {
        {"two tags that make one path, and a tag with a semicolon",
         "RU.A:B one\r\nRU.GOOD good\r\nru.a_b two\r\nRU;BAD three\r\n",
         none,
         {"echo.na:3: The path msg/ru.a_b is the message base of another new area",
          "echo.na:4: The tag \"RU;BAD\" holds a ';'"}},
        {"a path another area uses",
         "FIDO_TEST x\r\n",
         none,
         {"echo.na:1: The path msg/fido_test is the message base of the area FIDO.TEST"}},
        {"a template without the tag",
         "NEW.ONE x\r\n",
         [](TImportParams& p, TSettings&) { p.PathTemplate = "msg/all"; },
         {"neither %t nor %T"}},
        {"a link written short",
         "NEW.ONE x\r\n",
         [](TImportParams& p, TSettings&) { p.Links = {"52"}; },
         {"echo.na:1: The link \"52\""}},
        {"no group while SqaFix is in use",
         "NEW.ONE x\r\n",
         [](TImportParams& p, TSettings&) { p.Group.clear(); },
         {"needs a SqaFix group"}},
        {"descriptions to update with no SqaFix in use",
         "RU.LINUX x\r\n",
         [](TImportParams& p, TSettings& s) {
             // RU.LINUX is present, so nothing would be added and the empty group does no harm.
             // The refusal comes from having no SqaFix file to put the description in.
             p.UpdateDesc = true;
             p.Group.clear();
             s.SqaFixPresent = false;
         },
         {"written nowhere"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNode node;
        TImportParams p = Params();
        c.Edit(p, node.Settings);
        const size_t before = node.D.AreaList.size();
        const TImportResult r = node.Import(c.List, p);
        for (const char* message : c.Messages) {
            EXPECT_THAT(r.Error, HasSubstr(message));
        }
        EXPECT_EQ(r.Added, 0u);
        // A half-done import would show here as extra areas, or below as areas marked changed.
        EXPECT_EQ(node.D.AreaList.size(), before);
        EXPECT_EQ(ChangedAreaCount(node.D), 0u);
    }
}

// The lower-case tag of the list matches the deleted OTHER. Its path msg/other is the one the
// deleted area had, so a deleted area no longer holds its path against a new one.
TEST(ImportEchoList, ATagDeletedBeforeIsAddedAgainAndSaidSo) {
    TNode node;
    ASSERT_EQ(DeleteAreas(node.D, node.Settings, AreasOfTag(node.D, "OTHER")).Error, "");
    const TImportResult r = node.Import("other Back again\r\n", Params());
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Added, 1u);
    EXPECT_EQ(r.Present, 0u);
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_THAT(r.Notes[0], HasSubstr("echo.na:1: OTHER was deleted; the list adds it again"));
    EXPECT_EQ(FindArea(node.D, "OTHER").Path, "msg/other");
}

// The list's bytes have to reach the SqaFix file as they are. A detour through CP1251 would lose
// 0xB0.
TEST(ImportEchoList, DescriptionKeepsCharactersTheAnsiPageLacks) {
    TNode node;
    // 0xF0 is a letter of CP866 that CP1251 has, 0xB0 a box-drawing character it lacks.
    const TImportResult r = node.Import("RU.BOX \xF0\xB0\r\n", Params());
    ASSERT_EQ(r.Error, "");
    node.Host.Answers = {true, true};
    EXPECT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    EXPECT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
    EXPECT_THAT(ReadFileBytes(node.Dir.File("sqafix.cfg")), HasSubstr("N \"\xF0\xB0\" \r\n"));
}
