#include "areas/nodes.h"

#include "settings/settings.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

std::string FromReference(const TAddrRef& reference, TNodeWord word) {
    TAddrRef ref = reference;
    return ToFullAddress(ref, word);
}

// The record of where a chain of numbers that began at origin stands. A part that is no number
// is one the chain never moved: origin's own.
TFtnAddr TextOf(const TAddrRef& ref, const TFtnAddr& origin) {
    auto part = [](TAddrPart p, const std::string& text) {
        if (p.Bad) {
            return text;
        }
        std::string digits = p.Missing() ? std::string() : std::to_string(p.Value);
        return std::string(p.Digits - digits.size(), '0') + digits;
    };
    return TFtnAddr{part(ref.Zone, origin.Zone), part(ref.Net, origin.Net),
                    part(ref.Node, origin.Node), origin.Point};
}

TStringList EachFromPrimary(const TNodeList& list, const TAddrRef& primary) {
    TStringList out;
    out.reserve(list.size());
    for (TNodeWord node : list) {
        out.push_back(FromReference(primary, node));
    }
    return out;
}

// A link that, in ParmaTosser mode, is a read-only node standing among the links: it has the
// text of one (the reader lists each "-x" node among the links as well, and the writer writes
// such a link once, as "-x").
class TReadOnlyLinks {
public:
    TReadOnlyLinks(const TArea& area, bool parmaTosser) {
        if (parmaTosser) {
            Texts.insert(area.ReadOnly.begin(), area.ReadOnly.end());
        }
    }
    bool Holds(const std::string& link) const { return Texts.count(link) != 0; }

private:
    std::unordered_set<std::string_view> Texts;
};

// Short words of list replaced by their full forms, index for index.
bool Replace(TNodeList& list, const TStringList& full) {
    bool changed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsShortNode(list[i]) && list[i] != full[i]) {
            list[i] = full[i];
            changed = true;
        }
    }
    return changed;
}

// The text of an address's normal form as up to seven pieces, laid out as FormatAddress lays
// out the parts (a point 0 dropped), letter case not yet folded.
struct TNormalPieces {
    std::string_view Piece[7];
    size_t Count = 0;
    size_t Size = 0;
    void Add(std::string_view piece) {
        Piece[Count++] = piece;
        Size += piece.size();
    }
};

TNormalPieces NormalPieces(std::string_view address) {
    TNormalPieces out;
    if (!IsWellFormedAddress(address)) {
        out.Add(address); // no address: compared as written
        return out;
    }
    const TAddrParts p = SplitAddress(address);
    if (!p.Zone.empty()) {
        out.Add(p.Zone);
        out.Add(":");
    }
    out.Add(p.Net);
    if (!p.Node.empty()) {
        if (!p.Net.empty()) {
            out.Add("/");
        }
        out.Add(p.Node);
    }
    if (!p.Point.empty() && p.Point != "0") {
        out.Add(".");
        out.Add(p.Point);
    }
    return out;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the two normal forms are one text, letter case folded.
bool SamePieces(const TNormalPieces& a, const TNormalPieces& b) {
    if (a.Size != b.Size) {
        return false;
    }
    size_t bi = 0;
    size_t bj = 0;
    for (size_t ai = 0; ai < a.Count; ++ai) {
        for (char c : a.Piece[ai]) {
            while (bj == b.Piece[bi].size()) {
                ++bi;
                bj = 0;
            }
            if (Upper(c) != Upper(b.Piece[bi][bj++])) {
                return false;
            }
        }
    }
    return true;
}

bool IsSeparator(char c) {
    return c == ':' || c == '/' || c == '.';
}

// The last part of the normal form of every full form of word, whatever it is read against
// (letter case not folded), or nothing when that is not known from the word alone: the full
// form ends with the word's point or, without one, with its node, each as written; only an
// empty last part, or a last part "0" that may be a point and is dropped, leave it to the
// reference.
inline std::string_view KnownLastPart(std::string_view word) {
    if (!IsWellFormedAddress(word)) {
        return word; // kept as written whatever it is read against: compared whole
    }
    size_t start = word.size();
    while (start > 0 && !IsSeparator(word[start - 1])) {
        --start;
    }
    const std::string_view last = word.substr(start);
    return last == "0" ? std::string_view() : last;
}

inline bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool WrittenShort(std::string_view word) {
    // Most words written in full have a zone of one or two digits.
    if ((word.size() > 1 && word[1] == ':') || (word.size() > 2 && word[2] == ':')) {
        return false;
    }
    return word.find(':') == std::string_view::npos;
}

// True when word is a well-formed address with a zone, a net and a node: its full form is then
// its own, whatever it is read against, and a chain of links goes on from it alone.
bool IsComplete(std::string_view word, const TAddrParts& p) {
    return !p.Zone.empty() && !p.Net.empty() && !p.Node.empty() && IsWellFormedAddress(word);
}

} // namespace

TNodeContext NodeContext(const Datas& d, const TSettings& settings) {
    return TNodeContext{d.MainAddress, settings.Config.ParmaTosserCompatible};
}

const std::string& PrimaryAddress(const TArea& area, const TNodeContext& ctx) {
    static const std::string none;
    if (!area.Flags.Aka.empty()) {
        return area.Flags.Aka.str();
    }
    // Read before the first ADDRESS line, the area has no main address to fall back on.
    return area.BeforeMainAddress ? none : ctx.MainAddress;
}

bool ChainsLinks(const TArea& area, const TNodeContext& ctx) {
    return IsFullAddress(PrimaryAddress(area, ctx));
}

bool IsShortNode(std::string_view word) {
    return WrittenShort(word);
}

TFullLists FullLists(const TArea& area, const TNodeContext& ctx) {
    TFtnAddr primaryText;
    SetAddress(primaryText, PrimaryAddress(area, ctx));
    const TAddrRef primary = AddrRefOf(primaryText);
    TFullLists full;
    const TReadOnlyLinks readOnly(area, ctx.ParmaTosser);
    const bool chained = ChainsLinks(area, ctx);
    TAddrRef chain = primary;
    full.Links.reserve(area.Links.size());
    for (TNodeWord link : area.Links) {
        full.Links.push_back(readOnly.Holds(link) || !chained ? FromReference(primary, link)
                                                              : ToFullAddress(chain, link));
    }
    full.ChainEnd = TextOf(chain, primaryText);
    full.Passive = EachFromPrimary(area.Passive, primary);
    full.ReadOnly = EachFromPrimary(area.ReadOnly, primary);
    full.Update = EachFromPrimary(area.Update, primary);
    full.SeenBy = EachFromPrimary(area.SeenBy, primary);
    return full;
}

std::string FullFromPrimary(const TArea& area, std::string_view word, const TNodeContext& ctx) {
    TAddrRef primary = AddrRefOf(PrimaryAddress(area, ctx));
    return ToFullAddress(primary, word);
}

std::string NormalAddress(std::string_view address) {
    // Digits and separators with no point 0 at the end are their own normal form: no letter to
    // fold, and a point 0 is the only piece the layout drops.
    const bool plain = address.find_first_not_of("0123456789:/.") == std::string_view::npos;
    const size_t n = address.size();
    if (plain && !(n >= 2 && address[n - 1] == '0' && address[n - 2] == '.')) {
        return std::string(address);
    }
    // The pieces of the normal form (a point 0 dropped; a word that is no address as
    // written), upper-cased into one string built in place.
    const TNormalPieces pieces = NormalPieces(address);
    std::string text(pieces.Size, '\0');
    char* out = text.data();
    for (size_t i = 0; i < pieces.Count; ++i) {
        for (char c : pieces.Piece[i]) {
            *out++ = Upper(c);
        }
    }
    return text;
}

bool SameAddress(std::string_view a, std::string_view b) {
    return SamePieces(NormalPieces(a), NormalPieces(b));
}

template <typename TList> bool HoldsAddressIn(const TList& fullList, std::string_view address) {
    const TNormalPieces wanted = NormalPieces(address);
    // The normal form of a word that does not end in ".0" ends in the word's own last character
    // (only a point 0 is ever dropped): most entries are told apart by it without being parsed.
    const std::string_view wantedLast =
        wanted.Count > 0 ? wanted.Piece[wanted.Count - 1] : std::string_view();
    const char last = wantedLast.empty() ? '\0' : Upper(wantedLast.back());
    return std::any_of(fullList.begin(), fullList.end(), [&](const auto& entry) {
        const std::string_view e = entry;
        const size_t n = e.size();
        if (last != '\0' && n > 0 && Upper(e[n - 1]) != last &&
            !(n >= 2 && e[n - 1] == '0' && e[n - 2] == '.')) {
            return false;
        }
        return SamePieces(NormalPieces(entry), wanted);
    });
}

bool HoldsAddress(const TStringList& fullList, std::string_view address) {
    return HoldsAddressIn(fullList, address);
}

bool NodesHoldAddress(const TNodeList& fullList, std::string_view address) {
    return HoldsAddressIn(fullList, address);
}

std::string AppendedLinkMeaning(const TArea& area, std::string_view word, const TNodeContext& ctx) {
    if (!ChainsLinks(area, ctx)) {
        return FullFromPrimary(area, word, ctx);
    }
    const TReadOnlyLinks readOnly(area, ctx.ParmaTosser);
    // The chain goes on from the last link in it with all three parts; the links after that
    // one are read in turn.
    size_t from = area.Links.size();
    TAddrRef end;
    while (from > 0) {
        const std::string& link = area.Links[from - 1];
        if (!readOnly.Holds(link)) {
            const TAddrParts p = SplitAddress(link);
            if (IsComplete(link, p)) {
                end = AddrRefOf(link);
                break;
            }
        }
        --from;
    }
    if (from == 0) {
        end = AddrRefOf(PrimaryAddress(area, ctx));
    }
    for (size_t i = from; i < area.Links.size(); ++i) {
        if (!readOnly.Holds(area.Links[i])) {
            MoveReference(end, area.Links[i]);
        }
    }
    return ToFullAddress(end, word);
}

bool LinksHoldAddress(const TArea& area, std::string_view address, const TNodeContext& ctx) {
    return FindLink(area, address, ctx).Held;
}

TLinkLookup FindLink(const TArea& area, std::string_view address, const TNodeContext& ctx) {
    TLinkLookup result;
    if (!ChainsLinks(area, ctx)) {
        // Every word read against the primary address alone.
        const TFullLists full = FullLists(area, ctx);
        for (const std::string& word : area.Links) {
            result.ShortLink = result.ShortLink || WrittenShort(word);
        }
        result.Held = HoldsAddress(full.Passive, address) || HoldsAddress(full.Links, address);
        return result;
    }
    const TNormalPieces wanted = NormalPieces(address);
    // Most words are told apart from address by the last part their full form has, without
    // reading them against anything; only the others are read in full. The last piece of a
    // normal form is the text after its last separator.
    const std::string_view wantedLast = wanted.Piece[wanted.Count - 1];
    auto told = [&](const std::string& word) {
        const std::string_view last = KnownLastPart(word);
        return !last.empty() && !wantedLast.empty() && !EqualFolded(last, wantedLast);
    };
    // The primary address is parsed only for a word that is read against it.
    TAddrRef primary;
    bool primarySet = false;
    auto fromPrimary = [&]() -> const TAddrRef& {
        if (!primarySet) {
            primary = AddrRefOf(PrimaryAddress(area, ctx));
            primarySet = true;
        }
        return primary;
    };
    for (TNodeWord word : area.Passive) {
        if (!told(word) && SamePieces(NormalPieces(FromReference(fromPrimary(), word)), wanted)) {
            result.Held = true;
            return result;
        }
    }
    const TReadOnlyLinks readOnly(area, ctx.ParmaTosser);
    // The chain is read only as far as a word needs it: from the last link with all three
    // parts before that word, or from where it was read to last.
    TAddrRef chain;
    bool chainSet = false;
    size_t chainAt = 0; // chain, once set: where the links before this index leave it
    for (size_t i = 0; i < area.Links.size(); ++i) {
        if (i + 12 < area.Links.size()) {
            __builtin_prefetch(&area.Links[i + 12]);
        }
        const TNodeWord word = area.Links[i];
        result.ShortLink = result.ShortLink || WrittenShort(word);
        if (told(word)) {
            continue;
        }
        if (readOnly.Holds(word)) {
            if (SamePieces(NormalPieces(FromReference(fromPrimary(), word)), wanted)) {
                result.Held = true;
                return result;
            }
            continue;
        }
        const TAddrParts own = SplitAddress(word);
        if (!IsComplete(word, own)) {
            size_t j = i;
            while (j > chainAt) {
                const std::string& link = area.Links[j - 1];
                if (!readOnly.Holds(link)) {
                    const TAddrParts p = SplitAddress(link);
                    if (IsComplete(link, p)) {
                        chain = AddrRefOf(link);
                        chainSet = true;
                        break;
                    }
                }
                --j;
            }
            if (!chainSet) {
                chain = fromPrimary();
                chainSet = true;
            }
            for (; j < i; ++j) {
                if (!readOnly.Holds(area.Links[j])) {
                    MoveReference(chain, area.Links[j]);
                }
            }
            chainAt = i;
            if (SamePieces(NormalPieces(FromReference(chain, word)), wanted)) {
                result.Held = true;
                return result;
            }
        } else if (SamePieces(NormalPieces(word), wanted)) {
            result.Held = true;
            return result;
        }
    }
    return result;
}

bool HasShortNodes(const TArea& area, const TNodeContext& ctx) {
    auto any = [](const TNodeList& list) {
        return std::any_of(list.begin(), list.end(),
                           [](TNodeWord word) { return IsShortNode(word); });
    };
    return any(area.Links) || HasShortStatusNodes(area, ctx);
}

bool HasShortStatusNodes(const TArea& area, const TNodeContext& ctx) {
    auto any = [](const TNodeList& list) {
        return std::any_of(list.begin(), list.end(),
                           [](TNodeWord word) { return IsShortNode(word); });
    };
    return any(area.ReadOnly) || any(area.Update) || any(area.SeenBy) ||
           (ctx.ParmaTosser && any(area.Passive));
}

bool ExpandShortNodes(TArea& area, const TNodeContext& ctx) {
    return ExpandShortNodes(area, FullLists(area, ctx), ctx);
}

bool ExpandShortNodes(TArea& area, const TFullLists& full, const TNodeContext& ctx) {
    // In ParmaTosser mode a read-only node and its link share one text, and keep sharing it:
    // both are read against the primary address alone.
    bool changed = Replace(area.Links, full.Links);
    changed = Replace(area.ReadOnly, full.ReadOnly) || changed;
    changed = Replace(area.Update, full.Update) || changed;
    changed = Replace(area.SeenBy, full.SeenBy) || changed;
    if (ctx.ParmaTosser) {
        changed = Replace(area.Passive, full.Passive) || changed;
    }
    return changed;
}

TLineReadings ReadLineBothWays(const std::vector<std::string_view>& words, std::string& primary,
                               const std::string& mainAddress) {
    TLineReadings out;
    TFtnAddr primaryRef;
    SetAddress(primaryRef, primary);
    TFtnAddr tosser = primaryRef;
    TFtnAddr manager;
    SetAddress(manager, mainAddress);
    bool linkSeen = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w.empty()) {
            continue;
        }
        if (w[0] == '-') {
            if (linkSeen && out.StopsAt < 0) {
                out.StopsAt = static_cast<int>(i);
            }
            const char flag = w.size() > 1 ? Upper(w[1]) : '\0';
            const std::string_view value = w.size() > 2 ? w.substr(2) : std::string_view();
            if (value.empty()) {
                continue;
            }
            if (flag == 'P') {
                TFtnAddr from = primaryRef;
                primary = ToFullAddress(from, value);
                SetAddress(primaryRef, primary);
                tosser = primaryRef;
            }
            if (flag == 'X' || flag == '+') {
                TLineReadings::TLink status;
                status.Index = i;
                status.Plain = false;
                status.Word.assign(value);
                TFtnAddr from = primaryRef;
                status.Tosser = ToFullAddress(from, value);
                if (out.StopsAt < 0) {
                    status.Manager = ToFullAddress(manager, value);
                }
                out.Links.push_back(std::move(status));
            } else if (flag == 'P' && out.StopsAt < 0) {
                ToFullAddress(manager, value);
            }
            continue;
        }
        TLineReadings::TLink link;
        link.Index = i;
        link.Word.assign(w);
        link.Tosser = ToFullAddress(tosser, w);
        if (out.StopsAt < 0) {
            link.Manager = ToFullAddress(manager, w);
        }
        linkSeen = true;
        out.Links.push_back(std::move(link));
    }
    return out;
}

TFullFormCache::TFullFormCache() : Entries(size_t{1} << EntryBits) {}

void TFullFormCache::MakeParts(TNodeWord word) {
    const uint32_t h = word.Handle();
    if (h >= Parts.size()) {
        Parts.resize(std::max<size_t>(h + 1, Parts.size() * 2));
    }
    TWordParts& made = Parts[h];
    const TAddrWord& parts = word.Address();
    const uint32_t ownZone = Bits(parts.Zone), ownNet = Bits(parts.Net);
    const uint32_t ownNode = Bits(parts.Node);
    made.Own = false;
    made.Lacks = 0;
    made.ZoneNet = 0;
    made.Node = 0;
    if (parts.WellFormed) {
        made.ZoneNet = static_cast<uint64_t>(ownZone) << 32 | ownNet;
        made.Node = ownNode;
        if (ownZone != 0 && !(parts.Point.Digits == 1 && parts.Point.Value == 0)) {
            made.Own = true;
        } else {
            made.Lacks = static_cast<uint8_t>((ownZone == 0 ? TWordParts::LacksZone : 0) |
                                              (ownNet == 0 ? TWordParts::LacksNet : 0) |
                                              (ownNode == 0 ? TWordParts::LacksNode : 0));
        }
    }
    made.Made = true;
}

TFullFormCache::TEntry* TFullFormCache::Fill(TEntry& e, TNodeWord word, uint64_t key1,
                                             uint64_t key2) {
    const TAddrWord& parts = word.Address();
    // The reference as far as it counts: the parts the word lacks; a part the word has is
    // its own in the full form whatever the reference holds there.
    TAddrRef moved{Part(static_cast<uint32_t>(key2 >> 32)), Part(static_cast<uint32_t>(key2)),
                   Part(static_cast<uint32_t>(key1))};
    const bool made = parts.WellFormed && FullFormOf(moved, parts, Text);
    // The words are made before the entry changes: where a word cannot be entered (the table
    // frozen), the entry stays what it was.
    TFullForm form;
    form.Word = made ? TNodeWord(Text) : word;
    const std::string normal = NormalAddress(form.Word.view());
    form.Normal = normal == form.Word.view() ? form.Word : TNodeWord(normal);
    form.WrittenShort = IsShortNode(word);
    form.FullShort = IsShortNode(form.Word);
    e.Key1 = key1;
    e.Key2 = key2;
    e.Form = form;
    // A word with a zone always moves ref to itself; a word without one moves it when its
    // completion is well formed, which is when a full form is made of it.
    e.Moves = made || (parts.WellFormed && !parts.Zone.Missing());
    return &e;
}

void TFullFormCache::Chain(TRef& ref, const TNodeWord* words, size_t n, TFullForm* out) {
    uint64_t zoneNet = static_cast<uint64_t>(ref.Zone) << 32 | ref.Net;
    uint32_t node = ref.Node;
    TTables tables = Tables();
    for (const TNodeWord* end = words + n; words != end; ++words, ++out) {
        *out = Step(tables, zoneNet, node, *words);
    }
    ref = TRef{static_cast<uint32_t>(zoneNet >> 32), static_cast<uint32_t>(zoneNet), node};
}

void TFullFormCache::EachFrom(TRef ref, const TNodeWord* words, size_t n, TFullForm* out) {
    const uint64_t fromZoneNet = static_cast<uint64_t>(ref.Zone) << 32 | ref.Net;
    TTables tables = Tables();
    for (const TNodeWord* end = words + n; words != end; ++words, ++out) {
        uint64_t zoneNet = fromZoneNet;
        uint32_t node = ref.Node;
        *out = Step(tables, zoneNet, node, *words);
    }
}
