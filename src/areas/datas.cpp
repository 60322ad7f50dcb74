#include "areas/datas.h"

#include "settings/settings.h"

TArea* NewArea(Datas& d) {
    auto area = std::make_unique<TArea>();
    area->Flags.Aka = d.MainAddress;
    SetAddress(d.CurrentAddress, d.MainAddress);
    d.AreaList.push_back(std::move(area));
    return d.AreaList.back().get();
}

void FreeAreas(Datas& d) {
    d.ViewList.clear();
    d.AreaList.clear();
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
