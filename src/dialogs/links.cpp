/*
 * Edits the link lists of areas, one at a time or for the marked areas of the view list.
 * BuildLinkRows merges the active and passive links into one table whose rows carry the status
 * flags, the caller changes or drops rows, and StoreLinkRows rebuilds the five lists from it and
 * marks the area changed. Deleting and changing status by mask take that round trip, while adding
 * a link writes to the lists directly. Whole addresses are compared without regard to ASCII letter
 * case.
 */
#include "dialogs/links.h"

#include "platform/wildcard.h"

#include <algorithm>

namespace {

// Converts a to z only, so the result does not depend on the locale and other bytes compare as
// they stand.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool RowsHold(const TLinkRows& rows, std::string_view address) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const TLinks& row) { return EqualNoCase(row.Link, address); });
}

// The entries of a status list that belong to no link of the area and get no row from rows.
TStringList StrayEntries(const TStringList& status, const TArea& area, const TLinkRows& rows) {
    TStringList kept;
    for (const std::string& entry : status) {
        // A link dropped from rows is still in the area's lists here, so its status entry is not
        // stray and goes with it. The rows are tested too, as they may hold an address new to the
        // area, whose entry could otherwise be written twice.
        if (!ContainsNoCase(area.Links, entry) && !ContainsNoCase(area.Passive, entry) &&
            !RowsHold(rows, entry)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

void Append(TStringList& list, const TStringList& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// Any state but Checked and Unchecked leaves the mark as it was.
void ApplyItem(TCheckState state, bool& mark) {
    if (state == TCheckState::Checked) {
        mark = true;
    } else if (state == TCheckState::Unchecked) {
        mark = false;
    }
}

bool Matches(const TLinks& row, const std::string& mask) {
    return WildcardMatch(row.Link, mask, true);
}

} // namespace

bool ContainsNoCase(const TStringList& list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return EqualNoCase(entry, text); });
}

void AddIfMissing(TStringList& list, const std::string& address) {
    if (!ContainsNoCase(list, address)) {
        list.push_back(address);
    }
}

void BuildLinkRows(const TArea& area, TLinkRows& rows) {
    rows.clear();
    rows.reserve(area.Links.size() + area.Passive.size());
    for (const std::string& link : area.Links) {
        rows.push_back(TLinks{link, false, false, false, false});
    }
    for (const std::string& link : area.Passive) {
        rows.push_back(TLinks{link, true, false, false, false});
    }
    for (TLinks& row : rows) {
        row.IsReadOnly = ContainsNoCase(area.ReadOnly, row.Link);
        row.IsUpdate = ContainsNoCase(area.Update, row.Link);
        row.IsSeenBy = ContainsNoCase(area.SeenBy, row.Link);
    }
}

void StoreLinkRows(TArea& area, const TLinkRows& rows) {
    // Status entries of nodes that are no link have no row; they must not vanish unseen.
    TStringList strayReadOnly = StrayEntries(area.ReadOnly, area, rows);
    TStringList strayUpdate = StrayEntries(area.Update, area, rows);
    TStringList straySeenBy = StrayEntries(area.SeenBy, area, rows);

    area.Changed = 1;
    // The stray entries must be collected before this point, since StrayEntries compares against
    // the old Links and Passive.
    area.Links.clear();
    area.ReadOnly.clear();
    area.Passive.clear();
    area.Update.clear();
    area.SeenBy.clear();
    // Row order becomes list order. With Links A, B and Passive C, making A passive gives Links B
    // and Passive A, C. Status lists take the order and spelling of the rows.
    for (const TLinks& row : rows) {
        (row.IsPassive ? area.Passive : area.Links).push_back(row.Link);
        if (row.IsReadOnly) {
            area.ReadOnly.push_back(row.Link);
        }
        if (row.IsUpdate) {
            area.Update.push_back(row.Link);
        }
        if (row.IsSeenBy) {
            area.SeenBy.push_back(row.Link);
        }
    }
    Append(area.ReadOnly, strayReadOnly);
    Append(area.Update, strayUpdate);
    Append(area.SeenBy, straySeenBy);
}

bool AddGroupLink(TArea& area, const std::string& address,
                  const std::array<TCheckState, 4>& items) {
    // A link already present in either list keeps its status, and the area is not marked changed.
    if (ContainsNoCase(area.Links, address) || ContainsNoCase(area.Passive, address)) {
        return false;
    }
    area.Changed = 1;
    AddIfMissing(items[ItemPassive] == TCheckState::Checked ? area.Passive : area.Links, address);
    // The status list may already hold this address as a stray entry, so it is added only if
    // missing.
    if (items[ItemReadOnly] == TCheckState::Checked) {
        AddIfMissing(area.ReadOnly, address);
    }
    if (items[ItemUpdate] == TCheckState::Checked) {
        AddIfMissing(area.Update, address);
    }
    if (items[ItemSeenBy] == TCheckState::Checked) {
        AddIfMissing(area.SeenBy, address);
    }
    return true;
}

bool DeleteGroupLinks(TArea& area, const std::string& mask, TLinkRows& rows) {
    BuildLinkRows(area, rows);
    auto kept =
        std::remove_if(rows.begin(), rows.end(), [&](const TLinks& r) { return Matches(r, mask); });
    // No row matched the mask: return before StoreLinkRows, which would mark the area changed.
    if (kept == rows.end()) {
        return false;
    }
    rows.erase(kept, rows.end());
    StoreLinkRows(area, rows);
    return true;
}

bool ChangeGroupLinkStatus(TArea& area, const std::string& mask,
                           const std::array<TCheckState, 4>& items, TLinkRows& rows) {
    BuildLinkRows(area, rows);
    bool any = false;
    for (TLinks& row : rows) {
        if (!Matches(row, mask)) {
            continue;
        }
        any = true;
        ApplyItem(items[ItemPassive], row.IsPassive);
        ApplyItem(items[ItemReadOnly], row.IsReadOnly);
        ApplyItem(items[ItemUpdate], row.IsUpdate);
        ApplyItem(items[ItemSeenBy], row.IsSeenBy);
    }
    // A matching row is enough to store the area and report it as touched, even when its flags
    // already had the wanted values.
    if (any) {
        StoreLinkRows(area, rows);
    }
    return any;
}

TEditResult ApplyGroupLinks(Datas& d, const TSettings& settings, const TGroupLinkParams& params) {
    TEditResult result;
    if (params.Text.empty()) {
        result.Error = "You must enter link or link mask";
        return result;
    }
    // One table serves all areas; BuildLinkRows clears it each time.
    TLinkRows rows;
    for (TArea* area : d.ViewList) {
        if (!area->Marked) {
            continue;
        }
        bool touched = false;
        switch (params.Op) {
        case TGroupLinkOp::Add:
            touched = AddGroupLink(*area, params.Text, params.Items);
            break;
        case TGroupLinkOp::Delete:
            touched = DeleteGroupLinks(*area, params.Text, rows);
            break;
        case TGroupLinkOp::ChangeStatus:
            touched = ChangeGroupLinkStatus(*area, params.Text, params.Items, rows);
            break;
        }
        // Counts areas, not links.
        result.Touched += touched ? 1 : 0;
    }
    UpdateOrphans(d, settings);
    return result;
}
