/*
 * Checks the parsing of unsigned decimal text against a limit chosen by the caller, where anything
 * malformed or too large gives no value.
 */
#include "spolecne/desitkove.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

TEST(ParseDecimal, OnePlusThenDigitsUpToTheLimit)
{
    constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* text;
        std::uint64_t max;
        std::optional<std::uint64_t> want;
    };
    // The limit applies to the value and not to the number of digits, so "0000065535" passes for
    // 65535. 18446744073709551616 is one above the 64-bit maximum and must be refused rather than
    // wrap to 0. One leading plus is allowed but needs a digit after it, and white space is
    // refused at either end.
    const Case cases[] = {
        {"0", u64_max, 0},
        {"+42", u64_max, 42},
        {"007", u64_max, 7},
        {"18446744073709551615", u64_max, u64_max},
        {"18446744073709551616", u64_max, std::nullopt},
        {"99999999999999999999999", u64_max, std::nullopt},
        {"65535", 65535, 65535},
        {"65536", 65535, std::nullopt},
        {"0000065535", 65535, 65535},
        {"4294967295", 4294967295u, 4294967295u},
        {"4294967296", 4294967295u, std::nullopt},
        {"5", 5, 5},
        {"7", 5, std::nullopt},
        {"", u64_max, std::nullopt},
        {"+", u64_max, std::nullopt},
        {"++1", u64_max, std::nullopt},
        {"-1", u64_max, std::nullopt},
        {" 1", u64_max, std::nullopt},
        {"1 ", u64_max, std::nullopt},
        {"1a", u64_max, std::nullopt},
        {"\xd9\xa3", u64_max, std::nullopt}, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_decimal(c.text, c.max), c.want);
    }
}

} // namespace
} // namespace zv
