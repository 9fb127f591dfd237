/*
 * Reads the date and time at the start of a log line and turns this local wall clock into UTC
 * seconds. Parsing checks the form and the calendar; the conversion then tries the offsets in
 * force around that time and keeps the instants that really show this wall clock. A clock change
 * can leave none or two, and a reference time decides between two. The offset lookup is passed in,
 * and the last function supplies the system's own.
 */
#include "poe2/klient_txt_cas.hpp"

#include "platforma/local_time.hpp"

#include <algorithm>

namespace zv {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;

bool is_leap_year(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; the parser checks that before it calls this.
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month)
{
    static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year))
        return 29;
    return days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, std::uint32_t m, std::uint32_t d)
{
    // Years are counted from March, so the leap day falls at the very end and the month lengths
    // follow one formula.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too, where plain division would round towards zero.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (m + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year counts as 1969: era 4, year 369 of it, day 306, so 584,388 + 135,080
    // - 719,468 = 0.
    return era * 146'097 + doe - 719'468;
}

// Reads 1 to max_digits ASCII digits at `pos`.
std::optional<std::uint32_t> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits)
{
    // At most four digits are asked for here, so the value cannot overflow.
    std::size_t start = pos;
    std::uint32_t value = 0;
    while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

bool read_literal(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

// Leading zeros are optional, so "2024/3/7 9:05:00" is accepted, but text after the seconds is
// refused.
std::optional<WallClockTime> parse_client_txt_time(std::string_view text)
{
    std::size_t pos = 0;
    auto year = read_number(text, pos, 4);
    if (!year || !read_literal(text, pos, '/'))
        return std::nullopt;
    auto month = read_number(text, pos, 2);
    if (!month || !read_literal(text, pos, '/'))
        return std::nullopt;
    auto day = read_number(text, pos, 2);
    if (!day || !read_literal(text, pos, ' '))
        return std::nullopt;
    auto hour = read_number(text, pos, 2);
    if (!hour || !read_literal(text, pos, ':'))
        return std::nullopt;
    auto minute = read_number(text, pos, 2);
    if (!minute || !read_literal(text, pos, ':'))
        return std::nullopt;
    auto second = read_number(text, pos, 2);
    if (!second || pos != text.size())
        return std::nullopt;

    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
        return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return WallClockTime{static_cast<std::int32_t>(*year), *month, *day, *hour, *minute, *second};
}

std::optional<std::vector<std::int64_t>> local_instants(const WallClockTime& wall, const UtcOffsetLookup& offset_at)
{
    // The wall clock read as if it were UTC; the true instant is that minus the
    // offset in force at the instant. Offsets stay within a day of UTC, so the
    // offsets a day either side cover every candidate, also across a change.
    std::int64_t as_utc = days_from_civil(wall.year, wall.month, wall.day) * seconds_per_day
        + wall.hour * 3600 + wall.minute * 60 + wall.second;

    std::vector<std::int32_t> offsets;
    for (std::int64_t probe : {as_utc - seconds_per_day, as_utc, as_utc + seconds_per_day}) {
        std::optional<std::int32_t> offset = offset_at(probe);
        // A failed lookup gives nullopt, unlike the empty list of a time that never occurred.
        if (!offset)
            return std::nullopt;
        if (std::find(offsets.begin(), offsets.end(), *offset) == offsets.end())
            offsets.push_back(*offset);
    }

    std::vector<std::int64_t> instants;
    for (std::int32_t offset : offsets) {
        std::int64_t candidate = as_utc - offset;
        std::optional<std::int32_t> actual = offset_at(candidate);
        if (!actual)
            return std::nullopt;
        // Say the offset goes from +2 h to +1 h at 01:00 UTC: 02:30 gives 00:30 and 01:30 UTC, and
        // both hold. With the change from +1 h to +2 h the same candidates both fail, as 02:30 was
        // skipped.
        if (*actual == offset && std::find(instants.begin(), instants.end(), candidate) == instants.end())
            instants.push_back(candidate);
    }
    std::sort(instants.begin(), instants.end());
    return instants;
}

// Returns 0 when no instant can be found. Of two, the earlier is taken unless it lies before the
// reference: with 00:30 and 01:30 UTC and a reference of 01:10, the answer is 01:30.
std::int64_t resolve_log_time(const WallClockTime& wall, std::int64_t reference, const UtcOffsetLookup& offset_at)
{
    std::optional<std::vector<std::int64_t>> instants = local_instants(wall, offset_at);
    if (!instants || instants->empty())
        return 0;
    if (instants->size() == 1)
        return instants->front();
    std::int64_t earlier = instants->front();
    return earlier >= reference ? earlier : (*instants)[1];
}

std::int64_t resolve_local_log_time(const WallClockTime& wall, std::int64_t reference)
{
    return resolve_log_time(wall, reference, platforma::local_utc_offset_at);
}

} // namespace zv
