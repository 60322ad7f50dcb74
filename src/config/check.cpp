#include "config/check.h"

#include "areas/datas.h"
#include "areas/nodes.h"
#include "config/cfgfiles.h"
#include "config/ewords.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <algorithm>
#include <set>
#include <string_view>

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
        return std::move(Findings);
    }

private:
    void Add(const std::string& file, int line, std::string text) {
        Findings.push_back(TFinding{file, line, std::move(text)});
    }
    void Add(const TArea& area, std::string text) {
        Add(area.SourceFile, area.SourceLine, std::move(text));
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

    void Duplicates(const TArea& area, const TStringList& written,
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

    void NotLinked(const TArea& area, const TStringList& written,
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
        }
    }

    // SqaFix statements against the Squish areas, both ways, matched as the reader matches.
    void CheckSqaFix() {
        std::set<const TArea*> named;
        for (const TSqaFixStatement& st : SqaFixStatements(Settings)) {
            bool found = false;
            for (const auto& area : D.AreaList) {
                if (SameTag(area->Name, st.Tag)) {
                    named.insert(area.get());
                    found = true;
                }
            }
            if (st.Tag.empty()) {
                Add(st.FileName, st.Line, "SqaFix statement names no area");
            } else if (!found) {
                Add(st.FileName, st.Line,
                    "SqaFix statement for " + st.Tag + " names no Squish area");
            }
        }
        for (const auto& area : D.AreaList) {
            if (area->AreaType == atEchoArea && !named.count(area.get())) {
                Add(*area, "echo area " + area->Name + " has no SqaFix statement");
            }
        }
    }

    Datas& D;
    const TSettings& Settings;
    std::vector<TFinding> Findings;
};

} // namespace

std::vector<TSqaFixStatement> SqaFixStatements(const TSettings& settings) {
    std::vector<TSqaFixStatement> statements;
    TCfgFiles cfg(settings.Config.SqaFixConfig, 0, 1, ".bak");
    cfg.CommentChars = "%;";
    cfg.KeepQuotes = true;
    Twords words;
    std::string line;
    while (cfg.ReadLine(line)) {
        // A statement without a tag is kept too (an empty Tag): it names no area either.
        line.resize(std::min(line.size(), SqaFixCommentStart(line)));
        if (SplitWords(line, " \t", words, false, true) >= 0 &&
            Upper(words.Word(0)) == "ECHOAREA") {
            statements.push_back(TSqaFixStatement{cfg.CurrentFile, cfg.CurrentLine, words.Word(1)});
        }
    }
    return statements;
}

std::vector<TFinding> CheckConfiguration(Datas& d, const TSettings& settings) {
    return TChecker(d, settings).Run();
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
