// Local offsets under the system's time-zone rules, across a daylight-saving
// change. scripts/test-windows runs wine with TZ=Europe/Prague, so the zone
// has changes and their moments are known; any zone passes the rule checks.

#include "platforma/local_time.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zv::platforma {
namespace {

bool system_zone_is_prague()
{
    const char* tz = std::getenv("TZ");
    return tz != nullptr && std::string(tz) == "Europe/Prague";
}

TEST(LocalTime, PragueOffsetsAroundBothChangesOf2024)
{
    if (!system_zone_is_prague())
        GTEST_SKIP() << "the system zone is not Europe/Prague";
    struct Case {
        std::int64_t unix_seconds;
        std::int32_t offset;
    };
    const Case cases[] = {
        {1705312800, 3600},     // 2024-01-15 10:00 UTC, winter
        {1711846799, 3600},     // 2024-03-31 00:59:59 UTC, a second before the change
        {1711846800, 7200},     // 2024-03-31 01:00:00 UTC, summer time begins
        {1719835200, 7200},     // 2024-07-01 12:00 UTC
        {1729990799, 7200},     // 2024-10-27 00:59:59 UTC
        {1729990800, 3600},     // 2024-10-27 01:00:00 UTC, back to winter time
        {946728000, 3600},      // 2000-01-01 12:00 UTC, another year's rules
    };
    for (const auto& c : cases)
        EXPECT_EQ(local_utc_offset_at(c.unix_seconds), c.offset) << c.unix_seconds;
}

TEST(LocalTime, OffsetsFollowTheYearsOwnRules)
{
    TIME_ZONE_INFORMATION rules{};
    ASSERT_TRUE(GetTimeZoneInformationForYear(2024, nullptr, &rules));
    auto winter = local_utc_offset_at(1705312800);
    auto summer = local_utc_offset_at(1719835200);
    ASSERT_TRUE(winter && summer);
    const std::int32_t standard = -(rules.Bias + rules.StandardBias) * 60;
    const std::int32_t daylight = -(rules.Bias + rules.DaylightBias) * 60;
    if (rules.DaylightDate.wMonth == 0) {
        EXPECT_EQ(*winter, standard);
        EXPECT_EQ(*summer, standard);
    } else {
        // Northern or southern zone: one of the two dates is in daylight time.
        EXPECT_NE(*winter, *summer);
        EXPECT_TRUE((*winter == standard && *summer == daylight) || (*winter == daylight && *summer == standard));
    }
}

TEST(LocalTime, MomentsBeforeTheFileTimeEpochHaveNoOffset)
{
    EXPECT_EQ(local_utc_offset_at(-11'644'473'601), std::nullopt);
}

} // namespace
} // namespace zv::platforma
