/*
 * Feeds a game message to the buff tracker, with the fight as read-only context.
 */
#include "boj/buffy/buff_tracker.hpp"
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void buff_stage(MeterState& state, GameMessageView message, std::int64_t time)
{
    apply_buff_message(state.buffs, state.fight, message.code, message.payload, time);
}

} // namespace zv
