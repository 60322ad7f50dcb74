// Writing the SqaFix side of the changed areas back into the SqaFix configuration set.
#pragma once

#include "config/squishsave.h"

struct Datas;
struct TArea;
class TCodePages;
struct TSettings;
class THost;
class TFileOps;

// The new content of every file of the SqaFix configuration set (settings.Config.SqaFixConfig
// and its include files) as SaveSqaFixConfig would write it now; no file is touched. Throws
// TIoError when a file cannot be read or a backup name would equal its file's name, and
// std::invalid_argument for an unknown code page setting. Nothing (no outputs) when no SqaFix
// configuration is in use (settings.SqaFixInUse() false).
// squishLeftAsRead: the RefusedAreas of a preview of the Squish set made of the same areas, when
// one is at hand (else the Squish statements left as they stand are worked out here, as needed).
// kind CompareOnly: the outputs tell only which files would change (TOutput::Rewritten).
TSavePreview PreviewSqaFixConfig(const Datas& d, const TSettings& settings, TFileOps* ops = nullptr,
                                 const std::vector<const TArea*>* squishLeftAsRead = nullptr,
                                 TPreviewKind kind = TPreviewKind::Full);

// Why the SqaFix statement of area could not be written so that it reads back as held (an
// empty group, a group with a blank, a description with a quote of its own ...), empty when it
// can.
std::string SqaFixStatementProblem(const TArea& area, const TCodePages& codePages);

// Saves the changed areas into the SqaFix configuration set: nothing when no SqaFix
// configuration is in use or no area is changed; else asks "Save SqaFix Config with all
// changes?", shows "Saving SqaFix Config...", calls host.ShowAll() and rewrites every file of
// the set, each kept as a backup. The EchoArea statements of changed areas are written
// afresh, every other line byte for byte; a changed area without a statement gets none. On
// success sets d.SqaFixSaved and calls ClearChanged; an area whose statement would not read
// back as held (an empty group, a group with a blank, a description with a quote of its own)
// keeps its old statement and its Changed mark, and is reported after the save; d.SqaFixSaved
// is then left off, so that the Squish save cannot clear its mark. Any failure is shown once
// through host.ShowError with the file and the reason, and clears d.SqaFixSaved. ops: the
// file-operation seam.
TSaveResult SaveSqaFixConfig(Datas& d, const TSettings& settings, THost& host,
                             TFileOps* ops = nullptr);

// The writer builds most statements and reads most lines by short paths (plain words, the next
// area's tag guessed). Off, every statement and line takes the general path: for the tests that
// compare the two.
void UseSqaFixShortPaths(bool on);
