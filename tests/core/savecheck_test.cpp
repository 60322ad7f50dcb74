// The check before a save: which changed areas would lose an edit, and what of it.
#include "config/savecheck.h"

#include "config/sqafix.h"
#include "config/squish.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A node read from two small files: areas with and without SqaFix statements, some with the
// "-$g" and "-y" words a Squish statement keeps for an area without one.
struct TNode {
    TTempDir Dir;
    TSettings Settings;
    Datas D;

    TNode() {
        Settings.Config.SquishConfig =
            Dir.Write("squish.cfg", "Address 2:5020/1\n"
                                    "EchoArea WITH.SQAFIX /w -$ 2:5020/2\n"
                                    "EchoArea PLAIN /p -$ 2:5020/2\n"
                                    "EchoArea KEPT /k -$ 2:5020/2 -$gOLD -y2:5020/7\n"
                                    "EchoArea OTHER /o -$ 2:5020/2\n");
        Settings.Config.SqaFixConfig = Dir.Write("sqafix.cfg", "EchoArea with.sqafix G\n");
        Settings.SqaFixPresent = true;
        TScriptedHost host;
        ReadSquishConfig(D, Settings, host);
        ReadSqaFixConfig(D, Settings, host);
    }
    TArea& Area(const std::string& tag) { return FindArea(D, tag); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const TSaveLoss& loss : FindSaveLosses(D, Settings)) {
            lines.push_back(FindingLine(loss.Finding()));
        }
        return lines;
    }
};

TEST(FindSaveLosses, NamesEachEditNoStatementWouldKeep) {
    struct TCase {
        const char* Label;
        std::function<void(TNode&)> Edit;
        std::vector<std::string> Expected; // after the file name and ':'
    };
    const TCase cases[] = {
        {"an area with a SqaFix statement keeps its group (tags compared without case)",
         [](TNode& n) {
             n.Area("WITH.SQAFIX").Group = "NEW";
             n.Area("WITH.SQAFIX").Changed = 1;
         },
         {}},
        {"a new group of an area without one is lost",
         [](TNode& n) {
             n.Area("PLAIN").Group = "NEW";
             n.Area("PLAIN").Changed = 1;
         },
         {"3: PLAIN: its group NEW"}},
        {"group, description and passive links, each named",
         [](TNode& n) {
             TArea& a = n.Area("PLAIN");
             a.Group = "NEW";
             a.Desc = "Plain talk";
             a.Passive = {"2:5020/8", "2:5020/9"};
             a.Changed = 1;
         },
         {"3: PLAIN: its passive links 2:5020/8 2:5020/9, its group NEW, its description"}},
        {"only what differs from the kept words is named",
         [](TNode& n) {
             TArea& a = n.Area("KEPT");
             a.Passive.push_back("2:5020/9");
             a.Changed = 1;
         },
         {"4: KEPT: its passive links 2:5020/7 2:5020/9"}},
        {"taking a kept group off is lost too: the old word would come back",
         [](TNode& n) {
             TArea& a = n.Area("KEPT");
             a.Group.clear();
             a.Changed = 1;
         },
         {"4: KEPT: the removal of its group"}},
        {"a changed area whose group and links are as read loses nothing",
         [](TNode& n) {
             n.Area("KEPT").Flags.KeepMsgs = 50;
             n.Area("KEPT").Changed = 1;
         },
         {}},
        {"an area not changed is no concern of the save",
         [](TNode& n) { n.Area("PLAIN").Group = "NEW"; },
         {}},
        {"a new area gets its SqaFix statement with it",
         [](TNode& n) {
             n.Area("OTHER").Group = "NEW";
             n.Area("OTHER").Changed = 1;
             n.Area("OTHER").SqaFixPending = 1;
         },
         {}},
        {"several areas, in table order",
         [](TNode& n) {
             n.Area("OTHER").Desc = "Other";
             n.Area("OTHER").Changed = 1;
             n.Area("PLAIN").Group = "NEW";
             n.Area("PLAIN").Changed = 1;
         },
         {"3: PLAIN: its group NEW", "5: OTHER: its description"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TNode node;
        c.Edit(node);
        std::vector<std::string> expected;
        for (const std::string& e : c.Expected) {
            expected.push_back(node.Settings.Config.SquishConfig + ":" + e);
        }
        EXPECT_EQ(node.Lines(), expected);
    }
}

TEST(FindSaveLosses, DependsOnTheModeAndTheSqaFixSetInUse) {
    {
        SCOPED_TRACE("ParmaTosser mode writes group and passive links into the statement");
        TNode node;
        node.Settings.Config.ParmaTosserCompatible = true;
        node.Area("PLAIN").Group = "NEW";
        node.Area("PLAIN").Changed = 1;
        EXPECT_TRUE(node.Lines().empty());
    }
    {
        SCOPED_TRACE("without a SqaFix set in use no statement keeps anything");
        TNode node;
        node.Settings.SqaFixPresent = false;
        node.Area("PLAIN").Group = "NEW";
        node.Area("PLAIN").Changed = 1;
        // The group this area was read with stays in the file its statement stands in.
        node.Area("WITH.SQAFIX").Flags.KeepMsgs = 50;
        node.Area("WITH.SQAFIX").Changed = 1;
        EXPECT_EQ(node.Lines(), std::vector<std::string>{node.Settings.Config.SquishConfig +
                                                         ":3: PLAIN: its group NEW"});
    }
    {
        SCOPED_TRACE("the SqaFix set is read only when an area needs it");
        TNode node;
        node.Settings.Config.SqaFixConfig = node.Dir.File("gone.cfg");
        node.Area("KEPT").Flags.KeepMsgs = 50;
        node.Area("KEPT").Changed = 1;
        EXPECT_TRUE(node.Lines().empty());
        node.Area("PLAIN").Group = "NEW";
        node.Area("PLAIN").Changed = 1;
        EXPECT_THROW(node.Lines(), TIoError);
    }
}

TEST(FindSaveLosses, AnotherAreaOfATagWithAStatementKeepsNothingInIt) {
    // The statement of TWICE was read into the first area of the tag, and the SqaFix save
    // writes it from that one: the second area's group would be lost.
    TTempDir dir;
    TSettings settings;
    settings.Config.SquishConfig = dir.Write("squish.cfg", "Address 2:5020/1\n"
                                                           "EchoArea TWICE /t1 -$ 2:5020/2\n"
                                                           "EchoArea ONCE /o -$ 2:5020/2\n"
                                                           "EchoArea TWICE /t2 -$ 2:5020/3\n");
    settings.Config.SqaFixConfig = dir.Write("sqafix.cfg", "EchoArea TWICE G\nEchoArea ONCE G\n");
    settings.SqaFixPresent = true;
    Datas d;
    TScriptedHost host;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ASSERT_EQ(d.AreaList.size(), 3u);
    TArea& first = *d.AreaList[0];
    TArea& second = *d.AreaList[2];
    ASSERT_TRUE(first.HasSqaFixStatement);
    first.Group = "NEW";
    first.Changed = 1;
    EXPECT_TRUE(FindSaveLosses(d, settings).empty());
    second.Group = "OTHER";
    second.Changed = 1;
    const std::vector<TSaveLoss> losses = FindSaveLosses(d, settings);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].Area, &second);
    EXPECT_EQ(FindingLine(losses[0].Finding()),
              settings.Config.SquishConfig + ":4: TWICE: its group OTHER");
}

// A statement is told by its first two words alone, read as the area manager reads them: the
// keyword in any letter case, the tag up to a comment.
TEST(FindSaveLosses, StatementsAreFoundByTheirFirstTwoWords) {
    struct TCase {
        const char* SqaFixLine;
        bool Kept; // PLAIN's new group is in a statement
    };
    const TCase cases[] = {
        {"EchoArea plain G", true},
        {"echoAREA\tPLAIN G ; a comment after the words", true},
        {"EchoArea PLAIN \"group with\" \"unclosed", true},
        {"EchoArea PLAIN%x G", false},
        {"EchoArea ;PLAIN G", false},
        {"EchoArea %PLAIN G", false},
        {"EchoAreas PLAIN G", false},
        {"EchoArea \"PLAIN G\"", false},
        {"  EchoArea   PLAIN", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SqaFixLine);
        TNode node;
        node.Dir.Write("sqafix.cfg", std::string(c.SqaFixLine) + "\n");
        node.Area("PLAIN").Group = "NEW";
        node.Area("PLAIN").Changed = 1;
        EXPECT_EQ(node.Lines().empty(), c.Kept);
    }
}

// The check the plain way: the areas that differ from what their Squish statement keeps, then
// for each of their tags whether the SqaFix set holds a statement of it, and which tags were
// read into an area, all kept in hash containers of tags.
std::vector<TSaveLoss> PlainSaveLosses(const Datas& d, const TSettings& settings) {
    std::vector<TSaveLoss> losses;
    if (settings.Config.ParmaTosserCompatible) {
        return losses;
    }
    for (const auto& area : d.AreaList) {
        if (!area->Changed || area->SqaFixPending ||
            (area->HasSqaFixStatement && !settings.SqaFixInUse())) {
            continue;
        }
        TSaveLoss loss;
        loss.Area = area.get();
        loss.Passive = area->Passive != area->ParmaPassive;
        loss.Group = area->Group != area->ParmaGroup;
        loss.Desc = area->Desc != area->ParmaDesc.str();
        if (loss.Passive || loss.Group || loss.Desc) {
            losses.push_back(loss);
        }
    }
    if (losses.empty() || !settings.SqaFixInUse()) {
        return losses;
    }
    std::unordered_set<std::string_view, TTagHash, TTagEqual> withStatement, readIntoAnArea;
    const std::vector<TSqaFixStatement> statements = SqaFixStatements(settings);
    for (const TSqaFixStatement& st : statements) {
        withStatement.insert(st.Tag);
    }
    for (const auto& area : d.AreaList) {
        if (area->HasSqaFixStatement) {
            readIntoAnArea.insert(area->Name);
        }
    }
    std::vector<TSaveLoss> kept;
    for (const TSaveLoss& loss : losses) {
        const std::string_view tag = loss.Area->Name;
        const bool own = withStatement.count(tag) != 0 &&
                         (loss.Area->HasSqaFixStatement || readIntoAnArea.count(tag) == 0);
        if (!own) {
            kept.push_back(loss);
        }
    }
    return kept;
}

// "file:line: TAG: what" for each loss, in order.
std::vector<std::string> LossLines(const std::vector<TSaveLoss>& losses) {
    std::vector<std::string> lines;
    for (const TSaveLoss& loss : losses) {
        lines.push_back(FindingLine(loss.Finding()));
    }
    return lines;
}

// Random nodes: tags from a small pool in any letter case (so that tags repeat, in both sets),
// areas with and without the words a Squish statement keeps, SqaFix statements among comments
// and in an include file, some for no area, some areas without one; then random edits, a SqaFix
// set changed on disk since it was read, or another mode. The check finds what the plain way
// finds, in the same order.
TEST(FindSaveLosses, AsThePlainCheckFindsThem) {
    // Some of the same length, apart only in one byte: in the first eight, past them, or in a
    // byte above 0x7F that is no letter of a to z.
    const char* const pool[] = {"R50.SYSOP",
                                "R51.SYSOP",
                                "R50.SYSOQ",
                                "SU.GENERAL",
                                "A",
                                "B",
                                "X.Y.Z",
                                "LONG.AREA.TAG.NAME.OF.MORE.THAN.SIXTEEN",
                                "LONG.AREA.TAG.NAME.OF.MORE.THAN.SIXTEEM",
                                "FIDO7.SYSOP",
                                "RU.\xc1NYTHING",
                                "RU.\xe1NYTHING"};
    std::mt19937 random(8);
    auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    auto anyCase = [&](std::string tag) {
        for (char& c : tag) {
            if (c >= 'A' && c <= 'Z' && pick(3) == 0) {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return tag;
    };
    auto sqaFixSet = [&](TTempDir& dir) {
        std::string main = "% SqaFix set\nAddress 2:5020/1\n";
        std::string inc = "; include\n";
        for (size_t i = pick(14); i > 0; --i) {
            std::string& file = pick(2) == 0 ? main : inc;
            const std::string tag = anyCase(pool[pick(std::size(pool))]);
            switch (pick(6)) {
            case 0:
                file += "%EchoArea " + tag + " G\n"; // a comment line
                break;
            case 1:
                file += "  echoarea\t" + tag + " ; a comment\n";
                break;
            default:
                file += "EchoArea " + tag + (pick(2) == 0 ? " G \"Desc\" 2:5020/9\n" : " G\n");
                break;
            }
        }
        dir.Write("sqafix.cfg", main + "Include sqaecho.cfg\n");
        dir.Write("sqaecho.cfg", inc);
    };
    for (int round = 0; round < 300; ++round) {
        TTempDir dir;
        TSettings settings;
        std::string squish = "Address 2:5020/1\n";
        for (size_t i = 1 + pick(12); i > 0; --i) {
            squish += "EchoArea " + anyCase(pool[pick(std::size(pool))]) + " /a -$ 2:5020/2" +
                      (pick(3) == 0 ? " -$gOLD" : "") + (pick(3) == 0 ? " -y2:5020/7" : "") +
                      (pick(4) == 0 ? " -$n\"As read\"" : "") + "\n";
        }
        settings.Config.SquishConfig = dir.Write("squish.cfg", squish);
        settings.Config.SqaFixConfig = dir.File("sqafix.cfg");
        settings.SqaFixPresent = true;
        sqaFixSet(dir);
        Datas d;
        TScriptedHost host;
        ReadSquishConfig(d, settings, host);
        ReadSqaFixConfig(d, settings, host);
        for (const auto& area : d.AreaList) {
            area->Changed = pick(4) != 0;
            area->SqaFixPending = pick(8) == 0;
            switch (pick(5)) {
            case 0:
                area->Group = pick(2) == 0 ? "NEW" : "";
                break;
            case 1:
                area->Passive.push_back("2:5020/8");
                break;
            case 2:
                area->Desc = pick(2) == 0 ? "New" : "";
                break;
            case 3:
                area->Passive = area->ParmaPassive; // what the statement keeps
                area->Group = area->ParmaGroup;
                area->Desc = area->ParmaDesc;
                break;
            default:
                break;
            }
        }
        switch (pick(8)) {
        case 0:
            sqaFixSet(dir); // the set changed on disk since it was read
            break;
        case 1:
            settings.SqaFixPresent = false;
            break;
        case 2:
            settings.Config.ParmaTosserCompatible = true;
            break;
        default:
            break;
        }
        SCOPED_TRACE(squish + "--- sqafix.cfg\n" + ReadFileBytes(settings.Config.SqaFixConfig) +
                     "--- sqaecho.cfg\n" + ReadFileBytes(dir.File("sqaecho.cfg")));
        const std::vector<TSaveLoss> plain = PlainSaveLosses(d, settings);
        const std::vector<TSaveLoss> found = FindSaveLosses(d, settings);
        ASSERT_EQ(LossLines(found), LossLines(plain));
        for (size_t i = 0; i < found.size(); ++i) {
            ASSERT_EQ(found[i].Area, plain[i].Area);
        }
    }
}

} // namespace
