/*
 * Checks a table of amounts against their short money text: negative amounts read as 0, larger
 * ones get a suffix, and decimals beyond the second are cut, so 1999 gives 1.99K and not 2K.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/calc_utils.h"

namespace tt {
namespace {

struct Case {
    int64_t value;
    const char* text;
};

TEST(CalcUtils, formats_money_in_the_short_form_and_always_rounds_down) {
    const Case cases[] = {
        {-5, "0"},
        {0, "0"},
        {1, "1"},
        {999, "999"},
        {1000, "1K"},
        {1001, "1K"},
        {1234, "1.23K"},
        {1999, "1.99K"},
        {999999, "999.99K"},
        {1000000, "1M"},
        {1234567, "1.23M"},
        {2147483647, "2.14B"},
        {999999999, "999.99M"},
        {1000000000, "1B"},
        {1000000000000, "1T"},
        {1000000000000000, "1aa"},
        {1000000000000000000, "1ab"},
    };
    // Prints the amount when a row fails.
    for (const Case& c : cases) EXPECT_EQ(CalcUtils::FormatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tt
