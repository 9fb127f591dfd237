#include "boj/zpracovani/meter_clock.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(MeterClock, FollowsCaptureTimesPlusElapsedAndNeverGoesBack)
{
    MeterClock clock;
    std::uint64_t base = 10'000;
    clock.start(base, 0);
    EXPECT_EQ(clock.now(base, 400), 10'400u);

    clock.packet(base, 20'000, 500); // a later capture moves the base
    EXPECT_EQ(base, 20'000u);
    EXPECT_EQ(clock.now(base, 500), 20'000u);
    EXPECT_EQ(clock.now(base, 1500), 21'000u);

    // A packet stamped in the past keeps the base and does not pull now back.
    clock.packet(base, 15'000, 3000);
    EXPECT_EQ(base, 20'000u);
    EXPECT_EQ(clock.now(base, 3000), 22'500u);
    EXPECT_EQ(clock.now(base, 5000), 22'500u);
    EXPECT_EQ(clock.now(base, 6000), 23'000u);
}

TEST(MeterClock, SaturatesInsteadOfWrapping)
{
    MeterClock clock;
    std::uint64_t base = UINT64_MAX - 10;
    clock.start(base, 0);
    EXPECT_EQ(clock.now(base, 100), UINT64_MAX);
}

TEST(WallClock, IsAfterTheRecordingsWereInvented)
{
    EXPECT_GT(wall_clock_ms(), 1'600'000'000'000u);
}

} // namespace
} // namespace zv
