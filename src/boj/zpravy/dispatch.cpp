/*
 * Passes one message through the stages in a fixed order. The position is updated first, then the
 * combat decoder changes the fight state, and the world, boss, currency, pet, equipment and buff
 * stages follow for the codes they list. One message may reach several stages.
 */
#include "boj/zpravy/dispatch.hpp"

#include "boj/zpravy/combat_decoder.hpp"
#include "boj/zpravy/normalizace.hpp"
#include "boj/zpravy/payload_reader.hpp"
#include "boj/zpravy/tracker_stages.hpp"

#include <cmath>
#include <optional>

namespace zv {
namespace {

// NaN and infinite values fail. Only x and y are bounded; z just has to be finite.
bool acceptable_position(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(x) < 1'000'000.0f &&
           std::fabs(y) < 1'000'000.0f;
}

// Zero and negative times become 0, since a plain cast would turn -1 into a huge time.
std::uint64_t message_time_ms(std::int64_t time) { return time > 0 ? static_cast<std::uint64_t>(time) : 0; }

// The lists are fixed at compile time, so each test is a few compares and no
// list is built per message.
template <std::uint16_t... Codes>
bool is_one_of(std::uint16_t code)
{
    return ((code == Codes) || ...);
}

} // namespace

void apply_position_stage(MeterState& state, GameMessageView message, std::int64_t time)
{
    const Payload p(message.payload);
    std::optional<float> x, y, z;
    // 28 bytes are just enough for the three four-byte floats at 16, 20 and 24.
    if (message.code == kod::zone_change && p.size() >= 28) {
        x = f32_at(p, 16);
        y = f32_at(p, 20);
        z = f32_at(p, 24);
    } else if (message.code == kod::entity_movement && state.fight.own_entity && !p.empty()) {
        // read_varint moves pos behind the id. The byte there must be 3, and the coordinates start
        // right after it.
        std::size_t pos = 0;
        const auto id = read_varint(p, pos);
        // The own entity is kept normalised; compare like with like.
        if (!id || normalize_entity_id(*id) != *state.fight.own_entity || pos >= p.size() || p[pos] != 3)
            return;
        x = f32_at(p, pos + 1);
        y = f32_at(p, pos + 5);
        z = f32_at(p, pos + 9);
    }
    // One missing or rejected coordinate keeps the old position; it is never replaced in part.
    if (!x || !y || !z || !acceptable_position(*x, *y, *z))
        return;
    state.position = UserPosition{message_time_ms(time), *x, *y, *z};
}

void dispatch_game_message(MeterState& state, GameMessageView message, std::int64_t time)
{
    const std::uint16_t code = message.code;
    apply_position_stage(state, message, time);

    // With dps off, only these two codes skip the decoder, and so they are not counted either. The
    // others still pass, which keeps names, entities and zones up to date.
    const bool combat_gated = code == kod::direct_damage || code == kod::effect_amount;
    if (!combat_gated || state.funkce.dps)
        decode_combat_message(state.fight, message, message_time_ms(time));

    // This stage and the next two run whatever the feature switches say; the pet, equipment and
    // buff stages each need their own.
    if (is_one_of<kod::server_time, kod::abyss_end, kod::legion_message, kod::core_owners, kod::abyss_events_a,
                  kod::abyss_events_b, kod::abyss_events_c, kod::system_notice, kod::rewards>(code))
        world_stage(state, message, time);
    if (is_one_of<kod::npc_killed, kod::entity_appear, kod::entity_gone>(code))
        boss_sighting_stage(state, message, time);

    if (is_one_of<kod::full_inventory, kod::inventory_changes>(code))
        currency_stage(state, message, time);

    if (state.funkce.pety && is_one_of<kod::pet_collection, kod::pet_souls, kod::zone_change, kod::entity_appear,
                                             kod::entity_gone, kod::pet_item>(code))
        pet_stage(state, message, time);
    if (state.funkce.vybava && is_one_of<kod::full_inventory, kod::inventory_changes, kod::inventory_payload,
                                               kod::equipment_a, kod::equipment_b>(code))
        equipment_stage(state, message, time);
    if (state.funkce.buffy && is_one_of<kod::server_time, kod::item_use, kod::buff_applied_marked,
                                              kod::buff_applied, kod::buff_removed, kod::own_character>(code))
        buff_stage(state, message, time);
}

} // namespace zv
