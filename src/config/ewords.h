// The word splitter of configuration lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The result of one split. Every word of the line is kept (no limit of 256).
struct Twords {
    int Last = -1;                  // index of the last word, -1 when there is none
    std::vector<std::string> Words; // slots 0..Last are valid; later slots are stale

    int Count() const { return Last + 1; }
    // Word i, or an empty string beyond Last.
    const std::string& Word(int i) const;
};

// Cuts line into words at any character of delimiters. Double quotes switch quoting; a
// quoted stretch never splits. keepQuotes off drops the quote characters, on keeps them in
// the word. upperCase turns a to z into A to Z outside quotes. Returns Last.
int SplitWords(std::string_view line, std::string_view delimiters, Twords& words, bool upperCase,
               bool keepQuotes = false);
