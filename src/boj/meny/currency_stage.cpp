/*
 * Routes the two inventory message codes to handle_inventory with the matching kind, since a full
 * inventory may first drop the stored objects; other codes leave the state untouched.
 */
#include "boj/meny/currency_tracker.hpp"
#include "boj/zpravy/dispatch.hpp"
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void currency_stage(MeterState& state, GameMessageView message, std::int64_t time)
{
    if (message.code == kod::full_inventory)
        handle_inventory(state.currencies, InventoryMessage::Full, message.payload, time);
    else if (message.code == kod::inventory_changes)
        handle_inventory(state.currencies, InventoryMessage::Changes, message.payload, time);
}

} // namespace zv
