#pragma once
// Capture times: microseconds since 1970-01-01 00:00 UTC.

#include <cstdint>

namespace zv {

// FILETIME counts 100 ns since 1601; times before 1970 give 0.
constexpr std::uint64_t capture_time_from_filetime(std::uint64_t filetime)
{
    constexpr std::uint64_t unix_epoch_as_filetime = 116444736000000000ull;
    if (filetime < unix_epoch_as_filetime)
        return 0;
    return (filetime - unix_epoch_as_filetime) / 10;
}

// A libpcap packet header's time; both fields are read as unsigned 32-bit.
constexpr std::uint64_t capture_time_from_pcap(std::uint32_t seconds, std::uint32_t microseconds)
{
    return std::uint64_t{seconds} * 1'000'000u + microseconds;
}

} // namespace zv
