/*
 * Checks how the date at the front of a client log line becomes Unix seconds. A wall time is first
 * parsed into its parts, then resolved to an instant under the rules of the TZ variable or of an
 * offset lookup passed in; an instant of 0 stands for no answer. A reference time settles which
 * pass of a repeated hour is meant. The last test runs whole lines through the parser, which moves
 * that reference line by line, so the order of the lines affects the results.
 */
#include "poe2/klient_txt_cas.hpp"

#include "poe2/klient_txt_parser.hpp"
#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ClientTxtTime, ParsesOnlyRealDatesInTheLogFormat)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // Month, day and hour may have one digit, but the separators are fixed: a second space or a
    // trailing one fails. The date must exist in the calendar, so 29 February passes in 2024 and
    // fails in 2023.
    const std::vector<Case> cases = {
        {"2024/12/06 19:23:45", true},
        {"2024/02/29 00:00:00", true},
        {"1999/12/31 23:59:59", true},
        {"2024/1/6 9:03:05", true},
        {"2023/02/29 00:00:00", false},
        {"2024/13/01 00:00:00", false},
        {"2024/00/10 00:00:00", false},
        {"2024/04/31 00:00:00", false},
        {"2024/12/06 24:00:00", false},
        {"2024/12/06 19:60:00", false},
        {"2024-12-06 19:23:45", false},
        {"2024/12/06 19:23", false},
        {"2024/12/06 19:23:45 ", false},
        {"2024/12/06  19:23:45", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_client_txt_time(c.text).has_value(), c.valid) << c.text;

    auto parsed = parse_client_txt_time("2024/1/6 9:03:05");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->year, 2024);
    EXPECT_EQ(parsed->month, 1u);
    EXPECT_EQ(parsed->day, 6u);
    EXPECT_EQ(parsed->hour, 9u);
    EXPECT_EQ(parsed->minute, 3u);
    EXPECT_EQ(parsed->second, 5u);
}

// One wall time in one zone. The reference and the expected instant are Unix seconds; an expected
// 0 means the wall time did not occur there.
struct ZoneCase {
    const char* zone;
    const char* wall;
    std::int64_t reference;
    std::int64_t expected;
};

TEST(ClientTxtTime, LocalClockUnderTheComputersRules)
{
    // Prague's 02:30 on 27 October occurs at 1729989000 in summer time and again 3600 seconds
    // later in winter time. The later one is chosen once the reference exceeds the earlier one; an
    // equal reference still gives the earlier. Lord Howe shifts by half an hour, so its two
    // instants lie 1800 seconds apart.
    const std::vector<ZoneCase> cases = {
        {"UTC", "2024/06/15 12:00:00", 0, 1718452800},
        {"Europe/Prague", "2024/12/06 19:23:45", 0, 1733509425},
        {"Europe/Prague", "2024/07/01 12:00:00", 0, 1719828000},
        // The repeated autumn hour: the earlier instant unless the reference is past it.
        {"Europe/Prague", "2024/10/27 02:30:00", 0, 1729989000},
        {"Europe/Prague", "2024/10/27 02:30:00", 1729989000, 1729989000},
        {"Europe/Prague", "2024/10/27 02:30:00", 1729989001, 1729992600},
        {"Europe/Prague", "2024/10/27 02:30:00", 1729999999, 1729992600},
        // The skipped spring hour has no instant.
        {"Europe/Prague", "2024/03/31 02:30:00", 0, 0},
        {"Europe/Prague", "2024/03/31 03:00:00", 0, 1711846800},
        // The same rules written out, without the zone database.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024/10/27 02:30:00", 1729989001, 1729992600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024/03/31 02:30:00", 0, 0},
        {"America/New_York", "2024/11/03 01:30:00", 0, 1730611800},
        {"America/New_York", "2024/11/03 01:30:00", 1730611801, 1730615400},
        {"America/New_York", "2024/03/10 02:30:00", 0, 0},
        // A half-hour change.
        {"Australia/Lord_Howe", "2024/04/07 01:45:00", 0, 1712414700},
        {"Australia/Lord_Howe", "2024/04/07 01:45:00", 1712414701, 1712416500},
        // A whole skipped day.
        {"Pacific/Apia", "2011/12/30 12:00:00", 0, 0},
        {"Pacific/Apia", "2011/12/31 00:00:00", 0, 1325239200},
    };
    for (const ZoneCase& c : cases) {
        // The zone must be set before the resolve call below, which takes it from TZ.
        test::ScopedEnv tz("TZ", c.zone);
        auto wall = parse_client_txt_time(c.wall);
        ASSERT_TRUE(wall.has_value()) << c.wall;
        EXPECT_EQ(resolve_local_log_time(*wall, c.reference), c.expected)
            << c.zone << " " << c.wall << " reference " << c.reference;
    }
}

TEST(ClientTxtTime, NoRulesForTheYearGivesZero)
{
    auto wall = parse_client_txt_time("2024/06/15 12:00:00");
    ASSERT_TRUE(wall.has_value());
    UtcOffsetLookup no_rules = [](std::int64_t) { return std::optional<std::int32_t>{}; };
    EXPECT_EQ(resolve_log_time(*wall, 0, no_rules), 0);
    // The lookup gives seconds east of UTC, so the offset is subtracted from the wall time: at -3
    // hours, 12:00 local is 15:00 UTC.
    UtcOffsetLookup fixed = [](std::int64_t) { return std::optional<std::int32_t>{-3 * 3600}; };
    EXPECT_EQ(resolve_log_time(*wall, 0, fixed), 1718452800 + 3 * 3600);
}

std::string death_at(std::string_view stamp, std::string_view name)
{
    return std::string(stamp) + " 1 3ef2 [INFO Client 1] : " + std::string(name) + " has been slain.";
}

TEST(ClientTxtTime, EachReadTimeMovesTheReferenceAlsoWithoutAnEvent)
{
    test::ScopedEnv tz("TZ", "Europe/Prague");
    std::string text = death_at("2024/10/27 02:30:00", "A") + "\n"
        // The clock went back: 02:10 now lies in the second pass of the hour.
        + death_at("2024/10/27 02:10:00", "B") + "\n";
    std::int64_t reference = 0;
    // A resolves to 1729989000, which becomes the reference. The first pass of 02:10 would be
    // 1729987800, before that reference, so B gets the second pass, 1729991400.
    auto events = parse_client_txt_lines(text, reference);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<Poe2Smrt>(events[0]).cas, 1729989000);
    EXPECT_EQ(std::get<Poe2Smrt>(events[1]).cas, 1729991400);
    EXPECT_EQ(reference, 1729991400);

    // A line that gives no event still moves the reference past the first pass.
    reference = 0;
    text = "2024/10/27 02:40:00 1 3ef2 [INFO Client 1] Connecting to instance server\n"
        + death_at("2024/10/27 02:30:00", "C");
    // The 02:40 line sets the reference to 1729989600. That is later than the first 02:30 at
    // 1729989000, so C lands in the second pass.
    events = parse_client_txt_lines(text, reference);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<Poe2Smrt>(events[0]).cas, 1729992600);

    // A skipped time leaves the reference where it was.
    reference = 12345;
    events = parse_client_txt_lines(death_at("2024/03/31 02:30:00", "D"), reference);
    ASSERT_EQ(events.size(), 1u);
    // The death is still reported; it just carries no time.
    EXPECT_EQ(std::get<Poe2Smrt>(events[0]).cas, 0);
    EXPECT_EQ(reference, 12345);
}

} // namespace
} // namespace zv
