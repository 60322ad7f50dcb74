// The selection mask: testing areas against the criteria of a TMask and changing their marks.
#pragma once

#include "areas/datas.h"
#include "areas/nodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The actions of the mask dialog, in the order of its radio group.
enum class TMaskAction : uint8_t { Mark = 0, Unmark = 1, Invert = 2, And = 3, Xor = 4 };

// Operator codes of TCountMask::Op.
inline constexpr int32_t OpEqual = 0;
inline constexpr int32_t OpLess = -1;
inline constexpr int32_t OpGreater = 1;
inline constexpr int32_t OpNotEqual = 255;

// True when number compares with value by op; any op other than the four codes fails.
bool CountHolds(int32_t number, int32_t value, int32_t op);

// True when area meets every enabled criterion of mask (a mask with none enabled meets all).
// With full (the area's node lists in full form), a "Find" criterion also matches a node by
// its meaning: a link written "11" after 2:5020/10 is found as 2:5020/11.
bool MaskMatches(const TMask& mask, const TArea& area, const TFullLists* full = nullptr);

// Tests every area of ViewList against mask and changes its Marked by action. Nothing but
// Marked changes; areas that are not rows are neither tested nor changed. With nodes, node
// words are also matched in full form (see MaskMatches).
void ApplyMask(Datas& d, const TMask& mask, TMaskAction action,
               const TNodeContext* nodes = nullptr);

// The operator code of an operator combo text: "Equal", "Less", "Greater", "Not Equal"
// (exact); none for any other text.
std::optional<int32_t> OperatorCode(std::string_view text);

// The area type of a type combo text: "Echo", "Mail", "Bad", "Dupes" (exact); none otherwise.
std::optional<uint8_t> MaskTypeCode(std::string_view text);

// The action of an action text: "Mark", "Unmark", "Invert", "AND", "XOR" (exact); none
// otherwise.
std::optional<TMaskAction> MaskActionCode(std::string_view text);

// The value of a count criterion's number field: the text as a signed 32-bit decimal integer;
// -1 for any other text, the empty one included.
int32_t MaskNumber(std::string_view text);

// Enabled criteria, for building a mask in code.
inline TStringMask TextCriterion(std::string text) {
    return TStringMask{1, std::move(text)};
}
inline TTypeMask TypeCriterion(uint8_t areaType) {
    return TTypeMask{1, areaType};
}
inline TCountMask CountCriterion(int32_t op, int32_t value) {
    return TCountMask{1, value, op};
}
inline TFlagMask FlagCriterion(bool on) {
    return TFlagMask{1, static_cast<uint8_t>(on ? 1 : 0)};
}
