// Column tags, view and sort schemes with their files, the comparison of areas along the sort
// order, and the text of a grid cell.
#pragma once

#include "areas/datas.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

// The 21 column tag codes; 0 is "no tag".
enum TTagCode : uint8_t {
    tcNone = 0,
    tcName = 1,
    tcType,
    tcAka,
    tcLinks,
    tcReadOnly,
    tcSeenBy,
    tcUpdate,
    tcPassThru,
    tcStripPvt,
    tcHideMsgs,
    tcKeepMsgs,
    tcKeepDays,
    tcSkipMsgs,
    tcGroup,
    tcAccess,
    tcVisible,
    tcRescan,
    tcOrphan,
    tcSelected,
    tcPassive,
    tcDesc
};

inline constexpr int TagCount = 21;

// Tag texts in code order: the text of code c is at position c - 1.
inline constexpr std::array<const char*, TagCount> TagTexts{
    "Name",         "Type",          "AKA",       "Links",     "R/O Nodes", "SeenBy Nodes",
    "Update Nodes", "Pass-Thru",     "Strip Pvt", "Hide Msgs", "Keep Msgs", "Keep Days",
    "Skip Msgs",    "Group",         "Access",    "Visible",   "Rescan",    "Orphan",
    "Selected",     "Passive Nodes", "Desc"};

// Column heads in code order: the entry of code c is at position c - 1 and its Tag is c.
inline constexpr std::array<TGridHead, TagCount> GridHeads{{
    {"Name", 1, 230},  {"Type", 2, 50},  {"AKA", 3, 105},  {"Links", 4, 40}, {"RO", 5, 40},
    {"SB", 6, 40},     {"Upd", 7, 40},   {"PT", 8, 28},    {"SP", 9, 28},    {"H", 10, 28},
    {"Msgs", 11, 40},  {"Days", 12, 40}, {"Skip", 13, 40}, {"Grp", 14, 40},  {"Acs", 15, 40},
    {"Vis", 16, 28},   {"Rsc", 17, 28},  {"Orp", 18, 28},  {"Sel", 19, 28},  {"Psv", 20, 40},
    {"Desc", 21, 300},
}};

inline constexpr const char* SortSchemeFileName = "SortOrd.ini";
inline constexpr const char* ViewSchemeFileName = "DrawOrd.ini";

enum class TSchemeKind { Sort, View };

// True for a code of 1 to 21.
inline bool IsTagCode(int code) {
    return code >= 1 && code <= TagCount;
}

// The tag text of a code; empty for 0 and any code outside 1 to 21.
std::string_view TagText(int code);

// The code whose tag text equals text exactly (case significant, no trimming); 0 for none.
uint8_t TagCode(std::string_view text);

// The GridHeads entry of a code, or nullptr for 0 and any code outside 1 to 21.
const TGridHead* GridHead(int code);

// "Mail", "Echo", "Bad" or "Dupe" for the four area types; empty for any other value.
std::string_view AreaTypeText(uint8_t areaType);

// The view order used when a view scheme file gives none: Name, Type, AKA, Links, Group, Desc.
TStringList BuiltInViewOrder();

// Fills scheme from a scheme file: DefaultName, Schemes and Order (the tags of the default
// scheme, the first whose name equals DefaultName without regard to case; the first scheme of
// the file when no header marks a default; empty when the file has no scheme); Unsaved becomes
// false.
// Codes is left alone (see BuildTagCodes). A tag line before the first header belongs to no
// scheme: it is skipped and reported in the returned notices. Throws TIoError naming the file
// when it cannot be read ("not found" for a missing one).
std::vector<TNotice> LoadSchemeFile(TScheme& scheme, const std::string& fileName);

// Replaces scheme.Codes by the codes of tags, one per entry, 0 for a text that is no tag.
void BuildTagCodes(TScheme& scheme, const TStringList& tags);

// Start-up: loads both scheme files and builds their codes. The view order in force always has
// a column that shows something: when the view file's default scheme holds no known tag (or
// the file has no scheme), the built-in view order is taken, with a notice. Returns the notices
// of both files. A missing file throws TIoError with its full path and a reason that says what
// the file is, the folder it was looked for in and how to get one.
std::vector<TNotice> LoadStartupSchemes(Datas& d, const std::string& sortFile = SortSchemeFileName,
                                        const std::string& viewFile = ViewSchemeFileName);

// Compares a and b along codes: -1 when a sorts first, 0 when equal, +1 when b sorts first.
// Codes of 0 or outside 1 to 21 compare equal.
int CompareAreas(const std::vector<uint8_t>& codes, const TArea& a, const TArea& b);

// The same along d.SortScheme.Codes.
int CompareAreas(const Datas& d, const TArea& a, const TArea& b);

// Sorts d.ViewList along d.SortScheme.Codes; leaves it alone when Codes is empty. Areas that
// compare equal keep their AreaList order, so the rows never change order from one refresh to
// the next.
void SortViewList(Datas& d);

// True when a scheme of this name is read back from its file under the same name: the name
// holds no double quote (the header's quotes cannot be escaped) and no line break.
bool SchemeNameWritable(std::string_view name);

// The bytes of a scheme file holding scheme.Schemes in order (CR LF line ends): each scheme as
// a header line, its tag texts and an empty line; the header of the scheme whose name equals
// DefaultName (exactly) carries " Default".
std::string SchemeFileText(const TScheme& scheme);

// Writes SchemeFileText(scheme) to fileName through a temporary file in the same folder that is
// renamed over the old file once complete, so a failure leaves the old file as it was. A file
// reached through a symbolic link is written at the link's target. Throws TIoError.
void SaveSchemeFile(const TScheme& scheme, const std::string& fileName);

// The scheme file written on the first run when a scheme file is missing.
std::string DefaultSchemeFileText(TSchemeKind kind);

// The first run: writes fileName with DefaultSchemeFileText(kind) when nothing of that name
// exists, never touching a file that does (it is created exclusively). A write that fails
// removes the part written and throws TIoError.
void CreateSchemeFileIfMissing(const std::string& fileName, TSchemeKind kind);

// The text of the grid cell of area under code; "%+" and "%-" stand for a check mark and a
// cross. With ConvertDefaultAreaFlags, Access, Visible and Rescan show d.DefaultFlags where the
// area gives no value of its own (0). Empty for code 0 and any code outside 1 to 21.
std::string GridCellText(const Datas& d, const TSettings& settings, const TArea& area,
                         uint8_t code);

// The cell's text where it is a text the area holds as it stands (tag, address, group,
// description): a view of it, without a copy. Nothing for a cell made from a value.
std::optional<std::string_view> GridCellHeldText(const TArea& area, uint8_t code);
