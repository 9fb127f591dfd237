// The three trackers behind the message dispatcher: their gates and what
// they see of the stages before them.
#include "boj/meter_state.hpp"
#include "boj/zpravy/dispatch.hpp"
#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::PayloadBuilder;

// One record must pass through both stages in order: the buff entry is kept only if entity 77,
// named in the same record, is already known as the own one.
TEST(TrackerStages, BuffStageSeesTheOwnEntityTheCombatStageLearnedFromTheSameRecord)
{
    MeterState state;
    // The payload value equals the receive time, so the end time in the entry below is expected
    // back unchanged.
    dispatch_game_message(state, PayloadBuilder{}.i64le(1'000'000).message(54), 1'000'000);
    GameMessage record = test::own_character(77, "Hrdina", 2001, 12);
    PayloadBuilder entry;
    // The entry is appended to the finished character record, with 60'000 as its duration and
    // 1'030'000 as its end.
    entry.u8(16).u8(0).u32le(21'000'000).i64le(60'000).u64le(1'030'000);
    record.payload.insert(record.payload.end(), entry.bytes_view().begin(), entry.bytes_view().end());
    dispatch_game_message(state, record, 1'000'000);
    ASSERT_EQ(state.fight.own_entity, 77u);
    ASSERT_EQ(state.buffs.live.size(), 1u);
    EXPECT_EQ(state.buffs.live.begin()->second.end_ms, 1'030'000u);
}

// Sends the same three messages twice, so the switches are the only difference between nothing
// stored and everything stored.
TEST(TrackerStages, EachTrackerRunsOnlyWhileItsSwitchIsOn)
{
    MeterState state;
    // Matches the 5 in the buff message, which makes it a buff on the own entity.
    state.fight.own_entity = 5;
    state.funkce.pety = state.funkce.vybava = state.funkce.buffy = false;
    const GameMessage souls = PayloadBuilder{}.u8(1).u32le(3).u32le(10).message(3472);
    const GameMessage levels = PayloadBuilder{}.zeros(3).varint(1).u64le(9).u8(4).message(36322);
    const GameMessage buff = test::buff_applied(5, 1, 987, 5000, 5, false);
    for (const GameMessage* m : {&souls, &levels, &buff})
        dispatch_game_message(state, *m, 1000);
    EXPECT_TRUE(state.pets.recent.empty());
    EXPECT_TRUE(state.equipment.slots.empty());
    EXPECT_TRUE(state.buffs.live.empty());

    state.funkce.pety = state.funkce.vybava = state.funkce.buffy = true;
    for (const GameMessage* m : {&souls, &levels, &buff})
        dispatch_game_message(state, *m, 1000);
    EXPECT_EQ(state.pets.recent, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(state.equipment.slots.at(4), 9u);
    EXPECT_EQ(state.buffs.live.size(), 1u);
}

// The zone has to arrive in the pet tracker's own state, and the change must mark its view for
// sending.
TEST(TrackerStages, ZoneChangeReachesThePetTracker)
{
    MeterState state;
    dispatch_game_message(state, test::zone_change(20), 1000);
    EXPECT_EQ(state.pets.zone, 20u);
    EXPECT_TRUE(state.pets.view_changed);
}

} // namespace
} // namespace zv
