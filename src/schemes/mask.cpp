/*
 * Decides which areas meet a set of criteria and turns the result into changes of their marks.
 * MaskMatches joins small tests, one per criterion, each of which holds at once when its criterion
 * is not enabled, so only enabled ones narrow the result. ApplyMask runs it over the rows of
 * ViewList and lets the action combine the result with the present mark. The functions at the end
 * turn dialog texts into the codes and numbers that a TMask holds.
 */
#include "schemes/mask.h"

#include "platform/numbers.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <climits>

namespace {

// The value's text is looked at only for a criterion given: a shared text (an address, a
// group) is not fetched from the table of words for a criterion that holds anyway.
template <typename TText>
bool TextHolds(const TStringMask& c, const TText& value, bool ignoreCase) {
    return !c.Enabled || WildcardMatch(static_cast<const std::string&>(value), c.Text, ignoreCase);
}

// Some entry of the list matches, case ignored; an empty list never does. An entry of the
// full-form list (when given) matches as well.
bool FindHolds(const TStringMask& c, const TNodeList& list, const TStringList* fullList) {
    // The list entry is the text and the criterion is the mask, so wildcards count in c.Text only;
    // a "*" in an entry is an ordinary character.
    auto matches = [&](const std::string& entry) { return WildcardMatch(entry, c.Text, true); };
    return !c.Enabled || std::any_of(list.begin(), list.end(), matches) ||
           (fullList != nullptr && std::any_of(fullList->begin(), fullList->end(), matches));
}

int32_t ListCount(const TNodeList& list) {
    // The size is compared as size_t before the cast, so a count past INT32_MAX stops there
    // instead of turning negative.
    return list.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX
                                                        : static_cast<int32_t>(list.size());
}

bool CountCriterionHolds(const TCountMask& c, int32_t number) {
    return !c.Enabled || CountHolds(number, c.Value, c.Op);
}

bool FlagHolds(const TFlagMask& c, uint8_t flag) {
    // Both sides are reduced to true or false first, so a flag stored as 2 agrees with an On of 1.
    return !c.Enabled || (flag != 0) == (c.On != 0);
}

// Visible and Rescan: On matches only 1, Off only -1; 0 (not given) matches neither.
bool ThreeStateHolds(const TFlagMask& c, int32_t value) {
    return !c.Enabled || value == (c.On ? 1 : -1);
}

} // namespace

bool CountHolds(int32_t number, int32_t value, int32_t op) {
    switch (op) {
    case OpEqual:
        return number == value;
    case OpLess:
        return number < value;
    case OpGreater:
        return number > value;
    case OpNotEqual:
        return number != value;
    default:
        // An unknown op thus makes an enabled count criterion fail for every area.
        return false;
    }
}

bool MaskMatches(const TMask& m, const TArea& a, const TFullLists* full) {
    // The chain stops at the first criterion that fails. Group is the one text compared with
    // regard to letter case.
    return TextHolds(m.NameMask, a.Name, true) &&
           (!m.TypeMask.Enabled || a.AreaType == m.TypeMask.Value) &&
           TextHolds(m.AkaMask, a.Flags.Aka, true) && TextHolds(m.GroupMask, a.Group, false) &&
           TextHolds(m.DescMask, a.Desc, true) &&
           CountCriterionHolds(m.LinksCount, ListCount(a.Links)) &&
           FindHolds(m.LinksFind, a.Links, full ? &full->Links : nullptr) &&
           CountCriterionHolds(m.ReadOnlyCount, ListCount(a.ReadOnly)) &&
           FindHolds(m.ReadOnlyFind, a.ReadOnly, full ? &full->ReadOnly : nullptr) &&
           CountCriterionHolds(m.SeenByCount, ListCount(a.SeenBy)) &&
           FindHolds(m.SeenByFind, a.SeenBy, full ? &full->SeenBy : nullptr) &&
           CountCriterionHolds(m.UpdateCount, ListCount(a.Update)) &&
           FindHolds(m.UpdateFind, a.Update, full ? &full->Update : nullptr) &&
           CountCriterionHolds(m.PassiveCount, ListCount(a.Passive)) &&
           FindHolds(m.PassiveFind, a.Passive, full ? &full->Passive : nullptr) &&
           FlagHolds(m.PassThruMask, a.Flags.PassThru) &&
           FlagHolds(m.HideMsgsMask, a.Flags.HideMsgs) &&
           FlagHolds(m.StripPvtMask, a.Flags.StripPvt) &&
           ThreeStateHolds(m.VisibleMask, a.Visible) && ThreeStateHolds(m.RescanMask, a.Rescan) &&
           FlagHolds(m.OrphanMask, a.Orphan) &&
           CountCriterionHolds(m.KeepMsgsMask, a.Flags.KeepMsgs) &&
           CountCriterionHolds(m.KeepDaysMask, a.Flags.KeepDays) &&
           CountCriterionHolds(m.SkipMsgsMask, a.Flags.SkipMsgs) &&
           CountCriterionHolds(m.AccessLevelMask, a.AccessLevel);
}

void ApplyMask(Datas& d, const TMask& mask, TMaskAction action, const TNodeContext* nodes) {
    // Full-form lists are built only when some Find criterion will look at them, as the other
    // criteria never read them.
    const bool findsNodes = mask.LinksFind.Enabled || mask.ReadOnlyFind.Enabled ||
                            mask.SeenByFind.Enabled || mask.UpdateFind.Enabled ||
                            mask.PassiveFind.Enabled;
    for (TArea* area : d.ViewList) {
        // Starts empty for each area, so no node words carry over from the row before.
        TFullLists full;
        if (nodes != nullptr && findsNodes) {
            full = FullLists(*area, *nodes);
        }
        const bool match =
            MaskMatches(mask, *area, nodes != nullptr && findsNodes ? &full : nullptr);
        switch (action) {
        case TMaskAction::Mark:
            if (match) {
                area->Marked = 1;
            }
            break;
        case TMaskAction::Unmark:
            if (match) {
                area->Marked = 0;
            }
            break;
        case TMaskAction::Invert:
        // Both actions come to the same: a match flips the mark, 1 to 0 and 0 to 1, and other rows
        // keep theirs.
        case TMaskAction::Xor:
            if (match) {
                area->Marked = area->Marked ? 0 : 1;
            }
            break;
        case TMaskAction::And:
            // A mark survives only where the area matches as well; this action never sets one, so
            // an unmarked match stays unmarked.
            if (!match) {
                area->Marked = 0;
            }
            break;
        }
    }
}

std::optional<int32_t> OperatorCode(std::string_view text) {
    if (text == "Equal") {
        return OpEqual;
    }
    if (text == "Less") {
        return OpLess;
    }
    if (text == "Greater") {
        return OpGreater;
    }
    if (text == "Not Equal") {
        return OpNotEqual;
    }
    return std::nullopt;
}

std::optional<uint8_t> MaskTypeCode(std::string_view text) {
    if (text == "Echo") {
        return static_cast<uint8_t>(atEchoArea);
    }
    if (text == "Mail") {
        return static_cast<uint8_t>(atNetArea);
    }
    if (text == "Bad") {
        return static_cast<uint8_t>(atBadArea);
    }
    // The text is "Dupes" here, while AreaTypeText writes "Dupe" for the same type.
    if (text == "Dupes") {
        return static_cast<uint8_t>(atDupeArea);
    }
    return std::nullopt;
}

std::optional<TMaskAction> MaskActionCode(std::string_view text) {
    static constexpr std::pair<std::string_view, TMaskAction> actions[] = {
        {"Mark", TMaskAction::Mark},
        {"Unmark", TMaskAction::Unmark},
        {"Invert", TMaskAction::Invert},
        {"AND", TMaskAction::And},
        {"XOR", TMaskAction::Xor}};
    for (const auto& [name, action] : actions) {
        if (text == name) {
            return action;
        }
    }
    return std::nullopt;
}

int32_t MaskNumber(std::string_view text) {
    int32_t value = -1;
    // A typed "-1" gives the same result as a text that is no number, so callers cannot tell the
    // two apart.
    return StrToInt32(text, value) ? value : -1;
}
