// Echolists (.NA files: one echo a line, its tag and its description) and their import: a new
// area for every tag of the list that has none yet, its path made from a template.
#pragma once

#include "areas/datas.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

// One echo of a list.
struct TEchoListEntry {
    std::string Tag;  // as written (OEM code page)
    std::string Desc; // the rest of the line, blanks around it dropped (OEM code page)
    int Line = 0;
};

struct TEchoList {
    std::string FileName;
    std::vector<TEchoListEntry> Entries;
};

// The echoes of a list's text: empty lines, and lines whose first character after blanks is
// ';', are no echoes. Lines may end in CR LF, LF or CR.
TEchoList ParseEchoList(std::string_view text, const std::string& fileName);
// The same, read from a file. Throws TIoError when it cannot be read.
TEchoList ReadEchoList(const std::string& fileName);

// The tag as a file name: a to z in lower case, every character a file name cannot hold on the
// systems the tosser runs on (control characters, blank, " * / : ; < > ? \ |) turned into '_'.
std::string FileNameOfTag(std::string_view tag);
// Why a path template cannot be used (empty when it can): "%t" stands for FileNameOfTag of
// the tag, "%T" for the tag as written, "%%" for '%'; it must hold %t or %T, so that every
// area gets a path of its own.
std::string PathTemplateProblem(std::string_view pathTemplate);
// The path of the area of tag (a usable template).
std::string ExpandPathTemplate(std::string_view pathTemplate, std::string_view tag);

// What every new area of an import gets. Texts in the OEM code page.
struct TImportParams {
    std::string PathTemplate;
    TStringList Links; // full addresses
    std::string Group;
    std::string OptionWords;
    std::string File;        // file of the Squish set; empty: the main configuration
    bool UpdateDesc = false; // a tag present takes the list's description
};

struct TImportResult {
    std::string Error; // set: nothing was changed
    size_t Added = 0;
    size_t Present = 0;     // tags of the list that have an area
    size_t DescUpdated = 0; // areas that took the list's description
    TStringList Notes;      // what was done otherwise than asked, one line each
    TStringList AddedTags;  // in list order

    // "12 new areas, 88 already present" (and the descriptions updated, when any).
    std::string Summary() const;
};

// Adds a new area (as AddNewArea does, edits/newarea.h) for every tag of list that no area of
// d has (letter case ignored), its description from the list; a tag listed twice counts once.
// Tags present are counted and left alone, their descriptions too unless params.UpdateDesc.
// All or nothing: when any new area is refused, Error lists every refusal with its line and
// nothing changes. Throws TIoError when the SqaFix configuration must be read (UpdateDesc with
// a SqaFix configuration in use) and cannot be.
TImportResult ImportEchoList(Datas& d, const TSettings& settings, const TEchoList& list,
                             const TImportParams& params, const std::vector<std::string>& setFiles);
