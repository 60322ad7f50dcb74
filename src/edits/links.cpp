#include "edits/links.h"

#include "platform/ascii.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Normal forms (areas/nodes.h) of the full forms in lists, for repeated look-ups.
class TAddressSet {
public:
    void Add(const TStringList& fullList) {
        for (const std::string& entry : fullList) {
            Normal.insert(NormalAddress(entry));
        }
    }
    bool Empty() const { return Normal.empty(); }
    // Whether the set holds an address given in its normal form (NormalAddress).
    bool HoldsNormal(const std::string& normal) const { return Normal.count(normal) != 0; }

private:
    std::unordered_set<std::string> Normal;
};

// The rows of area with what each row's address means (its full form), index for index; full:
// the full forms of the area's lists, as StoreRows takes them.
void BuildRows(const TArea& area, TLinkRows& rows, std::vector<std::string>& meanings,
               const TNodeContext& ctx, TFullLists& full) {
    full = FullLists(area, ctx);
    rows.clear();
    rows.reserve(area.Links.size() + area.Passive.size());
    meanings.clear();
    meanings.reserve(area.Links.size() + area.Passive.size());
    for (size_t i = 0; i < area.Links.size(); ++i) {
        const std::string& link = area.Links[i];
        rows.push_back(
            TLinks{IsShortNode(link) ? full.Links[i] : link, false, false, false, false});
        meanings.push_back(full.Links[i]);
    }
    for (size_t i = 0; i < area.Passive.size(); ++i) {
        // Kept as written unless the tosser reads it ("-y"): SqaFix's words are its own.
        const std::string& link = area.Passive[i];
        const bool expand = ctx.ParmaTosser && IsShortNode(link);
        rows.push_back(TLinks{expand ? full.Passive[i] : link, true, false, false, false});
        meanings.push_back(full.Passive[i]);
    }
    TAddressSet readOnly, update, seenBy;
    readOnly.Add(full.ReadOnly);
    update.Add(full.Update);
    seenBy.Add(full.SeenBy);
    if (readOnly.Empty() && update.Empty() && seenBy.Empty()) {
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string normal = NormalAddress(meanings[i]);
        rows[i].IsReadOnly = readOnly.HoldsNormal(normal);
        rows[i].IsUpdate = update.HoldsNormal(normal);
        rows[i].IsSeenBy = seenBy.HoldsNormal(normal);
    }
}

// The entries of a status list (written, and their full forms) whose address is in none of
// the address sets: nodes that are no link and got no row.
TNodeList StrayEntries(const TNodeList& status, const TStringList& fullStatus,
                       const TAddressSet& oldLinks, const TAddressSet& newLinks) {
    TNodeList kept;
    for (size_t i = 0; i < status.size(); ++i) {
        const std::string normal = NormalAddress(fullStatus[i]);
        if (!oldLinks.HoldsNormal(normal) && !newLinks.HoldsNormal(normal)) {
            kept.push_back(status[i]);
        }
    }
    return kept;
}

void Append(TNodeList& list, const TNodeList& more) {
    list.insert(list.end(), more.begin(), more.end());
}

void ApplyItem(TCheckState state, bool& mark) {
    if (state == TCheckState::Checked) {
        mark = true;
    } else if (state == TCheckState::Unchecked) {
        mark = false;
    }
}

// A row matches by its address as shown or by what it means.
bool Matches(const TLinks& row, const std::string& meaning, const std::string& mask) {
    if (WildcardMatch(row.Link, mask, true) ||
        (meaning != row.Link && WildcardMatch(meaning, mask, true))) {
        return true;
    }
    const std::string normal = NormalAddress(meaning);
    return normal != meaning && WildcardMatch(normal, mask, true);
}

// The state a check item gives a mark.
bool Applied(TCheckState state) {
    return state == TCheckState::Checked;
}

} // namespace

bool ContainsNoCase(const TStringList& list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return EqualNoCase(entry, text); });
}

bool ContainsNoCase(const TNodeList& list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [&](TNodeWord entry) { return EqualNoCase(entry, text); });
}

void AddIfMissing(TStringList& list, const std::string& address) {
    if (!ContainsNoCase(list, address)) {
        list.push_back(address);
    }
}

void BuildLinkRows(const TArea& area, TLinkRows& rows, const TNodeContext& ctx) {
    std::vector<std::string> meanings;
    TFullLists full;
    BuildRows(area, rows, meanings, ctx, full);
}

namespace {

// StoreLinkRows; known: the full forms of the area's lists as they are, when at hand.
void StoreRows(TArea& area, const TLinkRows& rows, const TNodeContext& ctx,
               const TFullLists* known) {
    // Status entries of nodes that are no link have no row; they must not vanish unseen. An
    // area without status entries has none to keep, and the lists of full forms are not built.
    const bool anyStatus = !area.ReadOnly.empty() || !area.Update.empty() || !area.SeenBy.empty();
    TFullLists made;
    TAddressSet oldLinks;
    if (anyStatus && known == nullptr) {
        made = FullLists(area, ctx);
        known = &made;
    }
    const TFullLists& oldFull = anyStatus ? *known : made;
    if (anyStatus) {
        oldLinks.Add(oldFull.Links);
        oldLinks.Add(oldFull.Passive);
    }
    const TNodeList oldLinkTexts = std::move(area.Links);
    const TNodeList oldPassiveTexts = std::move(area.Passive);
    const TNodeList oldReadOnly = std::move(area.ReadOnly);
    const TNodeList oldUpdate = std::move(area.Update);
    const TNodeList oldSeenBy = std::move(area.SeenBy);

    area.Changed = 1;
    area.Links.clear();
    area.ReadOnly.clear();
    area.Passive.clear();
    area.Update.clear();
    area.SeenBy.clear();
    for (const TLinks& row : rows) {
        std::string link = row.Link;
        if (!row.IsPassive && IsShortNode(link) && ContainsNoCase(oldPassiveTexts, link) &&
            !ContainsNoCase(oldLinkTexts, link)) {
            // A passive word kept as written joins the chain of links: where it would stand
            // there it would mean another node.
            link = FullFromPrimary(area, link, ctx);
        }
        (row.IsPassive ? area.Passive : area.Links).push_back(link);
        if (row.IsReadOnly) {
            area.ReadOnly.push_back(link);
        }
        if (row.IsUpdate) {
            area.Update.push_back(link);
        }
        if (row.IsSeenBy) {
            area.SeenBy.push_back(link);
        }
    }
    if (!anyStatus) {
        return;
    }
    const TFullLists newFull = FullLists(area, ctx);
    TAddressSet newLinks;
    newLinks.Add(newFull.Links);
    newLinks.Add(newFull.Passive);
    Append(area.ReadOnly, StrayEntries(oldReadOnly, oldFull.ReadOnly, oldLinks, newLinks));
    Append(area.Update, StrayEntries(oldUpdate, oldFull.Update, oldLinks, newLinks));
    Append(area.SeenBy, StrayEntries(oldSeenBy, oldFull.SeenBy, oldLinks, newLinks));
}

} // namespace

void StoreLinkRows(TArea& area, const TLinkRows& rows, const TNodeContext& ctx) {
    StoreRows(area, rows, ctx, nullptr);
}

TLinkRows StrayStatusNodes(const TArea& area, const TNodeContext& ctx) {
    const TFullLists full = FullLists(area, ctx);
    TAddressSet links;
    links.Add(full.Links);
    links.Add(full.Passive);
    TLinkRows stray;
    std::vector<std::string> meanings;
    const auto collect = [&](const TNodeList& status, const TStringList& fullStatus,
                             bool TLinks::*mark) {
        for (size_t i = 0; i < status.size(); ++i) {
            const std::string normal = NormalAddress(fullStatus[i]);
            if (links.HoldsNormal(normal)) {
                continue;
            }
            const auto at = std::find(meanings.begin(), meanings.end(), normal);
            if (at == meanings.end()) {
                stray.push_back(TLinks{status[i], false, false, false, false});
                meanings.push_back(normal);
                stray.back().*mark = true;
            } else {
                stray[static_cast<size_t>(at - meanings.begin())].*mark = true;
            }
        }
    };
    collect(area.ReadOnly, full.ReadOnly, &TLinks::IsReadOnly);
    collect(area.Update, full.Update, &TLinks::IsUpdate);
    collect(area.SeenBy, full.SeenBy, &TLinks::IsSeenBy);
    return stray;
}

bool AddGroupLink(TArea& area, const std::string& address, const std::array<TCheckState, 4>& items,
                  const TNodeContext& ctx) {
    const bool passive = Applied(items[ItemPassive]);
    const bool readOnly = Applied(items[ItemReadOnly]);
    // What the address means where it is added: appended to the links it continues their
    // chain; a passive link, and in ParmaTosser mode a read-only one (written "-x"), is read
    // against the primary address alone.
    const bool fromPrimary = passive || (ctx.ParmaTosser && readOnly);
    std::string meaning;
    if (HasShortNodes(area, ctx)) {
        // Words written short are stored in full form before the new one goes in: their full
        // forms, made once, also tell what the new one means and whether the area has it.
        const TFullLists full = FullLists(area, ctx);
        TFtnAddr end = full.ChainEnd;
        meaning = fromPrimary ? FullFromPrimary(area, address, ctx) : ToFullAddress(end, address);
        if (HoldsAddress(full.Passive, meaning) || HoldsAddress(full.Links, meaning)) {
            return false;
        }
        ExpandShortNodes(area, full, ctx);
    } else {
        meaning = fromPrimary ? FullFromPrimary(area, address, ctx)
                              : AppendedLinkMeaning(area, address, ctx);
        if (FindLink(area, meaning, ctx).Held) {
            return false;
        }
    }
    area.Changed = 1;
    (passive ? area.Passive : area.Links).push_back(address);
    const std::pair<size_t, TNodeList*> marks[] = {
        {ItemReadOnly, &area.ReadOnly}, {ItemUpdate, &area.Update}, {ItemSeenBy, &area.SeenBy}};
    for (const auto& [item, list] : marks) {
        // The status lists hold full forms now (read against the primary address).
        if (Applied(items[item]) && !NodesHoldAddress(*list, meaning)) {
            list->push_back(address);
        }
    }
    return true;
}

bool DeleteGroupLinks(TArea& area, const std::string& mask, TLinkRows& rows,
                      const TNodeContext& ctx) {
    std::vector<std::string> meanings;
    TFullLists full;
    BuildRows(area, rows, meanings, ctx, full);
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!Matches(rows[i], meanings[i], mask)) {
            if (kept != i) {
                rows[kept] = std::move(rows[i]);
            }
            ++kept;
        }
    }
    if (kept == rows.size()) {
        return false;
    }
    rows.resize(kept);
    StoreRows(area, rows, ctx, &full);
    return true;
}

bool ChangeGroupLinkStatus(TArea& area, const std::string& mask,
                           const std::array<TCheckState, 4>& items, TLinkRows& rows,
                           const TNodeContext& ctx, bool onlyWhereMarksChange) {
    std::vector<std::string> meanings;
    TFullLists full;
    BuildRows(area, rows, meanings, ctx, full);
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        TLinks& row = rows[i];
        if (!Matches(row, meanings[i], mask)) {
            continue;
        }
        const TLinks before = row;
        ApplyItem(items[ItemPassive], row.IsPassive);
        ApplyItem(items[ItemReadOnly], row.IsReadOnly);
        ApplyItem(items[ItemUpdate], row.IsUpdate);
        ApplyItem(items[ItemSeenBy], row.IsSeenBy);
        any = any || !onlyWhereMarksChange || row.IsPassive != before.IsPassive ||
              row.IsReadOnly != before.IsReadOnly || row.IsUpdate != before.IsUpdate ||
              row.IsSeenBy != before.IsSeenBy;
    }
    if (any) {
        StoreRows(area, rows, ctx, &full);
    }
    return any;
}

TEditResult ApplyGroupLinks(Datas& d, const TSettings& settings, const TGroupLinkParams& params) {
    TEditResult result;
    if (params.Text.empty()) {
        result.Error = "You must enter link or link mask";
        return result;
    }
    if (params.Op == TGroupLinkOp::Add) {
        // The text added is a link, not a mask: it must be an address.
        result.Error = AddressProblem(params.Text, false);
        if (!result.Ok()) {
            return result;
        }
    }
    const TNodeContext ctx = NodeContext(d, settings);
    TLinkRows rows;
    const std::vector<TArea*>& view = d.ViewList;
    for (size_t i = 0; i < view.size(); ++i) {
        // The areas lie apart in memory: the next but one is fetched ahead, and the links of
        // the next, whose record is at hand by then (the first ones, and the last, where the
        // chain of links ends).
        if (i + 2 < view.size()) {
            __builtin_prefetch(view[i + 2]);
            __builtin_prefetch(reinterpret_cast<const char*>(view[i + 2]) + 64);
        }
        if (i + 1 < view.size() && !view[i + 1]->Links.empty()) {
            __builtin_prefetch(view[i + 1]->Links.data());
            __builtin_prefetch(view[i + 1]->Links.data() + 2);
            __builtin_prefetch(&view[i + 1]->Links.back());
        }
        TArea* area = view[i];
        if (!area->Marked || area->Deleted) {
            continue; // a deleted area shown among the changed ones is edited no more
        }
        bool touched = false;
        switch (params.Op) {
        case TGroupLinkOp::Add:
            touched = AddGroupLink(*area, params.Text, params.Items, ctx);
            break;
        case TGroupLinkOp::Delete:
            touched = DeleteGroupLinks(*area, params.Text, rows, ctx);
            break;
        case TGroupLinkOp::ChangeStatus:
            touched = ChangeGroupLinkStatus(*area, params.Text, params.Items, rows, ctx,
                                            params.OnlyWhereMarksChange);
            break;
        }
        result.Touched += touched ? 1 : 0;
    }
    if (result.Touched > 0) {
        NoteAreasEdited(d);
    }
    UpdateOrphans(d, settings);
    return result;
}
