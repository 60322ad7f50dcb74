// The output of "list": the selected rows as an aligned table, as tab-separated values, or as
// JSON with every field of every area.
#pragma once

#include "cli/options.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

struct Datas;
struct TSettings;
class TCodePages;

// Writes the areas of d.ViewList that are marked, in ViewList order, in the given format, to
// out as the rows are made (in large writes; never the whole listing at once). codes are the
// columns (text and tsv). Texts are written in UTF-8: Desc from the ANSI code page, every
// other text from the OEM code page.
void WriteList(std::ostream& out, const Datas& d, const TSettings& settings,
               const TCodePages& pages, const std::vector<uint8_t>& codes, TListFormat format);
