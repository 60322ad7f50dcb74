// Line differences in the unified format of "diff -u": what a save will change in each file.
#pragma once

#include "config/cfgfiles.h"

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
// Empty when no file changes.
std::string DiffOutputs(const std::vector<TCfgFiles::TOutput>& outputs, int context = 3);
