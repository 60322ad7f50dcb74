// The SqaFix configuration reader: EchoArea and DEFAULTAREAFLAGS statements complete the
// areas the Squish reader built.
#pragma once

#include "areas/datas.h"
#include "config/squish.h"

#include <cstddef>
#include <string_view>
#include <vector>

struct TSettings;
class TCodePages;
class THost;

// Where a statement stands, and where its reading notices go.
struct TSqaFixContext {
    const TCodePages& CodePages;
    std::vector<TNotice>& Notices;
    std::string_view FileName;
    int Line = 0;
};

// Area tags are the same when they differ at most in the letter case of a to z. The reader
// and the writer of the SqaFix configuration both match tags with it.
bool SameTag(std::string_view a, std::string_view b);

// True when word is "EchoArea" in any letter case, the keyword of a SqaFix area statement: its
// eight bytes with the case bit of each cleared ('a' to 'z' become 'A' to 'Z', and no other
// byte becomes a letter). Eight bytes at once, for the passes that look at every line.
bool IsEchoAreaKeyword(std::string_view word);

// Hash and equality of tags as SameTag compares them, for indexes of areas and statements by
// tag (an unordered container keyed by std::string_view).
struct TTagHash {
    size_t operator()(std::string_view tag) const;
};
struct TTagEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameTag(a, b); }
};

// Reads the configuration named by SqaFixConfig, with its include files, into the areas of
// d.AreaList and into d.DefaultFlags; reading notices are appended to d.Notices. Reads
// nothing in ParmaTosser mode. A missing file is reported through host and ends the program
// (TProgramEnd(1)); other input/output failures throw TIoError.
void ReadSqaFixConfig(Datas& d, const TSettings& settings, THost& host);

// Applies one EchoArea statement (split by SplitConfigLine, SqaFix rule) to area: group,
// description, passive links, other flags, and the V, R and L flags.
void ParseSqaFixStatement(TArea& area, const TLineWords& words, const TSqaFixContext& ctx);

// The V, R and L flags among words first to Last; a value not given is 0. An L word whose
// value is not a decimal number leaves the access level alone and is noted, when ctx is
// given.
TDefaultFlags ParseSqaFixFlags(const TLineWords& words, int first = 0,
                               const TSqaFixContext* ctx = nullptr);
