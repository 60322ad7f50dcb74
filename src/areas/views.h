// Which areas are rows and which are marked: the show commands, the mark commands, the
// counters with their statistics text, and the quick search by name.
//
// Rows are ViewList indexes (grid row r shows index r - 1). Every function is safe on an empty
// ViewList. None of them sorts or refreshes: the caller refreshes the grid afterwards.
#pragma once

#include "areas/datas.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// ViewList := every area of AreaList, in AreaList order.
void ShowAll(Datas& d);

// ViewList := the marked areas of AreaList, in AreaList order. False, with ViewList left as it
// was, when no area of AreaList is marked (the caller shows "No Areas selected.").
bool ShowMarked(Datas& d);

// ViewList := the changed areas of AreaList, in AreaList order, then the deleted areas not
// saved yet. False, with ViewList left as it was, when there is none (the caller shows
// "No Areas changed.").
bool ShowChanged(Datas& d);

// Marks, unmarks or flips every area of ViewList; areas that are not rows are untouched.
void MarkAll(Datas& d);
void UnmarkAll(Datas& d);
void InvertAll(Datas& d);

// Flips the mark of row index and keeps AreaCounters.SelectedCount in step without a recount.
// False (nothing changed) when index is not a row.
bool ToggleMark(Datas& d, size_t index);

// The nearest marked row above / below current; none when there is none (or current is not a
// row).
std::optional<size_t> PrevMarked(const Datas& d, size_t current);
std::optional<size_t> NextMarked(const Datas& d, size_t current);

// Recounts the five counters over ViewList.
void CountAreas(Datas& d);

// The statistics panel's six lines joined with "\n", the first one empty.
std::string StatisticsText(const TAreaCounters& counters);

// Quick search modes.
inline constexpr uint8_t QuickSearchContains = 0;
inline constexpr uint8_t QuickSearchStartsWith = 1; // the initial mode

// The row the quick search moves to, or none (nothing moves). An empty text gives the first row.
// Otherwise a to z of text are upper-cased and names are compared byte for byte, as stored:
// mode 1 a name must start with the text, mode 0 (any other value counts as 1) contain it.
// direction 0 searches from the first row down, -1 from the row above current up, +1 from the
// row below current down; any other direction, or a current that is not a row with -1 / +1,
// finds nothing.
std::optional<size_t> QuickFind(const Datas& d, std::string_view text, int direction,
                                size_t current, uint8_t mode);
