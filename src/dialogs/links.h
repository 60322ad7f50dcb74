// Links of areas as rows (one link with its four marks), and the group links operation that
// adds, deletes or re-marks a link or link mask in every marked area.
#pragma once

#include "areas/datas.h"
#include "dialogs/flags.h" // TEditResult

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

// One link of one area with its four marks.
struct TLinks {
    std::string Link; // the address as it stands in Links or Passive
    bool IsPassive = false;
    bool IsReadOnly = false;
    bool IsUpdate = false;
    bool IsSeenBy = false;
};

using TLinkRows = std::vector<TLinks>;

// True when list holds text as a whole string, letter case ignored.
bool ContainsNoCase(const TStringList& list, std::string_view text);

// Appends address to list unless list already holds it (letter case ignored).
void AddIfMissing(TStringList& list, const std::string& address);

// rows := the area's active links in order, then its passive links (IsPassive set); each row's
// read-only, update and seen-by marks tell whether its address stands in ReadOnly, Update and
// SeenBy (letter case ignored).
void BuildLinkRows(const TArea& area, TLinkRows& rows);

// Rebuilds the five link lists of area from rows, in row order, and sets Changed. An entry of
// ReadOnly, Update or SeenBy whose address stood in neither Links nor Passive has no row; it is
// kept (after the entries built from the rows) unless a row now carries its address, in which
// case that row's mark decides.
void StoreLinkRows(TArea& area, const TLinkRows& rows);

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
};

inline constexpr size_t ItemPassive = 0;
inline constexpr size_t ItemReadOnly = 1;
inline constexpr size_t ItemUpdate = 2;
inline constexpr size_t ItemSeenBy = 3;

// Adds the address (taken literally) to area unless it already stands in Links or Passive:
// to Passive when the Passive item is checked, else to Links, and to each status list whose item
// is checked. True (and Changed set) when the area was changed.
bool AddGroupLink(TArea& area, const std::string& address, const std::array<TCheckState, 4>& items);

// Removes every link (active or passive) whose address matches mask (wildcard, case ignored)
// together with its marks. rows is scratch space. True (and Changed set) when any was removed.
bool DeleteGroupLinks(TArea& area, const std::string& mask, TLinkRows& rows);

// Sets, clears or leaves the four marks of every link matching mask by items. rows is scratch
// space. True (and Changed set) when any link matched, even with all items grayed.
bool ChangeGroupLinkStatus(TArea& area, const std::string& mask,
                           const std::array<TCheckState, 4>& items, TLinkRows& rows);

// Runs the operation on every marked area of ViewList, in order, then recomputes the orphan
// marks. An empty text is refused with "You must enter link or link mask" and changes nothing.
// Touched counts the areas the operation changed.
TEditResult ApplyGroupLinks(Datas& d, const TSettings& settings, const TGroupLinkParams& params);
