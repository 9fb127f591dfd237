/*
 * Declares the decoder's entry point and one handler per message code. Callers normally go through
 * decode_combat_message, which also does the counting; a handler called directly changes the same
 * context but leaves the counts alone.
 */
#pragma once
// The combat message decoder: counts every code and turns the combat
// messages into fight-context changes and hit events.

#include "boj/ramec/game_message.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstdint>

namespace zv {

// The time now is in milliseconds and is passed on to the handlers that need one.
void decode_combat_message(FightContext& context, GameMessageView message, std::uint64_t now);

void handle_direct_damage(FightContext& context, Payload payload, std::uint64_t now);  // 1080
void handle_effect_amount(FightContext& context, Payload payload, std::uint64_t now);  // 1336
// with_marker is true for 10808 and false for 11064. Only the marked form records the caster of
// the instance.
void handle_buff_applied(FightContext& context, Payload payload, bool with_marker, std::uint64_t now); // 10808, 11064
void handle_buff_removed(FightContext& context, Payload payload);                      // 11320

// The handlers from here on are defined in entity_messages.cpp.
void handle_entity_state(FightContext& context, Payload payload, std::uint64_t now);    // 141
void handle_party_roster(FightContext& context, Payload payload);                       // 663
void handle_zone_change(FightContext& context, Payload payload, std::uint64_t now);     // 8502
void handle_npc_killed(FightContext& context, Payload payload);                         // 11863
void handle_own_character(FightContext& context, Payload payload);                      // 13110
void handle_entity_appear(FightContext& context, Payload payload, std::uint64_t now);   // 16694
void handle_entity_gone(FightContext& context, Payload payload);                        // 16950
void handle_other_character(FightContext& context, Payload payload);                    // 17718

} // namespace zv
