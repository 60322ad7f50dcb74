#include "config/sqafix.h"

#include "areas/host.h"
#include "config/cfgfiles.h"
#include "config/squish.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fileops.h"
#include "settings/settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The areas by tag, letter case of a to z ignored (SameTag): the first area of each tag in
// file order. Open addressing over a table at most half full; built once per reading.
class TTagIndex {
public:
    explicit TTagIndex(const std::vector<std::unique_ptr<TArea>>& areas) {
        size_t size = 16;
        while (size < areas.size() * 2) {
            size <<= 1;
        }
        Slots.assign(size, nullptr);
        Mask = size - 1;
        for (const auto& area : areas) {
            TArea*& slot = Slots[SlotOf(area->Name)];
            if (!slot) {
                slot = area.get();
            }
        }
    }

    TArea* Find(std::string_view tag) const { return Slots[SlotOf(tag)]; }

private:
    static size_t Hash(std::string_view s) {
        uint64_t h = 1469598103934665603ull; // FNV-1a over the upper-cased bytes
        for (char c : s) {
            h ^= static_cast<unsigned char>(UpperAscii(c));
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h ^ (h >> 29));
    }
    // The slot holding an area of this tag, or the empty slot where it would go.
    size_t SlotOf(std::string_view tag) const {
        size_t i = Hash(tag) & Mask;
        while (Slots[i] && !SameTag(Slots[i]->Name, tag)) {
            i = (i + 1) & Mask;
        }
        return i;
    }

    std::vector<TArea*> Slots;
    size_t Mask = 0;
};

bool IsFlagWord(std::string_view word) {
    return !word.empty() && (word[0] == '+' || word[0] == '-');
}

} // namespace

bool SameTag(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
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
            area.Desc = ctx.CodePages.OemToAnsi(word);
            area.DescOem = word;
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
            if (!IsWellFormedAddress(node)) {
                ctx.Notices.push_back(TNotice{std::string(ctx.FileName), ctx.Line,
                                              "Area " + area.Name + ": \"" + std::string(node) +
                                                  "\" is no address (zone:net/node.point, each "
                                                  "part a number from 0 to 65535); the word is "
                                                  "kept as written"});
            }
            area.Passive.emplace_back(node);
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

    const TTagIndex index(d.AreaList);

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
