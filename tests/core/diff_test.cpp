// The unified differences against "diff -u", and the edit script against a brute-force
// shortest one.
#include "config/diff.h"

#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace {

// What "diff -u" prints for two texts, with the same labels.
std::string SystemDiff(const TTempDir& dir, const std::string& oldText,
                       const std::string& newText) {
    std::string a = dir.Write("a.txt", oldText);
    std::string b = dir.Write("b.txt", newText);
    std::string command = "diff -u --label old --label new '" + a + "' '" + b + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    if (pipe) {
        pclose(pipe);
    }
    return out;
}

std::string Lines(int from, int to, const std::string& prefix = "line ") {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += prefix + std::to_string(i) + "\n";
    }
    return text;
}

TEST(UnifiedDiff, MatchesDiffU) {
    struct TCase {
        const char* Name;
        std::string Old;
        std::string New;
    };
    const TCase cases[] = {
        {"one line replaced in the middle", Lines(1, 20),
         Lines(1, 9) + "changed 10\n" + Lines(11, 20)},
        {"changes 6 lines apart share one hunk", Lines(1, 30),
         Lines(1, 4) + "x5\n" + Lines(6, 11) + "x12\n" + Lines(13, 30)},
        {"changes 7 lines apart make two hunks", Lines(1, 30),
         Lines(1, 4) + "x5\n" + Lines(6, 12) + "x13\n" + Lines(14, 30)},
        {"lines inserted at the start", Lines(1, 8), "new a\nnew b\n" + Lines(1, 8)},
        {"lines deleted at the end", Lines(1, 10), Lines(1, 6)},
        {"into an empty file", "", Lines(1, 3)},
        {"everything deleted", Lines(1, 3), ""},
        {"a last line without LF changed", Lines(1, 5) + "last", Lines(1, 5) + "other"},
        {"an LF added to the last line", Lines(1, 5) + "last", Lines(1, 5) + "last\n"},
        {"unchanged last line without LF as context", "a\nb\nc\nd\nlast", "a\nB\nc\nd\nlast"},
        {"CR LF lines, one statement rewritten",
         "; comment\r\nEchoArea A path 1 2\r\nEchoArea B path 3\r\n\r\nEchoArea C path 4\r\n",
         "; comment\r\nEchoArea A path 1 2\r\nEchoArea B  path -$m5 3 \r\n\r\nEchoArea C "
         "path 4\r\n"},
        {"every other line rewritten, each new line unique",
         "keep 1\nold 1\nkeep 2\nold 2\nkeep 3\nold 3\nkeep 4\n",
         "keep 1\nnew 1\nkeep 2\nnew 2\nkeep 3\nnew 3\nkeep 4\n"},
        {"a statement spanning two lines becomes one",
         Lines(1, 6) + "EchoArea A p 1\n" + "EchoArea A p 2\n" + Lines(7, 12),
         Lines(1, 6) + "EchoArea A p 1 2 \n" + Lines(7, 12)},
    };
    TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UnifiedDiff(c.Old, c.New, "old", "new"), SystemDiff(dir, c.Old, c.New));
    }
}

TEST(UnifiedDiff, EqualTextsGiveNothing) {
    EXPECT_EQ(UnifiedDiff("", "", "a", "b"), "");
    EXPECT_EQ(UnifiedDiff(Lines(1, 5), Lines(1, 5), "a", "b"), "");
}

TEST(UnifiedDiff, ContextWidthIsHonoured) {
    const std::string old = Lines(1, 10);
    const std::string now = Lines(1, 4) + "x5\n" + Lines(6, 10);
    EXPECT_EQ(UnifiedDiff(old, now, "a", "b", 0), "--- a\n+++ b\n@@ -5 +5 @@\n-line 5\n+x5\n");
    EXPECT_EQ(UnifiedDiff(old, now, "a", "b", 1),
              "--- a\n+++ b\n@@ -4,3 +4,3 @@\n line 4\n-line 5\n+x5\n line 6\n");
}

// A parsed unified diff applied to the old lines must give the new ones, and its number of
// '-' and '+' lines must be the least possible (length of both minus twice the LCS).
struct TParsed {
    std::vector<std::string> Result;
    size_t Edits = 0;
};

TParsed ApplyDiff(const std::vector<std::string>& old, const std::string& diff) {
    TParsed parsed;
    std::istringstream in(diff);
    std::string line;
    size_t oldPos = 0;
    std::getline(in, line); // ---
    std::getline(in, line); // +++
    while (std::getline(in, line)) {
        if (line.rfind("@@ -", 0) == 0) {
            size_t start = std::stoul(line.substr(4));
            size_t comma = line.find(',');
            size_t space = line.find(' ', 4);
            size_t count = (comma != std::string::npos && comma < space)
                               ? std::stoul(line.substr(comma + 1))
                               : 1;
            size_t first = count == 0 ? start : start - 1;
            while (oldPos < first) {
                parsed.Result.push_back(old[oldPos++]);
            }
            continue;
        }
        const std::string text = line.substr(1);
        if (line[0] == ' ') {
            EXPECT_EQ(old[oldPos], text);
            parsed.Result.push_back(old[oldPos++]);
        } else if (line[0] == '-') {
            EXPECT_EQ(old[oldPos], text);
            ++oldPos;
            ++parsed.Edits;
        } else if (line[0] == '+') {
            parsed.Result.push_back(text);
            ++parsed.Edits;
        }
    }
    while (oldPos < old.size()) {
        parsed.Result.push_back(old[oldPos++]);
    }
    return parsed;
}

size_t Lcs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            t[i][j] =
                a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
        }
    }
    return t[a.size()][b.size()];
}

TEST(UnifiedDiff, RandomTextsGetAShortestCorrectScript) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Few distinct lines, so that many alignments compete; some long enough for the
        // middle snake to split the problem many times.
        std::uniform_int_distribution<int> length(0, round % 4 == 0 ? 150 : 25);
        std::uniform_int_distribution<int> letter(0, 3);
        // In some rounds the new text also has lines the old one lacks, as a save's rewritten
        // statements are.
        std::uniform_int_distribution<int> newLetter(0, round % 3 == 0 ? 7 : 3);
        std::vector<std::string> a(static_cast<size_t>(length(random)));
        std::vector<std::string> b(static_cast<size_t>(length(random)));
        std::string oldText;
        std::string newText;
        for (auto& line : a) {
            line = std::string(1, static_cast<char>('a' + letter(random)));
            oldText += line + "\n";
        }
        for (auto& line : b) {
            line = std::string(1, static_cast<char>('a' + newLetter(random)));
            newText += line + "\n";
        }
        const TParsed parsed = ApplyDiff(a, UnifiedDiff(oldText, newText, "a", "b"));
        EXPECT_EQ(parsed.Result, b);
        EXPECT_EQ(parsed.Edits, a.size() + b.size() - 2 * Lcs(a, b));
    }
}

TEST(DiffOutputs, OnlyChangedFilesEachWithItsName) {
    std::vector<TCfgFiles::TOutput> outputs = {
        {"/fido/squish.cfg", "a\nb\n", "a\nB\n"},
        {"/fido/areas.inc", "same\n", "same\n"},
        {"/fido/more.inc", "x\n", "y\n"},
    };
    EXPECT_EQ(DiffOutputs(outputs),
              "--- /fido/squish.cfg\n+++ /fido/squish.cfg\n@@ -1,2 +1,2 @@\n a\n-b\n+B\n"
              "--- /fido/more.inc\n+++ /fido/more.inc\n@@ -1 +1 @@\n-x\n+y\n");
}

// A small node with both configurations, read as the program reads it.
struct TPreviewNode {
    TTempDir Dir;
    TSettings Settings;
    Datas D;
    TScriptedHost Host;

    TPreviewNode() {
        Dir.Write("squish.cfg", "Address 2:5020/1\n"
                                "EchoArea A.ECHO a -$ 2:5020/2\n"
                                "EchoArea B.ECHO b -$ 2:5020/3\n");
        Dir.Write("sqafix.cfg", "EchoArea A.ECHO GA \"A\" 2:5020/2\n"
                                "EchoArea B.ECHO GB \"B\"\n");
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        Settings.SqaFixPresent = true;
        ReadSquishConfig(D, Settings, Host);
        ReadSqaFixConfig(D, Settings, Host);
        ShowAll(D);
    }
};

std::string Pad(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

TEST(PreviewSaveAll, SquishSetThenSqaFixSetWhenInUse) {
    TPreviewNode node;
    TArea& b = FindArea(node.D, "B.ECHO");
    b.Flags.KeepMsgs = 50;
    b.Group = "GX";
    b.Changed = 1;
    const std::string squish = node.Dir.File("squish.cfg");
    const std::string sqafix = node.Dir.File("sqafix.cfg");

    std::vector<TSetPreview> sets = PreviewSaveAll(node.D, node.Settings);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].What, "Squish Config");
    EXPECT_EQ(sets[1].What, "SqaFix Config");
    EXPECT_EQ(SaveAllDiff(sets),
              "--- " + squish + "\n+++ " + squish +
                  "\n@@ -1,3 +1,3 @@\n Address 2:5020/1\n EchoArea A.ECHO a -$ 2:5020/2\n"
                  "-EchoArea B.ECHO b -$ 2:5020/3\n"
                  "+EchoArea " +
                  Pad("B.ECHO", 29) + " " + Pad("b", 19) +
                  " -$m50 2:5020/3 \n"
                  "--- " +
                  sqafix + "\n+++ " + sqafix +
                  "\n@@ -1,2 +1,2 @@\n EchoArea A.ECHO GA \"A\" 2:5020/2\n"
                  "-EchoArea B.ECHO GB \"B\"\n"
                  "+EchoArea " +
                  Pad("B.ECHO", 29) + " GX \"B\" \n");
    // Nothing is written by a preview.
    EXPECT_FALSE(FileExists(node.Dir.File("squish.mv")));
    EXPECT_EQ(ReadFileBytes(squish).find("-$m50"), std::string::npos);

    // In ParmaTosser mode the SqaFix configuration is not written: its set is left out.
    node.Settings.Config.ParmaTosserCompatible = true;
    sets = PreviewSaveAll(node.D, node.Settings);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].What, "Squish Config");
    EXPECT_EQ(SaveAllDiff(sets).find(sqafix), std::string::npos);
}

// A preview that only compared has no content to show: asked for its difference, it says so
// instead of showing none.
TEST(PreviewSaveAll, ACompareOnlyPreviewHasNoDifferenceToShow) {
    TPreviewNode node;
    TArea& b = FindArea(node.D, "B.ECHO");
    b.Flags.KeepMsgs = 50;
    b.Changed = 1;
    const std::vector<TSetPreview> sets =
        PreviewSaveAll(node.D, node.Settings, TPreviewKind::CompareOnly);
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0].Preview.Outputs.size(), 1u);
    EXPECT_TRUE(sets[0].Preview.Outputs[0].Rewritten());
    EXPECT_THROW(SaveAllDiff(sets), std::logic_error);
}

// The SqaFix set's preview takes what the Squish set's leaves as it stands from that preview:
// the same outputs and refusals as working it out afresh. Area A's Squish statement is refused
// (short words read against no address, then a "-p" word), so its "-y" link stays there and its
// SqaFix statement stays as it stood; B is written in both.
TEST(PreviewSaveAll, SqaFixSetTakesTheSquishRefusalsOfItsPreview) {
    TTempDir dir;
    dir.Write("squish.cfg", "EchoArea A p -$ 5 -p2:5020/1 -y2:5020/7\n"
                            "Address 2:5020/1\n"
                            "EchoArea B b -$ -y2:5020/9 2:5020/3\n");
    dir.Write("sqafix.cfg", "EchoArea A G 2:5020/8\nEchoArea B G\n");
    TSettings settings;
    settings.Config.SquishConfig = dir.File("squish.cfg");
    settings.Config.SqaFixConfig = dir.File("sqafix.cfg");
    settings.SqaFixPresent = true;
    Datas d;
    TScriptedHost host;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);
    for (const auto& area : d.AreaList) {
        area->Changed = 1;
    }
    const std::vector<TSetPreview> sets = PreviewSaveAll(d, settings);
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0].Preview.RefusedAreas.size(), 1u);
    EXPECT_EQ(sets[0].Preview.RefusedAreas[0]->Name, "A");
    const TSavePreview alone = PreviewSqaFixConfig(d, settings);
    ASSERT_EQ(sets[1].Preview.Outputs.size(), alone.Outputs.size());
    for (size_t i = 0; i < alone.Outputs.size(); ++i) {
        EXPECT_EQ(sets[1].Preview.Outputs[i].NewContent, alone.Outputs[i].NewContent);
    }
    ASSERT_EQ(sets[1].Preview.Refusals.size(), alone.Refusals.size());
    ASSERT_EQ(alone.Refusals.size(), 1u);
    EXPECT_EQ(RefusalLine(sets[1].Preview.Refusals[0]), RefusalLine(alone.Refusals[0]));
    EXPECT_EQ(sets[1].Preview.Refusals[0].Tag, "A");
}

// The check for losses and the two previews run at once, with the outcome of running them one
// after the other: the check's error first, then its losses (the previews' errors unheard),
// then the previews' errors, Squish set first. On one thread and on several.
TEST(CheckAndPreviewSaveAll, OutcomeOfTheCheckThenThePreviews) {
    struct TCase {
        const char* Label;
        bool Loss;          // PLAIN gets a group no statement would keep
        bool SquishGone;    // squish.cfg is gone when the save starts
        bool SqaFixGone;    // sqafix.cfg is gone
        const char* Thrown; // the file the error names, or none
    };
    const TCase cases[] = {
        {"nothing lost, both sets readable", false, false, false, nullptr},
        {"a loss and an unreadable Squish set: the loss is told", true, true, false, nullptr},
        {"nothing lost: the Squish set's error", false, true, false, "squish.cfg"},
        {"nothing lost: the SqaFix set's error", false, false, true, "sqafix.cfg"},
        {"both sets gone: the Squish set's error", false, true, true, "squish.cfg"},
        {"a loss to check and both gone: the check's error", true, true, true, "sqafix.cfg"},
    };
    const size_t threadsBefore = WorkThreads();
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SetWorkThreads(threads);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Label) + ", threads " + std::to_string(threads));
            TTempDir dir;
            TSettings settings;
            settings.Config.SquishConfig =
                dir.Write("squish.cfg", "Address 2:5020/1\n"
                                        "EchoArea WITH.SQAFIX /w -$ 2:5020/2\n"
                                        "EchoArea PLAIN /p -$ 2:5020/2\n");
            settings.Config.SqaFixConfig =
                dir.Write("sqafix.cfg", "EchoArea with.sqafix G 2:5020/2\n");
            settings.SqaFixPresent = true;
            Datas d;
            TScriptedHost host;
            ReadSquishConfig(d, settings, host);
            ReadSqaFixConfig(d, settings, host);
            ShowAll(d);
            // PLAIN has no SqaFix statement: the check reads the SqaFix set only for a loss.
            FindArea(d, "PLAIN").Flags.KeepMsgs = 10;
            FindArea(d, "PLAIN").Changed = 1;
            if (c.Loss) {
                FindArea(d, "PLAIN").Group = "NEW";
            }
            // What the steps one after the other give, before a file goes.
            const std::vector<TSetPreview> alone =
                c.Loss ? std::vector<TSetPreview>{} : PreviewSaveAll(d, settings);
            if (c.SquishGone) {
                std::remove(settings.Config.SquishConfig.c_str());
            }
            if (c.SqaFixGone) {
                std::remove(settings.Config.SqaFixConfig.c_str());
            }
            if (c.Thrown != nullptr) {
                try {
                    CheckAndPreviewSaveAll(d, settings);
                    ADD_FAILURE() << "no error";
                } catch (const TIoError& e) {
                    EXPECT_EQ(e.FileName, dir.File(c.Thrown));
                }
                continue;
            }
            const TSaveAllCheck check = CheckAndPreviewSaveAll(d, settings);
            if (c.Loss) {
                ASSERT_EQ(check.Losses.size(), 1u);
                EXPECT_EQ(check.Losses[0].Area->Name, "PLAIN");
                EXPECT_TRUE(check.Sets.empty());
                continue;
            }
            EXPECT_TRUE(check.Losses.empty());
            ASSERT_EQ(check.Sets.size(), 2u);
            EXPECT_EQ(SaveAllDiff(check.Sets), SaveAllDiff(alone));
            EXPECT_NE(SaveAllDiff(check.Sets).find("-$m10"), std::string::npos);
        }
    }
    SetWorkThreads(threadsBefore);
}

TEST(PreviewSaveAll, NothingChangedGivesNoDiff) {
    TPreviewNode node;
    EXPECT_EQ(SaveAllDiff(PreviewSaveAll(node.D, node.Settings)), "");
}

TEST(RefusalLine, NamesFileLineAreaAndReason) {
    EXPECT_EQ(RefusalLine({"R50.SYSOP", "its group is empty", "/fido/sqafix.cfg", 12}),
              "/fido/sqafix.cfg:12: R50.SYSOP: its group is empty");
}

} // namespace
