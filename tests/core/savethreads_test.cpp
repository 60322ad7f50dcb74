// The writers build the statements of changed areas on several threads: what a preview shows
// and what a save writes must be byte for byte what the same work on one thread gives, on the
// fixtures of tests/data/save and on sets drawn at random (ADDRESS lines before, between and
// after the areas, areas of one tag, refusals, new and deleted areas, both ParmaTosser
// settings, two line limits), and no node word may be entered while the threads run. The
// previews that only compare tell of every file whether it changes as the full ones do.
#include "areas/datas.h"
#include "areas/nodeword.h"
#include "areas/views.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/newarea.h"
#include "platform/parallel.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string SaveData = std::string(MORVANE_TEST_DATA) + "/save/";

// Restores the number of threads the program uses when a test ends.
class TThreadsKept {
public:
    TThreadsKept() : Threads(WorkThreads()) {}
    ~TThreadsKept() { SetWorkThreads(Threads); }

private:
    size_t Threads;
};

// The number of node words the program holds.
uint32_t WordCount() {
    return nodeword_detail::Words != nullptr ? nodeword_detail::Words->Count : 0;
}

std::string Pick(std::mt19937& rng, const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// A node word as links are written: full, short, a point, now and then a word that is none.
std::string RandomNode(std::mt19937& rng) {
    switch (rng() % 12) {
    case 0:
        return Pick(rng, {"abc", "2:5020/x", ".0", "1:2:3/4", "65536", "2:050/050"});
    case 1:
    case 2:
        return Pick(rng, {"2", "1", "3"}) + ":" + Pick(rng, {"5020", "50", "463"}) + "/" +
               std::to_string(rng() % 100);
    case 3:
        return Pick(rng, {"5020", "50", "463"}) + "/" + std::to_string(rng() % 100);
    case 4:
        return "." + std::to_string(rng() % 4);
    default:
        return std::to_string(rng() % 200);
    }
}

// One drawn area statement (a second statement of the tag follows now and then).
std::string RandomStatement(std::mt19937& rng, const std::string& tag, bool parmaWords) {
    std::string line = Pick(rng, {"EchoArea", "EchoArea", "EchoArea", "NetArea", "BadArea",
                                  "DupeArea", "echoarea"}) +
                       " " + tag + " /m/" + tag;
    if (rng() % 5 == 0) {
        line += " -p" + Pick(rng, {"2:5020/1000.1", "2:50/100", "5020/7", "1:1/1"});
    }
    line += Pick(rng, {" -$", " -$m200", "", " -h -0", " -$d30 -s"});
    if (parmaWords && rng() % 4 == 0) {
        line += Pick(rng, {" -$gA", " -$n\"A description\"", " -y2:5020/9", " -$gB -y3"});
    }
    const int words = std::uniform_int_distribution<int>(0, 45)(rng);
    for (int w = 0; w < words; ++w) {
        line += " " + Pick(rng, {"", "", "", "", "", "", "-x", "-u", "-+"}) + RandomNode(rng);
    }
    if (rng() % 8 == 0) {
        line += " ; a comment";
    }
    return line;
}

// Where the ADDRESS lines of a drawn set stand.
enum class TAddressAt { First, BetweenAndAgain, Last, None };

struct TDrawnSet {
    std::string Squish, Include, SqaFix;
};

// A set of about count areas: the main file and an include file (CR LF), areas of one tag now
// and then (continued on the next line, or again further on), and a SqaFix file naming most
// areas in another order, some of them twice.
TDrawnSet DrawSet(std::mt19937& rng, int count, TAddressAt at, bool parmaWords) {
    TDrawnSet set;
    std::vector<std::string> tags;
    std::string* out = &set.Squish;
    const char* eol = "\n";
    if (at == TAddressAt::First) {
        set.Squish += "Address 2:5020/1000\n";
    }
    set.Squish += "; drawn set\n\nInclude inc.cfg\n";
    for (int i = 0; i < count; ++i) {
        if (i == count / 2) {
            out = &set.Include;
            eol = "\r\n";
        }
        if (at == TAddressAt::BetweenAndAgain && (i == count / 5 || i == count * 3 / 4)) {
            *out += std::string(i == count / 5 ? "ADDRESS 2:5020/1000" : "Address 2:463/1") + eol;
        }
        std::string tag = "R" + std::to_string(i);
        if (i > 10 && rng() % 40 == 0) {
            tag = tags[rng() % (tags.size() - 5)]; // a tag again, further on
        }
        tags.push_back(tag);
        *out += RandomStatement(rng, tag, parmaWords) + eol;
        if (rng() % 25 == 0) {
            *out += RandomStatement(rng, tag, parmaWords) + eol; // the same area continued
        }
        if (rng() % 30 == 0) {
            *out += std::string("; between") + eol;
        }
    }
    if (at == TAddressAt::Last) {
        set.Squish += "Address 2:5020/1000\n";
    }
    std::vector<std::string> named(tags.begin(), tags.end());
    std::shuffle(named.begin(), named.end(), rng);
    set.SqaFix = "; the areas\n";
    for (size_t i = 0; i < named.size(); ++i) {
        if (rng() % 10 == 0) {
            continue; // no statement
        }
        std::string tag = named[i];
        if (rng() % 20 == 0) {
            std::transform(tag.begin(), tag.end(), tag.begin(), ::tolower);
        }
        std::string line = "EchoArea " + tag + " " + Pick(rng, {"A", "B", "FIDO"});
        line += Pick(rng, {"", " \"Area " + tag + "\"", " \"with a ; inside\""});
        line += Pick(rng, {"", " -V", " +R", " -L5 +V"});
        for (int p = static_cast<int>(rng() % 3); p > 0; --p) {
            line += " 2:5020/" + std::to_string(rng() % 50);
        }
        set.SqaFix += line + "\n";
        if (rng() % 30 == 0) {
            set.SqaFix += "EchoArea " + tag + " C\n";
        }
    }
    return set;
}

// Everything a preview shows.
struct TShown {
    std::vector<std::string> Names, Contents, Refusals;
    std::vector<const TArea*> Refused;

    TShown() = default;
    explicit TShown(const TSavePreview& p) {
        for (const TCfgFiles::TOutput& out : p.Outputs) {
            Names.push_back(out.FileName);
            Contents.push_back(out.NewContent);
        }
        for (const TSaveRefusal& r : p.Refusals) {
            Refusals.push_back(RefusalLine(r));
        }
        Refused = p.RefusedAreas;
    }
};

// What the previews show on the threads given: the Squish set, the SqaFix set (working out
// itself what the Squish save leaves), "Save All", and "Save All" after its check (the losses
// it finds, as refusals, or its sets).
std::vector<TShown> Previews(const Datas& d, const TSettings& settings, size_t threads) {
    SetWorkThreads(threads);
    std::vector<TShown> shown;
    shown.emplace_back(PreviewSquishConfig(d, settings));
    if (settings.SqaFixInUse()) {
        shown.emplace_back(PreviewSqaFixConfig(d, settings));
    }
    for (const TSetPreview& set : PreviewSaveAll(d, settings)) {
        shown.emplace_back(set.Preview);
    }
    const TSaveAllCheck all = CheckAndPreviewSaveAll(d, settings);
    TShown& losses = shown.emplace_back();
    for (const TSaveLoss& loss : all.Losses) {
        losses.Refusals.push_back(loss.Area->Name + ": " + loss.What());
    }
    for (const TSetPreview& set : all.Sets) {
        shown.emplace_back(set.Preview);
    }
    return shown;
}

// What a preview tells without its content: the files, which of them would change, and the
// refusals.
struct TAnswers {
    std::vector<std::string> Names, Refusals;
    std::vector<bool> Rewritten;
    std::vector<const TArea*> Refused;

    explicit TAnswers(const TSavePreview& p) {
        for (const TCfgFiles::TOutput& out : p.Outputs) {
            Names.push_back(out.FileName);
            Rewritten.push_back(out.Rewritten());
        }
        for (const TSaveRefusal& r : p.Refusals) {
            Refusals.push_back(RefusalLine(r));
        }
        Refused = p.RefusedAreas;
    }
};

// Files found rewritten and found unchanged by the previews compared below.
struct TRewrittenCount {
    int Rewritten = 0, Unchanged = 0;
};
TRewrittenCount Counted;

// The compare-only previews tell of every file what the full ones tell, with the same
// refusals: the Squish set, the SqaFix set, "Save All", and "Save All" after its check.
void ExpectCompareOnlyAsFull(const Datas& d, const TSettings& settings) {
    auto answers = [&](TPreviewKind kind) {
        std::vector<TAnswers> all;
        all.emplace_back(PreviewSquishConfig(d, settings, nullptr, kind));
        if (settings.SqaFixInUse()) {
            all.emplace_back(PreviewSqaFixConfig(d, settings, nullptr, nullptr, kind));
        }
        for (const TSetPreview& set : PreviewSaveAll(d, settings, kind)) {
            all.emplace_back(set.Preview);
        }
        for (const TSetPreview& set : CheckAndPreviewSaveAll(d, settings, kind).Sets) {
            all.emplace_back(set.Preview);
        }
        return all;
    };
    const std::vector<TAnswers> full = answers(TPreviewKind::Full);
    const std::vector<TAnswers> compared = answers(TPreviewKind::CompareOnly);
    ASSERT_EQ(compared.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE("compare-only preview " + std::to_string(i));
        EXPECT_EQ(compared[i].Names, full[i].Names);
        EXPECT_EQ(compared[i].Rewritten, full[i].Rewritten);
        EXPECT_EQ(compared[i].Refusals, full[i].Refusals);
        EXPECT_EQ(compared[i].Refused, full[i].Refused);
        for (const bool rewritten : full[i].Rewritten) {
            ++(rewritten ? Counted.Rewritten : Counted.Unchanged);
        }
    }
}

// Every preview is the same on one thread and on several, and the threads enter no word.
void ExpectSameOnThreads(const Datas& d, const TSettings& settings, bool expectRewrite) {
    const TThreadsKept kept;
    const std::vector<TShown> one = Previews(d, settings, 1);
    for (const size_t threads : {size_t{2}, size_t{5}}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const uint32_t words = WordCount();
        const std::vector<TShown> several = Previews(d, settings, threads);
        EXPECT_EQ(WordCount(), words);
        ASSERT_EQ(several.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i) {
            SCOPED_TRACE("preview " + std::to_string(i));
            EXPECT_EQ(several[i].Names, one[i].Names);
            ASSERT_EQ(several[i].Contents.size(), one[i].Contents.size());
            for (size_t f = 0; f < one[i].Contents.size(); ++f) {
                EXPECT_EQ(several[i].Contents[f], one[i].Contents[f]) << one[i].Names[f];
            }
            EXPECT_EQ(several[i].Refusals, one[i].Refusals);
            EXPECT_EQ(several[i].Refused, one[i].Refused);
        }
    }
    ExpectCompareOnlyAsFull(d, settings);
    if (expectRewrite) {
        // The comparison is of statements written afresh, not of files copied.
        ASSERT_FALSE(one.empty());
        ASSERT_FALSE(one[0].Contents.empty());
        EXPECT_NE(one[0].Contents[0], ReadFileBytes(one[0].Names[0]));
    }
}

// A node read from files written into a temporary folder.
struct TDrawnNode {
    TTempDir Dir;
    TSettings Settings;
    Datas D;
    TScriptedHost Host;

    TDrawnNode(const TDrawnSet& set, bool parma, int32_t limit) {
        Settings.Config.SquishConfig = Dir.Write("squish.cfg", set.Squish);
        Dir.Write("inc.cfg", set.Include);
        Settings.Config.SqaFixConfig = Dir.Write("sqafix.cfg", set.SqaFix);
        Settings.SqaFixPresent = true;
        Settings.Config.ParmaTosserCompatible = parma;
        Settings.Config.SquishConfigMaxStringLength = limit;
        Host.OnShowAll = [this] { ShowAll(D); };
        ReadSquishConfig(D, Settings, Host);
        ReadSqaFixConfig(D, Settings, Host);
        ShowAll(D);
    }
};

// Edits as the operator makes them: every area changed, most with a link more, some so that
// a writer refuses their statements, some deleted, and new areas for the end of each file.
void EditAtRandom(TDrawnNode& node, std::mt19937& rng) {
    Datas& d = node.D;
    std::vector<TArea*> toDelete;
    for (const auto& area : d.AreaList) {
        area->Changed = 1;
        switch (rng() % 16) {
        case 0:
            area->Group = "TWO WORDS"; // refused by the SqaFix writer, and in ParmaTosser mode
            break;
        case 1:
            area->Links.push_back(TNodeWord("a;b")); // refused by the Squish writer
            break;
        case 2:
            area->Desc = "with \" a quote";
            break;
        case 3:
            area->Links.clear();
            break;
        case 4:
            if (toDelete.size() < 6) {
                toDelete.push_back(area.get());
            }
            break;
        default:
            area->Links.push_back(TNodeWord("2:9999/" + std::to_string(rng() % 5)));
            break;
        }
    }
    for (TArea* area : toDelete) {
        if (CheckDeleteAreas(d, node.Settings, {area}).empty()) {
            ASSERT_EQ(DeleteAreas(d, node.Settings, {area}).Error, "");
        }
    }
    const std::vector<std::string> files = SquishSetFiles(node.Settings);
    for (int i = 0; i < 6; ++i) {
        TNewAreaParams p;
        p.Tag = "NEW" + std::to_string(i);
        p.Path = "/new/" + std::to_string(i);
        p.Links = {"2:5020/" + std::to_string(i + 1), "2:5020/77"};
        p.Group = "A";
        p.OptionWords = "-$"; // a Squish base, which a group in ParmaTosser mode makes it
        p.File = files[static_cast<size_t>(i) % files.size()];
        ASSERT_EQ(AddNewArea(d, node.Settings, p, files).Error, "");
    }
}

TEST(SaveOnThreads, FixturesGiveTheSamePreviewsOnOneThreadAndOnSeveral) {
    for (const auto& entry : fs::directory_iterator(SaveData)) {
        for (const bool parma : {false, true}) {
            for (const int32_t limit : {1024, 120}) {
                SCOPED_TRACE(entry.path().filename().string() + (parma ? " parma" : "") +
                             " limit " + std::to_string(limit));
                TTempDir dir;
                for (const auto& file : fs::directory_iterator(entry.path() / "in")) {
                    dir.Write(file.path().filename().string(), ReadFileBytes(file.path().string()));
                }
                TSettings settings;
                settings.Config.SquishConfig = dir.File("squish.cfg");
                if (FileExists(dir.File("sqafix.cfg"))) {
                    settings.Config.SqaFixConfig = dir.File("sqafix.cfg");
                    settings.SqaFixPresent = true;
                }
                settings.Config.ParmaTosserCompatible = parma;
                settings.Config.SquishConfigMaxStringLength = limit;
                Datas d;
                TScriptedHost host;
                ReadSquishConfig(d, settings, host);
                if (settings.SqaFixPresent) {
                    ReadSqaFixConfig(d, settings, host);
                }
                ShowAll(d);
                // Marked changed alone, a statement may be written as it stands: the files
                // may keep their bytes.
                for (const auto& area : d.AreaList) {
                    area->Changed = 1;
                }
                ExpectCompareOnlyAsFull(d, settings);
                for (const auto& area : d.AreaList) {
                    area->Changed = 0;
                }
                // One area changed: the files of the others keep their bytes.
                d.AreaList.back()->Changed = 1;
                d.AreaList.back()->Links.push_back(TNodeWord("2:9999/1"));
                ExpectCompareOnlyAsFull(d, settings);
                for (const auto& area : d.AreaList) {
                    area->Changed = 1;
                    area->Links.push_back(TNodeWord("2:9999/1"));
                }
                ExpectSameOnThreads(d, settings, true);
            }
        }
    }
    // Both answers were given.
    EXPECT_GT(Counted.Rewritten, 0);
    EXPECT_GT(Counted.Unchanged, 0);
}

TEST(SaveOnThreads, DrawnSetsGiveTheSamePreviewsOnOneThreadAndOnSeveral) {
    std::mt19937 rng(20261222);
    for (const TAddressAt at :
         {TAddressAt::First, TAddressAt::BetweenAndAgain, TAddressAt::Last, TAddressAt::None}) {
        for (const bool parma : {false, true}) {
            for (const int32_t limit : {1024, 120}) {
                SCOPED_TRACE("address " + std::to_string(static_cast<int>(at)) +
                             (parma ? " parma" : "") + " limit " + std::to_string(limit));
                TDrawnNode node(DrawSet(rng, 1500, at, !parma), parma, limit);
                ASSERT_GT(node.D.AreaList.size(), 1000u);
                // A few areas of the include file with a link more: the main file keeps its
                // bytes, unless a statement is refused.
                for (size_t i = node.D.AreaList.size() - 3; i < node.D.AreaList.size(); ++i) {
                    node.D.AreaList[i]->Changed = 1;
                    node.D.AreaList[i]->Links.push_back(TNodeWord("2:9999/7"));
                }
                ExpectCompareOnlyAsFull(node.D, node.Settings);
                EditAtRandom(node, rng);
                ExpectSameOnThreads(node.D, node.Settings, true);
            }
        }
    }
}

// More changed areas than the Squish writer builds at once, the main address known only after
// some of them: the batches built ahead meet it on the way.
TEST(SaveOnThreads, ALargeSetGivesTheSamePreviewsOnOneThreadAndOnSeveral) {
    std::mt19937 rng(20261223);
    TDrawnNode node(DrawSet(rng, 21000, TAddressAt::BetweenAndAgain, true), false, 1024);
    EditAtRandom(node, rng);
    ExpectSameOnThreads(node.D, node.Settings, true);
}

// The Squish writer meets the statements mostly in the order of the table and finds the others
// by their tags: the table in another order (the areas of one tag kept in theirs) writes the
// same, whether it leaves that order at its start, in its middle or near its end.
TEST(SquishPreviewOrder, TheTableOrderChangesNothingWritten) {
    std::mt19937 rng(20261226);
    TDrawnNode node(DrawSet(rng, 1200, TAddressAt::BetweenAndAgain, true), false, 1024);
    // No area deleted: with a deleted one the writer takes the statements in the order read.
    for (const auto& area : node.D.AreaList) {
        area->Changed = 1;
        area->Links.push_back(TNodeWord(rng() % 30 == 0 ? "a;b" : "2:9999/1"));
    }
    const TShown inOrder(PreviewSquishConfig(node.D, node.Settings));
    ASSERT_FALSE(inOrder.Contents.empty());

    std::vector<std::unique_ptr<TArea>>& list = node.D.AreaList;
    std::vector<std::unique_ptr<TArea>> kept;
    for (auto& area : list) {
        kept.push_back(std::move(area));
    }
    for (const size_t from : {size_t{0}, kept.size() / 2, kept.size() - 20}) {
        SCOPED_TRACE("in order up to " + std::to_string(from));
        // The areas with statements from there on drawn anew, each tag's own in their order
        // (the new areas are appended in the order of the table: they stay).
        std::vector<size_t> order(kept.size());
        std::vector<size_t> places;
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            if (i >= from && !kept[i]->SquishPending) {
                places.push_back(i);
            }
        }
        std::vector<size_t> drawn = places;
        std::shuffle(drawn.begin(), drawn.end(), rng);
        std::map<std::string, std::vector<size_t>> ofTag;
        for (const size_t i : drawn) {
            ofTag[kept[i]->Name].push_back(i);
        }
        for (auto& [tag, own] : ofTag) {
            std::sort(own.begin(), own.end());
        }
        std::map<std::string, size_t> taken;
        for (size_t k = 0; k < places.size(); ++k) {
            const std::string& tag = kept[drawn[k]]->Name;
            order[places[k]] = ofTag[tag][taken[tag]++];
        }
        list.clear();
        for (const size_t i : order) {
            list.push_back(std::move(kept[i]));
        }
        const TShown shuffled(PreviewSquishConfig(node.D, node.Settings));
        EXPECT_EQ(shuffled.Names, inOrder.Names);
        ASSERT_EQ(shuffled.Contents.size(), inOrder.Contents.size());
        for (size_t f = 0; f < inOrder.Contents.size(); ++f) {
            EXPECT_EQ(shuffled.Contents[f], inOrder.Contents[f]) << inOrder.Names[f];
        }
        EXPECT_EQ(shuffled.Refusals, inOrder.Refusals);
        // Back in the order read, for the next round.
        for (size_t i = 0; i < order.size(); ++i) {
            kept[order[i]] = std::move(list[i]);
        }
    }
    for (auto& area : kept) {
        list.push_back(std::move(area));
    }
}

// A code page setting no conversion can be made for fails the Squish preview as on one thread
// (the SqaFix statements that decide whether the "-$g", "-$n" and "-y" words stay need it).
TEST(SaveOnThreads, ACodePageThatCannotBeMadeFailsAsOnOneThread) {
    const TThreadsKept kept;
    std::mt19937 rng(20261225);
    TDrawnNode node(DrawSet(rng, 600, TAddressAt::First, true), false, 1024);
    for (const auto& area : node.D.AreaList) {
        area->Changed = 1;
    }
    node.Settings.OemCodePage = "NO-SUCH-PAGE";
    std::vector<std::string> errors;
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SetWorkThreads(threads);
        try {
            PreviewSquishConfig(node.D, node.Settings);
            errors.push_back("no error");
        } catch (const std::invalid_argument& e) {
            errors.push_back(e.what());
        }
    }
    EXPECT_NE(errors[0], "no error");
    EXPECT_EQ(errors[1], errors[0]);
}

// The Squish writer reads most line heads by a short path: off, every line is split as the
// reader splits it, and every preview is the same, on one thread and on several, in full and
// compare-only: on the fixtures, on drawn sets, and on a set of hand-made line shapes (letter
// case, tabs, quotes, comments among the first words, ADDRESS before and after areas, a tag
// again further on, an area continued from the end of one file into the next, an empty file,
// CR LF, a last line without its end).
void ExpectSameWithoutShortHeads(const Datas& d, const TSettings& settings) {
    const TThreadsKept kept;
    for (const TPreviewKind kind : {TPreviewKind::Full, TPreviewKind::CompareOnly}) {
        for (const size_t threads : {size_t{1}, size_t{5}}) {
            SCOPED_TRACE(std::string(kind == TPreviewKind::Full ? "full" : "compare-only") +
                         " threads " + std::to_string(threads));
            SetWorkThreads(threads);
            UseSquishLineHeadShortPath(false);
            const TSavePreview general = PreviewSquishConfig(d, settings, nullptr, kind);
            UseSquishLineHeadShortPath(true);
            const TSavePreview fast = PreviewSquishConfig(d, settings, nullptr, kind);
            const TShown a(general);
            const TShown b(fast);
            EXPECT_EQ(b.Names, a.Names);
            EXPECT_EQ(b.Contents, a.Contents);
            EXPECT_EQ(b.Refusals, a.Refusals);
            EXPECT_EQ(b.Refused, a.Refused);
            EXPECT_EQ(TAnswers(fast).Rewritten, TAnswers(general).Rewritten);
        }
    }
}

TEST(SquishLineHeads, TheShortPathWritesWhatTheGeneralSplitWrites) {
    // Hand-made shapes.
    {
        TTempDir dir;
        TSettings settings;
        settings.Config.SquishConfig =
            dir.Write("squish.cfg", "; hand-made\n"
                                    "echoarea early /m/early 2:5020/1 2\n"
                                    "  \tEchoArea\tTABS\t/m/tabs\t1:1/1\t2\n"
                                    "Address 2:5020/1000\n"
                                    "address 2:463/1\n"
                                    "EchoArea \"QUOTED TAG\" /m/q 2:5020/3\n"
                                    "EchoArea SEMI;comment 2:5020/4\n"
                                    "EchoArea;x NOTAREA /m/n\n"
                                    "EchoArea PLAIN /m/plain 5 6 ; comment \"open\n"
                                    "NetArea NETMAIL /m/net\n"
                                    "dupearea DUPES /m/dupes -$\n"
                                    "EchoArea\n"
                                    "EchoArea TWICE /m/twice 7\n"
                                    "EchoArea OTHER /m/other 8\n"
                                    "ECHOAREA twice /m/twice 9\n"
                                    "Include inc.cfg\n"
                                    "Include empty.cfg\n"
                                    "Include last.cfg\n"
                                    "EchoArea Cont /m/cont 10\n");
        dir.Write("inc.cfg", "echoarea CONT /m/cont 11\r\n"
                             "EchoArea\tINC /m/inc 12\r\n"
                             "EchoArea inc /m/inc 13\r\n"
                             "   ; comment after blanks\r\n"
                             "Address 2:5020/2000\r\n"
                             "EchoArea LATE /m/late 14");
        dir.Write("empty.cfg", "");
        dir.Write("last.cfg", "EchoArea LAST /m/last 15\nEchoArea LAST /m/last 16");
        for (const bool parma : {false, true}) {
            SCOPED_TRACE(parma ? "hand-made parma" : "hand-made");
            settings.Config.ParmaTosserCompatible = parma;
            Datas d;
            TScriptedHost host;
            ReadSquishConfig(d, settings, host);
            ASSERT_GT(d.AreaList.size(), 8u);
            for (const auto& area : d.AreaList) {
                area->Changed = 1;
                area->Links.push_back(TNodeWord("2:9999/1"));
            }
            ExpectSameWithoutShortHeads(d, settings);
            const TSavePreview preview = PreviewSquishConfig(d, settings);
            ASSERT_GE(preview.Outputs.size(), 4u);
            // The area continued from the main file into inc.cfg is written once, at its first
            // line.
            EXPECT_EQ(preview.Outputs[1].NewContent.find("CONT"), std::string::npos);
        }
    }
    // The fixtures.
    for (const auto& entry : fs::directory_iterator(SaveData)) {
        SCOPED_TRACE(entry.path().filename().string());
        TTempDir dir;
        for (const auto& file : fs::directory_iterator(entry.path() / "in")) {
            dir.Write(file.path().filename().string(), ReadFileBytes(file.path().string()));
        }
        TSettings settings;
        settings.Config.SquishConfig = dir.File("squish.cfg");
        Datas d;
        TScriptedHost host;
        ReadSquishConfig(d, settings, host);
        for (const auto& area : d.AreaList) {
            area->Changed = 1;
            area->Links.push_back(TNodeWord("2:9999/1"));
        }
        ExpectSameWithoutShortHeads(d, settings);
    }
    // Drawn sets, edited at random (refusals, deleted and new areas).
    std::mt19937 rng(20261227);
    for (const TAddressAt at :
         {TAddressAt::First, TAddressAt::BetweenAndAgain, TAddressAt::Last, TAddressAt::None}) {
        SCOPED_TRACE("address " + std::to_string(static_cast<int>(at)));
        TDrawnNode node(DrawSet(rng, 1200, at, true), false, 1024);
        EditAtRandom(node, rng);
        ExpectSameWithoutShortHeads(node.D, node.Settings);
    }
}

// The saves themselves write the same files, report the same refusals and leave the same
// marks on one thread and on several.
TEST(SaveOnThreads, SavesWriteTheSameOnOneThreadAndOnSeveral) {
    const TThreadsKept kept;
    for (const bool parma : {false, true}) {
        SCOPED_TRACE(parma ? "parma" : "not parma");
        std::mt19937 drawn(20261224);
        const TDrawnSet set = DrawSet(drawn, 1200, TAddressAt::BetweenAndAgain, !parma);
        std::vector<std::vector<std::string>> files;
        std::vector<std::vector<std::string>> errors;
        std::vector<std::vector<std::string>> changed;
        for (const size_t threads : {size_t{1}, size_t{4}}) {
            SetWorkThreads(threads);
            TDrawnNode node(set, parma, 1024);
            std::mt19937 edits(7);
            EditAtRandom(node, edits);
            node.Host.Answers = {true, true};
            ASSERT_EQ(SaveSquishConfig(node.D, node.Settings, node.Host), TSaveResult::Saved);
            // In ParmaTosser mode no SqaFix configuration is in use.
            ASSERT_EQ(SaveSqaFixConfig(node.D, node.Settings, node.Host),
                      parma ? TSaveResult::NothingToSave : TSaveResult::Saved);
            files.push_back({ReadFileBytes(node.Dir.File("squish.cfg")),
                             ReadFileBytes(node.Dir.File("inc.cfg")),
                             ReadFileBytes(node.Dir.File("sqafix.cfg"))});
            // The reports name the files, each node's in its own folder.
            errors.emplace_back();
            for (std::string error : node.Host.Errors) {
                for (size_t at; (at = error.find(node.Dir.Path())) != std::string::npos;) {
                    error.replace(at, node.Dir.Path().size(), "DIR");
                }
                errors.back().push_back(error);
            }
            changed.emplace_back();
            for (const auto& area : node.D.AreaList) {
                if (area->Changed) {
                    changed.back().push_back(area->Name);
                }
            }
            if (threads == 1) {
                // The new areas stand last in the table and at the ends of their files now:
                // the writers meet them out of the table's order.
                for (const auto& area : node.D.AreaList) {
                    area->Changed = 1;
                    area->Links.push_back(TNodeWord("2:9999/9"));
                }
                ExpectSameOnThreads(node.D, node.Settings, true);
            }
        }
        EXPECT_EQ(files[1], files[0]);
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_FALSE(errors[0].empty()); // refusals were reported
        EXPECT_EQ(changed[1], changed[0]);
        EXPECT_NE(files[0][0], set.Squish);
    }
}

} // namespace

namespace {

// The SqaFix statements of a drawn set anew, in the order of the table for the most part: now
// and then an area without one, a tag in another letter case or with blanks and a tab before
// it, a statement out of its place.
std::string SqaFixInTableOrder(const Datas& d, std::mt19937& rng) {
    std::string out = "; in the table's order\n";
    std::string later;
    for (const auto& area : d.AreaList) {
        std::string tag = area->Name;
        switch (rng() % 40) {
        case 0:
            continue; // no statement
        case 1:
            std::transform(tag.begin(), tag.end(), tag.begin(), ::tolower);
            break;
        case 2:
            tag = " \t" + tag;
            break;
        case 3:
            later += "EchoArea " + tag + " LATE\n";
            continue;
        default:
            break;
        }
        out += "EchoArea " + tag + " " + Pick(rng, {"A", "B"}) +
               Pick(rng, {"", " \"Area " + area->Name + "\""}) + " 2:5020/" +
               std::to_string(rng() % 50) + "\n";
    }
    return out + later;
}

} // namespace

// More changed areas than the SqaFix writer builds at once, their statements in the table's
// order: the pass takes the batches built ahead as they come, and writes what it writes on one
// thread and by the general path.
TEST(SqaFixOnThreads, StatementsInTheTablesOrderOverSeveralBatches) {
    std::mt19937 rng(20261225);
    TDrawnSet set = DrawSet(rng, 12000, TAddressAt::First, true);
    {
        TDrawnNode drawn(set, false, 1024);
        set.SqaFix = SqaFixInTableOrder(drawn.D, rng);
    }
    TDrawnNode node(set, false, 1024);
    EditAtRandom(node, rng);
    ExpectSameOnThreads(node.D, node.Settings, true);

    const TThreadsKept kept;
    SetWorkThreads(4);
    const TShown fast(PreviewSqaFixConfig(node.D, node.Settings));
    UseSqaFixShortPaths(false);
    SetWorkThreads(1);
    const TShown general(PreviewSqaFixConfig(node.D, node.Settings));
    UseSqaFixShortPaths(true);
    ASSERT_EQ(fast.Contents.size(), 1u);
    ASSERT_EQ(general.Contents.size(), 1u);
    EXPECT_EQ(fast.Contents[0], general.Contents[0]);
    EXPECT_EQ(fast.Refusals, general.Refusals);
    EXPECT_FALSE(general.Refusals.empty());
    EXPECT_NE(general.Contents[0], set.SqaFix);
}
