/*
 * Pins down what StrToInt32 accepts, an optional sign and decimal digits that fill the whole text
 * and fit 32 bits, and the wording InvalidIntegerMessage gives to a refused text.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

namespace {

struct TIntCase {
    const char* Text;
    bool Ok;
    int32_t Value;
};

TEST(StrToInt32, SignedDecimalIn32Bits) {
    const TIntCase cases[] = {
        {"0", true, 0},
        {"1024", true, 1024},
        {"+7", true, 7},
        {"-1", true, -1},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"0x10", false, 0},
        {"12abc", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
        {"1.0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // 12345 is no case's value, so an output left alone is told from a written one; the
        // refused 2147483648, one past the largest, must leave it standing.
        int32_t value = 12345;
        EXPECT_EQ(StrToInt32(c.Text, value), c.Ok);
        EXPECT_EQ(value, c.Ok ? c.Value : 12345) << "a failure must leave the value alone";
    }
}

TEST(StrToInt32, MessageQuotesTheText) {
    EXPECT_EQ(InvalidIntegerMessage("12a"), "'12a' is not a valid integer value");
    EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value");
}

} // namespace
