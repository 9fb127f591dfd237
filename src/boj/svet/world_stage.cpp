/*
 * Routes game messages to the world tracker and the boss log by message code. Both stages work on
 * the same WorldPart inside the meter state, and codes they do not list leave it untouched.
 */
#include "boj/svet/boss_sightings.hpp"
#include "boj/svet/world_tracker.hpp"
#include "boj/zpravy/dispatch.hpp"
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void world_stage(MeterState& state, GameMessageView message, std::int64_t time)
{
    const Payload p(message.payload);
    WorldPart& world = state.world;
    switch (message.code) {
    case kod::server_time: handle_server_time(world, p, time); break;
    case kod::abyss_end: handle_abyss_end(world, p, time); break;
    case kod::legion_message: handle_legion_message(world, p, time); break;
    case kod::core_owners: handle_core_owners(world, p, time); break;
    // The first two codes have their payload scanned for core owners as well as abyss events; the
    // third is scanned for events only.
    case kod::abyss_events_a:
    case kod::abyss_events_b: handle_abyss_events(world, p, time, CoresToo::Yes); break;
    case kod::abyss_events_c: handle_abyss_events(world, p, time, CoresToo::No); break;
    case kod::system_notice: handle_system_notice(world, p, time); break;
    case kod::rewards: handle_rewards(world, p, time); break;
    default: break;
    }
}

void boss_sighting_stage(MeterState& state, GameMessageView message, std::int64_t time)
{
    const Payload p(message.payload);
    switch (message.code) {
    case kod::npc_killed: handle_npc_killed(state.world, p, time); break;
    // Appear and gone share the entity map, so an appear has to be handled before the matching
    // gone for the boss to be recognised.
    case kod::entity_appear: handle_boss_appear(state.world, state.boss_entities, p); break;
    case kod::entity_gone: handle_boss_gone(state.world, state.boss_entities, p, time); break;
    default: break;
    }
}

} // namespace zv
