/*
 * Names the message codes and declares the entry that sends each message through the stages.
 * Messages should be passed in the order they arrived, because later ones rely on the names,
 * entities and own id learned from earlier ones.
 */
#pragma once
// The single entry of message decoding: runs the stages in their fixed order.

#include "boj/ramec/game_message.hpp"
#include "boj/meter_state.hpp"

#include <cstdint>

namespace zv {

namespace kod {
// The combat decoder's switch repeats its codes as plain numbers, so a changed code has to be
// changed in both places.
inline constexpr std::uint16_t server_time = 54;
// This code, party and other_character are in no stage list of the dispatcher; only the combat
// decoder acts on them.
inline constexpr std::uint16_t entity_state = 141;
inline constexpr std::uint16_t pet_collection = 144;
inline constexpr std::uint16_t abyss_end = 227;
inline constexpr std::uint16_t party = 663;
inline constexpr std::uint16_t legion_message = 906;
inline constexpr std::uint16_t core_owners = 995;
inline constexpr std::uint16_t direct_damage = 1080;
inline constexpr std::uint16_t effect_amount = 1336;
inline constexpr std::uint16_t abyss_events_a = 1507;
inline constexpr std::uint16_t abyss_events_b = 2019;
inline constexpr std::uint16_t abyss_events_c = 2275;
inline constexpr std::uint16_t pet_souls = 3472;
inline constexpr std::uint16_t full_inventory = 4438;
inline constexpr std::uint16_t item_use = 4950;
inline constexpr std::uint16_t inventory_changes = 6998;
inline constexpr std::uint16_t zone_change = 8502;
inline constexpr std::uint16_t inventory_payload = 9046;
inline constexpr std::uint16_t buff_applied_marked = 10808;
inline constexpr std::uint16_t buff_applied = 11064;
inline constexpr std::uint16_t buff_removed = 11320;
inline constexpr std::uint16_t npc_killed = 11863;
inline constexpr std::uint16_t own_character = 13110;
// Used only for the position, and only once the own entity is known.
inline constexpr std::uint16_t entity_movement = 15415;
inline constexpr std::uint16_t entity_appear = 16694;
inline constexpr std::uint16_t entity_gone = 16950;
inline constexpr std::uint16_t other_character = 17718;
inline constexpr std::uint16_t system_notice = 18061;
inline constexpr std::uint16_t equipment_a = 36322;
inline constexpr std::uint16_t equipment_b = 36578;
inline constexpr std::uint16_t pet_item = 37206;
inline constexpr std::uint16_t rewards = 44886;
} // namespace kod

// The signed time is in milliseconds; the position and combat stages take a value of zero or less
// as 0.
void dispatch_game_message(MeterState& state, GameMessageView message, std::int64_t time);

// Position from 8502 and 15415; accepted positions replace the user's position.
void apply_position_stage(MeterState& state, GameMessageView message, std::int64_t time);

} // namespace zv
