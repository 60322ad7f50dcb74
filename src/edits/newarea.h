// New areas and deleted areas: what the operator asks for is checked against what both readers
// can read back and against the areas there are, before anything changes. A new area is
// appended to the end of its file of the Squish set (and its SqaFix statement to the SqaFix
// configuration) by the next save; a deleted area's statements are left out by it.
#pragma once

#include "areas/datas.h"
#include "edits/flags.h" // TEditResult

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct TSettings;
class TCodePages;

// The names of the files of the Squish configuration set, in reading order, as its reader and
// writer name them (the main configuration first). Throws TIoError when a file cannot be read.
std::vector<std::string> SquishSetFiles(const TSettings& settings);

// What the operator gives for a new area. Texts are in the OEM code page, Desc in the ANSI page.
struct TNewAreaParams {
    uint8_t AreaType = atEchoArea;
    std::string Tag;         // upper-cased (a to z) when taken
    std::string Path;        // the message base
    std::string OptionWords; // Squish option words as in a statement ("-$ -$m500 -h")
    std::string Aka;         // the area's address; empty: the main address (or "-p" of the words)
    TStringList Links;       // full addresses
    std::string Group;       // SqaFix group (or "-$g" in ParmaTosser mode)
    std::string Desc;        // description, without double quotes (they are added)
    std::string File;        // file of the Squish set; empty: the main configuration
};

// Checks new areas against the table and against each other: a tag that exists (letter case
// ignored, as the area manager compares tags), a tag, path, option word or group the readers
// could not read back, a path another area uses, a link that is not a full address, a group or
// description that would be written nowhere. Build it once for a batch of new areas.
class TNewAreaChecker {
public:
    // setFiles: SquishSetFiles of the configuration (the file names a new area may go to).
    TNewAreaChecker(const Datas& d, const TSettings& settings, std::vector<std::string> setFiles);

    // Empty when p can be added, area then holding the new record's values (Changed set, to be
    // appended); otherwise the reason, and area is left in no particular state.
    std::string Check(const TNewAreaParams& p, TArea& area) const;
    // The tag and path of an area about to be added count as taken for the next checks.
    void Take(const TArea& area);
    // The file of the set that file names (the set's own name for it), or empty when it names
    // none; an empty file names the main configuration.
    std::string SetFileOf(const std::string& file) const;

    const std::vector<std::string>& SetFiles() const { return Files; }

private:
    std::string CheckOptionWords(const TNewAreaParams& p, TArea& area) const;
    std::string CheckAddress(const std::string& address, const char* what) const;

    const Datas& D;
    const TSettings& Settings;
    std::shared_ptr<const TCodePages> Pages;
    std::vector<std::string> Files;
    std::unordered_set<std::string> Tags;  // upper-cased
    std::unordered_set<std::string> Paths; // PathKey
};

// The form in which two message base paths are compared: "\" and "/" alike, doubled and
// trailing separators and a leading "./" dropped, letter case of a to z ignored.
std::string PathKey(std::string_view path);

// The outcome of adding areas: Error empty on success, Area the new record.
struct TAddAreaResult {
    std::string Error;
    TArea* Area = nullptr;
};

// Adds one new area: checked as TNewAreaChecker checks it, then NewArea appends it to AreaList
// (and ViewList) with Changed set. Nothing changes when it is refused.
TAddAreaResult AddNewArea(Datas& d, const TSettings& settings, const TNewAreaParams& p,
                          const std::vector<std::string>& setFiles);
// The same for an area the checker has passed (area as Check filled it).
TArea* AppendCheckedArea(Datas& d, TArea&& area);

// Why the areas cannot be deleted, or empty: deleting them must not leave two statements of
// one tag next to each other, which the tosser would read as one area, nor, with a SqaFix
// configuration in use, pass the SqaFix statement of the first area of a tag to another area
// of that tag.
std::string CheckDeleteAreas(const Datas& d, const TSettings& settings,
                             const std::vector<const TArea*>& areas);

// Deletes the areas (already deleted ones are skipped): each leaves AreaList and ViewList and
// goes to d.DeletedAreas, as it was, to be left out of both configurations by the next save;
// a new area that no save has written yet is simply dropped. The message bases on disk are
// not touched. Refused with Error (nothing changed) as CheckDeleteAreas says. Touched counts
// the areas deleted.
TEditResult DeleteAreas(Datas& d, const TSettings& settings, const std::vector<TArea*>& areas);

// The areas of AreaList whose tag is tag (letter case ignored).
std::vector<TArea*> AreasOfTag(Datas& d, std::string_view tag);
