// Links of areas as rows (one link with its four marks), and the group links operation that
// adds, deletes or re-marks a link or link mask in every marked area.
#pragma once

#include "areas/datas.h"
#include "areas/nodes.h"
#include "edits/flags.h" // TEditResult

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

// One link of one area with its four marks.
struct TLinks {
    std::string Link; // the address: as it stands in Links or Passive, a short word in full form
    bool IsPassive = false;
    bool IsReadOnly = false;
    bool IsUpdate = false;
    bool IsSeenBy = false;
};

using TLinkRows = std::vector<TLinks>;

// True when list holds text as a whole string, letter case ignored.
bool ContainsNoCase(const TStringList& list, std::string_view text);
bool ContainsNoCase(const TNodeList& list, std::string_view text);

// Appends address to list unless list already holds it (letter case ignored).
void AddIfMissing(TStringList& list, const std::string& address);

// rows := the area's active links in order, then its passive links (IsPassive set); each row's
// read-only, update and seen-by marks tell whether its address stands in ReadOnly, Update and
// SeenBy. A link written short gets its row in full form (what it means where it stands, see
// areas/nodes.h), so that the rows mean the same in any order; a passive link keeps its text
// unless it is a ParmaTosser "-y" word. Addresses are compared by meaning (letter case
// ignored, point 0 the same as no point).
void BuildLinkRows(const TArea& area, TLinkRows& rows, const TNodeContext& ctx);

// Rebuilds the five link lists of area from rows, in row order, and sets Changed. An entry of
// ReadOnly, Update or SeenBy whose address stood in neither Links nor Passive has no row; it is
// kept as written (after the entries built from the rows) unless a row now carries its address,
// in which case that row's mark decides. A passive link kept short that a row makes active is
// stored in full form, as read against the primary address.
void StoreLinkRows(TArea& area, const TLinkRows& rows, const TNodeContext& ctx);

// The nodes of the area's ReadOnly, Update and SeenBy lists that are neither a link nor a
// passive link of it: no row carries them, and StoreLinkRows keeps them as written. One entry
// per address (first written form, in the order the lists name them: ReadOnly, then Update,
// then SeenBy) with its three marks; IsPassive is never set. To see what a store of rows would
// keep, call it on a copy of the area after StoreLinkRows.
TLinkRows StrayStatusNodes(const TArea& area, const TNodeContext& ctx);

// The group links operations, in the order of the dialog's list.
enum class TGroupLinkOp : uint8_t { Add = 0, Delete = 1, ChangeStatus = 2 };

// A three-state check item: Checked sets, Unchecked clears, Grayed leaves alone.
enum class TCheckState : uint8_t { Unchecked, Grayed, Checked };

// What the group links dialog holds: the operation, the link or mask, and the four items in
// the order Passive, Read Only, Update, Add Seenby.
struct TGroupLinkParams {
    TGroupLinkOp Op = TGroupLinkOp::Add;
    std::string Text = "*";
    std::array<TCheckState, 4> Items{TCheckState::Grayed, TCheckState::Grayed, TCheckState::Grayed,
                                     TCheckState::Grayed};
    // Re-marking changes only the areas whose marks it changes (the batch tool); off, every
    // area with a matching link is stored and marked changed, as the dialog does.
    bool OnlyWhereMarksChange = false;
    // An area whose five lists come out as they were keeps the Changed mark it had and is not
    // counted (the batch tool); off, every area the operation stores is marked changed, as the
    // dialog does.
    bool SameListsStayUnchanged = false;
};

inline constexpr size_t ItemPassive = 0;
inline constexpr size_t ItemReadOnly = 1;
inline constexpr size_t ItemUpdate = 2;
inline constexpr size_t ItemSeenBy = 3;

// The operations on one area. Add: adds the address (taken literally) unless the area already
// has it as a link, active or passive: to Passive when the Passive item is checked, else to
// Links, and to each status list whose item is checked. Addresses are compared by meaning, the
// area's words with the meaning they have where they stand and the address with the one it
// gets where it is added; before the area is changed its short node words are stored in full
// form. Delete: removes every link (active or passive) whose address matches the mask
// (wildcard, case ignored; a link written short matches by its full form) together with its
// marks; the remaining links are stored in full form where they were written short. Change
// status: sets, clears or leaves the four marks of every link matching the mask (as Delete
// matches) by the items; an area counts as changed when any link matched, even with all
// items grayed, or with OnlyWhereMarksChange only when a mark of a matching link changed (else
// it is left as it is).
// Runs the operation on every marked area of ViewList but a deleted one, in order, then
// recomputes the orphan
// marks. An empty text is refused with "You must enter link or link mask" and changes nothing.
// Touched counts the areas the operation changed.
TEditResult ApplyGroupLinks(Datas& d, const TSettings& settings, const TGroupLinkParams& params);
