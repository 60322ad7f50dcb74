#include "areas/datas.h"

#include "platform/parallel.h"
#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <type_traits>

TArea* NewArea(Datas& d) {
    Datas::TNewAreaAddress& main = d.NewAreaAddress;
    if (!main.Made || main.From != d.MainAddress) {
        main.From = d.MainAddress;
        main.Aka = d.MainAddress;
        SetAddress(main.Address, d.MainAddress);
        main.Made = true;
    }
    auto area = std::make_unique<TArea>();
    area->Flags.Aka = main.Aka;
    area->ReadOrder = static_cast<uint32_t>(d.AreaList.size() + d.DeletedAreas.size());
    d.CurrentAddress = main.Address;
    d.AreaList.push_back(std::move(area));
    return d.AreaList.back().get();
}

void FreeAreas(Datas& d) {
    d.ViewList.clear();
    d.AreaList.clear();
    d.DeletedAreas.clear();
}

size_t ChangedAreaCount(const Datas& d) {
    size_t count = d.DeletedAreas.size();
    for (const auto& area : d.AreaList) {
        count += area->Changed != 0 ? 1 : 0;
    }
    return count;
}

void ForgetDeletedAreas(Datas& d) {
    if (d.DeletedAreas.empty()) {
        return;
    }
    d.ViewList.erase(std::remove_if(d.ViewList.begin(), d.ViewList.end(),
                                    [](const TArea* area) { return area->Deleted != 0; }),
                     d.ViewList.end());
    d.DeletedAreas.clear();
}

void UpdateOrphans(Datas& d, const TSettings& settings) {
    if (!settings.Config.CalculateOrphanedEchoes) {
        return;
    }
    for (TArea* area : d.ViewList) {
        UpdateOrphan(*area);
    }
}

void UpdateOrphan(TArea& area) {
    if (area.AreaType != atEchoArea) {
        return;
    }
    // No link at all, or a pass-through echo whose only link is its feed.
    const bool orphan = area.Links.empty() ||
                        (area.Passive.empty() && area.Links.size() == 1 && area.Flags.PassThru);
    area.Orphan = orphan ? 1 : 0;
}

bool SameAreaValues(const TArea& a, const TArea& b) {
    return VisitAreaValues([&](auto field) { return field(a) == field(b); });
}

namespace {

// A node word is its handle and nothing else: a list's words are copied and compared as the
// handles they are.
static_assert(sizeof(TNodeWord) == sizeof(uint32_t) && std::is_trivially_copyable_v<TNodeWord> &&
              std::is_standard_layout_v<TNodeWord>);

uint32_t Size32(size_t size) {
    if (size > UINT32_MAX) {
        throw std::length_error("a list of an area is too long to keep");
    }
    return static_cast<uint32_t>(size);
}

std::array<const TNodeList*, 5> NodeLists(const TArea& a) {
    return {&a.Links, &a.ReadOnly, &a.Update, &a.SeenBy, &a.Passive};
}

std::array<uint32_t, 9> FlagWords(const TArea& a) {
    const TFlagsRec& f = a.Flags;
    return {f.FidoFormat,
            f.Aka.Handle(),
            f.StripPvt,
            f.HideMsgs,
            f.PassThru,
            f.SquishBase,
            static_cast<uint32_t>(f.KeepMsgs),
            static_cast<uint32_t>(f.SkipMsgs),
            static_cast<uint32_t>(f.KeepDays)};
}

std::array<uint32_t, 5> SqaFixWords(const TArea& a) {
    return {a.Group.Handle(), static_cast<uint32_t>(a.Visible), static_cast<uint32_t>(a.Rescan),
            static_cast<uint32_t>(a.AccessLevel), Size32(a.Desc.size())};
}

// The areas lie apart in memory, and so do their lists: the loops over many of them fetch the
// record of an area some areas ahead and, once that is at hand, the lists of one nearer.
constexpr size_t RecordsAhead = 8;
constexpr size_t ListsAhead = 4;
// Below this many areas a loop over them runs on the caller's thread alone.
constexpr size_t ThreadsFrom = 16384;

void FetchRecord(const TArea* area) {
    const char* at = reinterpret_cast<const char*>(area);
    for (size_t line = 0; line < sizeof(TArea); line += 64) {
        __builtin_prefetch(at + line);
    }
}

void FetchLists(const TArea* area, uint8_t kept) {
    if (kept & kvNodeLists) {
        for (const TNodeList* list : NodeLists(*area)) {
            if (!list->empty()) {
                __builtin_prefetch(list->data());
                __builtin_prefetch(list->data() + list->size() - 1);
            }
        }
    }
    if ((kept & kvSqaFixValues) && !area->Desc.empty()) {
        __builtin_prefetch(area->Desc.data());
    }
}

// Fetches ahead for area i of areas.
void FetchAhead(const std::vector<TArea*>& areas, size_t i, uint8_t kept) {
    if (i + RecordsAhead < areas.size()) {
        FetchRecord(areas[i + RecordsAhead]);
    }
    if (i + ListsAhead < areas.size()) {
        FetchLists(areas[i + ListsAhead], kept);
    }
}

} // namespace

TValuesBefore::TValuesBefore(uint8_t kept, const std::vector<TArea*>& areas) : Kept(kept) {
    // One pass over the areas: each area's values go into the blocks as it is met.
    Entries.reserve(areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        FetchAhead(areas, i, Kept);
        TArea* area = areas[i];
        if (!area->Marked || area->Changed) {
            continue;
        }
        size_t words = 0;
        if (Kept & kvFlags) {
            words += std::tuple_size_v<decltype(FlagWords(*area))>;
        }
        if (Kept & kvSqaFixValues) {
            words += std::tuple_size_v<decltype(SqaFixWords(*area))>;
        }
        const auto lists = NodeLists(*area);
        if (Kept & kvNodeLists) {
            words += lists.size();
            for (const TNodeList* list : lists) {
                words += list->size();
            }
        }
        uint32_t* word = Words.Take(words);
        char* text = nullptr;
        if (Kept & kvSqaFixValues) {
            text = Texts.Take(area->Desc.size());
        }
        Entries.push_back(TEntry{area, word, text});
        // The few numbers first, the lists after them: a comparison stops at the first
        // difference, and an edit of flags changes a number.
        if (Kept & kvFlags) {
            const auto flags = FlagWords(*area);
            word = std::copy(flags.begin(), flags.end(), word);
        }
        if (Kept & kvSqaFixValues) {
            const auto values = SqaFixWords(*area);
            word = std::copy(values.begin(), values.end(), word);
            std::copy(area->Desc.begin(), area->Desc.end(), text);
        }
        if (Kept & kvNodeLists) {
            for (const TNodeList* list : lists) {
                *word++ = Size32(list->size());
            }
            for (const TNodeList* list : lists) {
                if (!list->empty()) {
                    std::memcpy(word, list->data(), list->size() * sizeof(TNodeWord));
                    word += list->size();
                }
            }
        }
    }
}

bool TValuesBefore::Same(size_t i) const {
    const TEntry& e = Entries[i];
    const TArea& area = *e.Area;
    const uint32_t* at = e.Words;
    if (Kept & kvFlags) {
        const auto flags = FlagWords(area);
        if (!std::equal(flags.begin(), flags.end(), at)) {
            return false;
        }
        at += flags.size();
    }
    if (Kept & kvSqaFixValues) {
        const auto values = SqaFixWords(area);
        if (!std::equal(values.begin(), values.end(), at)) {
            return false;
        }
        at += values.size();
        if (!std::equal(area.Desc.begin(), area.Desc.end(), e.Text)) {
            return false;
        }
    }
    if (Kept & kvNodeLists) {
        const auto lists = NodeLists(area);
        // The sizes first: most edits of links change one.
        for (const TNodeList* list : lists) {
            if (*at++ != list->size()) {
                return false;
            }
        }
        for (const TNodeList* list : lists) {
            if (!list->empty() &&
                std::memcmp(at, list->data(), list->size() * sizeof(TNodeWord)) != 0) {
                return false;
            }
            at += list->size();
        }
    }
    return true;
}

size_t TValuesBefore::RestoreUnchanged() {
    // Each entry is another area's: many are compared on several threads. (Keeping them is
    // left to one: its time goes to the first touch of the blocks' memory, which threads
    // would only contend for.)
    const auto restore = [this](size_t begin, size_t end) {
        size_t cleared = 0;
        for (size_t i = begin; i < end; ++i) {
            // Most areas an edit changed differ in the size of a list: their records are
            // fetched ahead, their lists are not.
            if (i + RecordsAhead < end) {
                const TArea& ahead = *Entries[i + RecordsAhead].Area;
                __builtin_prefetch(&ahead.Changed);
                __builtin_prefetch(&ahead.Links);
                __builtin_prefetch(&ahead.Passive);
            }
            if (Entries[i].Area->Changed && Same(i)) {
                Entries[i].Area->Changed = 0;
                ++cleared;
            }
        }
        return cleared;
    };
    if (Entries.size() < ThreadsFrom) {
        return restore(0, Entries.size());
    }
    std::atomic<size_t> cleared{0};
    ParallelRanges(Entries.size(), ThreadsFrom / 4, [&](size_t begin, size_t end) {
        cleared.fetch_add(restore(begin, end), std::memory_order_relaxed);
    });
    return cleared.load();
}

void TValuesBefore::Clear() {
    // Swapped with empty ones: the memory itself is given back.
    std::vector<TEntry>().swap(Entries);
    Words.Clear();
    Texts.Clear();
}
