/*
 * Walks text and mask side by side and, on a mismatch, returns to the latest star; earlier stars
 * need no retry.
 */
#include "platform/wildcard.h"

namespace {
inline char Fold(char c, bool ignoreCase) {
    return (ignoreCase && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

bool WildcardMatch(std::string_view text, std::string_view mask, bool ignoreCase) {
    // Greedy match with one backtrack point: the last "*" seen.
    size_t t = 0, m = 0;
    size_t starMask = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starText = t;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || Fold(mask[m], ignoreCase) == Fold(text[t], ignoreCase))) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            // The star takes one more character and matching resumes behind it: "aab" against
            // "*ab" fails at index 1, restarts there and then matches.
            m = starMask + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}
