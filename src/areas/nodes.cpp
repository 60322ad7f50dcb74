#include "areas/nodes.h"

#include "settings/settings.h"

#include <algorithm>
#include <unordered_set>

namespace {

std::string FromReference(const TFtnAddr& reference, std::string_view word) {
    TFtnAddr ref = reference;
    return ToFullAddress(ref, word);
}

TStringList EachFromPrimary(const TStringList& list, const TFtnAddr& primary) {
    TStringList out;
    out.reserve(list.size());
    for (const std::string& node : list) {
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
bool Replace(TStringList& list, const TStringList& full) {
    bool changed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsShortNode(list[i]) && list[i] != full[i]) {
            list[i] = full[i];
            changed = true;
        }
    }
    return changed;
}

} // namespace

TNodeContext NodeContext(const Datas& d, const TSettings& settings) {
    return TNodeContext{d.MainAddress, settings.Config.ParmaTosserCompatible};
}

const std::string& PrimaryAddress(const TArea& area, const TNodeContext& ctx) {
    return area.Flags.Aka.empty() ? ctx.MainAddress : area.Flags.Aka;
}

bool IsShortNode(std::string_view word) {
    return word.find(':') == std::string_view::npos;
}

TFullLists FullLists(const TArea& area, const TNodeContext& ctx) {
    TFtnAddr primary;
    SetAddress(primary, PrimaryAddress(area, ctx));
    TFullLists full;
    const TReadOnlyLinks readOnly(area, ctx.ParmaTosser);
    full.ChainEnd = primary;
    full.Links.reserve(area.Links.size());
    for (const std::string& link : area.Links) {
        full.Links.push_back(readOnly.Holds(link) ? FromReference(primary, link)
                                                  : ToFullAddress(full.ChainEnd, link));
    }
    full.Passive = EachFromPrimary(area.Passive, primary);
    full.ReadOnly = EachFromPrimary(area.ReadOnly, primary);
    full.Update = EachFromPrimary(area.Update, primary);
    full.SeenBy = EachFromPrimary(area.SeenBy, primary);
    return full;
}

std::string FullFromPrimary(const TArea& area, std::string_view word, const TNodeContext& ctx) {
    TFtnAddr primary;
    SetAddress(primary, PrimaryAddress(area, ctx));
    return ToFullAddress(primary, word);
}

std::string NormalAddress(std::string_view address) {
    // FormatAddress drops a point 0.
    const TFtnAddr a = ParseAddress(address);
    std::string text = FormatAddress(a.Zone, a.Net, a.Node, a.Point);
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

bool SameAddress(std::string_view a, std::string_view b) {
    return NormalAddress(a) == NormalAddress(b);
}

bool HoldsAddress(const TStringList& fullList, std::string_view address) {
    const std::string wanted = NormalAddress(address);
    return std::any_of(fullList.begin(), fullList.end(),
                       [&](const std::string& entry) { return NormalAddress(entry) == wanted; });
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
