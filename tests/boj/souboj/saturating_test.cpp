/*
 * Checks the arithmetic that keeps counters from wrapping and ratios from becoming NaN or
 * infinite.
 */
#include "boj/souboj/saturating.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

TEST(Saturating, CreditsAreRoundedAndClamped)
{
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        double value;
        std::uint64_t expected;
    };
    // Halves round up, so 2.5 gives 3 and not the even 2. The value 1.8446744073709552e19 is 2^64,
    // one past the largest result; casting it directly would be undefined behaviour, so it has to
    // be clamped first.
    const std::vector<Case> cases = {
        {0.0, 0},
        {0.4, 0},
        {0.5, 1},
        {2.5, 3},
        {364.5, 365},
        {-0.5, 0},
        {-1e30, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), max},
        {1.8446744073709552e19, max},
        {1e300, max},
        {9007199254740992.0, 9007199254740992ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clamp_to_u64(c.value), c.expected) << c.value;
}

TEST(Saturating, SumsStopAtTheLargestValue)
{
    constexpr auto max64 = std::numeric_limits<std::uint64_t>::max();
    // Plain unsigned addition would wrap around to 3 here.
    EXPECT_EQ(add_sat(max64 - 1, std::uint64_t{5}), max64);
    EXPECT_EQ(add_sat(std::uint64_t{2}, std::uint64_t{3}), 5u);
    EXPECT_EQ(add_sat(std::numeric_limits<std::uint32_t>::max(), 1u), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(ratio_or_zero(1, 0), 0.0);
    EXPECT_EQ(ratio_or_zero(1e308, 1e-308), 0.0); // not finite
    EXPECT_EQ(ratio_or_zero(3, 4), 0.75);
}

} // namespace
} // namespace zv
