#pragma once
// The stages after the combat decoder. Each takes the whole meter state and
// the message with its time; the dispatcher hands each only its own codes.

#include "boj/ramec/game_message.hpp"
#include "boj/meter_state.hpp"

#include <cstdint>

namespace zv {

void world_stage(MeterState& state, GameMessageView message, std::int64_t time);
void boss_sighting_stage(MeterState& state, GameMessageView message, std::int64_t time);
void currency_stage(MeterState& state, GameMessageView message, std::int64_t time);
void pet_stage(MeterState& state, GameMessageView message, std::int64_t time);
void equipment_stage(MeterState& state, GameMessageView message, std::int64_t time);
void buff_stage(MeterState& state, GameMessageView message, std::int64_t time);

} // namespace zv
