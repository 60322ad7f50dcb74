// The one rule for numbers typed by the operator: signed 32-bit decimal integers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Converts text to a signed 32-bit integer: decimal digits with an optional leading "+" or "-",
// nothing else (no blanks, no hexadecimal). True on success; value is left alone on failure
// (empty text, a stray character, or a number outside -2147483648 .. 2147483647).
bool StrToInt32(std::string_view text, int32_t& value);

// The operator's message for a text that is no such integer: "'<text>' is not a valid integer
// value".
std::string InvalidIntegerMessage(std::string_view text);
