// Whole-text wildcard match: "?" is one character, "*" any run (also none).
#pragma once

#include <string_view>

// True when text matches mask as a whole. With ignoreCase, a to z and A to Z compare alike
// (other bytes compare as they are).
bool WildcardMatch(std::string_view text, std::string_view mask, bool ignoreCase);
