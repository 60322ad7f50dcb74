#include "areas/datas.h"

#include "settings/settings.h"

#include <algorithm>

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
        if (area->AreaType != atEchoArea) {
            continue;
        }
        // No link at all, or a pass-through echo whose only link is its feed.
        bool orphan = area->Links.empty() ||
                      (area->Passive.empty() && area->Links.size() == 1 && area->Flags.PassThru);
        area->Orphan = orphan ? 1 : 0;
    }
}

bool SameAreaValues(const TArea& a, const TArea& b) {
    return VisitAreaValues([&](auto field) { return field(a) == field(b); });
}
