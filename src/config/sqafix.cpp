#include "config/sqafix.h"

#include "areas/host.h"
#include "config/cfgfiles.h"
#include "config/squish.h"
#include "config/tagindex.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fileops.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The areas by tag, letter case of a to z ignored (SameTag): the first area of each tag in
// file order, through the writers' index of tags (a slot holds the tag's hash beside the area
// number, so that a probe passes other tags without looking at their areas: on a large node
// each look at a record is a trip to memory). Built once per reading, while every area is in
// memory.
class TAreaFinder {
public:
    explicit TAreaFinder(const std::vector<std::unique_ptr<TArea>>& areas)
        : Areas(areas), Index(areas.size(), TKeyOfArea{&areas}) {
        First.assign(areas.size(), 0);
        // A pipeline over the areas: the record of the area 2 x Ahead on is asked for, the
        // hash of the area Ahead on is taken and its slot asked for, and the area in turn
        // entered (its hash kept from then in a ring).
        const size_t n = areas.size();
        uint32_t hashes[Ahead] = {};
        const auto hashOf = [&](size_t i) {
            const uint32_t hash = TIndex::HashOf(areas[i]->Name);
            Index.Prefetch(hash);
            hashes[i % Ahead] = hash;
        };
        for (size_t i = 0; i < std::min(n, 2 * Ahead); ++i) {
            __builtin_prefetch(areas[i].get());
        }
        for (size_t i = 0; i < std::min(n, Ahead); ++i) {
            hashOf(i);
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t hash = hashes[i % Ahead];
            if (i + 2 * Ahead < n) {
                __builtin_prefetch(areas[i + 2 * Ahead].get());
            }
            if (i + Ahead < n) {
                hashOf(i + Ahead);
            }
            const auto position = static_cast<uint32_t>(i);
            if (Index.Enter(position, hash) == position) {
                First[i] = 1;
            }
        }
    }

    TArea* Find(std::string_view tag) {
        // The statements mostly follow the areas' order: the area after the one found last is
        // looked at first (when it is the first of its tag), the table only when it is not the
        // one.
        if (Next < Areas.size() && First[Next] != 0 && SameTag(Areas[Next]->Name, tag)) {
            TArea* found = Areas[Next++].get();
            FetchNext();
            return found;
        }
        const uint32_t position = Index.Find(tag);
        if (position == TIndex::None) {
            return nullptr;
        }
        Next = size_t{position} + 1;
        FetchNext();
        return Areas[position].get();
    }

private:
    struct TKeyOfArea {
        const std::vector<std::unique_ptr<TArea>>* Areas;
        std::string_view operator()(uint32_t i) const { return (*Areas)[i]->Name; }
    };
    using TIndex = TTagIndex<TKeyOfArea, TTagHash, TTagEqual>;

    // How many areas ahead the index takes a hash while it is built.
    static constexpr size_t Ahead = 8;

    // The record of the area looked at first for the next statement, asked for from memory
    // while this statement is handled: on a large node the records no longer stay in the
    // caches between the two readings, and each would otherwise stall its statement.
    void FetchNext() const {
        if (Next < Areas.size()) {
            const char* record = reinterpret_cast<const char*>(Areas[Next].get());
            for (size_t at = 0; at < sizeof(TArea); at += 64) {
                __builtin_prefetch(record + at, 1);
            }
        }
    }

    const std::vector<std::unique_ptr<TArea>>& Areas;
    TIndex Index;
    std::vector<uint8_t> First; // by area number: 1 for the first area of its tag
    size_t Next = 0;            // the area after the one found last
};

bool IsFlagWord(std::string_view word) {
    return !word.empty() && (word[0] == '+' || word[0] == '-');
}

} // namespace

bool SameTag(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
}

bool IsEchoAreaKeyword(std::string_view word) {
    if (word.size() != 8) {
        return false;
    }
    uint64_t bytes = 0;
    uint64_t keyword = 0;
    std::memcpy(&bytes, word.data(), 8);
    std::memcpy(&keyword, "ECHOAREA", 8);
    return (bytes & ~0x2020202020202020ull) == keyword;
}

size_t TTagHash::operator()(std::string_view tag) const {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the upper-cased bytes
    for (char c : tag) {
        h ^= static_cast<unsigned char>(UpperAscii(c));
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

TDefaultFlags ParseSqaFixFlags(const TLineWords& words, int first, const TSqaFixContext* ctx) {
    TDefaultFlags flags;
    for (int i = first < 0 ? 0 : first; i <= words.Last(); ++i) {
        const std::string_view word = words.Words[static_cast<size_t>(i)];
        if (!IsFlagWord(word) || word.size() < 2) {
            continue;
        }
        const int32_t sign = word[0] == '+' ? 1 : -1;
        switch (UpperAscii(word[1])) {
        case 'V':
            flags.Visible = sign;
            break;
        case 'R':
            flags.Rescan = sign;
            break;
        case 'L':
            if (!ParseConfigCount(word.substr(2), flags.AccessLevel) && ctx) {
                ctx->Notices.push_back(TNotice{std::string(ctx->FileName), ctx->Line,
                                               "\"" + std::string(word) +
                                                   "\": the access level is not a decimal "
                                                   "number; the word is kept as written"});
            }
            break;
        default:
            break;
        }
    }
    return flags;
}

void ParseSqaFixStatement(TArea& area, const TLineWords& words, const TSqaFixContext& ctx) {
    area.HasSqaFixStatement = 1;
    area.Group = words.Word(2);
    for (int i = 3; i <= words.Last(); ++i) {
        const std::string_view word = words.Words[static_cast<size_t>(i)];
        if (word[0] == '"') {
            SetReadDescription(area, word, ctx.CodePages);
        } else if (IsFlagWord(word)) {
            // Flag letters are read without regard to case, as the area manager reads them
            // (the fourth word is not upper-cased by the split).
            const char flag = word.size() > 1 ? UpperAscii(word[1]) : '\0';
            int32_t level = 0;
            bool known = flag == 'V' || flag == 'R' ||
                         (flag == 'L' && ParseConfigCount(word.substr(2), level));
            if (!known) {
                std::string upper(word);
                for (char& c : upper) {
                    c = UpperAscii(c);
                }
                area.SqaFixExtra.push_back(std::move(upper));
            }
        } else {
            // A linked node, as written: a word that is no address keeps its letter case.
            const std::string_view node = words.RawWord(i);
            // Entered into the table of node words at once: parsed as an address there.
            const TNodeWord held(node);
            if (!held.Address().WellFormed) {
                ctx.Notices.push_back(TNotice{std::string(ctx.FileName), ctx.Line,
                                              "Area " + area.Name + ": \"" + std::string(node) +
                                                  "\" is no address (zone:net/node.point, each "
                                                  "part a number from 0 to 65535); the word is "
                                                  "kept as written"});
            }
            area.Passive.push_back(held);
        }
    }
    // The tag and the group are never flags, whatever they begin with.
    TDefaultFlags flags = ParseSqaFixFlags(words, 3, &ctx);
    area.Visible = flags.Visible;
    area.Rescan = flags.Rescan;
    area.AccessLevel = flags.AccessLevel;
}

void ReadSqaFixConfig(Datas& d, const TSettings& settings, THost& host) {
    if (settings.Config.ParmaTosserCompatible) {
        return;
    }
    d.DefaultFlags = TDefaultFlags{};
    const std::string& fileName = settings.Config.SqaFixConfig;
    const std::string reason = OpenProblem(fileName);
    if (!reason.empty()) {
        host.ShowError("Can't open SqaFix config \"" + fileName + "\": " + reason +
                       ".\nCheck SqaFixConfig in the settings. Program aborted.");
        throw TProgramEnd(1);
    }

    const TCodePages codePages(settings.OemCodePage, settings.AnsiCodePage);
    TCfgFiles cfg(fileName, 0, 1, ".bak");
    cfg.CommentChars = "%;";
    cfg.KeepQuotes = true;

    TAreaFinder index(d.AreaList);

    TLineWords words;
    std::string_view line; // valid until the next line is read
    while (cfg.ReadLine(line)) {
        const size_t commentAt = SqaFixCommentStart(line);
        if (SplitConfigLine(line.substr(0, commentAt), TLineCase::SqaFix, words) < 0) {
            continue;
        }
        const std::string_view keyword = words.Words[0];
        TSqaFixContext ctx{codePages, d.Notices, cfg.CurrentFile, cfg.CurrentLine};
        if (keyword == "ECHOAREA") {
            if (TArea* area = index.Find(words.Word(1))) {
                ParseSqaFixStatement(*area, words, ctx);
                if (commentAt != std::string::npos) {
                    AddComment(area->SqaFixComment, line.substr(commentAt));
                }
            }
        } else if (keyword == "DEFAULTAREAFLAGS") {
            d.DefaultFlags = ParseSqaFixFlags(words, 1, &ctx);
        }
    }
}
