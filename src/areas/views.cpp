/*
 * Chooses which areas become rows of ViewList, then marks, counts and searches those rows.
 * ViewList holds plain pointers to areas kept in AreaList and DeletedAreas, so it must be rebuilt
 * before an area it names is destroyed. Marks live in the areas themselves and so survive a change
 * of rows. AreaCounters describes the rows as last counted: showing other rows or marking in bulk
 * leaves it stale until CountAreas runs, while ToggleMark adjusts it by one.
 */
#include "areas/views.h"

namespace {

// ViewList := the areas of AreaList for which keep is true, and the deleted areas when
// withDeleted; false (nothing changed) for none.
template <typename Pred> bool ShowWhere(Datas& d, Pred keep, bool withDeleted = false) {
    // Collected apart from ViewList, so that an empty result can leave the present rows in place.
    std::vector<TArea*> rows;
    for (const auto& area : d.AreaList) {
        if (keep(*area)) {
            rows.push_back(area.get());
        }
    }
    // The deleted areas are taken without asking keep, and they alone are enough to make the
    // result non-empty.
    if (withDeleted) {
        for (const auto& area : d.DeletedAreas) {
            rows.push_back(area.get());
        }
    }
    if (rows.empty()) {
        return false;
    }
    d.ViewList = std::move(rows);
    return true;
}

bool NameMatches(const std::string& name, const std::string& text, uint8_t mode) {
    if (mode == QuickSearchContains) {
        return name.find(text) != std::string::npos;
    }
    // compare cuts the range at the end of the name, so a name shorter than the text is simply
    // unequal: "NET" does not start with "NETMAIL".
    return name.compare(0, text.size(), text) == 0;
}

} // namespace

void ShowAll(Datas& d) {
    d.ViewList.clear();
    d.ViewList.reserve(d.AreaList.size());
    for (const auto& area : d.AreaList) {
        d.ViewList.push_back(area.get());
    }
}

bool ShowMarked(Datas& d) {
    return ShowWhere(d, [](const TArea& a) { return a.Marked != 0; });
}

bool ShowChanged(Datas& d) {
    return ShowWhere(
        d, [](const TArea& a) { return a.Changed != 0; }, true);
}

void MarkAll(Datas& d) {
    for (TArea* area : d.ViewList) {
        area->Marked = 1;
    }
}

void UnmarkAll(Datas& d) {
    for (TArea* area : d.ViewList) {
        area->Marked = 0;
    }
}

void InvertAll(Datas& d) {
    for (TArea* area : d.ViewList) {
        area->Marked = area->Marked ? 0 : 1;
    }
}

bool ToggleMark(Datas& d, size_t index) {
    if (index >= d.ViewList.size()) {
        return false;
    }
    TArea& area = *d.ViewList[index];
    area.Marked = area.Marked ? 0 : 1;
    // The mark is already flipped here, so its new value gives the step: 0 to 1 adds one. The
    // total is right only if it matched these rows before.
    d.AreaCounters.SelectedCount += area.Marked ? 1 : -1;
    return true;
}

std::optional<size_t> PrevMarked(const Datas& d, size_t current) {
    if (current >= d.ViewList.size()) {
        return std::nullopt;
    }
    // The test comes before the decrement, so the unsigned index never wraps: current 3 visits 2,
    // 1, 0, and current 0 visits nothing.
    for (size_t i = current; i-- > 0;) {
        if (d.ViewList[i]->Marked) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> NextMarked(const Datas& d, size_t current) {
    if (current >= d.ViewList.size()) {
        return std::nullopt;
    }
    for (size_t i = current + 1; i < d.ViewList.size(); ++i) {
        if (d.ViewList[i]->Marked) {
            return i;
        }
    }
    return std::nullopt;
}

void CountAreas(Datas& d) {
    TAreaCounters c;
    c.TotalCount = static_cast<int32_t>(d.ViewList.size());
    for (const TArea* area : d.ViewList) {
        c.PassThruCount += area->Flags.PassThru ? 1 : 0;
        c.OrphanedCount += area->Orphan ? 1 : 0;
        // A marked area that is not a row is left out of the count.
        c.SelectedCount += area->Marked ? 1 : 0;
        c.ChangedCount += area->Changed ? 1 : 0;
    }
    d.AreaCounters = c;
}

std::string StatisticsText(const TAreaCounters& counters) {
    return "\n Total \t\t: " + std::to_string(counters.TotalCount) +
           "\n Selected \t: " + std::to_string(counters.SelectedCount) +
           "\n Orphaned \t: " + std::to_string(counters.OrphanedCount) +
           "\n PassThru \t: " + std::to_string(counters.PassThruCount) +
           "\n Changed \t: " + std::to_string(counters.ChangedCount);
}

std::optional<size_t> QuickFind(const Datas& d, std::string_view text, int direction,
                                size_t current, uint8_t mode) {
    const size_t count = d.ViewList.size();
    if (count == 0) {
        return std::nullopt;
    }
    // Answered before direction and current are looked at; the check above guarantees that row 0
    // exists.
    if (text.empty()) {
        return size_t{0};
    }
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // With rows NET.A, FIDO.B, NET.C, the text "net" in mode 1, direction -1 and current 2, row 1
    // fails and row 0 is returned.
    auto matches = [&](size_t i) { return NameMatches(d.ViewList[i]->Name, upper, mode); };
    switch (direction) {
    case 0:
        for (size_t i = 0; i < count; ++i) {
            if (matches(i)) {
                return i;
            }
        }
        break;
    case -1:
        if (current < count) {
            for (size_t i = current; i-- > 0;) {
                if (matches(i)) {
                    return i;
                }
            }
        }
        break;
    case 1:
        if (current < count) {
            for (size_t i = current + 1; i < count; ++i) {
                if (matches(i)) {
                    return i;
                }
            }
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}
