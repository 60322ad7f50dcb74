// The Squish configuration reader: ADDRESS and area statements into the area table.
#pragma once

#include "areas/nodeword.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Datas;
struct TArea;
struct TSettings;
class TCodePages;
class THost;

// The primary address a reading parsed last, kept from statement to statement: most areas
// share one, and each statement starts from it.
struct TPrimaryCache {
    TSharedText Aka;
    TFtnAddr Address;
    bool Made = false;
};

// What ParseAreaStatement needs beside the area and the words of its statement.
struct TAreaStatementContext {
    const TSettings& Settings;
    const TCodePages& CodePages;
    // The statement continues the area of the statement before it (same tag).
    bool Continuation = false;
    // Where the statement stands, for reading notices.
    std::string_view FileName;
    int Line = 0;
    // Where a reading keeps the primary address it parsed last (none: parsed each time).
    TPrimaryCache* Primaries = nullptr;
};

// A count in a configuration word ("-$m500", "+L10"): decimal digits only, within the 32-bit
// range. No sign is taken: a negative count would mean "not given" and be lost on saving.
bool ParseConfigCount(std::string_view text, int32_t& value);

// The area type of an area statement's keyword, already upper-cased (ECHOAREA, NETAREA,
// BADAREA, DUPEAREA), or -1 for any other word.
int AreaTypeOf(std::string_view keyword);

// Which words of a configuration line SplitConfigLine upper-cases (a to z only).
enum class TLineCase : uint8_t {
    // Squish: every word but word 2, outside quotes; the message base path keeps its letter
    // case, which the file system of this platform tells apart.
    Squish,
    // SqaFix: every word but the tag, the group and the fourth word, quoted text included,
    // except a description (a word that begins with a double quote), which keeps its case.
    SqaFix,
};

// One configuration line split into words: each word views Text, the line upper-cased by
// the rule of its configuration (blanks after it, where the splitter's scan ends). Reused
// from line to line, it allocates nothing once warm.
struct TLineWords {
    TLineWords() = default;
    TLineWords(const TLineWords&) = delete; // the words view Text
    TLineWords& operator=(const TLineWords&) = delete;

    std::string Text;
    std::vector<std::string_view> Words;
    // The line as it was given (valid while the caller's line lives).
    std::string_view Source;

    int Last() const { return static_cast<int>(Words.size()) - 1; }
    // Word i, or an empty word beyond Last.
    std::string_view Word(int i) const {
        return (i >= 0 && i <= Last()) ? Words[static_cast<size_t>(i)] : std::string_view();
    }
    // Word i as it stands in the line, before upper-casing.
    std::string_view RawWord(int i) const {
        const std::string_view w = Word(i);
        return w.empty() ? w : Source.substr(static_cast<size_t>(w.data() - Text.data()), w.size());
    }
};

// Splits line at blanks and tabs with quotes kept: a quoted stretch never splits, and each
// word is the line's text as it stands (the words of SplitWords with KeepQuotes on), then
// upper-cased by rule. Returns Last.
int SplitConfigLine(std::string_view line, TLineCase rule, TLineWords& words);
// The same split byte by byte, as processors without the vector instructions SplitConfigLine
// uses have it.
int SplitConfigLineBytewise(std::string_view line, TLineCase rule, TLineWords& words);

// Where the comment of a Squish configuration line begins: at its first ';', wherever it
// stands (inside double quotes too), since the tosser ends a line's words there; npos when
// the line has none.
size_t SquishCommentStart(std::string_view line);

// Where the trailing comment of a SqaFix configuration line begins: at its first word (split
// at blanks and tabs outside double quotes) that begins with ';' or '%'; npos when none.
size_t SqaFixCommentStart(std::string_view line);

// A trailing comment added to those an area holds already (joined by a blank).
void AddComment(TSharedText& comments, std::string_view comment);

// Reads the configuration named by SquishConfig, with every file it includes, into
// d.AreaList (expected empty), d.MainAddress and d.AddressList. d.Notices is emptied first
// and receives a notice for every word the reader could not take as meant. A missing file is
// reported through host and ends the program (TProgramEnd(1)); other input/output failures
// throw TIoError, the areas read before staying in the table.
void ReadSquishConfig(Datas& d, const TSettings& settings, THost& host);

// Applies one area statement, split by SplitConfigLine (Squish rule), to area: keyword, tag
// and path are assigned, flags and nodes add to the record. Node words mean what the tosser
// reads them as: each statement starts its running reference (left in d.CurrentAddress) at
// the area's primary address (Aka); plain node words move it along; "-p" is read against the
// primary address and sets both; "-x", "-u", "-+" and "-y" are read against the primary
// address alone. With ConvertShortAddressesToFull on, nodes are stored in full form; off, as
// written, except where the area's links, read as one chain from the primary address, would
// mean something else: the first plain node of a continuation line or after a "-p" word, and
// the nodes before a "-p" word that changes the primary address, are then stored in full
// form. In ParmaTosser mode a "-x" node also stands among the links, by the text it has among
// the read-only nodes, and is read against the primary address alone; any other link that
// would be taken for it, or read otherwise past it, is stored in full form.
void ParseAreaStatement(Datas& d, TArea& area, const TLineWords& words,
                        const TAreaStatementContext& ctx);
