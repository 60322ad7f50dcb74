// The Squish configuration reader: ADDRESS and area statements into the area table.
#pragma once

#include "config/ewords.h"

#include <cstdint>
#include <string_view>

struct Datas;
struct TArea;
struct TSettings;
class TCodePages;
class THost;

// What ParseAreaStatement needs beside the area and the words of its statement.
struct TAreaStatementContext {
    const TSettings& Settings;
    const TCodePages& CodePages;
    // The statement continues the area of the statement before it (same tag).
    bool Continuation = false;
    // Where the statement stands, for reading notices.
    std::string_view FileName;
    int Line = 0;
};

// A count in a configuration word ("-$m500", "+L10"): decimal digits only, within the 32-bit
// range. No sign is taken: a negative count would mean "not given" and be lost on saving.
bool ParseConfigCount(std::string_view text, int32_t& value);

// Splits a line of the Squish configuration at blanks and tabs, quotes kept, and upper-cases
// a to z outside quotes in every word except word 2: the message base path keeps its letter
// case, which the file system of this platform tells apart. Returns Last.
int SplitSquishLine(std::string_view line, Twords& words);

// Reads the configuration named by SquishConfig, with every file it includes, into
// d.AreaList (expected empty), d.MainAddress and d.AddressList. d.Notices is emptied first
// and receives a notice for every word the reader could not take as meant. A missing file is
// reported through host and ends the program (TProgramEnd(1)); other input/output failures
// throw TIoError, the areas read before staying in the table.
void ReadSquishConfig(Datas& d, const TSettings& settings, THost& host);

// Applies one area statement, split by SplitSquishLine, to area: keyword, tag
// and path are assigned, flags and nodes add to the record. Node words are expanded as the
// tosser reads them: each statement starts its running reference (d.CurrentAddress) at the
// area's primary address (Aka); plain node words move it along; "-p" sets both; "-x", "-u",
// "-+" and "-y" are expanded against the primary address alone.
void ParseAreaStatement(Datas& d, TArea& area, const Twords& words,
                        const TAreaStatementContext& ctx);
