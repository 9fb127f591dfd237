#pragma once
// The time of a log line: the game writes the computer's local wall clock
// without a zone, so the instant has to be recovered from the local rules.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

struct WallClockTime {
    std::int32_t year = 1970;
    std::uint32_t month = 1;
    std::uint32_t day = 1;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
};

// "%Y/%m/%d %H:%M:%S"; nullopt when the text is not a real date and time.
std::optional<WallClockTime> parse_client_txt_time(std::string_view text);

// Seconds east of UTC at an instant, nullopt when no rules are known.
using UtcOffsetLookup = std::function<std::optional<std::int32_t>(std::int64_t)>;

// Every instant whose local clock reads `wall`, ascending: none in a skipped
// hour, two in a repeated one. nullopt when the rules are missing.
std::optional<std::vector<std::int64_t>> local_instants(const WallClockTime& wall, const UtcOffsetLookup& offset_at);

// The instant of a log line's wall clock: of two candidates the earlier one
// unless it lies before `reference`; 0 when there is no single answer.
std::int64_t resolve_log_time(const WallClockTime& wall, std::int64_t reference, const UtcOffsetLookup& offset_at);

// resolve_log_time under this computer's rules.
std::int64_t resolve_local_log_time(const WallClockTime& wall, std::int64_t reference);

} // namespace zv
