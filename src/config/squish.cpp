#include "config/squish.h"

#include "areas/datas.h"
#include "areas/host.h"
#include "config/cfgfiles.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fileops.h"
#include "settings/settings.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An address part is missing when the word leaves the zone, net or node to the reference.
bool IsShort(std::string_view node) {
    const TAddrParts a = SplitAddress(node);
    return a.Zone.empty() || a.Net.empty() || a.Node.empty();
}

// IsFullAddress of a word, from the parse the table of words keeps of it.
bool IsFullWord(TNodeWord word) {
    const TAddrWord& parts = word.Address();
    return parts.WellFormed && !parts.Zone.Missing();
}

// What the line splitter sees in a character.
enum TCharClass : uint8_t { ccOther, ccLower, ccBlank, ccQuote };
constexpr std::array<TCharClass, 256> MakeCharClasses() {
    std::array<TCharClass, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<size_t>(c)] = ccLower;
    }
    classes[' '] = ccBlank;
    classes['\t'] = ccBlank;
    classes['"'] = ccQuote;
    return classes;
}
constexpr std::array<TCharClass, 256> CharClasses = MakeCharClasses();

// Stores in full form every node of area written short, as read against primary: the links
// (unless withLinks is off) as one chain, each node of the other lists on its own. Used
// without expansion when a "-p" word changes the primary address after nodes were read.
void FixShortNodes(TArea& area, const TFtnAddr& primary, bool withLinks) {
    if (withLinks) {
        // Under a primary address that is no full address each link was read against it alone.
        const bool chained = IsFullAddress(area.Flags.Aka);
        TFtnAddr chain = primary;
        for (TNodeWord& node : area.Links) {
            if (!chained) {
                chain = primary;
            }
            std::string full = ToFullAddress(chain, node);
            if (IsShort(node)) {
                node = full;
            }
        }
    }
    for (TNodeList* list : {&area.ReadOnly, &area.Update, &area.SeenBy, &area.Passive}) {
        for (TNodeWord& node : *list) {
            if (IsShort(node)) {
                TFtnAddr ref = primary;
                node = ToFullAddress(ref, node);
            }
        }
    }
}

// One link of an area read in ParmaTosser mode without expansion, where the "-x" nodes stand
// among the links: what it was written as, and the address it means.
struct TParmaLink {
    bool ReadOnly; // a "-x" node
    bool Full;     // to be stored in full form (the first link where the chain starts again)
    std::string Text;
    std::string Meaning;
};

// The links of area as held: a link with the text of a read-only node is that node, read
// against the primary address alone; every other link continues one chain from the primary
// address. This is how the links are written back.
// Under a primary address that is no full address every link is read against it alone.
std::vector<TParmaLink> HeldParmaLinks(const TArea& area, const TFtnAddr& primary) {
    const std::unordered_set<std::string_view> readOnly(area.ReadOnly.begin(), area.ReadOnly.end());
    const bool chained = IsFullAddress(area.Flags.Aka);
    std::vector<TParmaLink> links;
    links.reserve(area.Links.size());
    TFtnAddr chain = primary;
    for (const std::string& node : area.Links) {
        const bool isReadOnly = readOnly.count(node) != 0;
        TFtnAddr alone = primary;
        links.push_back(TParmaLink{isReadOnly, false, node,
                                   ToFullAddress(isReadOnly || !chained ? alone : chain, node)});
    }
    return links;
}

// Stores links as the area's Links so that, held as HeldParmaLinks reads them, each means
// what it meant when read: a link keeps its text where that holds, else it is stored in full
// form.
void StoreParmaLinks(TArea& area, const TFtnAddr& primary, std::vector<TParmaLink>& links) {
    const std::unordered_set<std::string_view> readOnly(area.ReadOnly.begin(), area.ReadOnly.end());
    // Under a primary address that is no full address each link is held as it reads against
    // it alone (HeldParmaLinks).
    const bool chained = IsFullAddress(area.Flags.Aka);
    TFtnAddr chain = primary;
    TNodeList stored;
    stored.reserve(links.size());
    for (TParmaLink& link : links) {
        if (link.ReadOnly) {
            // Its read-only node may have been stored in full form since, or its text may
            // mean another node against the primary address of now.
            TFtnAddr alone = primary;
            const bool keep =
                readOnly.count(link.Text) != 0 && ToFullAddress(alone, link.Text) == link.Meaning;
            stored.push_back(keep ? link.Text : link.Meaning);
            continue;
        }
        if (!chained) {
            chain = primary;
        }
        TFtnAddr next = chain;
        // Under such a primary address a short link is stored as it read where it stood, as
        // every link read after that address is.
        const bool keep = !link.Full && (chained || !IsShort(link.Text)) &&
                          readOnly.count(link.Text) == 0 &&
                          ToFullAddress(next, link.Text) == link.Meaning;
        std::string text = keep ? std::move(link.Text) : std::move(link.Meaning);
        if (readOnly.count(text) == 0) {
            ToFullAddress(chain, text);
        }
        stored.push_back(text);
    }
    area.Links = std::move(stored);
}

// Gives text to s unless s holds it already.
void AssignIfOther(std::string& s, std::string_view text) {
    if (std::string_view(s) != text) {
        s.assign(text);
    }
}

void Notice(Datas& d, const TAreaStatementContext& ctx, std::string text) {
    d.Notices.push_back(TNotice{std::string(ctx.FileName), ctx.Line, std::move(text)});
}

// A "-p" word gives the area another primary address while node words read against one that
// is no full address (none, or not in full form) are still short: what they mean rests on an
// address no word can name, and written after the "-p" word they would mean other nodes. The
// area is marked so that a save leaves its statement as it stands, and the reading noted.
void MarkBoundNodes(Datas& d, TArea& area, const std::vector<TParmaLink>& parmaLinks,
                    std::string_view pWord, const TAreaStatementContext& ctx) {
    std::string bound;
    auto consider = [&bound](const std::string& word) {
        if (bound.empty() && IsWellFormedAddress(word) && IsShort(word)) {
            bound = word;
        }
    };
    for (const TNodeList* list :
         {&area.Links, &area.ReadOnly, &area.Update, &area.SeenBy, &area.Passive}) {
        for (const std::string& word : *list) {
            consider(word);
        }
    }
    for (const TParmaLink& link : parmaLinks) {
        consider(link.Meaning);
    }
    if (bound.empty()) {
        return;
    }
    const std::string& old = area.Flags.Aka;
    area.Unwritable = "its node word \"" + bound + "\" was read against " +
                      (old.empty() ? std::string("no address (no ADDRESS line before it)")
                                   : "\"" + old + "\", which is no full address") +
                      ", and \"" + std::string(pWord) +
                      "\" after it gives the area another: no written form keeps what it means";
    Notice(d, ctx,
           "Area " + area.Name + ": " + area.Unwritable +
               "; a save leaves the statement as it stands");
}

} // namespace

bool ParseConfigCount(std::string_view text, int32_t& value) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

namespace {

// The split byte by byte. words.Text holds the line (and maybe more after it).
void SplitPlain(size_t n, TLineCase rule, TLineWords& words) {
    words.Words.clear();
    char* p = words.Text.data();
    char* const end = p + n;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        if (p == end) {
            break;
        }
        const size_t index = words.Words.size();
        const bool upper =
            rule == TLineCase::Squish ? index != 2 : (index == 0 || index > 3) && *p != '"';
        // Squish upper-cases outside quotes only, SqaFix the whole word.
        const bool quotesProtect = rule == TLineCase::Squish;
        const bool upperInQuotes = upper && !quotesProtect;
        // A word runs to the next blank or tab outside quotes; quotes stay in it.
        char* start = p;
        bool inQuotes = false;
        for (; p < end; ++p) {
            const TCharClass kind = CharClasses[static_cast<unsigned char>(*p)];
            if (kind == ccOther) {
                continue;
            }
            if (kind == ccLower) {
                if (inQuotes ? upperInQuotes : upper) {
                    *p = static_cast<char>(*p - 'a' + 'A');
                }
                continue;
            }
            if (kind == ccQuote) {
                inQuotes = !inQuotes;
                continue;
            }
            if (!inQuotes) {
                break; // a blank or tab ends the word
            }
        }
        words.Words.emplace_back(start, static_cast<size_t>(p - start));
    }
}

#if defined(__SSE2__)
// The parity of the quotes at and below each bit: the bits inside a quoted stretch, its
// opening quote included, its closing one not.
constexpr uint64_t QuotedBits(uint64_t quotes) {
    for (unsigned shift = 1; shift < 64; shift *= 2) {
        quotes ^= quotes << shift;
    }
    return quotes;
}

// The split by bit masks of the line's blanks and quotes, 64 bytes to a mask, built 16 at a
// time: the words are the runs between blanks outside quotes, found by two bit scans a word.
// The whole line is upper-cased in the same pass, then what keeps its case is copied back from
// the line: the words the rule leaves as written, and under the Squish rule the quoted bytes.
// words.Text holds the line and blanks after it up to a multiple of 64 bytes (at least one).
void SplitByMasks(size_t n, TLineCase rule, TLineWords& words) {
    char* const text = words.Text.data();
    const char* const source = words.Source.data();
    const size_t blocks = (n + 64) / 64;
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const bool squish = rule == TLineCase::Squish;
    words.Words.clear();
    bool inWord = false;
    bool inQuotes = false; // a quoted stretch goes on from the block before
    size_t start = 0;
    for (size_t block = 0; block < blocks; ++block) {
        char* const base = text + block * 64;
        uint64_t blanks = 0;
        uint64_t quotes = 0;
        for (unsigned k = 0; k < 4; ++k) {
            char* const at = base + 16 * k;
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i isBlank = _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab));
            blanks |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(isBlank)))
                      << (16 * k);
            quotes |= static_cast<uint64_t>(
                          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))))
                      << (16 * k);
            // a to z only: a byte above 127 compares as negative.
            const __m128i isLower =
                _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmpgt_epi8(afterZ, v));
            v = _mm_sub_epi8(v, _mm_and_si128(isLower, caseBit));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
        }
        // The blanks after the line end its last word, even inside an open quote.
        const size_t from = block * 64;
        const uint64_t after = n >= from + 64 ? 0 : ~0ull << (n - from);
        uint64_t separators = blanks;
        if (quotes != 0 || inQuotes) {
            const uint64_t quoted = QuotedBits(quotes) ^ (inQuotes ? ~0ull : 0);
            inQuotes = (quoted >> 63) != 0;
            separators = blanks & ~quoted;
            if (squish) {
                // The Squish rule upper-cases outside quotes only.
                for (uint64_t keep = quoted & ~after; keep != 0; keep &= keep - 1) {
                    const size_t at = from + static_cast<size_t>(__builtin_ctzll(keep));
                    text[at] = source[at];
                }
            }
        }
        separators |= after;
        // Where words start (a word byte after a separator) and end (a separator after a word
        // byte), the byte before the block taken from the block before; the k-th end closes
        // the k-th start, or the word begun before the block.
        const uint64_t wordBytes = ~separators;
        const uint64_t afterWord = (wordBytes << 1) | (inWord ? 1 : 0);
        uint64_t starts = wordBytes & ~afterWord;
        uint64_t ends = separators & afterWord;
        for (;;) {
            if (inWord) {
                if (ends == 0) {
                    break;
                }
                const size_t at = from + static_cast<size_t>(__builtin_ctzll(ends));
                ends &= ends - 1;
                words.Words.emplace_back(text + start, at - start);
                inWord = false;
            }
            if (starts == 0) {
                break;
            }
            start = from + static_cast<size_t>(__builtin_ctzll(starts));
            starts &= starts - 1;
            inWord = true;
        }
    }
    // The words that keep their letter case, as written: the path under the Squish rule; the
    // tag, group and fourth word, and a word that begins with a quote, under the SqaFix rule.
    for (size_t i = 0; i < words.Words.size(); ++i) {
        const std::string_view w = words.Words[i];
        const bool keep = squish ? i == 2 : (i >= 1 && i <= 3) || w[0] == '"';
        if (keep) {
            const size_t offset = static_cast<size_t>(w.data() - text);
            std::memcpy(text + offset, source + offset, w.size());
        }
        if (squish && i >= 2) {
            break;
        }
    }
}
#endif

} // namespace

int SplitConfigLine(std::string_view line, TLineCase rule, TLineWords& words) {
    const size_t n = line.size();
    words.Source = line;
#if defined(__SSE2__)
    // The line and blanks after it up to the next multiple of 64 bytes (at least one).
    const size_t padded = (n + 64) / 64 * 64;
    if (words.Text.size() < padded) {
        words.Text.resize(padded);
    }
    std::memcpy(words.Text.data(), line.data(), n);
    std::memset(words.Text.data() + n, ' ', padded - n);
    SplitByMasks(n, rule, words);
#else
    words.Text.assign(line.data(), n);
    SplitPlain(n, rule, words);
#endif
    return words.Last();
}

int SplitConfigLineBytewise(std::string_view line, TLineCase rule, TLineWords& words) {
    words.Source = line;
    words.Text.assign(line.data(), line.size());
    SplitPlain(line.size(), rule, words);
    return words.Last();
}

void ParseAreaStatement(Datas& d, TArea& area, const TLineWords& words,
                        const TAreaStatementContext& ctx) {
    const int last = words.Last();
    const bool toFull = ctx.Settings.Config.ConvertShortAddressesToFull;
    const bool parma = ctx.Settings.Config.ParmaTosserCompatible;

    int type = AreaTypeOf(words.Word(0));
    if (type >= 0) {
        area.AreaType = static_cast<uint8_t>(type);
    }
    area.Name.assign(words.Word(1));
    area.Path.assign(words.Word(2));

    // Every line starts its running reference at the area's primary address. Within the line
    // the reference views the primary address and the line's own words. The address is parsed
    // once for the statements of a reading that share it (most of them).
    TFtnAddr ownPrimary;
    const auto primaryOf = [&ctx, &ownPrimary](TSharedText aka) -> const TFtnAddr& {
        TPrimaryCache* cache = ctx.Primaries;
        if (cache == nullptr) {
            SetAddress(ownPrimary, aka);
            return ownPrimary;
        }
        if (!cache->Made || cache->Aka != aka) {
            SetAddress(cache->Address, aka);
            cache->Aka = aka;
            cache->Made = true;
        }
        return cache->Address;
    };
    const TFtnAddr* primary = &primaryOf(area.Flags.Aka);
    auto viewOf = [](const TFtnAddr& a) { return TFtnAddrView{a.Zone, a.Net, a.Node}; };
    TFtnAddrView ref = viewOf(*primary);
    // Without expansion the links are kept as one chain from the primary address; where this
    // line's nodes start a chain of their own (a continuation line, or nodes after a "-p"
    // word, which starts the running reference again), its first node is stored in full form
    // when written short.
    bool chainBreak = ctx.Continuation;
    // A primary address that is no full address (no ADDRESS line before the area, one not in
    // full form, a "-p" word that is no address) leaves short links without a full form to
    // read them as one chain by: each is stored as it reads where it stands, so that read
    // against the primary address alone it means the same.
    bool brokenPrimary = !IsFullWord(area.Flags.Aka);
    // In ParmaTosser mode without expansion the "-x" nodes stand among the links, but do not
    // move the running reference: the links of this statement are gathered with what they
    // mean and stored once it has been read.
    const bool parmaAsWritten = parma && !toFull;
    std::vector<TParmaLink> parmaLinks;
    if (parmaAsWritten) {
        parmaLinks = HeldParmaLinks(area, *primary);
    }

    if (area.Links.empty()) {
        size_t plain = 0;
        for (int i = 3; i <= last; ++i) {
            plain += words.Words[static_cast<size_t>(i)][0] != '-';
        }
        area.Links.reserve(plain);
    }

    // "-x", "-u", "-+" and "-y" nodes are read against the primary address and leave the
    // running reference where it is.
    auto fullNode = [&](std::string_view value) {
        TFtnAddrView fromPrimary = viewOf(*primary);
        return ToFullAddress(fromPrimary, value);
    };
    auto sideNode = [&](std::string_view value) {
        return toFull ? fullNode(value) : std::string(value);
    };

    // A node word that is no address is kept as written (its letter case too) and noted.
    auto checkNode = [&](std::string_view node, std::string_view whole) {
        if (!IsWellFormedAddress(node)) {
            Notice(d, ctx,
                   "Area " + area.Name + ": \"" + std::string(whole) +
                       "\" is no address (zone:net/node.point, each part a number from 0 to "
                       "65535); the word is kept as written");
        }
    };

    for (int i = 3; i <= last; ++i) {
        const std::string_view raw = words.RawWord(i);
        std::string_view word = words.Words[static_cast<size_t>(i)];
        if (word[0] != '-') {
            word = raw; // a node word: as written
            // Entered into the table of node words at once: parsed as an address there, once
            // for every area that holds it.
            const TNodeWord held(word);
            const bool wellFormed = held.Address().WellFormed;
            if (!wellFormed) {
                checkNode(word, word);
            }
            const bool storeFull = (chainBreak || brokenPrimary) && IsShort(word);
            if (parmaAsWritten) {
                parmaLinks.push_back(TParmaLink{false, storeFull, std::string(word), {}});
                parmaLinks.back().Meaning = ToFullAddress(ref, word);
            } else if (toFull || storeFull) {
                area.Links.push_back(ToFullAddress(ref, word));
            } else {
                if (brokenPrimary) {
                    ToFullAddress(ref, word); // where the next short word is read
                }
                area.Links.push_back(held);
            }
            // A word that is no address moves no reference: the chain stays broken for the
            // next node word.
            chainBreak = chainBreak && !wellFormed;
            continue;
        }

        const char flag = word.size() > 1 ? UpperAscii(word[1]) : '\0';
        const std::string_view value = word.substr(word.size() > 1 ? 2 : 1);
        // An address or node after its flag, as written.
        const std::string_view node = raw.substr(word.size() > 1 ? 2 : 1);
        switch (flag) {
        case 'F':
            // The later of "-f" and "-$" decides the base, as the tosser reads them.
            area.Flags.FidoFormat = 1;
            area.Flags.SquishBase = 0;
            break;
        case 'S':
            area.Flags.StripPvt = 1;
            break;
        case 'H':
            area.Flags.HideMsgs = 1;
            break;
        case '0':
            area.Flags.PassThru = 1;
            break;
        case '$': {
            area.Flags.SquishBase = 1;
            area.Flags.FidoFormat = 0;
            if (value.empty()) {
                break;
            }
            const char kind = value[0];
            std::string_view rest = value.substr(1);
            int32_t* count = nullptr;
            const char* what = nullptr;
            switch (kind) {
            case 'M':
                count = &area.Flags.KeepMsgs;
                what = "number of messages to keep";
                break;
            case 'S':
                count = &area.Flags.SkipMsgs;
                what = "number of messages to skip";
                break;
            case 'D':
                count = &area.Flags.KeepDays;
                what = "number of days to keep messages";
                break;
            case 'G':
                area.Group = rest;
                if (!parma) {
                    area.ParmaWords.emplace_back(raw);
                }
                break;
            case 'N':
                SetReadDescription(area, rest, ctx.CodePages);
                if (!parma) {
                    area.ParmaWords.emplace_back(raw);
                }
                break;
            default:
                area.SquishExtra.emplace_back(word);
                break;
            }
            if (count && !ParseConfigCount(rest, *count)) {
                // Kept as written, its letter case too, as the notice says.
                area.SquishExtra.emplace_back(raw);
                Notice(d, ctx,
                       "Area " + area.Name + ": \"" + std::string(raw) + "\": the " + what +
                           " is not a decimal number; the word is kept as written");
            }
            break;
        }
        case 'P': {
            if (value.empty()) {
                // No address to handle the area under; written back as it was.
                area.SquishExtra.emplace_back(word);
                Notice(d, ctx,
                       "Area " + area.Name + ": \"" + std::string(word) +
                           "\" names no address; the word is kept");
                break;
            }
            checkNode(node, raw);
            TFtnAddrView fromPrimary = viewOf(*primary);
            std::string aka = ToFullAddress(fromPrimary, node);
            if (!toFull && aka != area.Flags.Aka) {
                // Nodes kept short mean something against the primary address they were read
                // with; from here on they would be read against the new one.
                FixShortNodes(area, *primary, !parmaAsWritten);
            }
            if (aka != area.Flags.Aka) {
                // The "-y" words kept as read for writing back are read against the primary
                // address too: a short one takes its full form from the one it was read with.
                for (std::string& kept : area.ParmaWords) {
                    if (kept.size() > 2 && UpperAscii(kept[1]) == 'Y' &&
                        IsShort(std::string_view(kept).substr(2))) {
                        TFtnAddr from = *primary;
                        kept = kept.substr(0, 2) + ToFullAddress(from, kept.substr(2));
                    }
                }
            }
            if (aka != area.Flags.Aka && brokenPrimary && area.Unwritable.empty()) {
                MarkBoundNodes(d, area, parmaLinks, raw, ctx);
            }
            // The running reference starts again at the primary address, the same one or
            // not, while the links read as one chain stand where the last link left them.
            chainBreak = !area.Links.empty() || !parmaLinks.empty();
            area.Flags.Aka = std::move(aka);
            brokenPrimary = !IsFullWord(area.Flags.Aka);
            primary = &primaryOf(area.Flags.Aka);
            ref = viewOf(*primary);
            break;
        }
        case 'X':
        case 'U':
        case '+':
        case 'Y': {
            if (value.empty()) {
                // A flag without its node names no link; it is written back as it was.
                area.SquishExtra.emplace_back(word);
                Notice(d, ctx,
                       "Area " + area.Name + ": \"" + std::string(word) +
                           "\" names no node; the word is kept");
                break;
            }
            checkNode(node, raw);
            // Outside ParmaTosser mode a "-y" node goes to the SqaFix statement on saving, where
            // nothing completes a short word: it is held in full form (its word as read stays
            // among ParmaWords).
            std::string stored = flag == 'Y' && !parma ? fullNode(node) : sideNode(node);
            if (flag == 'X') {
                if (parmaAsWritten) {
                    TFtnAddrView fromPrimary = viewOf(*primary);
                    parmaLinks.push_back(
                        TParmaLink{true, false, stored, ToFullAddress(fromPrimary, node)});
                } else if (parma) {
                    area.Links.push_back(stored);
                }
                area.ReadOnly.push_back(std::move(stored));
            } else if (flag == 'U') {
                area.Update.push_back(std::move(stored));
            } else if (flag == '+') {
                area.SeenBy.push_back(std::move(stored));
            } else {
                area.Passive.push_back(std::move(stored));
                if (!parma) {
                    area.ParmaWords.emplace_back(raw);
                }
            }
            break;
        }
        default:
            area.SquishExtra.emplace_back(word);
            break;
        }
    }
    if (parmaAsWritten) {
        StoreParmaLinks(area, *primary, parmaLinks);
    }
    if (!parma && !area.ParmaWords.empty()) {
        area.ParmaGroup = area.Group;
        area.ParmaDesc = area.Desc;
        area.ParmaPassive = area.Passive;
    }
    // The reference as the line leaves it (mostly where the line before left it).
    AssignIfOther(d.CurrentAddress.Zone, ref.Zone);
    AssignIfOther(d.CurrentAddress.Net, ref.Net);
    AssignIfOther(d.CurrentAddress.Node, ref.Node);
    AssignIfOther(d.CurrentAddress.Point, primary->Point);
}

void ReadSquishConfig(Datas& d, const TSettings& settings, THost& host) {
    const std::string& fileName = settings.Config.SquishConfig;
    d.Notices.clear();
    const std::string reason = OpenProblem(fileName);
    if (!reason.empty()) {
        host.ShowError("Can't open Squish config \"" + fileName + "\": " + reason +
                       ".\nCheck SquishConfig in the settings. Program aborted.");
        throw TProgramEnd(1);
    }

    const TCodePages codePages(settings.OemCodePage, settings.AnsiCodePage);
    TCfgFiles cfg(fileName, 0, 1, ".bak");
    cfg.KeepQuotes = true;
    d.LastAreaName.clear();
    d.MainAddress.clear();
    // A configuration without ADDRESS lines must not show the addresses of an earlier one.
    d.AddressList.clear();

    TLineWords words;
    TPrimaryCache primaries;
    std::string_view line; // valid until the next line is read
    while (cfg.ReadLine(line)) {
        const size_t commentAt = SquishCommentStart(line);
        if (SplitConfigLine(line.substr(0, commentAt), TLineCase::Squish, words) < 0) {
            continue;
        }
        const std::string_view keyword = words.Words[0];
        if (keyword == "ADDRESS") {
            // Addresses as written: a word that is no address keeps its letter case.
            if (d.MainAddress.empty()) {
                d.MainAddress.assign(words.RawWord(1));
                d.AddressList.clear();
            }
            for (int i = 1; i <= words.Last(); ++i) {
                d.AddressList.emplace_back(words.RawWord(i));
            }
            continue;
        }
        if (AreaTypeOf(keyword) < 0) {
            continue;
        }
        if (words.Last() < 1) {
            d.Notices.push_back(TNotice{cfg.CurrentFile, cfg.CurrentLine,
                                        "\"" + std::string(keyword) +
                                            "\" without an area tag; the line is ignored"});
            continue;
        }

        TAreaStatementContext ctx{settings, codePages, false, cfg.CurrentFile, cfg.CurrentLine};
        ctx.Primaries = &primaries;
        const std::string_view tag = words.Words[1];
        TArea* area;
        if (!d.AreaList.empty() && tag == d.LastAreaName) {
            area = d.AreaList.back().get();
            ctx.Continuation = true;
        } else {
            area = NewArea(d);
            area->BeforeMainAddress = d.MainAddress.empty() ? 1 : 0;
            area->SourceFile = cfg.CurrentFile;
            area->SourceLine = cfg.CurrentLine;
        }
        ParseAreaStatement(d, *area, words, ctx);
        if (commentAt != std::string::npos) {
            AddComment(area->SquishComment, line.substr(commentAt));
        }
        d.LastAreaName.assign(tag);
    }
}

size_t SquishCommentStart(std::string_view line) {
    return line.find(';');
}

size_t SqaFixCommentStart(std::string_view line) {
    // Most lines hold neither character at all: two fast searches tell.
    if (line.find(';') == std::string_view::npos && line.find('%') == std::string_view::npos) {
        return std::string_view::npos;
    }
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i < n && (line[i] == ';' || line[i] == '%')) {
            return i;
        }
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            }
        }
    }
    return std::string_view::npos;
}

void AddComment(TSharedText& comments, std::string_view comment) {
    comments = comments.empty() ? std::string(comment) : comments + " " + std::string(comment);
}

int AreaTypeOf(std::string_view keyword) {
    if (keyword == "ECHOAREA") {
        return atEchoArea;
    }
    if (keyword == "NETAREA") {
        return atNetArea;
    }
    if (keyword == "BADAREA") {
        return atBadArea;
    }
    if (keyword == "DUPEAREA") {
        return atDupeArea;
    }
    return -1;
}
