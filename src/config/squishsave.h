// Writing the changed areas back into the Squish configuration set, and ClearChanged, which
// clears the Changed marks once every configuration in use has been saved. The SqaFix writer
// (sqafixsave.h) shares the result type, the preview record and the word rules declared here.
//
// A save never loses a byte: the new content of every file is built first (the same function
// serves the preview), then TCfgFiles commits the whole set or nothing.
#pragma once

#include "config/cfgfiles.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Datas;
struct TArea;
struct TSettings;
struct TLineWords;
class THost;
class TFileOps;

// How a save ended.
enum class TSaveResult {
    NothingToSave, // no area changed, or no configuration of this kind in use: nothing asked
    Declined,      // the operator answered No: nothing written, no flag changed
    Saved,         // the set was written; the save flag is set and ClearChanged has run
    Failed,        // the error was shown; the files are as they were, the Changed marks stay
                   // and the save flag is off
};

// A changed area whose statement could not be written so that it reads back as held; its old
// statement is kept as it stood and the save reports it.
struct TSaveRefusal {
    std::string Tag;
    std::string Reason;   // "its group is empty", ...
    std::string FileName; // where the statement stands
    int Line = 0;
};

// What a save would write now.
struct TSavePreview {
    std::vector<TCfgFiles::TOutput> Outputs; // every file of the set, in reading order
    std::vector<TSaveRefusal> Refusals;      // in file order
    // The areas of the refusals: their statements would stay as they stand.
    std::vector<const TArea*> RefusedAreas;
};

// The statement builder writes most links, those written as held that both readers read as
// meant already, by a short path. Off, every link takes the general path: for the tests that
// compare the two.
void UseHeldLinkShortPath(bool on);

// What the Squish writer's pass needs of a configuration line: whether it is an area statement
// and its tag, or an ADDRESS line and its address, read as the reader reads them (the words
// before the line's first ';', the keyword in any letter case).
struct TSquishLineHead {
    enum TKind : uint8_t { Other, Area, Address };
    TKind Kind = Other;
    // Area: the tag, upper-cased as the reader upper-cases it; Address: the address as
    // written (empty when the line holds the keyword alone).
    std::string_view Word;
};
// The head of line by the general split of its first two words; Word views words.
TSquishLineHead SquishLineHead(std::string_view line, TLineWords& words);
// The same read straight from the line where it is plain: its first word (and the second of
// an area statement) holds no double quote and no ';'. nullopt for an ADDRESS line and for a
// line that is not plain: the general split reads those. Word views line or upper (room for
// a tag with small letters).
std::optional<TSquishLineHead> PlainSquishLineHead(std::string_view line, std::string& upper);
// The pass reads plain line heads by the short path. Off, every line takes the general split:
// for the tests that compare the two.
void UseSquishLineHeadShortPath(bool on);

// The new content of every file of the Squish configuration set (settings.Config.SquishConfig
// and its include files) as SaveSquishConfig would write it now; no file is touched. Throws
// TIoError when a file cannot be read or a backup name would equal its file's name, and
// std::invalid_argument for an unknown code page setting. kind CompareOnly: the outputs tell
// only which files would change (TOutput::Rewritten), the refusals are the same.
TSavePreview PreviewSquishConfig(const Datas& d, const TSettings& settings, TFileOps* ops = nullptr,
                                 TPreviewKind kind = TPreviewKind::Full);

// The areas whose Squish statements a save made now would leave as they stand (refused, as
// the preview reports them), or nothing when that save would fail and leave every statement.
std::optional<std::vector<const TArea*>>
SquishStatementsLeftAsRead(const Datas& d, const TSettings& settings, TFileOps* ops = nullptr);

// Saves the changed areas into the Squish configuration set: asks "Save Squish Config with
// all changes?", shows "Saving Squish Config...", calls host.ShowAll() and rewrites every file
// of the set, each kept as a backup (BackupExtension appended when AddBackupExtension is on,
// else replacing the extension). The statements of changed areas are written afresh, every
// other line byte for byte. On success sets d.SquishSaved and calls ClearChanged; a changed
// area whose statement would not read back as held keeps its old statement and its Changed
// mark, and such areas are reported after the save through host.ShowError; d.SquishSaved is
// then left off, so that the SqaFix save cannot clear their marks. Any failure is shown once
// through host.ShowError with the file and the reason, and clears d.SquishSaved (a flag left
// by an earlier save would let the SqaFix save clear marks of changes never written). ops:
// the file-operation seam (nullptr: the real file system).
TSaveResult SaveSquishConfig(Datas& d, const TSettings& settings, THost& host,
                             TFileOps* ops = nullptr);

// Clears every Changed mark and both save flags, and refreshes the grid, once the Squish
// configuration has been saved and, when a SqaFix configuration is in use, the SqaFix
// configuration too (in either order); otherwise does nothing.
void ClearChanged(Datas& d, const TSettings& settings, THost& host);

// Shared by the two writers.

// The length of the start of line that holds its first count words, by the splitter's word
// boundaries (a blank or tab outside double quotes): the writers split only that much of a line
// to learn its keyword and tag.
size_t PrefixOfWords(std::string_view line, int count);

// Why a word cannot be written so that it reads back as one word equal to itself: a line
// break, a blank or tab outside double quotes, or a double quote left open. Empty when it can.
std::string WordProblem(std::string_view word);

// The word that writes a description (OEM code page) so that it reads back: the text as it
// stands when it reads back as itself, else enclosed in double quotes. squishWord: the text
// follows "-$n" in a Squish statement (split with upper-casing outside quotes); otherwise it
// stands alone in a SqaFix statement (where only a leading double quote makes a description).
// Returns why neither form reads back (a double quote of its own in a text not already
// quoted, a quote left open, a line break), empty when word was set.
std::string DescriptionWord(const std::string& desc, bool squishWord, std::string& word);
// The same, the word appended to out (nothing appended when it cannot be written).
std::string AppendDescriptionWord(const std::string& desc, bool squishWord, std::string& out);

// Why a group cannot be written as one word that reads back to it (empty when it can).
// emptyAllowed: an empty group writes no word ("-$g" of ParmaTosser mode) instead of leaving
// a SqaFix statement without its group word.
std::string GroupWordProblem(const std::string& group, bool emptyAllowed);

// Runs the rewrite of a set. A failure (TIoError, a bad code page setting, any other error)
// hides the info popup and is shown once through host.ShowError as "<what> not saved." with
// the file and the reason; false then.
bool RunSave(THost& host, const std::string& what, const std::function<void()>& rewrite);

// After a save: the areas whose statements were left as they stood keep their Changed mark
// (set again if this save's ClearChanged has cleared it; the grid is then refreshed), and the
// operator is told which they are, where, and why.
void KeepRefusedChanged(Datas& d, THost& host, const std::vector<const TArea*>& refused);
void ReportRefusals(THost& host, const std::string& what,
                    const std::vector<TSaveRefusal>& refusals);
