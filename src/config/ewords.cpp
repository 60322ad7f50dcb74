#include "config/ewords.h"

namespace {
const std::string EmptyWord;
}

const std::string& Twords::Word(int i) const {
    return (i >= 0 && i <= Last) ? Words[static_cast<size_t>(i)] : EmptyWord;
}

int SplitWords(std::string_view line, std::string_view delimiters, Twords& words, bool upperCase,
               bool keepQuotes) {
    words.Last = -1;
    bool inQuotes = false;
    bool newWord = true;
    std::string* word = nullptr;
    for (char c : line) {
        if (!inQuotes && delimiters.find(c) != std::string_view::npos) {
            newWord = true;
            continue;
        }
        bool quote = c == '"';
        if (quote) {
            inQuotes = !inQuotes;
            if (!keepQuotes) {
                continue;
            }
        }
        if (newWord) {
            newWord = false;
            ++words.Last;
            if (words.Words.size() <= static_cast<size_t>(words.Last)) {
                words.Words.emplace_back();
            }
            word = &words.Words[static_cast<size_t>(words.Last)];
            word->clear();
        }
        // A quote character itself counts as inside for the case rule: it is never a letter.
        if (upperCase && !inQuotes && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        word->push_back(c);
    }
    if (words.Last < 0) {
        if (words.Words.empty()) {
            words.Words.emplace_back();
        }
        words.Words[0].clear();
    }
    return words.Last;
}
