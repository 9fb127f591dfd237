/*
 * Hands the code and payload of a message to the equipment tracker; the time is unused.
 */
#include "boj/vybava/equipment_tracker.hpp"
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void equipment_stage(MeterState& state, GameMessageView message, std::int64_t)
{
    apply_equipment_message(state.equipment, message.code, message.payload);
}

} // namespace zv
