/*
 * Builds a configuration set in memory from one seeded random stream, then writes it file by file.
 * GenerateConfigSet draws the node pool first, then the flags and links of each area, then the
 * SqaFix statements; the text gathers in TWriter objects until Save puts it on disk. All draws
 * share one TRandom, so adding, dropping or moving a draw changes what is generated after it. The
 * settings file comes last, as it needs the paths and the byte sums of both sets.
 */
#include "gen/generator.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

// splitmix64: small, fast and the same on every platform (std distributions are not).
class TRandom {
public:
    explicit TRandom(uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        // Unsigned arithmetic wraps by definition, so overflow here is intended and gives the same
        // value on every machine.
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // true with the given chance in percent
    bool Percent(int p) { return Below(100) < p; }

private:
    // Moves one step per draw. Percent draws once whatever its chance, but Below draws nothing
    // when n is zero or less.
    uint64_t State;
};

struct TNode {
    // Point 0 means no point, and Full then leaves the suffix out.
    int Zone, Net, Node, Point;
    bool operator<(const TNode& o) const {
        // Sorting by zone, net, node, point puts addresses with common leading parts side by side,
        // which is what lets Shorten drop those parts. A node comes before its points: 2:5020/7,
        // then 2:5020/7.3.
        return std::tie(Zone, Net, Node, Point) < std::tie(o.Zone, o.Net, o.Node, o.Point);
    }
    bool operator==(const TNode& o) const {
        return Zone == o.Zone && Net == o.Net && Node == o.Node && Point == o.Point;
    }
    std::string Full() const {
        std::string s =
            std::to_string(Zone) + ":" + std::to_string(Net) + "/" + std::to_string(Node);
        return Point ? s + "." + std::to_string(Point) : s;
    }
};

// The running reference of plain node words: zone, net and node of the word before.
struct TRef {
    int Zone, Net, Node;
};

// node written short against ref, as the tosser expands it; ref moves along.
std::string Shorten(TRef& ref, const TNode& n) {
    std::string s;
    // With ref at 2:5020/1, the nodes 2:50/7, 2:50/7.3, 2:50/9 and 1:123/4 in turn give "50/7",
    // ".3", "9" and "1:123/4".
    if (n.Zone != ref.Zone) {
        s = n.Full();
    } else if (n.Net != ref.Net) {
        s = std::to_string(n.Net) + "/" + std::to_string(n.Node) +
            (n.Point ? "." + std::to_string(n.Point) : "");
    } else if (n.Node == ref.Node && n.Point) {
        s = "." + std::to_string(n.Point);
    } else {
        // The same node without a point also ends here and repeats its number, since leaving it
        // out would give an empty word.
        s = std::to_string(n.Node) + (n.Point ? "." + std::to_string(n.Point) : "");
    }
    // The point is not kept, so two points of one node in a row are both written bare, as ".3" and
    // ".4".
    ref = {n.Zone, n.Net, n.Node};
    return s;
}

// The sizes of these tables are repeated as plain numbers where they are indexed (24 topics, 8
// regions, 8 groups, 12 words, 2 Cyrillic words), so a new entry needs those numbers changed too.
const char* const Topics[] = {"SYSOP",  "GENERAL", "TALK",    "LINUX",  "HAM",   "BOOKS",
                              "MUSIC",  "TRADE",   "HUMOR",   "NEWS",   "FTN",   "PASCAL",
                              "SQUISH", "BINKD",   "RU.FTN",  "SPORT",  "CARS",  "GAMES",
                              "PHOTO",  "SCIENCE", "HISTORY", "MOVIES", "ADMIN", "NET"};
const char* const Regions[] = {"R50", "SU", "RU", "N5020", "FIDO7", "ZZ", "OS2", "SPB"};
const char* const Groups[] = {"A", "B", "LOC", "R50", "SU", "RU", "INT", "Z2"};
const char* const Words[] = {"talks",  "about", "local", "network", "news", "for",
                             "sysops", "and",   "users", "only",    "of",   "the"};
// CP866 letters: "Привет" and "эхо".
const char* const Cyrillic[] = {"\x8f\xe0\xa8\xa2\xa5\xe2", "\xed\xe5\xae"};

// Gathers the text of one file with its own line end; nothing reaches the disk before Save, so
// lines can be added to several files in turn.
class TWriter {
public:
    TWriter(std::string path, std::string eol) : Path(std::move(path)), Eol(std::move(eol)) {}
    TWriter& operator<<(const std::string& s) {
        Text += s;
        return *this;
    }
    void Line(const std::string& s) { Text += s + Eol; }
    void Empty() { Text += Eol; }
    uint64_t Save() const {
        // Binary mode keeps the line ends as they were put in; text mode could translate them on
        // some platforms.
        FILE* f = std::fopen(Path.c_str(), "wb");
        if (!f) {
            throw TIoError(Path, std::strerror(errno));
        }
        size_t n = std::fwrite(Text.data(), 1, Text.size(), f);
        // errno is taken before fclose can overwrite it.
        int writeErr = n == Text.size() ? 0 : errno;
        // Buffered bytes may reach the disk only at fclose, so its result counts as a write error
        // too, unless an earlier one is already held.
        if (std::fclose(f) != 0 && writeErr == 0) {
            writeErr = errno;
        }
        if (writeErr != 0) {
            throw TIoError(Path, std::strerror(writeErr));
        }
        return Text.size();
    }

    std::string Path;
    std::string Eol;
    std::string Text;
};

std::string OtherEol(const std::string& eol) {
    return eol == "\n" ? "\r\n" : "\n";
}

std::vector<TNode> MakeNodePool(TRandom& rnd, int size) {
    // Repeated entries are weights: 5020 fills three of the eight places, so it is drawn about
    // three times in eight.
    const int nets[] = {5020, 5020, 5020, 5030, 50, 463, 4500, 5010};
    std::vector<TNode> pool;
    while (static_cast<int>(pool.size()) < size) {
        // Braces evaluate their values from left to right, so the net is drawn before the node on
        // every compiler; the order of function arguments would not be fixed.
        TNode n{2, nets[rnd.Below(8)], 1 + rnd.Below(999), 0};
        if (rnd.Percent(3)) {
            n.Zone = 1;
            n.Net = 100 + rnd.Below(400);
        }
        if (rnd.Percent(12)) {
            n.Point = 1 + rnd.Below(20);
        }
        // Duplicates are drawn again, so the pool holds distinct addresses. The loop ends only if
        // size is within the number of addresses these draws can form.
        if (std::find(pool.begin(), pool.end(), n) == pool.end()) {
            pool.push_back(n);
        }
    }
    return pool;
}

// Flag words of one echo area; the -p address, if any, comes first.
std::vector<std::string> AreaFlags(TRandom& rnd, const std::vector<TNode>& pool, TRef& primary,
                                   const std::string& tag) {
    std::vector<std::string> f;
    if (rnd.Percent(10)) {
        f.push_back("-p2:50/1");
        // The caller shortens the links against this address, so it must match the flag: after
        // -p2:50/1 a link to 2:50/7 is written "7", not "50/7".
        primary = {2, 50, 1};
    }
    // 0 to 6 give -$ (about 70 percent), 7 and 8 give -f (20 percent), and 9 gives neither. The
    // -$m, -$s and -$d words are drawn only along with -$.
    int base = rnd.Below(10);
    if (base < 7) {
        f.push_back("-$");
        if (rnd.Percent(40)) {
            f.push_back("-$m" + std::to_string(100 * (1 + rnd.Below(20))));
        }
        if (rnd.Percent(10)) {
            f.push_back("-$s" + std::to_string(rnd.Below(50)));
        }
        if (rnd.Percent(15)) {
            f.push_back("-$d" + std::to_string(7 + rnd.Below(90)));
        }
    } else if (base < 9) {
        f.push_back("-f");
    }
    if (rnd.Percent(15)) {
        f.push_back("-0");
    }
    if (rnd.Percent(5)) {
        f.push_back("-s");
    }
    if (rnd.Percent(5)) {
        f.push_back("-h");
    }
    auto node = [&]() {
        // Needs a pool with at least one address. The draw happens at the call, so areas without
        // such a flag use none.
        return pool[static_cast<size_t>(rnd.Below(static_cast<int>(pool.size())))];
    };
    if (rnd.Percent(6)) {
        f.push_back("-x" + node().Full());
    }
    if (rnd.Percent(3)) {
        f.push_back("-u" + node().Full());
    }
    if (rnd.Percent(3)) {
        f.push_back("-+" + node().Full());
    }
    if (rnd.Percent(2)) {
        f.push_back("-y" + node().Full());
    }
    if (rnd.Percent(2)) {
        f.push_back("-$g" + std::string(Groups[rnd.Below(8)]));
    }
    if (rnd.Percent(2)) {
        // The quotes keep the name together, as it contains a blank.
        f.push_back("-$n\"Echo " + tag + "\"");
    }
    if (rnd.Percent(1)) {
        f.push_back("-q");
    }
    if (rnd.Percent(1)) {
        f.push_back("-$x");
    }
    return f;
}

std::string Description(TRandom& rnd) {
    std::string d = "\"";
    int words = 1 + rnd.Below(5);
    for (int i = 0; i < words; ++i) {
        if (i) {
            d += " ";
        }
        std::string w = rnd.Percent(8) ? Cyrillic[rnd.Below(2)] : Words[rnd.Below(12)];
        // Only a first letter from a to z is raised; the CP866 bytes fall outside that range and
        // stay as they are.
        if (i == 0 && w[0] >= 'a' && w[0] <= 'z') {
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
        }
        d += w;
    }
    return d + "\"";
}

void WriteSettings(TGenResult& r) {
    // CR LF is used here whatever LineEnd says.
    TWriter w(r.SettingsFile, "\r\n");
    w.Line("[Files]");
    w.Line("SquishConfig=" + r.SquishConfig);
    w.Line("ParmaTosserCompatible=0");
    w.Line(std::string("SqaFixPresent=") + (r.SqaFixConfig.empty() ? "0" : "1"));
    w.Line("SqaFixConfig=" + r.SqaFixConfig);
    w.Line("ExternalEditor=");
    w.Line("[Misc]");
    w.Line("ConvertDefaultAreaFlags=0");
    w.Line("CalculateOrphanedEchoes=1");
    w.Line("ConvertShortAddressesToFull=0");
    w.Line("ConvertFullAddressesToShort=0");
    w.Line("SquishConfigMaxStringLength=1024");
    w.Line("AddBackupExtension=0");
    w.Line("BackupExtension=.mv");
    // Adds to the sum already there, so the caller must set TotalBytes from both sets before this
    // call.
    r.TotalBytes += w.Save();
}

} // namespace

TGenResult GenerateConfigSet(const std::string& dir, const TGenOptions& o) {
    TRandom rnd(o.Seed);
    TGenResult r;
    r.Dir = dir;
    // An empty dir stays empty, which makes the file names relative; "/tmp/x" becomes "/tmp/x/".
    std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    r.SquishConfig = folder + "squish.cfg";
    r.SettingsFile = folder + "mvsetup.ini";
    int links = std::max(0, o.LinksPerArea);
    // The pool is never smaller than the links of one area, because each area picks that many
    // different entries and would search forever in a smaller one.
    std::vector<TNode> pool = MakeNodePool(rnd, std::max(o.NodePool, links));

    // Tags: unique, in the order they are written.
    for (int i = 0; i < o.EchoAreas; ++i) {
        // The region changes fastest, then the topic, and a number is added once all 8 * 24 = 192
        // pairs are used. For i = 200: region 0, topic 25 % 24 = 1, number 1, so "R50.GENERAL.1".
        r.EchoTags.push_back(std::string(Regions[i % 8]) + "." + Topics[(i / 8) % 24] +
                             (i >= 192 ? "." + std::to_string(i / 192) : ""));
    }

    // The main Squish file.
    TWriter main(r.SquishConfig, o.LineEnd);
    main.Line("; Squish configuration, generated (seed " + std::to_string(o.Seed) + ")");
    main.Line(";");
    main.Line("Address 2:5020/1");
    main.Line("Address 2:5020/1.1 2:50/1");
    main.Empty();
    main.Line("   ");
    main.Line("Origin The generated node");
    main.Line("   ; a line of blanks before a semicolon is no comment");
    main.Line("Address 1:123/45");
    main.Line("Compress compress.cfg");
    main.Line("Routing route.cfg");
    main.Line("Pack Crash Normal");
    main.Empty();
    main.Line("NetArea NETMAIL /var/spool/fido/msg/netmail");
    main.Line("NetArea NETMAIL.AKA /var/spool/fido/msg/netaka -p2:50/1");
    main.Line("BadArea BAD_MSGS /var/spool/fido/msg/bad -$");
    main.Line("DupeArea DUPES /var/spool/fido/msg/dupes -$ -$m1000");
    // Counts the two NetArea, the BadArea and the DupeArea statements above; the echo areas are
    // added as they are written.
    r.SquishAreas = 4;
    main.Empty();

    int files = std::max(0, o.IncludeFiles);
    std::vector<TWriter> includes;
    for (int k = 1; k <= files; ++k) {
        std::string eol = (o.MixLineEnds && k % 2 == 0) ? OtherEol(o.LineEnd) : o.LineEnd;
        includes.emplace_back(folder + "echo" + std::to_string(k) + ".cfg", eol);
        includes.back().Line("; Echo areas, part " + std::to_string(k));
        includes.back().Empty();
        // With three files the main file names echo1 and echo2, and echo1 names echo3 below. A
        // single file has no other to name it, so the main file must.
        if (k < files || files == 1) {
            main.Line("Include echo" + std::to_string(k) + ".cfg");
        }
    }
    if (files >= 2) {
        includes[0].Line("include echo" + std::to_string(files) + ".cfg");
        includes[0].Empty();
    }

    for (int i = 0; i < o.EchoAreas; ++i) {
        // Splits the areas evenly in tag order: with 1000 areas and 4 files, area 249 gives 996 /
        // 1000 = 0 and area 250 gives 1. The product is taken in 64 bits so that large counts do
        // not overflow.
        TWriter& w = files == 0 ? main
                                : includes[static_cast<size_t>(static_cast<int64_t>(i) * files /
                                                               std::max(1, o.EchoAreas))];
        // Areas count from one in the comment, so the line before i = 99 reads "areas from 100".
        if (i % 100 == 99) {
            w.Empty();
            w.Line("; areas from " + std::to_string(i + 1));
        }
        const std::string& tag = r.EchoTags[static_cast<size_t>(i)];
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
        // The path takes the tag in lower case with underscores for dots: "R50.GENERAL.1" ends as
        // "r50_general_1".
        std::replace(lower.begin(), lower.end(), '.', '_');
        std::string head = "EchoArea " + tag + " /var/spool/fido/msg/" + lower;
        TRef primary{2, 5020, 1};
        std::vector<std::string> flags = AreaFlags(rnd, pool, primary, tag);

        std::vector<TNode> chosen;
        std::vector<size_t> picked;
        while (static_cast<int>(chosen.size()) < links) {
            // Positions in the pool are compared, not addresses; as the pool has no duplicates, an
            // area never gets the same link twice.
            size_t p = static_cast<size_t>(rnd.Below(static_cast<int>(pool.size())));
            if (std::find(picked.begin(), picked.end(), p) == picked.end()) {
                picked.push_back(p);
                chosen.push_back(pool[p]);
            }
        }
        std::sort(chosen.begin(), chosen.end());

        // With ContinueEvery 25 the areas at i = 24, 49, 74 and so on are continued. Two links are
        // the least that leaves one for each statement.
        bool continued =
            o.ContinueEvery > 0 && i % o.ContinueEvery == o.ContinueEvery - 1 && chosen.size() >= 2;
        // Eleven links split into five and six: the odd one goes to the second statement.
        size_t split = continued ? chosen.size() / 2 : chosen.size();
        std::string line = head;
        for (const std::string& f : flags) {
            line += " " + f;
        }
        TRef ref = primary;
        for (size_t k = 0; k < split; ++k) {
            line += " " + Shorten(ref, chosen[k]);
        }
        w.Line(line);
        if (continued) {
            // Each statement starts again from the primary address: the first link in full.
            line = head + " " + chosen[split].Full();
            // The first link went in through Full, which leaves ref alone, so ref is set by hand
            // for the links after it.
            ref = {chosen[split].Zone, chosen[split].Net, chosen[split].Node};
            for (size_t k = split + 1; k < chosen.size(); ++k) {
                line += " " + Shorten(ref, chosen[k]);
            }
            w.Line(line);
        }
        // A continued area counts once, as both its statements carry the same tag.
        ++r.SquishAreas;
    }

    main.Line("; end of the main file");
    r.SquishFiles.push_back(r.SquishConfig);
    // The main file is saved only now, because without include files the areas were written into
    // it.
    r.SquishBytes += main.Save();
    // Reading order: the main file's includes in turn, the nested one last.
    for (TWriter& w : includes) {
        r.SquishFiles.push_back(w.Path);
        r.SquishBytes += w.Save();
    }

    if (o.SqaFix) {
        r.SqaFixConfig = folder + "sqafix.cfg";
        TWriter s(r.SqaFixConfig, o.LineEnd);
        s.Line("% SqaFix configuration, generated (seed " + std::to_string(o.Seed) + ")");
        s.Line("; both comment characters are in use");
        s.Line("Address 2:5020/1");
        s.Line("LogFile /var/log/fido/sqafix.log");
        s.Empty();
        s.Line("DefaultAreaFlags +V -R +L0");
        s.Line("Include sqaecho.cfg");
        // The leading % makes this whole line a comment, and no sqaold.cfg is written.
        s.Line("%Include sqaold.cfg");
        TWriter e(folder + "sqaecho.cfg", o.LineEnd);
        e.Line("% Area statements");
        for (int i = 0; i < o.EchoAreas; ++i) {
            if (rnd.Percent(3)) {
                continue; // an area SqaFix does not know
            }
            if (rnd.Percent(1)) {
                e.Line("EchoArea NOT.IN.SQUISH." + std::to_string(i) + " LOC \"Unknown\" +V");
            }
            std::string line =
                "EchoArea " + r.EchoTags[static_cast<size_t>(i)] + " " + Groups[rnd.Below(8)];
            if (!rnd.Percent(10)) {
                line += " " + Description(rnd);
            }
            bool lower = rnd.Percent(5); // flags after the fourth word are read in any case
            // Each variable is set before the next one is drawn, so the order of the three draws
            // is fixed. 0 leaves a flag out; for l, 1 gives +L and both 2 and 3 give -L, so minus
            // is the commoner sign.
            int v = rnd.Below(3), rs = rnd.Below(3), l = rnd.Below(4);
            if (v) {
                line += v == 1 ? (lower ? " +v" : " +V") : (lower ? " -v" : " -V");
            }
            if (rs) {
                line += rs == 1 ? " +R" : " -R";
            }
            if (l) {
                line += (l == 1 ? " +L" : (lower ? " -l" : " -L")) + std::to_string(rnd.Below(20));
            }
            int passive = rnd.Below(3);
            // The picks are independent of each other and of the area's Squish links, so an
            // address can come twice or be among those links too.
            for (int k = 0; k < passive; ++k) {
                line += " " +
                        pool[static_cast<size_t>(rnd.Below(static_cast<int>(pool.size())))].Full();
            }
            if (rnd.Percent(3)) {
                line += " +X";
            }
            e.Line(line);
        }
        // Main file first, then the one it includes, as in SquishFiles.
        r.SqaFixFiles.push_back(s.Path);
        r.SqaFixFiles.push_back(e.Path);
        r.SqaFixBytes += s.Save();
        r.SqaFixBytes += e.Save();
    }
    // Must come before WriteSettings, which adds its own bytes; set afterwards, the sum would lose
    // them.
    r.TotalBytes = r.SquishBytes + r.SqaFixBytes;
    WriteSettings(r);
    return r;
}
