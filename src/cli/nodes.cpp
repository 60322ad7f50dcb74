/*
 * Expands shortened node addresses in an area's lists to full ones and compares addresses in a
 * normal form. FullLists takes the area's own Aka, or the main address when that is empty, as the
 * starting point and builds full copies without touching the area. ExpandShortNodes writes those
 * copies back over the short entries.
 */
#include "cli/nodes.h"

#include "areas/addrutil.h"

namespace {

const std::string& Primary(const TArea& area, const std::string& mainAddress) {
    return area.Flags.Aka.empty() ? mainAddress : area.Flags.Aka;
}

// One ref serves the whole list, so the order of entries matters: what ToFullAddress leaves in it
// is the starting point for the next node.
std::vector<std::string> Chain(const TStringList& list, const std::string& primary) {
    TFtnAddr ref;
    SetAddress(ref, primary);
    std::vector<std::string> out;
    for (const std::string& node : list) {
        out.push_back(ToFullAddress(ref, node));
    }
    return out;
}

std::vector<std::string> EachAlone(const TStringList& list, const std::string& primary) {
    std::vector<std::string> out;
    for (const std::string& node : list) {
        // Set afresh for each node, so no entry depends on the one before it.
        TFtnAddr ref;
        SetAddress(ref, primary);
        out.push_back(ToFullAddress(ref, node));
    }
    return out;
}

bool IsShort(const std::string& word) {
    return word.find(':') == std::string::npos;
}

// full must be built from this same list, as entries are paired by index. Entries with a colon
// stay as written.
bool Replace(TStringList& list, const std::vector<std::string>& full) {
    bool changed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsShort(list[i]) && list[i] != full[i]) {
            list[i] = full[i];
            changed = true;
        }
    }
    return changed;
}

} // namespace

TFullLists FullLists(const TArea& area, const std::string& mainAddress) {
    const std::string& primary = Primary(area, mainAddress);
    return TFullLists{Chain(area.Links, primary), EachAlone(area.Passive, primary),
                      EachAlone(area.ReadOnly, primary), EachAlone(area.Update, primary),
                      EachAlone(area.SeenBy, primary)};
}

std::string NormalAddress(const std::string& full) {
    // Point "0" and an empty point compare equal.
    TFtnAddr a = ParseAddress(full);
    if (a.Point == "0") {
        a.Point.clear();
    }
    std::string text = FormatAddress(a.Zone, a.Net, a.Node, a.Point);
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

bool HoldsAddress(const std::vector<std::string>& fullList, const std::string& address) {
    const std::string wanted = NormalAddress(address);
    for (const std::string& entry : fullList) {
        if (NormalAddress(entry) == wanted) {
            return true;
        }
    }
    return false;
}

bool ExpandShortNodes(TArea& area, const std::string& mainAddress, bool parmaTosser) {
    const TFullLists full = FullLists(area, mainAddress);
    bool changed = Replace(area.Links, full.Links);
    // Replace stands before the || so that it still runs once changed is true.
    changed = Replace(area.ReadOnly, full.ReadOnly) || changed;
    changed = Replace(area.Update, full.Update) || changed;
    changed = Replace(area.SeenBy, full.SeenBy) || changed;
    if (parmaTosser) {
        changed = Replace(area.Passive, full.Passive) || changed;
    }
    return changed;
}
