// Line differences in the unified format of "diff -u": what a save will change in each file,
// and the preview of "Save All" that the window and the batch tool both show.
#pragma once

#include "config/cfgfiles.h"
#include "config/savecheck.h"
#include "config/squishsave.h"

#include <string>
#include <string_view>
#include <vector>

// The unified difference between two texts, as "diff -u" prints it with the labels given
// ("--- oldLabel", "+++ newLabel", then "@@ -l,s +l,s @@" hunks with `context` unchanged lines
// around each change). Lines end at LF; a CR before it belongs to the line, and a last line
// without LF is followed by "\ No newline at end of file". The edit script is a shortest one
// (Myers' algorithm, linear space). Empty when the texts are equal.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        std::string_view oldLabel, std::string_view newLabel, int context = 3);

// The unified differences of every file of a rewritten set whose content changes, one after
// the other in the order of outputs, each labelled with the file's name on both sides.
// Empty when no file changes. Throws std::logic_error for the outputs of a compare-only
// preview, which hold no content to compare.
std::string DiffOutputs(const std::vector<TCfgFiles::TOutput>& outputs, int context = 3);

struct Datas;
struct TSettings;

// One configuration set as the next save would write it.
struct TSetPreview {
    std::string What; // "Squish Config", "SqaFix Config": the set as the save names it
    TSavePreview Preview;
};

// What "Save All" would write now: the Squish set, then the SqaFix set when a SqaFix
// configuration is in use. Every file is read, none is touched; throws as the previews do
// (TIoError for a file that cannot be read). The sets are worked out on threads of their own,
// the areas only read. kind CompareOnly: the outputs tell only which files would change.
std::vector<TSetPreview> PreviewSaveAll(const Datas& d, const TSettings& settings,
                                        TPreviewKind kind = TPreviewKind::Full);

// The check a save starts with (FindSaveLosses), and when it finds nothing, the preview of
// "Save All": both at once, with the outcome of doing them one after the other. Losses come
// first: an exception of FindSaveLosses is thrown, and where it finds a loss, Sets is empty
// and nothing of the previews is thrown; else as PreviewSaveAll.
struct TSaveAllCheck {
    std::vector<TSaveLoss> Losses;
    std::vector<TSetPreview> Sets;
};
TSaveAllCheck CheckAndPreviewSaveAll(const Datas& d, const TSettings& settings,
                                     TPreviewKind kind = TPreviewKind::Full);

// The unified differences of every file the sets would rewrite, set after set, file after
// file. Empty when no file would change.
std::string SaveAllDiff(const std::vector<TSetPreview>& sets, int context = 3);

// A statement the save would keep as it stands, for a report: "file:line: tag: reason".
std::string RefusalLine(const TSaveRefusal& refusal);
