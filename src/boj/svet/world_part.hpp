#pragma once
// The world tracker's part of the meter state. The stages only set the two
// flags; the tick takes them and then saves svet.json and publishes the copy.

#include "boj/svet/svet_snimek.hpp"
#include "boj/svet/world_lookups.hpp"

#include <cstdint>
#include <optional>

namespace zv {

// The largest server offset the tracker believes; anything wider is a clock
// that is not the game's.
inline constexpr std::int64_t kMaxServerOffsetMs = 86'399'999;

inline bool is_plausible_server_offset(std::int64_t offset)
{
    return offset >= -kMaxServerOffsetMs && offset <= kMaxServerOffsetMs;
}

struct WorldPart {
    // Server time minus message time, from the last accepted time message.
    std::optional<std::int64_t> server_offset;
    SvetSnimek snapshot;
    bool view_changed = false;
    bool save_wanted = false;
    const WorldLookups* lookups = &catalog_world_lookups();
};

// For the tick: each answers whether the flag was set and clears it.
bool take_world_save_wanted(WorldPart& world);
bool take_world_view_changed(WorldPart& world);

// A snapshot read from svet.json replaces the tracker's; its offset becomes
// the current one when it is plausible. No flag is set.
void install_world_snapshot(WorldPart& world, SvetSnimek snapshot);

} // namespace zv
