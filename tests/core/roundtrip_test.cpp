// Round trip over generated configurations: read, mark every area changed, save both sets,
// read again. The table must come back the same, every line that is no area statement must
// stay byte for byte, every backup must hold the old file, and a second save must write the
// same bytes again.
#include "config/sqafixsave.h"
#include "config/squishsave.h"

#include "areas/addrutil.h"
#include "areas/datas.h"
#include "areas/nodes.h"
#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "edits/newarea.h"
#include "gen/generator.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A small seeded generator of configuration sets. Only mt19937's raw output is used, so a
// seed gives the same set with every standard library.
class TGen {
public:
    explicit TGen(uint32_t seed) : Random(seed) {}

    // Gives a number from 0 to n - 1 and uses up one raw output. n must not be 0, since the
    // remainder would divide by zero. Each draw moves the sequence on, so a draw added or taken
    // out changes what the rest of that seed's set looks like.
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(Random() % n); }
    // True for draws below percent: Chance(30) holds for 0 to 29 out of 0 to 99.
    bool Chance(uint32_t percent) { return Pick(100) < percent; }
    // Returns a reference into v, which must not be empty. Where a caller passes a temporary
    // vector, the result has to be copied or used up within the same full expression, because the
    // vector dies at its end. Callers weight a choice by listing a value more than once.
    template <class T> const T& OneOf(const std::vector<T>& v) {
        return v[Pick(static_cast<uint32_t>(v.size()))];
    }

    // A node address word: full, or short in one of the forms the tosser completes.
    std::string Node() {
        static const std::vector<std::string> forms = {
            "2:400/100", "2:400/101.1", "2:5020/7", "2:410/1", "1:123/45", "100",     "200.1",
            "410/2",     "5020/1000",   "3",        ".2",      "1:1/1",    "2:400/10"};
        return OneOf(forms);
    }

    TSettings Settings;
    std::map<std::string, std::string> Files; // name -> content

    // Fills Settings and Files; call it once per generator. dir goes into the settings alone.
    // Nothing is written to disk here, so the caller must write Files into the same directory
    // under the same names.
    void Generate(const std::string& dir) {
        Config& c = Cfg;
        // The mode is drawn first, since the settings, the words of the statements and the choice
        // to generate SqaFix files depend on it.
        c.Parma = Chance(25);
        Settings.Config.ParmaTosserCompatible = c.Parma;
        Settings.Config.ConvertShortAddressesToFull = Chance(50);
        Settings.Config.ConvertFullAddressesToShort = Chance(50);
        // 200 lies under the 256 that the line limit check of the test asks for, so sets with it
        // are saved and compared but their line lengths are not checked.
        Settings.Config.SquishConfigMaxStringLength = OneOf(std::vector<int32_t>{200, 300, 1024});
        Settings.Config.AddBackupExtension = Chance(50);
        // The percentage is drawn in ParmaTosser mode alone, as || stops early otherwise. There
        // the flag may be set although the block below writes no sqafix.cfg, so such sets run with
        // the flag on and no file behind it.
        Settings.SqaFixPresent = !c.Parma || Chance(30);
        Settings.Config.SquishConfig = dir + "/squish.cfg";
        Settings.Config.SqaFixConfig = dir + "/sqafix.cfg";

        // The two files draw their line ends apart, so a CR LF main file can include an LF one and
        // the reverse. A save that used one line end for the whole set would show up in the byte
        // comparisons.
        const std::string mainEol = Chance(50) ? "\r\n" : "\n";
        const std::string incEol = Chance(50) ? "\r\n" : "\n";
        // These lines probe what must survive a save untouched: a comment, an indented semicolon,
        // a line of blanks alone, an empty line and runs of spaces. The Address line comes before
        // the Include line, so the first address, 2:400/10, stands ahead of the area statements of
        // both files.
        std::string main = "; generated node" + mainEol + "Address 2:400/10 2:400/10.1" + mainEol +
                           "   ; indented, not a comment" + mainEol + "\t " + mainEol + mainEol +
                           "Origin Somewhere  in   the net" + mainEol + "Include areas.inc" +
                           mainEol;
        std::string inc = "; areas kept apart" + incEol;
        const int areas = 4 + static_cast<int>(Pick(16));
        for (int i = 0; i < areas; ++i) {
            // Takes a reference, so the statement is appended to the chosen file itself. The next
            // line compares addresses to find the line end that belongs to that file.
            std::string& file = Chance(40) ? inc : main;
            const std::string& eol = &file == &inc ? incEol : mainEol;
            file += AreaStatement(i, eol);
            if (Chance(15)) {
                file += "; between areas" + eol;
            }
        }
        // A second Address line after the statements. The check of written statements in the test
        // keeps the first address it meets, so this one must not displace it.
        if (Chance(30)) {
            main += "Address 2:5020/1" + mainEol;
        }
        if (Chance(50)) {
            // The last line without its line end.
            main += "Routing route.cfg";
        }
        Files["squish.cfg"] = main;
        Files["areas.inc"] = inc;

        // This block needs Tags complete, so it has to come after the loop that generates the area
        // statements.
        if (Settings.SqaFixPresent && !c.Parma) {
            const std::string eol = Chance(50) ? "\r\n" : "\n";
            // The header mixes both comment signs with a line of default flags and the include.
            // Its lines are no EchoArea statements, so the save must leave them byte for byte.
            std::string sqa = "% SqaFix" + eol + "; both comment kinds" + eol +
                              "DefaultAreaFlags -V +R +L10" + eol + "Include sqaecho.inc" + eol;
            std::string echo;
            // Tags holds a repeated tag once per use, so a tag can get several statements here
            // even without the deliberate second one below.
            for (const std::string& tag : Tags) {
                if (Chance(20)) {
                    continue; // an area without a statement
                }
                // The file is drawn per statement, so statements of one tag can land in different
                // files of the set.
                std::string& file = Chance(50) ? echo : sqa;
                file += SqaFixStatement(tag) + eol;
                if (Chance(10)) {
                    file += SqaFixStatement(tag) + eol; // a second statement of the tag
                }
            }
            // No generated tag has this name, so the statement matches no area of the Squish
            // files. It also makes sqafix.cfg end with a line end, on which the test relies when
            // it joins the two SqaFix texts.
            sqa += "EchoArea NOT.IN.SQUISH LOC \"Unknown\" 2:400/1" + eol;
            Files["sqafix.cfg"] = sqa;
            Files["sqaecho.inc"] = echo;
        }
    }

private:
    // Set by Generate before the first statement is built; AreaStatement reads it to choose which
    // words are allowed.
    struct Config {
        bool Parma = false;
    } Cfg;
    // The tags in the order they were generated, repeats included and quotes kept. AreaStatement
    // appends to it and also draws old tags from it; Generate goes through it for the SqaFix
    // statements.
    std::vector<std::string> Tags;
    std::mt19937 Random;

    // Builds one area as text: it first collects the option and node words in one list, then cuts
    // that list into one to three lines that repeat the tag and path. The returned text ends with
    // eol, and the tag is recorded in Tags as a side effect.
    std::string AreaStatement(int index, const std::string& eol) {
        static const std::vector<std::string> keywords = {
            "EchoArea", "EchoArea", "EchoArea", "echoarea", "NetArea", "BadArea", "DupeArea"};
        std::string tag;
        if (!Tags.empty() && Chance(8)) {
            tag = OneOf(Tags); // a tag met before, with another area in between
        } else if (Chance(10)) {
            // The blank inside the tag makes the quotes necessary; they are part of the recorded
            // tag, so the SqaFix statement repeats them as well.
            tag = "\"Quoted " + std::to_string(index) + "\"";
        } else {
            tag = (Chance(30) ? "local.area" : "AREA.") + std::to_string(index);
        }
        Tags.push_back(tag);
        const std::string keyword = OneOf(keywords);
        const std::string path = Chance(10) ? "\"C:\\My Msgs\\" + std::to_string(index) + "\""
                                            : "/msg/Area" + std::to_string(index);

        std::vector<std::string> words;
        if (Chance(25)) {
            words.push_back(Chance(50) ? "-p2:400/20" : "-p5020/20");
        }
        static const std::vector<std::string> flags = {
            "-s", "-h", "-0", "-$", "-$m100", "-$s5", "-$d30", "-f", "-q", "-$x", "-$M7", "-$m0"};
        // Pick runs once, in the loop's initializer, so n fixes the number of flags at 0 to 3. The
        // same flag can be drawn twice.
        for (uint32_t n = Pick(4); n > 0; --n) {
            words.push_back(OneOf(flags));
        }
        if (Cfg.Parma) {
            if (Chance(40)) {
                words.push_back(Chance(50) ? "-$n\"Parma " + std::to_string(index) + "\""
                                           : "-$nWORD");
            }
            if (Chance(40)) {
                words.push_back("-$gGRP");
            }
        }
        // "-x" stands twice and so comes up in half of the draws. Each word joins its status
        // directly to an address, for example "-x" and "2:400/100" become "-x2:400/100".
        static const std::vector<std::string> status = {"-x", "-u", "-+", "-x"};
        for (uint32_t n = Pick(4); n > 0; --n) {
            words.push_back(OneOf(status) + Node());
        }
        if (Cfg.Parma && Chance(40)) {
            words.push_back("-y" + Node());
        }
        if (!Cfg.Parma && Chance(15)) {
            // ParmaTosser words outside ParmaTosser mode: kept where no SqaFix statement is.
            words.push_back(
                OneOf(std::vector<std::string>{"-$gGrp", "-$n\"Parma words\"", "-y" + Node()}));
        }
        // Mostly 0 to 7 plain links, but about one area in five draws up to 89. Those can run past
        // a limit of 200 or 300 characters, so the writer has to spread one area over more lines
        // than it was read from.
        for (uint32_t n = Pick(Chance(20) ? 90 : 8); n > 0; --n) {
            words.push_back(Node());
        }
        // Spread the words over one to three statements of the same tag.
        std::string text;
        const size_t lines = 1 + Pick(3);
        size_t from = 0;
        for (size_t line = 0; line < lines; ++line) {
            // Shares out what is left over the lines that are left. With 10 words and 3 lines, the
            // first takes 10 / 3 = 3, the second 7 / 2 = 3, and the last the remaining 4. With
            // fewer words than lines, an early line can hold just keyword, tag and path.
            const size_t to =
                line + 1 == lines ? words.size() : from + (words.size() - from) / (lines - line);
            // The continuation lines say EchoArea whatever the first keyword was, so the kind of a
            // NetArea, BadArea or DupeArea has to come from its first line.
            text += (line == 0 ? keyword : "EchoArea") + " " + tag + "  " + path;
            for (size_t w = from; w < to; ++w) {
                // A tab now and then takes the place of the blank, as both separate words.
                text += (Chance(10) ? "\t" : " ") + words[w];
            }
            if (Chance(15)) {
                // A trailing comment, apart or glued to the last word, that looks like words.
                text += Chance(50) ? " ; 2:400/128 asked -x3 to drop it" : ";\"note 5020/1";
            }
            text += eol;
            // A comment goes between two lines of one area, not after the last. It is no area
            // statement, so it has to stay in place even when the lines around it are rewritten.
            if (line + 1 < lines && Chance(20)) {
                text += "; a comment inside the statement" + eol;
            }
            // The next line starts where this one stopped, so each word is written once and in its
            // drawn order.
            from = to;
        }
        return text;
    }

    // Builds one SqaFix statement without a line end, which the caller adds. The tag may come in
    // lower case, so a statement must be matched to its area without regard to case.
    std::string SqaFixStatement(const std::string& tag) {
        std::string s = "EchoArea " + (Chance(20) ? Lower(tag) : tag) + " " +
                        OneOf(std::vector<std::string>{"LOC", "NET", "\"G\""});
        if (Chance(70)) {
            s += " \"Description of " + tag + "\"";
        }
        // Signs, letter cases and letters are mixed, among them both values of one flag. Up to
        // three are drawn, so a statement can hold the same flag twice or contradict itself.
        static const std::vector<std::string> flags = {"+V", "-V", "+R", "-R", "-L5", "+L3", "-L0",
                                                       "+X", "-Z", "+v", "-r", "-l4", "+x"};
        for (uint32_t n = Pick(4); n > 0; --n) {
            s += " " + OneOf(flags);
        }
        for (uint32_t n = Pick(4); n > 0; --n) {
            s += " " + Node();
        }
        // Both endings hold text that looks like flags and nodes behind a comment sign, once after
        // a semicolon and once after a tab and a percent sign. Reading it as words would change
        // the area.
        if (Chance(15)) {
            s += Chance(50) ? " ; +V 2:400/128 asked" : "\t%-R \"quoted\" 3";
        }
        return s;
    }

    // Works on its own copy and changes A to Z alone, so the result does not depend on the locale.
    static std::string Lower(std::string s) {
        for (char& ch : s) {
            if (ch >= 'A' && ch <= 'Z') {
                ch = static_cast<char>(ch - 'A' + 'a');
            }
        }
        return s;
    }
};

// What a node list means to the tosser, in full form.
TStringList Meaning(const std::string& aka, const TNodeList& nodes, bool chain) {
    // primary stays the area's own address, while ref is what the next short node is completed
    // against. With chain, ref goes on from node to node, so a short node can lean on the one
    // before it; without chain, it starts again from primary each time.
    TFtnAddr primary;
    SetAddress(primary, aka);
    TFtnAddr ref = primary;
    TStringList full;
    for (const std::string& node : nodes) {
        if (!chain) {
            ref = primary;
        }
        full.push_back(ToFullAddress(ref, node));
    }
    return full;
}

// What the plain links of an area mean. In ParmaTosser mode a read-only link is listed as a
// link too (by its text), and a link that means a read-only node is one with it.
TStringList PlainLinks(const TArea& a, bool parma) {
    if (!parma) {
        // Outside ParmaTosser mode the links are one chain, and the read-only nodes are kept apart
        // from them.
        return Meaning(a.Flags.Aka, a.Links, true);
    }
    // Read-only nodes are completed one by one against the area's address, not in a chain, the
    // same way ExpectSameArea reads them.
    const TStringList readOnlyFull = Meaning(a.Flags.Aka, a.ReadOnly, false);
    // Two sets, because a link can repeat a read-only node in two ways: readOnly catches the same
    // text, same catches another spelling of the same full address.
    std::unordered_set<std::string> readOnly(a.ReadOnly.begin(), a.ReadOnly.end());
    std::unordered_set<std::string> same(readOnlyFull.begin(), readOnlyFull.end());
    TFtnAddr ref;
    SetAddress(ref, a.Flags.Aka);
    TStringList plain;
    for (const std::string& node : a.Links) {
        // A link dropped here by its text does not pass through ToFullAddress, so ref stays as it
        // was for the next short link. A link dropped below by its meaning has already been read
        // against ref. Swapping the two checks could change what later short links mean.
        if (readOnly.count(node) == 0) {
            std::string full = ToFullAddress(ref, node);
            if (same.count(full) == 0) {
                plain.push_back(full);
            }
        }
    }
    return plain;
}

// A save may put quotes round a description that had none: WORD may come back as "WORD". The
// allowance goes one way, so a description that loses its quotes counts as changed.
bool SameDescription(const std::string& before, const std::string& after) {
    return after == before || after == "\"" + before + "\"";
}

// a is the area before the save and b the one read afterwards. Node lists are compared by meaning,
// because the save may shorten or complete addresses. sqafix tells whether the area has a SqaFix
// statement of its own and has no effect when parma is true.
void ExpectSameArea(const TArea& a, const TArea& b, bool parma, bool sqafix) {
    SCOPED_TRACE(a.Name);
    EXPECT_EQ(a.AreaType, b.AreaType);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Path, b.Path);
    EXPECT_EQ(a.Flags.Aka, b.Flags.Aka);
    EXPECT_EQ(a.Flags.StripPvt, b.Flags.StripPvt);
    EXPECT_EQ(a.Flags.HideMsgs, b.Flags.HideMsgs);
    EXPECT_EQ(a.Flags.PassThru, b.Flags.PassThru);
    EXPECT_EQ(a.Flags.SquishBase, b.Flags.SquishBase);
    EXPECT_EQ(a.Flags.KeepMsgs, b.Flags.KeepMsgs);
    EXPECT_EQ(a.Flags.SkipMsgs, b.Flags.SkipMsgs);
    EXPECT_EQ(a.Flags.KeepDays, b.Flags.KeepDays);
    EXPECT_EQ(a.SquishExtra, b.SquishExtra);
    EXPECT_EQ(a.SquishComment, b.SquishComment);
    const std::string& aka = a.Flags.Aka;
    // Both sides are read against a's address. That is enough, since the Aka check above already
    // fails when b's address differs.
    EXPECT_EQ(Meaning(aka, a.ReadOnly, false), Meaning(aka, b.ReadOnly, false));
    EXPECT_EQ(Meaning(aka, a.Update, false), Meaning(aka, b.Update, false));
    EXPECT_EQ(Meaning(aka, a.SeenBy, false), Meaning(aka, b.SeenBy, false));
    EXPECT_EQ(PlainLinks(a, parma), PlainLinks(b, parma));
    if (parma) {
        EXPECT_EQ(a.Group, b.Group);
        EXPECT_TRUE(SameDescription(a.Desc, b.Desc)) << a.Desc << " / " << b.Desc;
        // In ParmaTosser mode the passive nodes are compared by meaning too; in the two branches
        // below their text has to match.
        EXPECT_EQ(Meaning(aka, a.Passive, false), Meaning(aka, b.Passive, false));
    } else if (!sqafix) {
        // Without a SqaFix statement of its own, what the area's "-$g", "-$n" and "-y" words
        // said stays with them.
        EXPECT_EQ(a.Group, b.Group);
        EXPECT_EQ(a.Desc, b.Desc);
        EXPECT_EQ(a.Passive, b.Passive);
    } else {
        EXPECT_EQ(a.Group, b.Group);
        EXPECT_TRUE(SameDescription(a.Desc, b.Desc)) << a.Desc << " / " << b.Desc;
        // These fields are compared only where the area has a statement of its own to hold them;
        // the branch above leaves them out.
        EXPECT_EQ(a.Visible, b.Visible);
        EXPECT_EQ(a.Rescan, b.Rescan);
        EXPECT_EQ(a.AccessLevel, b.AccessLevel);
        EXPECT_EQ(a.SqaFixExtra, b.SqaFixExtra);
        EXPECT_EQ(a.Passive, b.Passive);
        EXPECT_EQ(a.SqaFixComment, b.SqaFixComment);
    }
}

// The lines of a text that are no area statement, each with its own line end.
std::vector<std::string> OtherLines(const std::string& text, bool squish) {
    std::vector<std::string> lines;
    size_t start = 0;
    TLineWords words;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // end goes past the '\n', or to the end of the text for a last line without one, so such a
        // line is kept as it is.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        std::string bare = line;
        // The line end is taken off before splitting, so that a '\r' does not become part of the
        // last word; line itself keeps it for the result.
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) {
            bare.pop_back();
        }
        SplitConfigLine(bare, squish ? TLineCase::Squish : TLineCase::SqaFix, words);
        const std::string_view keyword = words.Word(0);
        // bare may be empty; bare[0] is then the terminating null character, which is neither
        // comment sign, and the line counts as no statement. A keyword with no word after it
        // counts as none either. The keywords are compared in capitals, so the split has to
        // deliver them that way for "echoarea" to match.
        const bool statement =
            bare[0] != ';' && bare[0] != '%' && words.Last() >= 1 &&
            (keyword == "ECHOAREA" ||
             (squish && (keyword == "NETAREA" || keyword == "BADAREA" || keyword == "DUPEAREA")));
        if (!statement) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The state of one read of the files. Each read in the tests gets a new one, so nothing from an
// earlier read can hide a value that the save lost.
struct TRun {
    TScriptedHost Host;
    Datas D;
};

// Reads into run, which must be fresh. The Squish files go first, and the SqaFix reader then works
// on the areas already in run.D.
void ReadAll(TRun& run, const TSettings& settings) {
    // The callback holds a reference to run, so run must stay where it is and outlive its host's
    // use of it. The tests keep it as a local variable and pass it by reference.
    run.Host.OnShowAll = [&run] { ShowAll(run.D); };
    ReadSquishConfig(run.D, settings, run.Host);
    if (settings.SqaFixPresent) {
        ReadSqaFixConfig(run.D, settings, run.Host);
    }
    ShowAll(run.D);
}

// Marks every area changed and saves both sets; the files after the save.
std::map<std::string, std::string> SaveAll(TRun& run, const TSettings& settings,
                                           const TTempDir& dir,
                                           const std::map<std::string, std::string>& files) {
    // Marking each area makes the writer go through all the statements instead of leaving the
    // untouched ones alone.
    for (const auto& area : run.D.AreaList) {
        area->Changed = 1;
    }
    // The scripted replies to the questions the two saves may ask.
    run.Host.Answers = {true, true};
    // The Squish files are saved before the SqaFix files, the order used throughout these tests;
    // what happens to a Squish statement can decide what its SqaFix statement may become.
    EXPECT_EQ(SaveSquishConfig(run.D, settings, run.Host), TSaveResult::Saved);
    const TSaveResult sqafix = SaveSqaFixConfig(run.D, settings, run.Host);
    EXPECT_EQ(sqafix, settings.SqaFixInUse() ? TSaveResult::Saved : TSaveResult::NothingToSave);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.Host.Errors.empty()) << run.Host.Errors.front();
    // A completed save must also clear the marks, or the next save would find changes where there
    // are none.
    for (const auto& area : run.D.AreaList) {
        EXPECT_EQ(area->Changed, 0);
    }
    std::map<std::string, std::string> after;
    // files supplies just the names; the contents are read back from disk.
    for (const auto& [name, content] : files) {
        after[name] = ReadFileBytes(dir.File(name));
    }
    return after;
}

TEST(RoundTrip, GeneratedConfigurations) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TTempDir dir;
        TGen gen(seed);
        gen.Generate(dir.Path());
        for (const auto& [name, content] : gen.Files) {
            dir.Write(name, content);
        }
        const TSettings& settings = gen.Settings;
        const bool parma = settings.Config.ParmaTosserCompatible;
        const int32_t limit = settings.Config.SquishConfigMaxStringLength;

        TRun first;
        ReadAll(first, settings);
        // Stops here when nothing was read, since the comparisons below would otherwise pass
        // without comparing anything.
        ASSERT_FALSE(first.D.AreaList.empty());
        // Which areas own a SqaFix statement: the first of each tag that one names.
        std::vector<bool> ownsStatement;
        // Works out from the file texts, and not from what the reader stored, which areas have a
        // statement. The entries run parallel to AreaList, so ownsStatement[i] belongs to area i.
        for (const auto& area : first.D.AreaList) {
            bool owns = false;
            if (settings.SqaFixInUse()) {
                // Joining the two files is enough, as the question is just whether a statement
                // with the tag exists, not where. The reference keeps the joined temporary alive
                // until the end of the block.
                const std::string& text = gen.Files["sqafix.cfg"] + gen.Files["sqaecho.inc"];
                bool firstOfTag = true;
                for (const auto& other : first.D.AreaList) {
                    if (other.get() == area.get()) {
                        break;
                    }
                    // Stays true until an earlier area with the same tag turns up. Of two areas
                    // with one tag, the first can own the statement and the second cannot.
                    firstOfTag = firstOfTag && !SameTag(other->Name, area->Name);
                }
                TLineWords words;
                size_t start = 0;
                while (firstOfTag && !owns && start < text.size()) {
                    size_t end = text.find('\n', start);
                    end = end == std::string::npos ? text.size() : end;
                    SplitConfigLine(std::string_view(text).substr(start, end - start),
                                    TLineCase::SqaFix, words);
                    // In a CR LF file the '\r' is still at the end of the line. It does no harm
                    // here, since a generated statement has further words after the keyword and
                    // the tag.
                    owns = words.Word(0) == "ECHOAREA" && SameTag(words.Word(1), area->Name);
                    start = end + 1;
                }
            }
            ownsStatement.push_back(owns);
        }

        const std::map<std::string, std::string> saved = SaveAll(first, settings, dir, gen.Files);
        for (const auto& [name, content] : gen.Files) {
            SCOPED_TRACE(name);
            const bool squishFile = name == "squish.cfg" || name == "areas.inc";
            // Without SqaFix in use, the SqaFix files must not be touched at all, so their whole
            // content is compared and the loop goes on to the next file.
            const bool rewritten = squishFile || settings.SqaFixInUse();
            if (!rewritten) {
                EXPECT_EQ(saved.at(name), content);
                continue;
            }
            // The backup's name depends on the AddBackupExtension setting, passed on as 0 when it
            // is set and 1 when it is not. It has to be worked out as the save does it, or the
            // checks below look at the wrong file.
            const std::string backup =
                TCfgFiles::BackupName(dir.File(name), settings.Config.AddBackupExtension ? 0 : 1,
                                      settings.Config.BackupExtension);
            // A file whose bytes stay the same is not backed up.
            if (saved.at(name) == content) {
                EXPECT_FALSE(FileExists(backup));
            } else {
                EXPECT_EQ(ReadFileBytes(backup), content);
            }
            EXPECT_EQ(OtherLines(saved.at(name), squishFile), OtherLines(content, squishFile));
        }
        // Every written statement means the same nodes to the tosser and to the area manager.
        {
            // Kept outside the file loop: squish.cfg comes first and supplies the address, which
            // the statements of areas.inc then use as well.
            std::string mainAddress, lastTag, primary;
            for (const char* name : {"squish.cfg", "areas.inc"}) {
                const std::string& text = saved.at(name);
                size_t start = 0;
                while (start < text.size()) {
                    size_t end = text.find('\n', start);
                    end = end == std::string::npos ? text.size() : end;
                    std::string line = text.substr(start, end - start);
                    start = end + 1;
                    if (!line.empty() && line.back() == '\r') {
                        line.pop_back();
                    }
                    if (line.empty() || line[0] == ';') {
                        continue;
                    }
                    // The minimum means the line can only get shorter, also when the comment start
                    // lies at or past its end.
                    line.resize(std::min(line.size(), SquishCommentStart(line)));
                    TLineWords words;
                    if (SplitConfigLine(line, TLineCase::Squish, words) < 1) {
                        continue;
                    }
                    if (words.Word(0) == "ADDRESS" && mainAddress.empty()) {
                        mainAddress = std::string(words.RawWord(1));
                    }
                    if (AreaTypeOf(words.Word(0)) < 0) {
                        continue;
                    }
                    // A new tag starts again from the main address. Lines that repeat the tag keep
                    // primary, so a continuation line is read with what the lines before it
                    // established.
                    if (words.Word(1) != lastTag) {
                        lastTag = std::string(words.Word(1));
                        primary = mainAddress;
                    }
                    std::vector<std::string_view> rest;
                    // Words 0 to 2 are the keyword, the tag and the path; options and nodes start
                    // at 3. The views in rest are used within this turn of the loop, while line
                    // and words still exist.
                    for (int i = 3; i <= words.Last(); ++i) {
                        rest.push_back(words.RawWord(i));
                    }
                    // Reads the words the way the tosser does and the way the area manager does.
                    // The line has to be readable to its end, and each link must come out as the
                    // same address in both readings.
                    const TLineReadings r = ReadLineBothWays(rest, primary, mainAddress);
                    EXPECT_EQ(r.StopsAt, -1) << line;
                    for (const auto& link : r.Links) {
                        EXPECT_TRUE(SameAddress(link.Tosser, link.Manager))
                            << link.Word << ": " << link.Tosser << " / " << link.Manager << " in "
                            << line;
                    }
                }
            }
        }
        // Written lines keep Squish's limits.
        for (const char* name : {"squish.cfg", "areas.inc"}) {
            const std::string& text = saved.at(name);
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end;
                std::string line = text.substr(start, end - start);
                start = end + 1;
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                // A written statement line: its words end with a blank, before any comment.
                const std::string body = line.substr(0, SquishCommentStart(line));
                // Lines whose part before the comment does not end in a blank are passed over. The
                // limit test lets 300 and 1024 through and leaves out 200.
                if (limit > 256 && !body.empty() && body.back() == ' ') {
                    TLineWords words;
                    EXPECT_LE(SplitConfigLine(body, TLineCase::Squish, words), 126) << line;
                    EXPECT_LE(line.size(), static_cast<size_t>(limit)) << line;
                }
            }
        }

        TRun second;
        ReadAll(second, settings);
        // The loop below uses one index for both lists, so a differing count has to stop the test
        // here.
        ASSERT_EQ(second.D.AreaList.size(), first.D.AreaList.size());
        for (size_t i = 0; i < first.D.AreaList.size(); ++i) {
            ExpectSameArea(*first.D.AreaList[i], *second.D.AreaList[i], parma, ownsStatement[i]);
        }

        // Written once, the set is at rest: saving it again writes the same bytes.
        const std::map<std::string, std::string> again = SaveAll(second, settings, dir, gen.Files);
        // Compares names and contents of the whole set. Reading with the same settings and saving
        // with every area marked must give back the bytes of the first save.
        EXPECT_EQ(again, saved);
    }
}

// Small sets whose meaning a save once changed. Each is read with every node in full form
// (what its words mean), read and saved with the settings of the case, read again: every area
// means what it meant, and a second save writes the same bytes.
TEST(RoundTrip, SmallSetsKeepTheirMeaning) {
    // One set of files and the three settings it is read and saved with.
    struct TCase {
        const char* Name;
        std::string Squish;  // squish.cfg
        std::string Include; // areas.inc, named by squish.cfg if it says so
        bool ToFull;         // ConvertShortAddressesToFull
        bool ToShort;        // ConvertFullAddressesToShort
        bool Parma;
    };
    const TCase cases[] = {
        {"no address line: a short link of a continuation line",
         "EchoArea A p 2:5020/10 5030/2\nEchoArea A p 3 4\n", "", false, false, false},
        {"no address line, converted", "EchoArea A p 2:5020/10 5030/2\nEchoArea A p 3 4\n", "",
         true, true, false},
        {"no address line, in ParmaTosser mode",
         "EchoArea A p -$ 2:5020/10 5030/2\nEchoArea A p 3 4\n", "", false, false, true},
        {"an address line not in full form",
         "Address 5020/1\nEchoArea A p 2:5020/10\nEchoArea A p 3\n", "", false, true, false},
        {"the first line of an include left out, the next ends otherwise",
         "Address 2:400/10\nEchoArea A p 1\nInclude areas.inc\n",
         "EchoArea A p 2\n; between\r\nEchoArea B p 3\n", false, false, false},
        {"the same in CR LF", "Address 2:400/10\r\nEchoArea A p 1\r\nInclude areas.inc\r\n",
         "EchoArea A p 2\r\n; between\nEchoArea B p 3\r\n", false, false, false},
        {"a word that is no address first on a continuation line",
         "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p foo 5\n", "", false, false, false},
        {"the same, shortened", "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p foo 5\n", "",
         false, true, false},
        {"the same in ParmaTosser mode",
         "Address 2:400/10\nEchoArea A p -$ 2:5020/1\nEchoArea A p foo 5\n", "", false, false,
         true},
        {"a -p word that is no address",
         "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p -pfoo 5 6\n", "", false, false,
         false},
        {"the same, converted", "Address 2:400/10\nEchoArea A p 2:5020/1\nEchoArea A p -pfoo 5 6\n",
         "", true, true, false},
        {"a -p word that is no address before the links",
         "Address 2:400/10\nEchoArea A p -p2:5020/ 2:5020/1 7\nEchoArea A p 5 6\n", "", false, true,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        dir.Write("squish.cfg", c.Squish);
        std::map<std::string, std::string> files = {{"squish.cfg", c.Squish}};
        // Written only when the case has one, and then also listed in files, so that SaveAll reads
        // it back.
        if (!c.Include.empty()) {
            dir.Write("areas.inc", c.Include);
            files["areas.inc"] = c.Include;
        }
        TSettings settings;
        settings.Config.SquishConfig = dir.File("squish.cfg");
        settings.Config.ConvertShortAddressesToFull = c.ToFull;
        settings.Config.ConvertFullAddressesToShort = c.ToShort;
        settings.Config.ParmaTosserCompatible = c.Parma;
        // The same settings with short addresses completed on reading. Runs read with full show
        // what the words mean; runs read with settings are the ones that get saved.
        TSettings full = settings;
        full.Config.ConvertShortAddressesToFull = true;

        TRun before;
        // Has to happen before the save, which rewrites the files that this read takes its meaning
        // from.
        ReadAll(before, full);
        TRun first;
        ReadAll(first, settings);
        const std::map<std::string, std::string> saved = SaveAll(first, settings, dir, files);
        TRun after;
        ReadAll(after, full);
        ASSERT_EQ(after.D.AreaList.size(), before.D.AreaList.size());
        for (size_t i = 0; i < before.D.AreaList.size(); ++i) {
            const TArea& a = *before.D.AreaList[i];
            const TArea& b = *after.D.AreaList[i];
            SCOPED_TRACE(a.Name);
            EXPECT_EQ(b.Flags.Aka, a.Flags.Aka);
            // Both sides were read in full form, so the texts can be compared directly, without
            // Meaning(). On failure the saved main file is printed.
            EXPECT_EQ(b.Links, a.Links) << saved.at("squish.cfg");
            EXPECT_EQ(b.ReadOnly, a.ReadOnly);
            EXPECT_EQ(b.Update, a.Update);
            EXPECT_EQ(b.SeenBy, a.SeenBy);
        }
        TRun second;
        // Reads with the case's own settings again, not with full, so that the second save starts
        // from the same choices as the first.
        ReadAll(second, settings);
        EXPECT_EQ(SaveAll(second, settings, dir, files), saved);
    }
}

// Small sets with both configurations whose meaning a save once changed. Each is read with
// every node in full form, read and saved with the settings of the case, and read again: every
// area means what it meant. A statement that no written form keeps is refused by its writer,
// named with its file and line, and left as it stood; a second save writes the same bytes.
TEST(RoundTrip, SmallSetsKeepTheirMeaningOrAreLeftAsTheyStood) {
    // As above, with a SqaFix file in place of the include file and with the refusals that the two
    // writers are expected to report.
    struct TCase {
        const char* Name;
        std::string Squish; // squish.cfg
        std::string SqaFix; // sqafix.cfg; none when empty
        bool ToFull, ToShort, Parma;
        // What each writer reports as refused (a part of its message), empty for nothing.
        std::string SquishRefusal, SqaFixRefusal;
    };
    // Texts shared by several cases, so that the same input is tried with different settings and
    // modes.
    const std::string noAddressThenP = "EchoArea A p 5 -p2:5020/1 6\n";
    // The refusal expected for this text shows how the message names a node: the link written as 7
    // is reported as "5020/7", completed against the address 5020/1 but still without a zone. The
    // line named is 2, where the area's first statement stands.
    const std::string shortAddressThenP =
        "Address 5020/1\nEchoArea A p -x3 7\nEchoArea A p -p2:5020/9 8\n";
    const std::string yThenP =
        "Address 2:400/10\nEchoArea A p -$ -y300 2:400/1\nEchoArea A p -p2:5020/20 4\n";
    const std::string refusedSqaFix = "EchoArea A G 50/569.or\" +V 2:5010/90\n";
    const std::string refusedHere =
        "squish.cfg:1: A: its node word \"5\" was read against no address";
    const TCase cases[] = {
        {"a short link read with no ADDRESS line, then a -p word", noAddressThenP, "", false, false,
         false, refusedHere, ""},
        {"the same, converted", noAddressThenP, "", true, true, false, refusedHere, ""},
        {"the same in ParmaTosser mode", "EchoArea A p -$ 5 -x6 -p2:5020/1 7\n", "", false, false,
         true, "squish.cfg:1: A: its node word \"6\" was read against no address", ""},
        {"an ADDRESS not in full form, a -p word on a continuation line", shortAddressThenP, "",
         false, false, false,
         "squish.cfg:2: A: its node word \"5020/7\" was read against \"5020/1\", which is no full "
         "address",
         ""},
        {"the same, converted", shortAddressThenP, "", true, true, false,
         "squish.cfg:2: A: its node word \"5020/7\" was read against \"5020/1\", which is no full "
         "address",
         ""},
        {"a short link read against a -p word that is no address, then another -p word",
         "EchoArea A p 2:5/1 -pa 2 -pb\n", "", false, true, false,
         "squish.cfg:1: A: its node word \"2\" was read against \"a\"", ""},
        {"a full -p word first, then short links: nothing to refuse",
         "EchoArea A p -p2:5020/1 5 6\n", "", false, false, false, "", ""},
        {"a -y word outside ParmaTosser mode goes to the SqaFix statement in full form",
         "Address 2:400/10\nEchoArea A p -$ -y300 2:400/1\n", "EchoArea A G 2:400/8 1099\n", false,
         false, false, "", ""},
        {"a -y word of a statement without a SqaFix one, before a -p word of a continuation line",
         yThenP, "", false, false, false, "", ""},
        {"the same, converted", yThenP, "", true, true, false, "", ""},
        {"a refused SqaFix statement leaves the -y and -$n words in the Squish statement",
         "Address 2:400/10\nEchoArea A p -$ -$n\"Echo A\" -y2:463/834 2:400/1\n", refusedSqaFix,
         false, false, false, "", "sqafix.cfg:1: A: the link"},
        {"a refused Squish statement leaves its SqaFix statement as it stood",
         "EchoArea A p -$ 5 -p2:5020/1 -y2:5020/7\n", "EchoArea A G 2:5020/8\n", false, false,
         false, refusedHere, "sqafix.cfg:1: A: its Squish statement stays as it stood"},
        {"ParmaTosser mode, a link before a -p word that is no address: saved once, at rest",
         "Address 2:0/2\nBadArea _ / 2/6 -p2:\n", "", false, false, true, "", ""},
        {"ParmaTosser mode, links kept as written, then a -p word that is no address",
         "Address 2:400/10\nEchoArea A p -$ 100 2\nEchoArea A p -pfoo 5\n", "", false, false, true,
         "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        dir.Write("squish.cfg", c.Squish);
        std::map<std::string, std::string> files = {{"squish.cfg", c.Squish}};
        TSettings settings;
        settings.Config.SquishConfig = dir.File("squish.cfg");
        // An empty text means no SqaFix file: neither the path nor the present flag is set.
        if (!c.SqaFix.empty()) {
            dir.Write("sqafix.cfg", c.SqaFix);
            files["sqafix.cfg"] = c.SqaFix;
            settings.Config.SqaFixConfig = dir.File("sqafix.cfg");
            settings.SqaFixPresent = true;
        }
        settings.Config.ConvertShortAddressesToFull = c.ToFull;
        settings.Config.ConvertFullAddressesToShort = c.ToShort;
        settings.Config.ParmaTosserCompatible = c.Parma;
        TSettings full = settings;
        full.Config.ConvertShortAddressesToFull = true;

        TRun before;
        ReadAll(before, full);
        TRun first;
        ReadAll(first, settings);
        // Marks and saves by hand instead of calling SaveAll, which expects no errors. Here a
        // refused statement is reported as an error.
        for (const auto& area : first.D.AreaList) {
            area->Changed = 1;
        }
        first.Host.Answers = {true, true};
        // The save counts as Saved even when it refuses a statement; the refusal shows in
        // Host.Errors alone.
        ASSERT_EQ(SaveSquishConfig(first.D, settings, first.Host), TSaveResult::Saved);
        const TSaveResult sqafix = SaveSqaFixConfig(first.D, settings, first.Host);
        EXPECT_EQ(sqafix, settings.SqaFixInUse() ? TSaveResult::Saved : TSaveResult::NothingToSave);
        std::string errors;
        for (const std::string& e : first.Host.Errors) {
            errors += e + "\n";
        }
        for (const std::string* refusal : {&c.SquishRefusal, &c.SqaFixRefusal}) {
            if (!refusal->empty()) {
                // The message must hold the full path, so dir.File("") has to give the directory
                // together with its separator before "squish.cfg:1: ..." is added.
                EXPECT_NE(errors.find(dir.File("") + *refusal), std::string::npos) << errors;
            }
        }
        // One message per refusing writer and no others. The case whose refused Squish statement
        // also holds back its SqaFix statement expects 1 + 1 = 2, and a case without refusals
        // expects 0.
        const size_t expected =
            (c.SquishRefusal.empty() ? 0 : 1) + (c.SqaFixRefusal.empty() ? 0 : 1);
        EXPECT_EQ(first.Host.Errors.size(), expected) << errors;
        std::map<std::string, std::string> saved;
        for (const auto& [name, content] : files) {
            saved[name] = ReadFileBytes(dir.File(name));
        }
        // A refused statement stands as it was read.
        if (!c.SquishRefusal.empty()) {
            // The whole file can be compared because the cases with a refusal hold a single area,
            // so no other statement may have been rewritten.
            EXPECT_EQ(saved.at("squish.cfg"), c.Squish);
        }
        if (!c.SqaFixRefusal.empty()) {
            EXPECT_EQ(saved.at("sqafix.cfg"), c.SqaFix);
        }

        TRun after;
        ReadAll(after, full);
        ASSERT_EQ(after.D.AreaList.size(), before.D.AreaList.size());
        for (size_t i = 0; i < before.D.AreaList.size(); ++i) {
            const TArea& a = *before.D.AreaList[i];
            const TArea& b = *after.D.AreaList[i];
            SCOPED_TRACE(a.Name);
            EXPECT_EQ(b.Flags.Aka, a.Flags.Aka);
            // Read with every node in full form, the links are their meaning as they stand (in
            // ParmaTosser mode with the read-only nodes among them, which are written first).
            auto plain = [&c](const TArea& area) {
                TStringList links;
                for (const std::string& link : area.Links) {
                    if (!c.Parma || std::find(area.ReadOnly.begin(), area.ReadOnly.end(), link) ==
                                        area.ReadOnly.end()) {
                        links.push_back(link);
                    }
                }
                return links;
            };
            EXPECT_EQ(plain(b), plain(a)) << saved.at("squish.cfg");
            EXPECT_EQ(b.ReadOnly, a.ReadOnly);
            EXPECT_EQ(b.Update, a.Update);
            EXPECT_EQ(b.SeenBy, a.SeenBy);
            EXPECT_EQ(b.Passive, a.Passive);
            EXPECT_EQ(b.Group, a.Group);
            EXPECT_TRUE(SameDescription(a.Desc, b.Desc)) << a.Desc << " / " << b.Desc;
        }
        TRun second;
        ReadAll(second, settings);
        for (const auto& area : second.D.AreaList) {
            area->Changed = 1;
        }
        second.Host.Answers = {true, true};
        // The results and messages of this save are not checked; what counts is that the bytes on
        // disk stay as they were after the first one.
        SaveSquishConfig(second.D, settings, second.Host);
        SaveSqaFixConfig(second.D, settings, second.Host);
        for (const auto& [name, content] : files) {
            EXPECT_EQ(ReadFileBytes(dir.File(name)), saved.at(name)) << name;
        }
    }
}

// The benchmark generator's node, in ParmaTosser mode, where the Squish statements carry every
// field (group, description, passive links): mixed line ends, CP866 descriptions, continued
// statements, include files that include others.
TEST(RoundTrip, GeneratedLargeNodeInParmaTosserMode) {
    // The three seeds also vary the settings: seed 1 saves with the wide limit and no shortening,
    // seed 2 shortens addresses, and seed 3 has lines of at most 300 characters.
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TTempDir dir;
        TGenOptions options;
        options.Seed = seed;
        options.EchoAreas = 300;
        options.LinksPerArea = 12;
        options.IncludeFiles = 3;
        options.ContinueEvery = 7;
        options.SqaFix = false;
        options.MixLineEnds = true;
        const TGenResult set = GenerateConfigSet(dir.Path(), options);
        TSettings settings;
        settings.Config.SquishConfig = set.SquishConfig;
        settings.Config.ParmaTosserCompatible = true;
        settings.Config.ConvertFullAddressesToShort = seed % 2 == 0;
        settings.Config.SquishConfigMaxStringLength = seed == 3 ? 300 : 1024;

        std::map<std::string, std::string> files;
        for (const std::string& path : set.SquishFiles) {
            // Only the file name is kept as the key, because SaveAll looks the files up with
            // dir.File(name). This needs the generated files to lie directly in dir and to have
            // different names.
            files[fs::path(path).filename().string()] = ReadFileBytes(path);
        }
        TRun first;
        ReadAll(first, settings);
        // Checks the reader's count against the generator's, so that areas lost in the first read
        // are noticed before two equally short lists are compared.
        ASSERT_EQ(first.D.AreaList.size(), static_cast<size_t>(set.SquishAreas));
        const std::map<std::string, std::string> saved = SaveAll(first, settings, dir, files);
        for (const auto& [name, content] : files) {
            SCOPED_TRACE(name);
            EXPECT_EQ(OtherLines(saved.at(name), true), OtherLines(content, true));
        }
        TRun second;
        ReadAll(second, settings);
        ASSERT_EQ(second.D.AreaList.size(), first.D.AreaList.size());
        for (size_t i = 0; i < first.D.AreaList.size(); ++i) {
            // In ParmaTosser mode group, description and passive nodes are compared in any case,
            // so the last argument has no effect here.
            ExpectSameArea(*first.D.AreaList[i], *second.D.AreaList[i], true, false);
        }
        EXPECT_EQ(SaveAll(second, settings, dir, files), saved);
    }
}

// The same generated sets with areas deleted and new areas added at random: the saved set
// reads back as the areas left and the areas added, every line that is no area statement stays
// byte for byte, and a deletion that would join two areas of one tag is refused.
TEST(RoundTrip, GeneratedConfigurationsWithNewAndDeletedAreas) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TTempDir dir;
        TGen gen(seed);
        gen.Generate(dir.Path());
        for (const auto& [name, content] : gen.Files) {
            dir.Write(name, content);
        }
        const TSettings& settings = gen.Settings;
        const bool parma = settings.Config.ParmaTosserCompatible;
        const bool sqafix = settings.SqaFixInUse();
        // A second generator for the edits. gen's own sequence is left alone, so seed n gives the
        // same files here as in the first test.
        std::mt19937 random(seed * 7919);
        const auto chance = [&random](uint32_t percent) { return random() % 100 < percent; };

        TRun first;
        ReadAll(first, settings);
        // An area whose SqaFix values read back as they are: the only one of its tag, named by a
        // statement (with two of one tag, deleting the first gives its statement to the second).
        std::string sqafixText;
        // Looks with count() first, because gen.Files is gone through again after the save and
        // must not gain an empty entry for a file that does not exist.
        for (const char* name : {"sqafix.cfg", "sqaecho.inc"}) {
            if (gen.Files.count(name) != 0) {
                sqafixText += gen.Files.at(name);
            }
        }
        const auto ownsStatement = [&](const TArea& area) {
            // Counts the areas in first.D, so the answer holds for the moment of the call and has
            // to be taken before deletions thin out a tag.
            if (!sqafix || AreasOfTag(first.D, area.Name).size() != 1) {
                return false;
            }
            TLineWords words;
            size_t start = 0;
            while (start < sqafixText.size()) {
                size_t end = sqafixText.find('\n', start);
                end = end == std::string::npos ? sqafixText.size() : end;
                SplitConfigLine(std::string_view(sqafixText).substr(start, end - start),
                                TLineCase::SqaFix, words);
                if (words.Word(0) == "ECHOAREA" && SameTag(words.Word(1), area.Name)) {
                    return true;
                }
                start = end + 1;
            }
            return false;
        };
        // Keyed by the area's address and filled before the first deletion. After the save the
        // pointers in kept serve just as keys into this map.
        std::map<const TArea*, bool> owns;
        for (const auto& area : first.D.AreaList) {
            owns[area.get()] = ownsStatement(*area);
            // About a third of the areas is marked, so the save has to mix rewritten statements
            // with ones left as they stand.
            area->Changed = chance(30) ? 1 : 0;
        }

        // Deletions, one at a time; a refused one changes nothing.
        size_t deleted = 0;
        // The index is moved on only when the area stays. After a deletion the list is shorter and
        // i already names the next area.
        for (size_t i = 0; i < first.D.AreaList.size();) {
            TArea* area = first.D.AreaList[i].get();
            if (!chance(20)) {
                ++i;
                continue;
            }
            const size_t before = first.D.AreaList.size();
            const TEditResult r = DeleteAreas(first.D, settings, {area});
            if (!r.Ok()) {
                // Only the refusals about areas that would run together are accepted; another
                // error text fails the test.
                EXPECT_THAT(r.Error, ::testing::AnyOf(::testing::HasSubstr("one area"),
                                                      ::testing::HasSubstr("together")));
                EXPECT_EQ(first.D.AreaList.size(), before);
                ++i;
                continue;
            }
            ++deleted;
        }
        // A deleted area leaves AreaList but must stay recorded until the save, which has to
        // remove its statement from the files.
        ASSERT_EQ(first.D.DeletedAreas.size(), deleted);
        std::vector<const TArea*> kept;
        for (const auto& area : first.D.AreaList) {
            kept.push_back(area.get());
        }

        // New areas, in either file; one of them may be deleted again before the save.
        const std::vector<std::string> files = SquishSetFiles(settings);
        std::vector<const TArea*> added;
        // At least one, so that added.back() below has an element to return.
        const uint32_t newCount = 1 + random() % 4;
        for (uint32_t n = 0; n < newCount; ++n) {
            TNewAreaParams p;
            // The number makes the tags differ within a run, and no generated tag starts with
            // "new." in either case. The comparison at the end relies on this to tell new areas
            // from kept ones by name.
            p.Tag = (chance(50) ? "new." : "NEW.") + std::to_string(n);
            p.Path = "/msg/new" + std::to_string(n);
            static const uint8_t types[] = {atEchoArea, atEchoArea, atEchoArea,
                                            atNetArea,  atBadArea,  atDupeArea};
            // The 6 has to equal the number of entries in types; echo areas take half of them.
            p.AreaType = types[random() % 6];
            static const std::vector<std::string> words = {
                "", "-$", "-$m500", "-$ -$d30 -h", "-f -s", "-0 -x2:400/5", "-$ -p2:400/10.1"};
            p.OptionWords = words[random() % words.size()];
            static const std::vector<std::string> links = {"2:400/100", "2:400/101.1", "1:123/45",
                                                           "2:5020/7", "2:400/10"};
            for (uint32_t l = random() % 5; l > 0; --l) {
                const std::string& link = links[random() % links.size()];
                // A node drawn twice is added once, so an area can end up with fewer links than
                // the loop had turns.
                if (std::find(p.Links.begin(), p.Links.end(), link) == p.Links.end()) {
                    p.Links.push_back(link);
                }
            }
            const bool squishBase = p.OptionWords.find("-$") != std::string::npos;
            const bool echo = p.AreaType == atEchoArea;
            // Group and description are given only where there is a place to write them: a SqaFix
            // statement, which echo areas get when SqaFix is in use, or the options of a "-$" area
            // in ParmaTosser mode. Elsewhere they could not be read back.
            if ((sqafix && echo) || (parma && squishBase && chance(50))) {
                p.Group = chance(50) ? "NG" : "g2";
                if (chance(60)) {
                    p.Desc = "New area " + std::to_string(n);
                }
            }
            p.File = files[random() % files.size()];
            const TAddAreaResult r = AddNewArea(first.D, settings, p, files);
            ASSERT_EQ(r.Error, "") << p.Tag;
            added.push_back(r.Area);
        }
        if (chance(30)) {
            // Takes the area added last, then removes it from added so that it is not expected
            // after the save. added may be empty from here on.
            TArea* dropped = const_cast<TArea*>(added.back());
            ASSERT_EQ(DeleteAreas(first.D, settings, {dropped}).Error, "");
            added.pop_back();
        }
        // Copies to compare with, the records being released by the save.
        std::vector<TArea> keptCopies;
        for (const TArea* area : kept) {
            keptCopies.push_back(*area);
        }
        std::vector<TArea> addedCopies;
        for (const TArea* area : added) {
            addedCopies.push_back(*area);
        }

        if (ChangedAreaCount(first.D) == 0) {
            continue; // nothing to save: the new area went again, and nothing else changed
        }
        first.Host.Answers = {true, true};
        TSaveResult squishSaved = SaveSquishConfig(first.D, settings, first.Host);
        if (squishSaved == TSaveResult::Failed) {
            // The main file ends inside a statement that the include file continues: the new
            // areas of the main file go to the include file instead.
            ASSERT_EQ(first.Host.Errors.size(), 1u);
            EXPECT_THAT(first.Host.Errors[0], ::testing::HasSubstr("choose another file"));
            first.Host.Errors.clear();
            for (const auto& area : first.D.AreaList) {
                // Moves the areas that are not yet in a file, also those already meant for the
                // include file. Areas with a statement keep their place.
                if (area->SquishPending) {
                    area->NewFile = files.back();
                }
            }
            // The replies are set again, as the failed attempt may have used some of them up.
            first.Host.Answers = {true, true};
            squishSaved = SaveSquishConfig(first.D, settings, first.Host);
        }
        ASSERT_EQ(squishSaved, TSaveResult::Saved);
        EXPECT_EQ(SaveSqaFixConfig(first.D, settings, first.Host),
                  sqafix ? TSaveResult::Saved : TSaveResult::NothingToSave);
        EXPECT_TRUE(first.Host.Errors.empty()) << first.Host.Errors.front();
        EXPECT_EQ(ChangedAreaCount(first.D), 0u);
        EXPECT_TRUE(first.D.DeletedAreas.empty());

        for (const auto& [name, content] : gen.Files) {
            SCOPED_TRACE(name);
            const bool squishFile = name == "squish.cfg" || name == "areas.inc";
            std::vector<std::string> before = OtherLines(content, squishFile);
            std::vector<std::string> after = OtherLines(ReadFileBytes(dir.File(name)), squishFile);
            // A statement appended after a last line without a line end ends that line first.
            if (!before.empty() && !after.empty() && before.back().back() != '\n') {
                const std::string& eol =
                    after.back().size() > 1 && after.back()[after.back().size() - 2] == '\r'
                        ? "\r\n"
                        : "\n";
                // Only an added line end is forgiven; if the line's text changed as well, the
                // comparison below still fails.
                if (after.back() == before.back() + eol) {
                    after.back() = before.back();
                }
            }
            EXPECT_EQ(after, before);
        }

        TRun second;
        ReadAll(second, settings);
        ASSERT_EQ(second.D.AreaList.size(), keptCopies.size() + addedCopies.size());
        // Counts through the kept areas. New areas can turn up anywhere in the read order, as they
        // were written to either file, so they are taken out by name while the kept ones must
        // follow in their old order.
        size_t k = 0;
        for (const auto& area : second.D.AreaList) {
            const auto isNew = std::find_if(addedCopies.begin(), addedCopies.end(),
                                            [&](const TArea& a) { return a.Name == area->Name; });
            if (isNew != addedCopies.end()) {
                // A new area has a SqaFix statement only when SqaFix is in use and it is an echo
                // area.
                ExpectSameArea(*isNew, *area, parma, sqafix && isNew->AreaType == atEchoArea);
                continue;
            }
            // Guards the index, in case an area turns up that is neither new nor kept.
            ASSERT_LT(k, keptCopies.size());
            ExpectSameArea(keptCopies[k], *area, parma, owns[kept[k]]);
            ++k;
        }
        // Makes sure that no kept area is missing, which the loop alone would not notice.
        EXPECT_EQ(k, keptCopies.size());
    }
}

} // namespace
