#include "config/check.h"

#include "areas/datas.h"
#include "areas/nodes.h"
#include "config/cfgfiles.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// What the tosser's own configuration parser can take in one line.
constexpr size_t MaxLineLength = 4095;
constexpr size_t MaxWords = 127;
constexpr size_t MaxWordLength = 63;

std::string Upper(std::string text) {
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

// The node lists of an area in full form, each address as NormalAddress gives it.
TFullLists NormalLists(const TArea& area, const TNodeContext& nodes) {
    TFullLists lists = FullLists(area, nodes);
    for (auto* list :
         {&lists.Links, &lists.Passive, &lists.ReadOnly, &lists.Update, &lists.SeenBy}) {
        for (std::string& entry : *list) {
            entry = NormalAddress(entry);
        }
    }
    return lists;
}

// The text of a node for a message: as written, with its full form when that differs.
std::string NodeText(const std::string& written, const std::string& full) {
    return Upper(written) == full ? written : written + " (" + full + ")";
}

class TChecker {
public:
    TChecker(Datas& d, const TSettings& settings) : D(d), Settings(settings) {}

    std::vector<TFinding> Run() {
        for (const TNotice& n : D.Notices) {
            Add(n.FileName, n.Line, n.Text);
        }
        CheckSquishLines();
        // Orphans are reported whatever CalculateOrphanedEchoes says: the report is about mail.
        TSettings withOrphans = Settings;
        withOrphans.Config.CalculateOrphanedEchoes = true;
        UpdateOrphans(D, withOrphans);
        for (const auto& area : D.AreaList) {
            CheckArea(*area);
        }
        if (Settings.SqaFixInUse()) {
            CheckSqaFix();
        }
        // A finding at a line of an area statement is about that area.
        for (TFinding& f : Findings) {
            if (f.Area.empty()) {
                const auto tag = TagAtLine.find({f.FileName, f.Line});
                if (tag != TagAtLine.end()) {
                    f.Area = tag->second;
                }
            }
        }
        return std::move(Findings);
    }

private:
    void Add(const std::string& file, int line, std::string text, std::string area = {}) {
        Findings.push_back(TFinding{file, line, std::move(text), std::move(area)});
    }
    void Add(const TArea& area, std::string text) {
        Add(area.SourceFile, area.SourceLine, std::move(text), area.Name);
    }

    void CheckArea(const TArea& area) {
        static const char* const kinds[] = {"mail area ", "echo area ", "bad area ", "dupe area "};
        const std::string tag =
            (area.AreaType <= atDupeArea ? kinds[area.AreaType] : "area ") + area.Name;
        if (area.Orphan) {
            Add(area,
                "orphaned echo " + area.Name +
                    (area.Links.empty() ? ": it has no links"
                                        : ": a pass-through echo whose only link is its feed"));
        }
        const TFullLists full = NormalLists(area, NodeContext(D, Settings));
        Duplicates(area, area.Links, full.Links, "links");
        Duplicates(area, area.Passive, full.Passive, "passive links");
        const std::set<std::string> active(full.Links.begin(), full.Links.end());
        std::set<std::string> reported;
        for (size_t i = 0; i < full.Passive.size(); ++i) {
            if (IsWellFormedAddress(area.Passive[i]) && active.count(full.Passive[i]) &&
                reported.insert(full.Passive[i]).second) {
                Add(area, "node " + NodeText(area.Passive[i], full.Passive[i]) +
                              " is both an active and a passive link of " + tag);
            }
        }
        std::set<std::string> links = active;
        links.insert(full.Passive.begin(), full.Passive.end());
        NotLinked(area, area.ReadOnly, full.ReadOnly, links, "read-only", tag);
        NotLinked(area, area.Update, full.Update, links, "update", tag);
        NotLinked(area, area.SeenBy, full.SeenBy, links, "seen-by", tag);
    }

    void Duplicates(const TArea& area, const TNodeList& written,
                    const std::vector<std::string>& full, const char* what) {
        std::set<std::string> seen, reported;
        for (size_t i = 0; i < full.size(); ++i) {
            // A word that is no address has been named by the reader already.
            if (!IsWellFormedAddress(written[i])) {
                continue;
            }
            if (!seen.insert(full[i]).second && reported.insert(full[i]).second) {
                Add(area, "node " + NodeText(written[i], full[i]) + " stands twice among the " +
                              what + " of " + area.Name);
            }
        }
    }

    void NotLinked(const TArea& area, const TNodeList& written,
                   const std::vector<std::string>& full, const std::set<std::string>& links,
                   const char* what, const std::string& tag) {
        for (size_t i = 0; i < full.size(); ++i) {
            if (IsWellFormedAddress(written[i]) && !links.count(full[i])) {
                Add(area, std::string(what) + " node " + NodeText(written[i], full[i]) +
                              " is no link of " + tag);
            }
        }
    }

    // Every line of the Squish set, comments included: a line too long for the tosser's buffer
    // is cut, and the rest read as a statement of its own.
    void CheckSquishLines() {
        TCfgFiles cfg(Settings.Config.SquishConfig, 0, 1, ".bak");
        cfg.SkipCommentLines = false;
        std::string line;
        while (cfg.ReadLine(line)) {
            if (line.size() > MaxLineLength) {
                Add(cfg.CurrentFile, cfg.CurrentLine,
                    "line of " + std::to_string(line.size()) + " characters (the tosser takes " +
                        std::to_string(MaxLineLength) + ")");
            }
            if (line.empty() || line[0] == ';') {
                continue;
            }
            // The words the tosser reads end at the line's comment.
            line.resize(std::min(line.size(), SquishCommentStart(line)));
            size_t words = 0;
            size_t pos = 0;
            std::string keyword;
            std::set<std::string> reported;
            while (true) {
                const size_t start = line.find_first_not_of(" \t", pos);
                if (start == std::string::npos) {
                    break;
                }
                size_t end = line.find_first_of(" \t", start);
                if (end == std::string::npos) {
                    end = line.size();
                }
                ++words;
                const std::string word = line.substr(start, end - start);
                if (words == 1) {
                    keyword = Upper(word);
                } else if (words == 2 && AreaKeyword(keyword)) {
                    // As the reader holds it in the area's Name.
                    TagAtLine[{cfg.CurrentFile, cfg.CurrentLine}] = Upper(word);
                }
                if (word.size() > MaxWordLength && reported.insert(word).second) {
                    Add(cfg.CurrentFile, cfg.CurrentLine,
                        "word of " + std::to_string(word.size()) +
                            " characters (the tosser takes " + std::to_string(MaxWordLength) +
                            "): " + word);
                }
                pos = end;
            }
            if (words > MaxWords) {
                Add(cfg.CurrentFile, cfg.CurrentLine,
                    "line of " + std::to_string(words) + " words (the tosser takes " +
                        std::to_string(MaxWords) + ")");
            }
            if (Settings.SqaFixInUse()) {
                CompareReaders(line, cfg.CurrentFile, cfg.CurrentLine);
            }
        }
    }

    // The area manager reads squish.cfg too, by its own rule for short node words: a
    // statement line it reads otherwise than the tosser is named with the first word that
    // differs and both readings; an option word after a link is named where it stops.
    void CompareReaders(const std::string& line, const std::string& file, int lineNo) {
        TLineWords words;
        if (SplitConfigLine(line, TLineCase::Squish, words) < 0) {
            return;
        }
        const std::string_view keyword = words.Words[0];
        if (keyword == "ADDRESS") {
            if (ReadersMain.empty()) {
                ReadersMain.assign(words.RawWord(1));
            }
            return;
        }
        if (AreaTypeOf(keyword) < 0 || words.Last() < 1) {
            return;
        }
        const std::string tag(words.Words[1]);
        if (tag != ReadersTag) {
            ReadersPrimary = ReadersMain;
            ReadersTag = tag;
        }
        std::vector<std::string_view> rest;
        for (int i = 3; i <= words.Last(); ++i) {
            rest.push_back(words.RawWord(i));
        }
        const TLineReadings r = ReadLineBothWays(rest, ReadersPrimary, ReadersMain);
        for (const TLineReadings::TLink& link : r.Links) {
            if (link.Plain && !link.Manager.empty() && !SameAddress(link.Tosser, link.Manager)) {
                Add(file, lineNo,
                    "area " + tag + ": " + link.Word + ": Squish " + link.Tosser + ", SqaFix " +
                        link.Manager);
                break;
            }
        }
        if (r.StopsAt >= 0) {
            Add(file, lineNo,
                "area " + tag + ": " + std::string(rest[static_cast<size_t>(r.StopsAt)]) +
                    ": an option word after a link; SqaFix stops reading the file here");
        }
    }

    std::string ReadersMain;    // the first ADDRESS as read so far
    std::string ReadersTag;     // the tag of the last area statement
    std::string ReadersPrimary; // its primary address as its lines leave it

    // SqaFix statements against the Squish areas, both ways, matched as the reader matches.
    void CheckSqaFix() {
        // The areas of each tag, letter case ignored.
        std::unordered_map<std::string_view, std::vector<const TArea*>, TTagHash, TTagEqual> byTag;
        byTag.reserve(D.AreaList.size());
        for (const auto& area : D.AreaList) {
            byTag[area->Name].push_back(area.get());
        }
        std::unordered_set<const TArea*> named;
        for (const TSqaFixStatement& st : SqaFixStatements(Settings)) {
            if (!st.Tag.empty()) {
                TagAtLine[{st.FileName, st.Line}] = st.Tag;
            }
            auto it = byTag.find(st.Tag);
            const bool found = it != byTag.end();
            if (found) {
                named.insert(it->second.begin(), it->second.end());
            }
            if (st.Tag.empty()) {
                Add(st.FileName, st.Line, "SqaFix statement names no area");
            } else if (!found) {
                Add(st.FileName, st.Line,
                    "SqaFix statement for " + st.Tag + " names no Squish area", st.Tag);
            }
        }
        for (const auto& area : D.AreaList) {
            if (area->AreaType == atEchoArea && !named.count(area.get())) {
                Add(*area, "echo area " + area->Name + " has no SqaFix statement");
            }
        }
    }

    static bool AreaKeyword(const std::string& keyword) {
        return keyword == "ECHOAREA" || keyword == "NETAREA" || keyword == "BADAREA" ||
               keyword == "DUPEAREA";
    }

    Datas& D;
    const TSettings& Settings;
    std::vector<TFinding> Findings;
    // The tag of the area statement at each line of both sets (file, line): a Squish tag as
    // the area's Name holds it, a SqaFix tag as written.
    std::map<std::pair<std::string, int>, std::string> TagAtLine;
};

} // namespace

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// True when one of the eight bytes of w is c.
bool HasByte(uint64_t w, char c) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    const uint64_t v = w ^ (ones * static_cast<unsigned char>(c));
    return ((v - ones) & ~v & (ones << 7)) != 0;
}

// The tag of an EchoArea statement, its first two words read as the area manager reads them:
// the keyword in any letter case; the tag up to a blank outside double quotes, quotes kept;
// a tag that begins a comment (';' or '%') is none. False when line is no EchoArea statement.
// The line is looked at in place, eight bytes at a step where it can: most lines are told by
// their first word alone.
bool EchoAreaTag(std::string_view line, std::string_view& tag) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && IsBlank(line[i])) {
        ++i;
    }
    // The keyword, its letters in either case. It ends at a blank or the line's end: a quote
    // would go on with the word.
    if (n - i < 8 || !IsEchoAreaKeyword(line.substr(i, 8))) {
        return false;
    }
    i += 8;
    if (i < n && !IsBlank(line[i])) {
        return false;
    }
    while (i < n && IsBlank(line[i])) {
        ++i;
    }
    const size_t start = i;
    if (i < n && (line[i] == ';' || line[i] == '%')) {
        tag = std::string_view();
        return true;
    }
    for (;;) {
        // Outside quotes: to a blank, a tab or a quote.
        for (uint64_t w; i + 8 <= n; i += 8) {
            std::memcpy(&w, line.data() + i, 8);
            if (HasByte(w, ' ') || HasByte(w, '\t') || HasByte(w, '"')) {
                break;
            }
        }
        while (i < n && !IsBlank(line[i]) && line[i] != '"') {
            ++i;
        }
        if (i >= n || line[i] != '"') {
            break;
        }
        // A quoted stretch, blanks and all, to its closing quote or the line's end.
        const size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) {
            i = n;
            break;
        }
        i = close + 1;
    }
    tag = line.substr(start, i - start);
    return true;
}

} // namespace

void VisitSqaFixStatements(
    const TSettings& settings,
    const std::function<void(const std::string& file, int line, std::string_view tag)>& visit) {
    TCfgFiles cfg(settings.Config.SqaFixConfig, 0, 1, ".bak");
    cfg.CommentChars = "%;";
    cfg.KeepQuotes = true;
    std::string_view line; // valid until the next line is read
    std::string_view tag;
    while (cfg.ReadLine(line)) {
        // A statement without a tag is kept too (an empty tag): it names no area either.
        if (EchoAreaTag(line, tag)) {
            visit(cfg.CurrentFile, cfg.CurrentLine, tag);
        }
    }
}

std::vector<TSqaFixStatement> SqaFixStatements(const TSettings& settings) {
    std::vector<TSqaFixStatement> statements;
    VisitSqaFixStatements(settings, [&](const std::string& file, int line, std::string_view tag) {
        statements.push_back(TSqaFixStatement{file, line, std::string(tag)});
    });
    return statements;
}

std::vector<TFinding> CheckConfiguration(Datas& d, const TSettings& settings) {
    std::vector<TFinding> findings = TChecker(d, settings).Run();
    // Every file in one form, the form the Squish configuration is named in: absolute, or
    // relative to the working folder (include names may be either as written).
    std::error_code ec;
    const bool absolute = std::filesystem::path(settings.Config.SquishConfig).is_absolute();
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    for (TFinding& f : findings) {
        if (f.FileName.empty() || ec) {
            continue;
        }
        std::filesystem::path p(f.FileName);
        if (absolute && !p.is_absolute()) {
            p = cwd / p;
        } else if (!absolute && p.is_absolute()) {
            p = p.lexically_relative(cwd);
        }
        f.FileName = p.lexically_normal().string();
    }
    return findings;
}

std::string FindingLine(const TFinding& finding) {
    std::string text;
    if (!finding.FileName.empty()) {
        text = finding.FileName + ":";
        if (finding.Line > 0) {
            text += std::to_string(finding.Line) + ":";
        }
        text += " ";
    }
    return text + finding.Text;
}
