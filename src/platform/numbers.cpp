/*
 * Parses operator input into a 32-bit integer and words the message for text that is refused.
 */
#include "platform/numbers.h"

bool StrToInt32(std::string_view text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches a lone sign as well as empty text.
    if (i == text.size()) {
        return false;
    }
    // The magnitude is checked against the bound of its sign, so -2147483648 is taken.
    const int64_t limit = negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checking after every digit keeps the 64-bit magnitude from overflowing on long input: it
        // never passes 2147483648 * 10 + 9.
        if (magnitude > limit) {
            return false;
        }
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::string InvalidIntegerMessage(std::string_view text) {
    std::string message = "'";
    message.append(text);
    message += "' is not a valid integer value";
    return message;
}
