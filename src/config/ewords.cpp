/*
 * Cuts a line in one pass, writing into the caller's word slots so that their storage is reused
 * from call to call. A delimiter only marks a new word as due; its slot is taken when something to
 * keep arrives, so runs of delimiters give no empty words.
 */
#include "config/ewords.h"

namespace {
// Word returns a reference, so its empty result must outlive the call.
const std::string EmptyWord;
} // namespace

const std::string& Twords::Word(int i) const {
    return (i >= 0 && i <= Last) ? Words[static_cast<size_t>(i)] : EmptyWord;
}

int SplitWords(std::string_view line, std::string_view delimiters, Twords& words, bool upperCase,
               bool keepQuotes) {
    bool isDelimiter[256] = {};
    for (char d : delimiters) {
        // A plain char may be negative, hence the cast before indexing.
        isDelimiter[static_cast<unsigned char>(d)] = true;
    }
    words.Last = -1;
    bool inQuotes = false;
    bool newWord = true;
    std::string* word = nullptr;
    auto startWordIfDue = [&]() {
        if (newWord) {
            newWord = false;
            ++words.Last;
            if (words.Words.size() <= static_cast<size_t>(words.Last)) {
                words.Words.emplace_back();
            }
            // Taken after the growth above, which may move the slots.
            word = &words.Words[static_cast<size_t>(words.Last)];
            word->clear();
        }
    };
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!inQuotes && isDelimiter[c]) {
            newWord = true;
            ++p;
            continue;
        }
        // With quotes dropped and a space as delimiter, a"b c"d is the one word ab cd, and ""
        // alone gives none.
        if (c == '"') {
            inQuotes = !inQuotes;
            ++p;
            if (keepQuotes) {
                startWordIfDue();
                word->push_back('"');
            }
            continue;
        }
        startWordIfDue();
        // The run up to the next quote (inside quotes) or the next delimiter or quote, taken
        // at once: upper-cased only outside quotes, and only a to z.
        const char* q = p;
        // An unclosed quote runs to the end of the line.
        if (inQuotes) {
            while (q < end && *q != '"') {
                ++q;
            }
            word->append(p, q);
        } else {
            while (q < end && *q != '"' && !isDelimiter[static_cast<unsigned char>(*q)]) {
                ++q;
            }
            // Text already in the word may come from quotes and must keep its case.
            size_t from = word->size();
            word->append(p, q);
            if (upperCase) {
                for (size_t i = from; i < word->size(); ++i) {
                    char& ch = (*word)[i];
                    if (ch >= 'a' && ch <= 'z') {
                        ch = static_cast<char>(ch - 'a' + 'A');
                    }
                }
            }
        }
        p = q;
    }
    // Without words, slot 0 still exists and is empty, not stale.
    if (words.Last < 0) {
        if (words.Words.empty()) {
            words.Words.emplace_back();
        }
        words.Words[0].clear();
    }
    return words.Last;
}
