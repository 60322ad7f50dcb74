// Before a save: the edits of changed areas that no statement would keep. Outside ParmaTosser
// mode a Squish statement holds no group, description or passive link of its own: an area
// without a SqaFix statement keeps only the "-$g", "-$n" and "-y" words it was read with, so a
// save would drop an edit of them without a word.
#pragma once

#include "areas/datas.h"
#include "config/check.h"

#include <string>
#include <vector>

struct TSettings;

// One changed area whose edit a save would lose, and what of it.
struct TSaveLoss {
    const TArea* Area = nullptr;
    bool Passive = false; // its passive links differ from those its statement keeps
    bool Group = false;
    bool Desc = false;

    // "its passive links 2:5020/1 2:5020/2, its group A, the removal of its description"
    std::string What() const;
    // At the area's statement: "TAG: what".
    TFinding Finding() const;
};

// The changed areas that a save of both configurations would strip of an edit, in table order:
// none in ParmaTosser mode. An area with a SqaFix statement (any statement of its tag in the
// SqaFix set in use) keeps everything, and so does a new area, whose SqaFix statement is
// written with it. Reads the SqaFix set only when some area needs it; throws TIoError when it
// cannot be read.
std::vector<TSaveLoss> FindSaveLosses(const Datas& d, const TSettings& settings);

// What follows a loss's finding in a report: " would be lost: outside ParmaTosser mode only a
// SqaFix statement keeps them".
extern const char* const SaveLossReason;
