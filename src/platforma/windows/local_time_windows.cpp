/*
 * Finds the local offset from UTC at a given moment. The moment becomes a UTC calendar time, the
 * zone rules of that year turn it into local time, and that local time is read back as if it were
 * UTC; the difference is the offset. Any step the system refuses gives no value.
 */
#include "platforma/local_time.hpp"

#include <windows.h>

namespace zv::platforma {

namespace {

constexpr std::int64_t filetime_ticks_per_second = 10'000'000;
constexpr std::int64_t filetime_unix_epoch_seconds = 11'644'473'600;

bool to_system_time(std::int64_t unix_seconds, SYSTEMTIME& out)
{
    // Unix second 0 becomes 116444736000000000 ticks of 100 ns, counted from 1601; an earlier
    // moment goes negative and is refused.
    std::int64_t ticks = (unix_seconds + filetime_unix_epoch_seconds) * filetime_ticks_per_second;
    if (ticks < 0)
        return false;
    ULARGE_INTEGER value{};
    value.QuadPart = static_cast<ULONGLONG>(ticks);
    FILETIME ft{value.LowPart, value.HighPart};
    return FileTimeToSystemTime(&ft, &out) != 0;
}

bool to_seconds(const SYSTEMTIME& st, std::int64_t& out)
{
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft))
        return false;
    ULARGE_INTEGER value{};
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    out = static_cast<std::int64_t>(value.QuadPart / filetime_ticks_per_second) - filetime_unix_epoch_seconds;
    return true;
}

} // namespace

std::optional<std::int32_t> local_utc_offset_at(std::int64_t unix_seconds)
{
    SYSTEMTIME utc{};
    if (!to_system_time(unix_seconds, utc))
        return std::nullopt;
    // The rules of the moment's own year: zones change their rules over the years.
    TIME_ZONE_INFORMATION rules{};
    if (!GetTimeZoneInformationForYear(utc.wYear, nullptr, &rules))
        return std::nullopt;
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(&rules, &utc, &local))
        return std::nullopt;
    std::int64_t local_seconds = 0;
    if (!to_seconds(local, local_seconds))
        return std::nullopt;
    // Positive east of Greenwich: for second 0 at UTC+1 the local clock reads 01:00, giving 3600.
    return static_cast<std::int32_t>(local_seconds - unix_seconds);
}

} // namespace zv::platforma
