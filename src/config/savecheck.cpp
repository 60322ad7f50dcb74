#include "config/savecheck.h"

#include "config/sqafix.h"
#include "config/tagindex.h"
#include "settings/settings.h"

#include <cstdint>
#include <cstring>
#include <string_view>

const char* const SaveLossReason =
    " would be lost: outside ParmaTosser mode only a SqaFix statement keeps them";

std::string TSaveLoss::What() const {
    std::string what;
    auto add = [&what](const std::string& text) { what += (what.empty() ? "" : ", ") + text; };
    if (Passive) {
        if (Area->Passive.empty()) {
            add("the removal of its passive links");
        } else {
            std::string nodes;
            for (const std::string& n : Area->Passive) {
                nodes += " " + n;
            }
            add("its passive links" + nodes);
        }
    }
    if (Group) {
        add(Area->Group.empty() ? "the removal of its group" : "its group " + Area->Group);
    }
    if (Desc) {
        add(Area->Desc.empty() ? "the removal of its description" : "its description");
    }
    return what;
}

TFinding TSaveLoss::Finding() const {
    return TFinding{Area->SourceFile, Area->SourceLine, Area->Name + ": " + What(), Area->Name};
}

namespace {

// Each byte of x from a to z turned into A to Z, eight at a time: a byte below 0x80 is of a
// to z when adding 0x80 - 'a' sets its high bit and adding 0x80 - 'z' - 1 does not.
uint64_t UpperBytes(uint64_t x) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t high = 0x8080808080808080ull;
    const uint64_t low = x & ~high;
    const uint64_t fromA = low + ones * (0x80 - 'a');
    const uint64_t pastZ = low + ones * (0x80 - 'z' - 1);
    return x ^ (((fromA ^ pastZ) & ~x & high) >> 2);
}

// The bytes of s from at on, at most eight, in one word (the bytes past its end 0).
uint64_t WordAt(std::string_view s, size_t at) {
    uint64_t w = 0;
    if (at + 8 <= s.size()) {
        std::memcpy(&w, s.data() + at, 8);
        return w;
    }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (s.size() >= 8) {
        // The last eight bytes, those before at shifted out.
        std::memcpy(&w, s.data() + s.size() - 8, 8);
        return w >> (8 * (at + 8 - s.size()));
    }
#endif
    for (size_t i = at; i < s.size(); ++i) {
        w |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * (i - at));
    }
    return w;
}

// A hash and the equality of tags as SameTag compares them (letter case of a to z ignored),
// eight bytes at a step where TTagHash and SameTag take one.
struct TWideTagHash {
    size_t operator()(std::string_view tag) const {
        constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
        uint64_t h = tag.size() * k;
        for (size_t i = 0; i < tag.size(); i += 8) {
            h = (h ^ UpperBytes(WordAt(tag, i))) * k;
            h ^= h >> 29;
        }
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return static_cast<size_t>(h);
    }
};
struct TWideTagEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); i += 8) {
            if (UpperBytes(WordAt(a, i)) != UpperBytes(WordAt(b, i))) {
                return false;
            }
        }
        return true;
    }
};

// The tags the check looks up, one after the other in one buffer: on a large node the area
// records no longer stay in the caches, and a lookup that compares with a tag there stalls.
struct TTagList {
    std::string Text;
    std::vector<uint32_t> Ends; // where each tag ends in Text; the next begins there

    void Add(std::string_view tag) {
        Text.append(tag);
        Ends.push_back(static_cast<uint32_t>(Text.size()));
    }
    std::string_view operator[](uint32_t i) const {
        const uint32_t begin = i == 0 ? 0 : Ends[i - 1];
        return std::string_view(Text).substr(begin, Ends[i] - begin);
    }
};

struct TKeyOfTag {
    const TTagList* Tags;
    std::string_view operator()(uint32_t i) const { return (*Tags)[i]; }
};

using TTagListIndex = TTagIndex<TKeyOfTag, TWideTagHash, TWideTagEqual>;

// What an area of the check is: the edits that differ from what its Squish statement keeps,
// and whether it was read with a SqaFix statement.
enum : uint8_t {
    LosesPassive = 1,
    LosesGroup = 2,
    LosesDesc = 4,
    ReadWithStatement = 8,
};
// What is known of a tag, at its first entry.
enum : uint8_t {
    StatementFound = 1, // a statement of it stands in the set
    ReadIntoAnArea = 2, // an area of it was read with its statement
};

// Asks for an area's record from memory: a large node's records no longer stay in the caches,
// and the check reads a few fields of each, spread over the whole record.
void FetchRecord(const TArea& area) {
    const char* record = reinterpret_cast<const char*>(&area);
    for (size_t at = 0; at < sizeof(TArea); at += 64) {
        __builtin_prefetch(record + at);
    }
    __builtin_prefetch(record + sizeof(TArea) - 1);
}

// The description differs from the one the Squish statement keeps; without one kept ("-$n"),
// without a look at the table of texts.
bool DescDiffers(const TArea& area) {
    return area.ParmaDesc.empty() ? !area.Desc.empty() : area.Desc != area.ParmaDesc;
}

} // namespace

std::vector<TSaveLoss> FindSaveLosses(const Datas& d, const TSettings& settings) {
    std::vector<TSaveLoss> losses;
    if (settings.Config.ParmaTosserCompatible) {
        return losses;
    }
    const bool sqaFixInUse = settings.SqaFixInUse();
    // First the areas whose edit differs from what their Squish statement keeps, in table
    // order; only for them is the SqaFix set read.
    // The entries: those areas, each with its place in the table, its Loses and
    // ReadWithStatement bits and its tag.
    std::vector<uint32_t> areaAt;
    std::vector<uint8_t> kind;
    TTagList tags;
    // Room for every area at once: growing them one by one would touch twice the memory,
    // each page of it new to this thread.
    areaAt.reserve(d.AreaList.size());
    kind.reserve(d.AreaList.size());
    if (sqaFixInUse) {
        tags.Ends.reserve(d.AreaList.size());
        tags.Text.reserve(d.AreaList.size() * 24);
    }
    bool anyWithout = false; // an area that would lose something, read without a SqaFix statement
    constexpr size_t ahead = 8; // areas (and below, tags) asked for from memory ahead of use
    for (size_t i = 0; i < d.AreaList.size(); ++i) {
        if (i + ahead < d.AreaList.size()) {
            FetchRecord(*d.AreaList[i + ahead]);
        }
        const TArea& area = *d.AreaList[i];
        // A new area's SqaFix statement is written with it. An area read with a SqaFix statement
        // while that set is no longer in use (Setup changed, not read again) holds what that
        // file, which no save touches now, still holds.
        if (!area.Changed || area.SqaFixPending || (area.HasSqaFixStatement && !sqaFixInUse)) {
            continue;
        }
        const uint8_t loses = (area.Passive != area.ParmaPassive ? LosesPassive : 0) |
                              (area.Group != area.ParmaGroup ? LosesGroup : 0) |
                              (DescDiffers(area) ? LosesDesc : 0);
        if (loses == 0) {
            continue;
        }
        areaAt.push_back(static_cast<uint32_t>(i));
        kind.push_back(loses | (area.HasSqaFixStatement ? ReadWithStatement : 0));
        anyWithout = anyWithout || !area.HasSqaFixStatement;
        if (sqaFixInUse) {
            tags.Add(area.Name);
        }
    }
    const size_t entries = areaAt.size();
    if (entries == 0 || !sqaFixInUse) {
        losses.reserve(entries);
        for (size_t e = 0; e < entries; ++e) {
            const uint8_t k = kind[e];
            losses.push_back(TSaveLoss{d.AreaList[areaAt[e]].get(), (k & LosesPassive) != 0,
                                       (k & LosesGroup) != 0, (k & LosesDesc) != 0});
        }
        return losses;
    }
    // Tags compared as the area manager compares them (letter case of a to z ignored): each
    // entry's tag is filed under the first entry of an equal tag.
    TTagListIndex index(entries, TKeyOfTag{&tags});
    std::vector<uint32_t> first(entries);
    std::vector<uint8_t> known(entries, 0); // by first entry of a tag
    // The hashes of the entries ahead, their slots asked for from memory before they are
    // entered.
    uint32_t hashAhead[ahead];
    for (size_t e = 0; e < ahead && e < entries; ++e) {
        hashAhead[e] = TTagListIndex::HashOf(tags[static_cast<uint32_t>(e)]);
    }
    for (size_t e = 0; e < entries; ++e) {
        const uint32_t hash = hashAhead[e % ahead];
        if (e + ahead < entries) {
            hashAhead[e % ahead] = TTagListIndex::HashOf(tags[static_cast<uint32_t>(e + ahead)]);
            index.Prefetch(hashAhead[e % ahead]);
        }
        first[e] = index.Enter(static_cast<uint32_t>(e), hash);
        if ((kind[e] & ReadWithStatement) != 0) {
            known[first[e]] |= ReadIntoAnArea;
        }
    }
    // A tag's statement is written from the area it was read into; another area of that tag
    // keeps nothing in it. So where an area read without a statement would lose something,
    // the other areas read with one are looked up by tag too.
    if (anyWithout) {
        for (size_t i = 0, e = 0; i < d.AreaList.size(); ++i) {
            if (i + ahead < d.AreaList.size()) {
                FetchRecord(*d.AreaList[i + ahead]);
            }
            if (e < entries && areaAt[e] == i) {
                ++e; // an entry already
                continue;
            }
            const TArea& area = *d.AreaList[i];
            if (area.HasSqaFixStatement) {
                const uint32_t at = index.Find(area.Name);
                if (at != TTagListIndex::None) {
                    known[at] |= ReadIntoAnArea;
                }
            }
        }
    }
    // The statements mostly follow the table's order: the entry after the one found last is
    // looked at first, the index only when it is not the one.
    uint32_t next = 0;
    VisitSqaFixStatements(settings, [&](const std::string&, int, std::string_view tag) {
        uint32_t at;
        if (next < entries && TWideTagEqual()(tags[next], tag)) {
            at = next;
        } else {
            at = index.Find(tag);
            if (at == TTagListIndex::None) {
                return;
            }
        }
        known[first[at]] |= StatementFound;
        next = at + 1;
    });
    for (size_t e = 0; e < entries; ++e) {
        const uint8_t k = kind[e];
        const uint8_t tag = known[first[e]];
        const bool ownStatement = (tag & StatementFound) != 0 &&
                                  ((k & ReadWithStatement) != 0 || (tag & ReadIntoAnArea) == 0);
        if (!ownStatement) {
            losses.push_back(TSaveLoss{d.AreaList[areaAt[e]].get(), (k & LosesPassive) != 0,
                                       (k & LosesGroup) != 0, (k & LosesDesc) != 0});
        }
    }
    return losses;
}
