#include "edits/links.h"

#include "platform/ascii.h"
#include "platform/parallel.h"
#include "platform/wildcard.h"
#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>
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

// Whether two lists hold the same words in the same order: equal words are equal handles, so
// the lists compare as their bytes.
bool SameWords(const TNodeList& a, const TNodeList& b) {
    static_assert(sizeof(TNodeWord) == sizeof(uint32_t) && std::is_trivially_copyable_v<TNodeWord>);
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TNodeWord)) == 0);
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

// A row's link into the lists of the area its marks name.
template <typename TRow> void AppendRowLink(TArea& area, const TRow& row, TNodeWord link) {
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
        AppendRowLink(area, row, link);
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

namespace {

// ---- The group operations, on node word handles ----
//
// A group operation reads every word of every marked area, and a hub's areas repeat a few
// thousand words: each fact of a word that only its text decides (written short, its normal
// form, a match of the mask) is worked out once per operation and kept by the word's handle.
// Equal handles are equal texts, so a fact kept is the text function's own result. Full forms
// are made as numbers (the reference and each word's parts) and only a full form that differs
// from its word is made into text, which the table of words turns into a handle.

// Facts about words by handle, each worked out at its first use.
class TWordFacts {
public:
    explicit TWordFacts(std::string_view mask) : Mask(mask) {}

    // IsShortNode of the word.
    [[gnu::always_inline]] bool Short(TNodeWord w) {
        const uint8_t f = Known(w);
        return (f & ShortKnown) != 0 ? (f & ShortSet) != 0 : Learn(w, ShortKnown);
    }
    // NormalAddress of the word, as a handle: two words have one normal form when these agree.
    TNodeWord Normal(TNodeWord w) {
        uint8_t& f = Flag(w);
        TNodeWord& n = Normals[w.Handle()];
        if ((f & NormalKnown) == 0) {
            const std::string normal = NormalAddress(w.view());
            n = normal == w.view() ? w : TNodeWord(normal);
            f = static_cast<uint8_t>(f | NormalKnown);
        }
        return n;
    }
    // WildcardMatch of the word against the mask, letter case ignored.
    [[gnu::always_inline]] bool Wild(TNodeWord w) {
        const uint8_t f = Known(w);
        return (f & WildKnown) != 0 ? (f & WildSet) != 0 : Learn(w, WildKnown);
    }

private:
    static constexpr uint8_t ShortKnown = 1, ShortSet = 2, NormalKnown = 4, WildKnown = 8,
                             WildSet = 16;
    [[gnu::always_inline]] uint8_t Known(TNodeWord w) const {
        return w.Handle() < Flags.size() ? Flags[w.Handle()] : uint8_t{0};
    }
    // Works out the fact of w that known names, keeps it and gives it.
    [[gnu::noinline]] bool Learn(TNodeWord w, uint8_t known) {
        uint8_t& f = Flag(w);
        const bool set = known == ShortKnown ? IsShortNode(w) : WildcardMatch(w.view(), Mask, true);
        f = static_cast<uint8_t>(f | known | (set ? known << 1 : 0));
        return set;
    }
    uint8_t& Flag(TNodeWord w) {
        const size_t h = w.Handle();
        if (h >= Flags.size()) {
            const size_t size = std::max<size_t>(h + 1, Flags.size() * 2);
            Flags.resize(size, 0);
            Normals.resize(size);
        }
        return Flags[h];
    }
    std::string Mask;
    std::vector<uint8_t> Flags;
    std::vector<TNodeWord> Normals;
};

// A set of handles with a few bits each, emptied in constant time: an entry counts only while
// it carries the number of the set's present round.
class THandleMarks {
public:
    void Clear() { ++Round; }
    [[gnu::always_inline]] void Set(TNodeWord w, uint8_t bits) {
        const size_t h = w.Handle();
        if (h >= Rounds.size()) {
            const size_t size = std::max<size_t>(h + 1, Rounds.size() * 2);
            Rounds.resize(size, 0);
            Bits.resize(size, 0);
        }
        if (Rounds[h] != Round) {
            Rounds[h] = Round;
            Bits[h] = 0;
        }
        Bits[h] = static_cast<uint8_t>(Bits[h] | bits);
    }
    [[gnu::always_inline]] uint8_t Get(TNodeWord w) const {
        const size_t h = w.Handle();
        return h < Rounds.size() && Rounds[h] == Round ? Bits[h] : 0;
    }

private:
    uint32_t Round = 1;
    std::vector<uint32_t> Rounds;
    std::vector<uint8_t> Bits;
};

constexpr uint8_t MarkReadOnly = 1, MarkUpdate = 2, MarkSeenBy = 4, MarkOldLink = 8,
                  MarkNewLink = 16;

// A row of the group operations: a link with its marks, and what its address means.
struct TWordRow {
    TNodeWord Link; // as TLinks::Link holds it
    TNodeWord Meaning;
    TNodeWord Normal;       // of Meaning
    bool LinkShort = false; // Link is written short
    bool IsPassive = false;
    bool IsReadOnly = false;
    bool IsUpdate = false;
    bool IsSeenBy = false;
};

// What one group operation keeps from area to area.
class TGroupWork {
public:
    // compareLists: an area whose lists come out as they were is left as it is, its Changed
    // mark too (TGroupLinkParams::SameListsStayUnchanged), where the operation compares them
    // itself (LeavesAreaOnFailure).
    TGroupWork(const TNodeContext& ctx, std::string_view mask, bool compareLists)
        : Ctx(ctx), Facts(mask), CompareLists(compareLists) {}

    // Whether the operation of params changes an area only once everything it needs is made
    // (a failure, such as a word the frozen table lacks, leaves the area as it was), and
    // compares the lists itself where compareLists asks for it: Add (which adds a word to a
    // list of every area it changes, so that no list needs comparing) and ChangeMarks.
    static bool LeavesAreaOnFailure(const TGroupLinkParams& params, const TNodeContext& ctx) {
        if (params.Op == TGroupLinkOp::Add) {
            return true;
        }
        if (ctx.ParmaTosser) {
            return false;
        }
        return params.Op == TGroupLinkOp::Delete ||
               (params.Op == TGroupLinkOp::ChangeStatus &&
                params.Items[ItemPassive] == TCheckState::Grayed);
    }

    // AddGroupLink of the header's rule: adds address (taken literally) to area unless it
    // already is a link, active or passive; to Passive when the Passive item is checked, else
    // to Links, and to each status list whose item is checked. Before the area is changed its
    // short node words are stored in full form. True when the area was changed.
    bool Add(TArea& area, TNodeWord address, const std::array<TCheckState, 4>& items);
    // Removes every link matching the mask with its marks; true when any was.
    bool Delete(TArea& area);
    // Sets, clears or leaves the marks of every link matching the mask.
    bool ChangeStatus(TArea& area, const std::array<TCheckState, 4>& items,
                      bool onlyWhereMarksChange);

private:
    using TFullForm = TFullFormCache::TFullForm;
    using TRef = TFullFormCache::TRef;
    // The full form of word against ref (ToFullAddress); ref moves along.
    [[gnu::always_inline]] TFullForm FullWord(TRef& ref, TNodeWord word) {
        return FullForms.Full(ref, word);
    }
    [[gnu::always_inline]] TFullForm FromPrimary(TNodeWord word) {
        TRef ref = Primary;
        return FullWord(ref, word);
    }
    // Primary and Chained for area.
    void ReadPrimary(const TArea& area);
    // Makes ready to read the links of area in turn (LinkForm): true when a link with the text
    // of a read-only node is read against the primary address alone (ParmaTosser mode).
    bool BeginLinks(const TArea& area);
    // The full form of a link of the area BeginLinks was given, as FullLists gives it: in the
    // chain of links from the primary address when the area chains them, chain moving along.
    [[gnu::always_inline]] TFullForm LinkForm(TRef& chain, TNodeWord link, bool readOnlyLinks) {
        if (!Chained || (readOnlyLinks && ReadOnlyTexts.Get(link) != 0)) {
            return FromPrimary(link);
        }
        return FullWord(chain, link);
    }
    // The full forms of the area's links into LinkForms and, when passive is set, of its
    // passive links into PassiveForms, as FullLists gives them; where the chain of links ends.
    TRef ReadForms(const TArea& area, bool passive);
    // The full forms of n links into LinkForms, read as the links of an area outside
    // ParmaTosser mode whose primary address ReadPrimary took.
    void ReadLinkForms(const TNodeWord* links, size_t n);
    // Add when the address is written in full: it then means itself wherever it is added,
    // and an area that has it as a link is known in the one pass over its links.
    bool AddInFull(TArea& area, TNodeWord address, const std::array<TCheckState, 4>& items);
    // What the two kinds of Add share once the area is known not to have the address (its
    // meaning): the area's short words stored in full (the links as they are to be stored in
    // StoredLinks), the address added.
    void StoreAdded(TArea& area, TNodeWord address, TNodeWord meaning,
                    const std::array<TCheckState, 4>& items);
    // The lists made (Links, Passive, ReadOnly, Update, SeenBy; none where a list stays) put
    // into the area, which is marked changed; nothing fails once a list has changed.
    static void PutLists(TArea& area, const std::array<const TNodeList*, 5>& made);
    // Whether the area holds the lists made already.
    static bool SameLists(const TArea& area, const std::array<const TNodeList*, 5>& made);
    // Rows and full forms of area as they are (BuildLinkRows).
    void BuildRows(const TArea& area);
    // StoreLinkRows of Rows, with the full forms BuildRows made of the area as it was.
    void StoreRows(TArea& area);
    // ChangeStatus where no link changes between active and passive, outside ParmaTosser
    // mode: the rows are not made, each link's new marks go straight to the new lists.
    // set, cleared: the marks the items set and clear; drop: the matching rows are removed
    // instead (Delete).
    bool ChangeMarks(TArea& area, uint8_t set, uint8_t cleared, bool onlyWhereMarksChange,
                     bool drop);
    // What ChangeMarks does to every row.
    struct TMarkChange {
        uint8_t Set = 0;     // the marks the items set
        uint8_t Cleared = 0; // and clear
        bool OnlyWhereMarksChange = false;
        bool AnyStatus = false; // the area has status entries
        bool Drop = false;      // a matching row is removed with its marks (Delete)
        bool Any = false;       // a row matched (whose marks changed, where that is asked)
    };
    // Makes ready for the rows of area: the marks of its status entries, the new lists empty.
    void BeginMarks(const TArea& area, const TMarkChange& change);
    // The rows of area, each put as its full form is made; false when a link needs a word the
    // pass cannot make (then nothing is changed but the buffers, and BeginMarks is due again).
    bool PutRowsInOnePass(const TArea& area, TMarkChange& change);
    // The rows of area from the full forms ReadForms made of it; true when a link is stored as
    // another word than it is shown as.
    bool PutRowsFromForms(const TArea& area, TMarkChange& change);
    // The passive rows of area, after its links (forms: their full forms, or none at hand);
    // with Drop, those kept go to NewPassive.
    void PutPassiveRows(const TArea& area, TMarkChange& change, const TFullForm* forms);
    // One row of ChangeMarks: its link as shown, what it means, and the word stored for it.
    // Its marks (changed where it matches) put it into the new status lists.
    // False when the row is dropped.
    [[gnu::always_inline]] bool PutRow(TMarkChange& change, TNodeWord shown, const TFullForm& full,
                                       TNodeWord stored) {
        uint8_t marks = 0;
        if (change.AnyStatus) {
            marks = static_cast<uint8_t>(Marks.Get(full.Normal) &
                                         (MarkReadOnly | MarkUpdate | MarkSeenBy));
            Marks.Set(full.Normal, MarkOldLink);
        }
        if (Matches(shown, full.Word, full.Normal)) {
            if (change.Drop) {
                change.Any = true;
                return false;
            }
            const uint8_t after = static_cast<uint8_t>((marks & ~change.Cleared) | change.Set);
            change.Any = change.Any || !change.OnlyWhereMarksChange || after != marks;
            marks = after;
        }
        if (marks != 0) {
            if ((marks & MarkReadOnly) != 0) {
                NewReadOnly.push_back(stored);
            }
            if ((marks & MarkUpdate) != 0) {
                NewUpdate.push_back(stored);
            }
            if ((marks & MarkSeenBy) != 0) {
                NewSeenBy.push_back(stored);
            }
        }
        return true;
    }
    // The match of a row by its link as shown, what it means and that meaning's normal form.
    [[gnu::always_inline]] bool Matches(TNodeWord link, TNodeWord meaning, TNodeWord normal) {
        if (Facts.Wild(link) || (meaning != link && Facts.Wild(meaning))) {
            return true;
        }
        return normal != meaning && Facts.Wild(normal);
    }
    bool Matches(const TWordRow& row) { return Matches(row.Link, row.Meaning, row.Normal); }

    const TNodeContext& Ctx;
    TWordFacts Facts;
    const bool CompareLists;
    THandleMarks Marks;         // by normal form: status marks, old and new links
    THandleMarks ReadOnlyTexts; // ParmaTosser mode: the texts of the area's read-only nodes
    TFullFormCache FullForms;
    const std::string* PrimaryText = nullptr; // the text Primary was read from
    TRef Primary;
    bool Chained = false;
    std::vector<TWordRow> Rows;
    std::vector<TFullForm> LinkForms, PassiveForms;
    TNodeList StoredLinks;                          // Add: the links as the area is to hold them
    TNodeList FullReadOnly, FullUpdate, FullSeenBy; // the status lists' full forms
    TNodeList NormalReadOnly, NormalUpdate, NormalSeenBy; // and normal forms (ChangeMarks)
    TNodeList OldLinks, OldPassive, OldReadOnly, OldUpdate, OldSeenBy;
    TNodeList NewLinks, NewPassive, NewReadOnly, NewUpdate, NewSeenBy;
};

void TGroupWork::ReadPrimary(const TArea& area) {
    const std::string& text = PrimaryAddress(area, Ctx);
    // Most areas have the main address: it is read once. The texts of addresses stay where
    // they are while the operation runs.
    if (&text != PrimaryText) {
        PrimaryText = &text;
        Primary = TFullFormCache::RefOf(AddrRefOf(text));
        Chained = IsFullAddress(text);
    }
}

bool TGroupWork::BeginLinks(const TArea& area) {
    ReadPrimary(area);
    const bool readOnlyLinks = Ctx.ParmaTosser && !area.ReadOnly.empty();
    if (readOnlyLinks) {
        ReadOnlyTexts.Clear();
        for (TNodeWord w : area.ReadOnly) {
            ReadOnlyTexts.Set(w, 1);
        }
    }
    return readOnlyLinks;
}

TFullFormCache::TRef TGroupWork::ReadForms(const TArea& area, bool passive) {
    const bool readOnlyLinks = BeginLinks(area);
    const size_t links = area.Links.size();
    LinkForms.resize(links);
    TRef chain = Primary;
    if (readOnlyLinks) {
        for (size_t i = 0; i < links; ++i) {
            LinkForms[i] = LinkForm(chain, area.Links[i], true);
        }
    } else if (Chained) {
        FullForms.Chain(chain, area.Links.data(), links, LinkForms.data());
    } else {
        FullForms.EachFrom(Primary, area.Links.data(), links, LinkForms.data());
    }
    if (passive) {
        PassiveForms.resize(area.Passive.size());
        FullForms.EachFrom(Primary, area.Passive.data(), area.Passive.size(), PassiveForms.data());
    }
    return chain;
}

void TGroupWork::ReadLinkForms(const TNodeWord* links, size_t n) {
    LinkForms.resize(n);
    TRef chain = Primary;
    if (Chained) {
        FullForms.Chain(chain, links, n, LinkForms.data());
    } else {
        FullForms.EachFrom(Primary, links, n, LinkForms.data());
    }
}

// Whether word is an address written in full with no point 0: its own full form and normal
// form against any reference (as TFullFormCache::Full finds).
bool OwnFullForm(TNodeWord word) {
    const TAddrWord& parts = word.Address();
    return parts.WellFormed && !parts.Zone.Missing() &&
           !(parts.Point.Digits == 1 && parts.Point.Value == 0);
}

bool TGroupWork::Add(TArea& area, TNodeWord address, const std::array<TCheckState, 4>& items) {
    if (OwnFullForm(address)) {
        return AddInFull(area, address, items);
    }
    const bool passive = Applied(items[ItemPassive]);
    const bool readOnly = Applied(items[ItemReadOnly]);
    const TRef chain = ReadForms(area, true);
    // What the address means where it is added: appended to the links it continues their
    // chain; a passive link, and in ParmaTosser mode a read-only one (written "-x"), is read
    // against the primary address alone.
    const bool fromPrimary = passive || (Ctx.ParmaTosser && readOnly);
    TRef ref = fromPrimary ? Primary : chain;
    const TNodeWord meaning = FullWord(ref, address).Normal;
    const auto means = [meaning](const TFullForm& full) { return full.Normal == meaning; };
    if (std::any_of(LinkForms.begin(), LinkForms.end(), means) ||
        std::any_of(PassiveForms.begin(), PassiveForms.end(), means)) {
        return false;
    }
    StoredLinks.resize(area.Links.size());
    for (size_t i = 0; i < area.Links.size(); ++i) {
        StoredLinks[i] = LinkForms[i].WrittenShort ? LinkForms[i].Word : area.Links[i];
    }
    StoreAdded(area, address, meaning, items);
    return true;
}

[[gnu::noinline]] bool TGroupWork::AddInFull(TArea& area, TNodeWord address,
                                             const std::array<TCheckState, 4>& items) {
    // Its own normal form (TFullFormCache::Full): an area has it when a link or a passive link
    // means it. The links are read once: each full form is compared and the word to store for
    // the link (its full form when written short) kept, until one means the address.
    const TNodeWord meaning = address;
    const bool readOnlyLinks = BeginLinks(area);
    const size_t links = area.Links.size();
    StoredLinks.resize(links);
    const TNodeWord* words = area.Links.data();
    TNodeWord* stored = StoredLinks.data();
    const auto keep = [words, stored, meaning](size_t i, const TFullForm& full) {
        stored[i] = full.WrittenShort ? full.Word : words[i];
        return full.Normal != meaning;
    };
    bool held = false;
    if (readOnlyLinks) {
        TRef chain = Primary;
        for (size_t i = 0; i < links && !held; ++i) {
            held = !keep(i, LinkForm(chain, words[i], true));
        }
    } else if (Chained) {
        TRef chain = Primary;
        held = !FullForms.VisitChain(chain, words, links, keep);
    } else {
        held = !FullForms.VisitEachFrom(Primary, words, links, keep);
    }
    if (held || !FullForms.VisitEachFrom(
                    Primary, area.Passive.data(), area.Passive.size(),
                    [meaning](size_t, const TFullForm& full) { return full.Normal != meaning; })) {
        return false;
    }
    StoreAdded(area, address, meaning, items);
    return true;
}

void TGroupWork::StoreAdded(TArea& area, TNodeWord address, TNodeWord meaning,
                            const std::array<TCheckState, 4>& items) {
    // Words written short are stored in full form before the new one goes in, each with the
    // meaning it has where it stands (the links' are in StoredLinks). The lists are made in the
    // buffers of the operation: a word that cannot be made leaves the area as it was.
    const auto expand = [this](const TNodeList& list, TNodeList& to) {
        to.clear();
        for (TNodeWord w : list) {
            const TFullForm full = FromPrimary(w);
            to.push_back(full.WrittenShort ? full.Word : w);
        }
    };
    expand(area.ReadOnly, NewReadOnly);
    expand(area.Update, NewUpdate);
    expand(area.SeenBy, NewSeenBy);
    const bool passive = Applied(items[ItemPassive]);
    if (Ctx.ParmaTosser) {
        expand(area.Passive, NewPassive);
    } else if (passive) {
        NewPassive.assign(area.Passive.begin(), area.Passive.end());
    }
    (passive ? NewPassive : StoredLinks).push_back(address);
    const std::pair<size_t, TNodeList*> marks[] = {
        {ItemReadOnly, &NewReadOnly}, {ItemUpdate, &NewUpdate}, {ItemSeenBy, &NewSeenBy}};
    for (const auto& [item, list] : marks) {
        // The status lists hold full forms now (read against the primary address).
        if (Applied(items[item]) && std::none_of(list->begin(), list->end(), [&](TNodeWord w) {
                return Facts.Normal(w) == meaning;
            })) {
            list->push_back(address);
        }
    }
    // Each list that grows takes one block of its new size where it has no room.
    const bool passiveMade = Ctx.ParmaTosser || passive;
    PutLists(area, {&StoredLinks, passiveMade ? &NewPassive : nullptr, &NewReadOnly, &NewUpdate,
                    &NewSeenBy});
}

void TGroupWork::PutLists(TArea& area, const std::array<const TNodeList*, 5>& made) {
    TNodeList* const lists[] = {&area.Links, &area.Passive, &area.ReadOnly, &area.Update,
                                &area.SeenBy};
    // The room first, so that nothing fails once a list has changed.
    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i] != nullptr && made[i]->size() > lists[i]->capacity()) {
            lists[i]->reserve(made[i]->size());
        }
    }
    area.Changed = 1;
    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i] != nullptr) {
            lists[i]->assign(made[i]->begin(), made[i]->end());
        }
    }
}

void TGroupWork::BuildRows(const TArea& area) {
    Rows.clear();
    ReadForms(area, true);
    const auto add = [this](TNodeWord link, const TFullForm& full, bool passive) {
        TWordRow row;
        row.Meaning = full.Word;
        row.Normal = full.Normal;
        // A passive link is kept as written unless the tosser reads it ("-y"): SqaFix's words
        // are its own.
        row.IsPassive = passive;
        if (full.WrittenShort && (!passive || Ctx.ParmaTosser)) {
            row.Link = full.Word;
            row.LinkShort = full.FullShort;
        } else {
            row.Link = link;
            row.LinkShort = full.WrittenShort;
        }
        Rows.push_back(row);
    };
    for (size_t i = 0; i < area.Links.size(); ++i) {
        add(area.Links[i], LinkForms[i], false);
    }
    for (size_t i = 0; i < area.Passive.size(); ++i) {
        add(area.Passive[i], PassiveForms[i], true);
    }
    const auto fromPrimary = [this](const TNodeList& list, TNodeList& full, uint8_t mark) {
        full.clear();
        for (TNodeWord w : list) {
            const TFullForm form = FromPrimary(w);
            full.push_back(form.Word);
            Marks.Set(form.Normal, mark);
        }
    };
    Marks.Clear();
    fromPrimary(area.ReadOnly, FullReadOnly, MarkReadOnly);
    fromPrimary(area.Update, FullUpdate, MarkUpdate);
    fromPrimary(area.SeenBy, FullSeenBy, MarkSeenBy);
    if (area.ReadOnly.empty() && area.Update.empty() && area.SeenBy.empty()) {
        return;
    }
    for (TWordRow& row : Rows) {
        const uint8_t marks = Marks.Get(row.Normal);
        row.IsReadOnly = (marks & MarkReadOnly) != 0;
        row.IsUpdate = (marks & MarkUpdate) != 0;
        row.IsSeenBy = (marks & MarkSeenBy) != 0;
    }
}

void TGroupWork::StoreRows(TArea& area) {
    // Status entries of nodes that are no link have no row; they must not vanish unseen.
    const bool anyStatus = !area.ReadOnly.empty() || !area.Update.empty() || !area.SeenBy.empty();
    Marks.Clear();
    if (anyStatus) {
        // The full forms BuildRows read are the area's before the edit.
        for (const TFullForm& full : LinkForms) {
            Marks.Set(full.Normal, MarkOldLink);
        }
        for (const TFullForm& full : PassiveForms) {
            Marks.Set(full.Normal, MarkOldLink);
        }
    }
    OldLinks.swap(area.Links);
    OldPassive.swap(area.Passive);
    OldReadOnly.swap(area.ReadOnly);
    OldUpdate.swap(area.Update);
    OldSeenBy.swap(area.SeenBy);
    // The lists are built anew in the buffers of the lists of the area before.
    area.Changed = 1;
    area.Links.clear();
    area.ReadOnly.clear();
    area.Passive.clear();
    area.Update.clear();
    area.SeenBy.clear();
    for (const TWordRow& row : Rows) {
        TNodeWord link = row.Link;
        if (!row.IsPassive && row.LinkShort && ContainsNoCase(OldPassive, link.view()) &&
            !ContainsNoCase(OldLinks, link.view())) {
            // A passive word kept as written joins the chain of links: where it would stand
            // there it would mean another node.
            link = FromPrimary(link).Word;
        }
        AppendRowLink(area, row, link);
    }
    if (anyStatus) {
        ReadForms(area, true);
        for (const TFullForm& full : LinkForms) {
            Marks.Set(full.Normal, MarkNewLink);
        }
        for (const TFullForm& full : PassiveForms) {
            Marks.Set(full.Normal, MarkNewLink);
        }
        const auto keepStray = [this](const TNodeList& old, const TNodeList& full, TNodeList& to) {
            for (size_t i = 0; i < old.size(); ++i) {
                if ((Marks.Get(Facts.Normal(full[i])) & (MarkOldLink | MarkNewLink)) == 0) {
                    to.push_back(old[i]);
                }
            }
        };
        keepStray(OldReadOnly, FullReadOnly, area.ReadOnly);
        keepStray(OldUpdate, FullUpdate, area.Update);
        keepStray(OldSeenBy, FullSeenBy, area.SeenBy);
    }
}

bool TGroupWork::Delete(TArea& area) {
    if (!Ctx.ParmaTosser) {
        return ChangeMarks(area, 0, 0, false, true);
    }
    BuildRows(area);
    size_t kept = 0;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (!Matches(Rows[i])) {
            Rows[kept++] = Rows[i];
        }
    }
    if (kept == Rows.size()) {
        return false;
    }
    Rows.resize(kept);
    StoreRows(area);
    return true;
}

bool TGroupWork::ChangeStatus(TArea& area, const std::array<TCheckState, 4>& items,
                              bool onlyWhereMarksChange) {
    if (!Ctx.ParmaTosser && items[ItemPassive] == TCheckState::Grayed) {
        uint8_t set = 0;
        uint8_t cleared = 0;
        const std::pair<size_t, uint8_t> itemMarks[] = {
            {ItemReadOnly, MarkReadOnly}, {ItemUpdate, MarkUpdate}, {ItemSeenBy, MarkSeenBy}};
        for (const auto& [item, mark] : itemMarks) {
            if (items[item] == TCheckState::Checked) {
                set = static_cast<uint8_t>(set | mark);
            } else if (items[item] == TCheckState::Unchecked) {
                cleared = static_cast<uint8_t>(cleared | mark);
            }
        }
        return ChangeMarks(area, set, cleared, onlyWhereMarksChange, false);
    }
    BuildRows(area);
    bool any = false;
    for (TWordRow& row : Rows) {
        if (!Matches(row)) {
            continue;
        }
        const TWordRow before = row;
        ApplyItem(items[ItemPassive], row.IsPassive);
        ApplyItem(items[ItemReadOnly], row.IsReadOnly);
        ApplyItem(items[ItemUpdate], row.IsUpdate);
        ApplyItem(items[ItemSeenBy], row.IsSeenBy);
        any = any || !onlyWhereMarksChange || row.IsPassive != before.IsPassive ||
              row.IsReadOnly != before.IsReadOnly || row.IsUpdate != before.IsUpdate ||
              row.IsSeenBy != before.IsSeenBy;
    }
    if (any) {
        StoreRows(area);
    }
    return any;
}

[[gnu::noinline]] bool TGroupWork::ChangeMarks(TArea& area, uint8_t set, uint8_t cleared,
                                               bool onlyWhereMarksChange, bool drop) {
    // What BuildRows, the change of the matching rows (or their removal) and StoreRows come to
    // when no row moves between active and passive and no read-only node stands among the
    // links: the links in order (each written short in its full form), the passive links as
    // they are, and each status list the rows that carry its mark in order, then its entries
    // that are no link.
    BeginLinks(area);
    const bool anyStatus = !area.ReadOnly.empty() || !area.Update.empty() || !area.SeenBy.empty();
    TMarkChange change{set, cleared, onlyWhereMarksChange, anyStatus, drop};
    BeginMarks(area, change);
    // A link stored as another word than it is shown as (a passive word kept short that joins
    // the chain of links) may mean another node after the edit.
    bool joined = false;
    if (!PutRowsInOnePass(area, change)) {
        change = TMarkChange{set, cleared, onlyWhereMarksChange, anyStatus, drop};
        BeginMarks(area, change);
        ReadForms(area, true);
        joined = PutRowsFromForms(area, change);
    }
    if (!change.Any) {
        return false;
    }
    if (anyStatus) {
        // Status entries of nodes that are no link have no row; they must not vanish unseen.
        // An entry is one when it is no link before the edit nor after it. Each link stored as
        // it was written or as its full form is read by the chain of links as the word before
        // it was: unless one joined them, the links mean after the edit what they meant before,
        // and are read again only then.
        const auto stray = [this](TNodeWord normal) {
            return (Marks.Get(normal) & (MarkOldLink | MarkNewLink)) == 0;
        };
        const bool strays = std::any_of(NormalReadOnly.begin(), NormalReadOnly.end(), stray) ||
                            std::any_of(NormalUpdate.begin(), NormalUpdate.end(), stray) ||
                            std::any_of(NormalSeenBy.begin(), NormalSeenBy.end(), stray);
        if (strays && joined) {
            // The links as the area is to hold them (ReadPrimary has read its primary address).
            ReadLinkForms(NewLinks.data(), NewLinks.size());
            for (const TFullForm& full : LinkForms) {
                Marks.Set(full.Normal, MarkNewLink);
            }
            // The passive links are as they were: marked already.
        }
        if (strays) {
            const auto keepStray = [&](const TNodeList& old, const TNodeList& normals,
                                       TNodeList& to) {
                for (size_t i = 0; i < old.size(); ++i) {
                    if (stray(normals[i])) {
                        to.push_back(old[i]);
                    }
                }
            };
            keepStray(area.ReadOnly, NormalReadOnly, NewReadOnly);
            keepStray(area.Update, NormalUpdate, NewUpdate);
            keepStray(area.SeenBy, NormalSeenBy, NewSeenBy);
        }
    }
    // Everything the area is to hold is made: the passive links change only where rows are
    // dropped.
    const std::array<const TNodeList*, 5> made = {&NewLinks, drop ? &NewPassive : nullptr,
                                                  &NewReadOnly, &NewUpdate, &NewSeenBy};
    if (CompareLists && SameLists(area, made)) {
        // The lists as they were: the area keeps the mark it had.
        if (area.Changed == 0) {
            return false;
        }
        area.Changed = 1;
        return true;
    }
    PutLists(area, made);
    return true;
}

bool TGroupWork::SameLists(const TArea& area, const std::array<const TNodeList*, 5>& made) {
    const TNodeList* const lists[] = {&area.Links, &area.Passive, &area.ReadOnly, &area.Update,
                                      &area.SeenBy};
    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i] != nullptr && !SameWords(*lists[i], *made[i])) {
            return false;
        }
    }
    return true;
}

void TGroupWork::BeginMarks(const TArea& area, const TMarkChange& change) {
    Marks.Clear();
    if (change.AnyStatus) {
        // The normal forms of the status entries (read against the primary address), kept
        // for the entries that turn out to be no link.
        const auto fromPrimary = [this](const TNodeList& list, TNodeList& normals, uint8_t mark) {
            normals.clear();
            for (TNodeWord w : list) {
                const TNodeWord normal = FromPrimary(w).Normal;
                normals.push_back(normal);
                Marks.Set(normal, mark);
            }
        };
        fromPrimary(area.ReadOnly, NormalReadOnly, MarkReadOnly);
        fromPrimary(area.Update, NormalUpdate, MarkUpdate);
        fromPrimary(area.SeenBy, NormalSeenBy, MarkSeenBy);
    }
    NewLinks.resize(area.Links.size());
    NewPassive.clear();
    NewReadOnly.clear();
    NewUpdate.clear();
    NewSeenBy.clear();
}

// A link shown as a short word that a passive link has the text of, and no other link, joins
// the chain as that word read against the primary address (StoreRows).
bool JoinsAsPassiveWord(const TArea& area, TNodeWord shown) {
    return ContainsNoCase(area.Passive, shown.view()) && !ContainsNoCase(area.Links, shown.view());
}

bool TGroupWork::PutRowsInOnePass(const TArea& area, TMarkChange& change) {
    const TNodeWord* words = area.Links.data();
    TNodeWord* newLinks = NewLinks.data();
    const bool passiveLinks = !area.Passive.empty();
    size_t kept = 0;
    const auto put = [&](size_t i, const TFullForm& full) __attribute__((always_inline)) {
        const TNodeWord shown = full.WrittenShort ? full.Word : words[i];
        if (full.WrittenShort && full.FullShort && passiveLinks &&
            JoinsAsPassiveWord(area, shown)) {
            return false; // its word is made by the cache, which the pass holds
        }
        if (PutRow(change, shown, full, shown)) {
            newLinks[kept++] = shown;
        }
        return true;
    };
    const size_t links = area.Links.size();
    TRef chain = Primary;
    if (!(Chained ? FullForms.VisitChain(chain, words, links, put)
                  : FullForms.VisitEachFrom(Primary, words, links, put))) {
        return false;
    }
    NewLinks.resize(kept);
    PutPassiveRows(area, change, nullptr);
    return true;
}

void TGroupWork::PutPassiveRows(const TArea& area, TMarkChange& change, const TFullForm* forms) {
    for (size_t i = 0; i < area.Passive.size(); ++i) {
        const TNodeWord passive = area.Passive[i];
        if (PutRow(change, passive, forms != nullptr ? forms[i] : FromPrimary(passive), passive) &&
            change.Drop) {
            NewPassive.push_back(passive);
        }
    }
}

bool TGroupWork::PutRowsFromForms(const TArea& area, TMarkChange& change) {
    bool joined = false;
    size_t kept = 0;
    for (size_t i = 0; i < area.Links.size(); ++i) {
        const TFullForm& full = LinkForms[i];
        const TNodeWord shown = full.WrittenShort ? full.Word : area.Links[i];
        TNodeWord stored = shown;
        if (full.WrittenShort && full.FullShort && JoinsAsPassiveWord(area, shown)) {
            stored = FromPrimary(shown).Word;
            joined = true;
        }
        if (PutRow(change, shown, full, stored)) {
            NewLinks[kept++] = stored;
        }
    }
    NewLinks.resize(kept);
    PutPassiveRows(area, change, PassiveForms.data());
    return joined;
}

// One group operation on one area: true when the area was changed.
bool ApplyTo(TGroupWork& work, TArea& area, const TGroupLinkParams& params, TNodeWord added) {
    switch (params.Op) {
    case TGroupLinkOp::Add:
        return work.Add(area, added, params.Items);
    case TGroupLinkOp::Delete:
        return work.Delete(area);
    case TGroupLinkOp::ChangeStatus:
        return work.ChangeStatus(area, params.Items, params.OnlyWhereMarksChange);
    }
    return false;
}

// The areas lie apart in memory: the loops over them fetch the next but one ahead, and the
// links of the next, whose record is at hand by then (the first ones, and the last, where the
// chain of links ends). Only the areas before end are looked at: those after it may be another
// thread's.
void FetchAhead(const std::vector<TArea*>& areas, size_t i, size_t end) {
    if (i + 2 < end) {
        __builtin_prefetch(areas[i + 2]);
        __builtin_prefetch(reinterpret_cast<const char*>(areas[i + 2]) + 64);
    }
    if (i + 1 < end && !areas[i + 1]->Links.empty()) {
        __builtin_prefetch(areas[i + 1]->Links.data());
        __builtin_prefetch(areas[i + 1]->Links.data() + 2);
        __builtin_prefetch(&areas[i + 1]->Links.back());
    }
}

// What a group operation may change in an area, kept before the area is worked on: where the
// work may have to be left half done, and where the lists after it are compared.
struct TAreaLists {
    static constexpr TNodeList TArea::*Members[] = {
        &TArea::Links, &TArea::Passive, &TArea::ReadOnly, &TArea::Update, &TArea::SeenBy};
    std::array<TNodeList, std::size(Members)> Lists;
    uint8_t Changed = 0;

    void Keep(const TArea& area) {
        for (size_t i = 0; i < Lists.size(); ++i) {
            Lists[i].assign((area.*Members[i]).begin(), (area.*Members[i]).end());
        }
        Changed = area.Changed;
    }
    // The area holds the lists kept.
    bool Same(const TArea& area) const {
        for (size_t i = 0; i < Lists.size(); ++i) {
            if (area.*Members[i] != Lists[i]) {
                return false;
            }
        }
        return true;
    }
    void PutBack(TArea& area) const {
        for (size_t i = 0; i < Lists.size(); ++i) {
            (area.*Members[i]).assign(Lists[i].begin(), Lists[i].end());
        }
        area.Changed = Changed;
    }
};

// ApplyTo on an area whose lists before stand in before, where they were kept to be compared
// (none where the operation compares them itself): an area left with the lists it had gets
// back its Changed mark.
bool ApplyKept(TGroupWork& work, TArea& area, const TGroupLinkParams& params, TNodeWord added,
               const TAreaLists* before) {
    if (!ApplyTo(work, area, params, added)) {
        return false;
    }
    if (before != nullptr && params.SameListsStayUnchanged && before->Changed == 0 &&
        before->Same(area)) {
        area.Changed = 0;
        return false;
    }
    return true;
}

// Below this many areas the operation runs on the caller's thread alone.
constexpr size_t ThreadsFrom = 4096;

// The mask the operation's words are matched with (none for an add).
std::string_view MaskOf(const TGroupLinkParams& params) {
    return params.Op == TGroupLinkOp::Add ? std::string_view() : std::string_view(params.Text);
}

// Whether the operation compares an area's lists itself where params ask for unchanged lists to
// leave the area unchanged (then no copy of them is kept).
bool ComparesLists(const TGroupLinkParams& params, const TNodeContext& ctx) {
    return params.SameListsStayUnchanged && TGroupWork::LeavesAreaOnFailure(params, ctx);
}

// Whether the operation edits the area of a row of the view: a deleted area shown among the
// changed ones is edited no more.
bool EditsArea(const TArea& area) {
    return area.Marked && !area.Deleted;
}

// The operation on every marked area of the view, spread over the threads: each area's outcome
// depends on that area alone, and each thread has its own TGroupWork. The threads take the rows
// of the view themselves, so that the caller reads no area record before they start, and each
// thread gives the areas of its rows their Orphan marks as UpdateOrphans would after the
// operation (orphans: CalculateOrphanedEchoes). The words are frozen meanwhile (no thread
// enters one), so that an area needing a word the table does not hold yet (a full form of a
// short word no other area has) is put back as it was and left to a second pass on this
// thread, which takes those areas in their order: the words are then entered in the order the
// operation on one thread would have entered them, and every handle is the same. Where the
// operation fails, every Orphan mark is put back as it was (UpdateOrphans does not run then).
// Returns how many areas were changed.
size_t ApplyOnThreads(const std::vector<TArea*>& view, const TNodeContext& ctx,
                      const TGroupLinkParams& params, TNodeWord added, bool orphans) {
    const std::string_view mask = MaskOf(params);
    enum : uint8_t { Untouched, Touched, Later };
    // Per row: its outcome, and the Orphan mark its area had where a thread may have set it.
    struct TRow {
        uint8_t Outcome = Untouched;
        bool OrphanKept = false;
        uint8_t Orphan = 0;
    };
    std::vector<TRow> rows(view.size());
    // An operation that leaves an area as it was when it fails, and compares its lists itself,
    // needs no copy of them.
    const bool leaves = TGroupWork::LeavesAreaOnFailure(params, ctx);
    const bool compareLists = ComparesLists(params, ctx);
    const auto orphan = [orphans](TArea& area, TRow& row) {
        if (orphans) {
            row.Orphan = area.Orphan;
            row.OrphanKept = true;
            UpdateOrphan(area);
        }
    };
    try {
        {
            const TFrozenNodeWords frozen;
            ParallelRanges(view.size(), ThreadsFrom / 4, [&](size_t begin, size_t end) {
                std::unique_ptr<TGroupWork> work; // at the range's first area to edit
                TAreaLists before;
                size_t edited = 0;
                size_t later = 0;
                bool restLater = false;
                for (size_t i = begin; i < end; ++i) {
                    FetchAhead(view, i, end);
                    TArea& area = *view[i];
                    TRow& row = rows[i];
                    if (!EditsArea(area)) {
                        orphan(area, row);
                        continue;
                    }
                    if (restLater) {
                        row.Outcome = Later;
                        continue;
                    }
                    if (!work) {
                        work = std::make_unique<TGroupWork>(ctx, mask, compareLists);
                    }
                    ++edited;
                    if (!leaves) {
                        before.Keep(area);
                    }
                    try {
                        row.Outcome =
                            ApplyKept(*work, area, params, added, leaves ? nullptr : &before)
                                ? Touched
                                : Untouched;
                        orphan(area, row);
                    } catch (const std::exception&) {
                        // A word to be entered (or any other failure, which the second pass
                        // meets again where the operation on one thread would): the area as
                        // it was.
                        if (!leaves) {
                            before.PutBack(area);
                        }
                        row.Outcome = Later;
                        ++later;
                    }
                    // Most areas need words of their own: the rest go to the second pass at
                    // once rather than be worked on twice.
                    restLater = later > 64 && later * 4 > edited;
                }
            });
        }
        size_t touched = 0;
        std::unique_ptr<TGroupWork> work;
        TAreaLists before;
        for (size_t i = 0; i < view.size(); ++i) {
            TRow& row = rows[i];
            if (row.Outcome == Later) {
                TArea& area = *view[i];
                if (!work) {
                    work = std::make_unique<TGroupWork>(ctx, mask, compareLists);
                }
                if (!leaves) {
                    before.Keep(area);
                }
                row.Outcome = ApplyKept(*work, area, params, added, leaves ? nullptr : &before)
                                  ? Touched
                                  : Untouched;
                orphan(area, row);
            }
            touched += row.Outcome == Touched ? 1 : 0;
        }
        return touched;
    } catch (...) {
        for (size_t i = 0; i < view.size(); ++i) {
            if (rows[i].OrphanKept) {
                view[i]->Orphan = rows[i].Orphan;
            }
        }
        throw;
    }
}

} // namespace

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
    const TNodeWord added = params.Op == TGroupLinkOp::Add ? TNodeWord(params.Text) : TNodeWord();
    // Many areas to edit are worked on by several threads, which take the rows of the view
    // themselves and make every area's Orphan mark where they read its row. Whether there are
    // that many is known from the first rows where most are marked.
    bool onThreads = false;
    if (WorkThreads() > 1 && d.ViewList.size() >= ThreadsFrom) {
        size_t marked = 0;
        for (const TArea* area : d.ViewList) {
            if (EditsArea(*area) && ++marked == ThreadsFrom) {
                onThreads = true;
                break;
            }
        }
    }
    std::vector<TArea*> areas;
    if (!onThreads) {
        for (TArea* area : d.ViewList) {
            if (EditsArea(*area)) {
                areas.push_back(area);
            }
        }
    }
    try {
        if (onThreads) {
            result.Touched = ApplyOnThreads(d.ViewList, ctx, params, added,
                                            settings.Config.CalculateOrphanedEchoes);
        } else {
            // Where the operation compares the lists itself, none is kept.
            const bool compareLists = ComparesLists(params, ctx);
            const bool keep = params.SameListsStayUnchanged && !compareLists;
            TGroupWork work(ctx, MaskOf(params), compareLists);
            TAreaLists before;
            for (size_t i = 0; i < areas.size(); ++i) {
                FetchAhead(areas, i, areas.size());
                if (keep) {
                    before.Keep(*areas[i]);
                }
                result.Touched +=
                    ApplyKept(work, *areas[i], params, added, keep ? &before : nullptr) ? 1 : 0;
            }
        }
    } catch (...) {
        // Areas changed before a failure are changed: a save begun before must not be taken
        // as done for them.
        NoteAreasEdited(d);
        throw;
    }
    if (result.Touched > 0) {
        NoteAreasEdited(d);
    }
    if (!onThreads) {
        UpdateOrphans(d, settings);
    }
    return result;
}
