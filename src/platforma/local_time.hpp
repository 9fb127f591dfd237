#pragma once
// The computer's local-time rules, as the system knows them.

#include <cstdint>
#include <optional>

namespace zv::platforma {

// Seconds east of UTC that local clocks show at `unix_seconds`; nullopt when
// the system has no rules for that moment.
std::optional<std::int32_t> local_utc_offset_at(std::int64_t unix_seconds);

} // namespace zv::platforma
