/*
 * Hands the message code and payload to apply_pet_message and ignores the third argument.
 */
#include "boj/pety/pet_tracker.hpp"
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void pet_stage(MeterState& state, GameMessageView message, std::int64_t)
{
    apply_pet_message(state.pets, message.code, message.payload);
}

} // namespace zv
