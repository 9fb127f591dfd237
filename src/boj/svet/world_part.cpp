/*
 * Hands the tracker's change flags to the tick and installs a loaded snapshot.
 */
#include "boj/svet/world_part.hpp"

#include <utility>

namespace zv {

bool take_world_save_wanted(WorldPart& world) { return std::exchange(world.save_wanted, false); }

bool take_world_view_changed(WorldPart& world) { return std::exchange(world.view_changed, false); }

void install_world_snapshot(WorldPart& world, SvetSnimek snapshot)
{
    if (is_plausible_server_offset(snapshot.posun_serveru_ms)) {
        world.server_offset = snapshot.posun_serveru_ms;
    } else {
        // The live offset becomes unknown while the snapshot's copy becomes 0, as that field
        // cannot express a missing value.
        world.server_offset.reset();
        snapshot.posun_serveru_ms = 0;
    }
    world.snapshot = std::move(snapshot);
}

} // namespace zv
