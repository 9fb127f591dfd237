#include "boj/zpravy/dispatch.hpp"

#include "boj/souboj/tallies_stub.hpp"
#include "boj/zpravy/fight_rules.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

using test::PayloadBuilder;

struct DispatchFixture : ::testing::Test {
    MeterState state;
    TallyStubLog& log = tally_stub_log();
    void SetUp() override { log.reset(); }
    void feed(const GameMessage& m, std::int64_t time = 10'000) { dispatch_game_message(state, m, time); }
};

GameMessage movement(std::uint64_t entity, std::uint8_t marker, float x, float y, float z)
{
    return PayloadBuilder{}.varint(entity).u8(marker).f32le(x).f32le(y).f32le(z).message(15415);
}

TEST_F(DispatchFixture, ZoneChangePosition)
{
    GameMessage short_zone = test::zone_change(3, 1, 2, 3);
    short_zone.payload.resize(27);
    feed(short_zone);
    EXPECT_FALSE(state.position);
    EXPECT_EQ(state.fight.zone, 3u); // the combat decoder still saw it
    feed(test::zone_change(4, 1.5f, -2.5f, 3.5f), 12'345);
    ASSERT_TRUE(state.position);
    EXPECT_EQ(state.position->time, 12'345u);
    EXPECT_EQ(state.position->x, 1.5f);
    EXPECT_EQ(state.position->y, -2.5f);
    EXPECT_EQ(state.position->z, 3.5f);
}

TEST_F(DispatchFixture, MovementOfTheOwnEntity)
{
    feed(movement(16'961, 3, 1, 2, 3));
    EXPECT_FALSE(state.position); // own entity unknown

    state.fight.own_entity = 16'961;
    feed(movement(16'961, 2, 1, 2, 3));
    EXPECT_FALSE(state.position);
    feed(movement(500, 3, 1, 2, 3));
    EXPECT_FALSE(state.position);
    GameMessage short_move = movement(16'961, 3, 1, 2, 3);
    short_move.payload.pop_back();
    feed(short_move);
    EXPECT_FALSE(state.position);

    // The raw id 1,000,001 normalises to the own entity 16,961.
    feed(movement(1'000'001, 3, 7, 8, 9));
    ASSERT_TRUE(state.position);
    EXPECT_EQ(state.position->x, 7.0f);
}

TEST_F(DispatchFixture, PositionAcceptance)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {999'999.9f, 0, 0, true},    {1'000'000.0f, 0, 0, false}, {0, -1'000'000.0f, 0, false},
        {0, -999'999.9f, 0, true},   {0, 0, 5'000'000.0f, true},  {nan, 0, 0, false},
        {0, inf, 0, false},          {0, 0, -inf, false},         {0, 0, nan, false},
    };
    for (const auto& c : cases) {
        state.position.reset();
        feed(test::zone_change(1, c.x, c.y, c.z));
        EXPECT_EQ(state.position.has_value(), c.accepted) << c.x << " " << c.y << " " << c.z;
    }
    // A rejected position leaves the previous one.
    feed(test::zone_change(1, 1, 1, 1), 1);
    feed(test::zone_change(1, nan, 1, 1), 2);
    EXPECT_EQ(state.position->time, 1u);
}

TEST_F(DispatchFixture, DpsSwitchGatesDamageAndEffects)
{
    state.funkce.dps = false;
    feed(test::direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9}));
    feed(test::effect_amount({.target = 5, .kind = 9, .source = 6, .instance = 1, .effect = 1, .value = 3}));
    EXPECT_TRUE(log.hits.empty());
    EXPECT_TRUE(state.fight.code_counts.empty());
    EXPECT_TRUE(state.fight.effect_registry.empty());
    state.fight.own_entity = 7;
    feed(test::entity_hp(7, 500));
    EXPECT_EQ(state.fight.own_hp, 500u);

    state.funkce.dps = true;
    feed(test::direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9}));
    EXPECT_EQ(log.hits.size(), 1u);
}

TEST_F(DispatchFixture, OtherSwitchesDoNotStopTheCombatDecoder)
{
    state.funkce = Funkce{false, false, false, false};
    feed(test::monster_appears(40, 2'000'001, std::pair{5u, 10u}));
    feed(test::own_character(7, "Hrdina", 2000, 9));
    EXPECT_TRUE(state.fight.entities.contains(40));
    EXPECT_EQ(state.fight.own_entity, 7u);
}

TEST_F(DispatchFixture, UnknownCodeIsOnlyCounted)
{
    feed(GameMessage{12345, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}});
    EXPECT_EQ(state.fight.code_counts.size(), 1u);
    EXPECT_EQ(state.fight.code_counts.at(12345), 1u);
    EXPECT_FALSE(state.position);
}

TEST_F(DispatchFixture, NegativeMessageTimeIsClampedForTheFight)
{
    feed(test::named_appears(50, "Vlastnik", 60), -5);
    EXPECT_EQ(state.fight.appearance_times.at(50), 0u);
}

// One fight as the game tells it: the user, a party member, a strong
// monster, damage, a heal, a shield on the user and the kill.
TEST_F(DispatchFixture, ScriptedFight)
{
    std::int64_t t = 1'000'000;
    const std::uint64_t me = 16'961;     // raw 1,000,001
    const std::uint64_t friend_ = 2'222; // party member
    const std::uint64_t boss = 3'333;
    feed(test::own_character(1'000'001, "Hrdina", 2017, 9), t);
    feed(test::other_character(friend_, "Kamarad", 13, 2100), t);
    feed(test::party_roster({{"Kamarad", 60}}), t);
    feed(test::monster_appears(boss, 2'400'000, std::pair{1'000'000u, 1'000'000u}), t);
    EXPECT_EQ(state.fight.own_entity, me);
    EXPECT_EQ(entity_display_name(state.fight, friend_), "Kamarad");

    feed(test::direct_damage({.target = boss, .source = 1'000'001, .skill = 11'020'001, .kind = 3, .amount = 400'000}), t += 100);
    feed(test::direct_damage({.target = boss, .source = friend_, .skill = 12'030'001, .kind = 2, .amount = 300'000}), t += 100);
    EXPECT_EQ(state.fight.target, boss); // the stand-in tallies opened the fight
    feed(test::effect_amount({.target = me, .kind = 9, .source = friend_, .instance = 4, .effect = 1232000031, .value = 5000}), t += 100);
    feed(test::effect_amount({.target = me, .kind = 11, .source = boss, .instance = 4, .effect = 1232000031, .value = 3000, .consumed = 2000}), t += 100);
    feed(test::effect_amount({.target = me, .kind = 9, .source = friend_, .instance = 5, .effect = 1100000100, .value = 1}), t += 100);
    feed(test::effect_amount({.target = me, .kind = 11, .source = friend_, .instance = 5, .effect = 1100000100, .value = 0, .consumed = 0}), t);
    feed(test::effect_amount({.target = me, .kind = 11, .source = me, .instance = 6, .effect = 1100000200, .value = 0, .consumed = 700}), t += 100);
    feed(test::entity_hp(boss, 300'000), t += 100);
    feed(test::entity_hp(boss, 0), t += 100);

    ASSERT_EQ(log.hits.size(), 3u);
    EXPECT_EQ(log.hits[0], (HitEvent{me, boss, 400'000, 0, 11'020'001, 1, 0, 0}));
    EXPECT_EQ(log.hits[1], (HitEvent{friend_, boss, 300'000, 0, 12'030'001, 0, 0, 0}));
    EXPECT_EQ(log.hits[2], (HitEvent{me, me, 700, 0, 1100000200, 0, 1, 1})); // a heal of unknown effect on one side
    EXPECT_EQ(log.fights_ended, std::vector<bool>{true});

    const auto& kamarad = state.fight.tallies.at("Kamarad");
    EXPECT_EQ(kamarad.shield_capacity, 5000u);
    EXPECT_EQ(kamarad.shields_others, 2000u);
    EXPECT_EQ(kamarad.shield_recipients.at("Hrdina"), 2000u);
    EXPECT_EQ(state.fight.tallies.at("Hrdina").absorbed, 2000u);
    EXPECT_EQ(state.fight.pending_absorbs, (std::vector<PendingAbsorb>{{1'000'400, boss, 2000}}));
    EXPECT_EQ(state.fight.entities.at(boss).hp, 0u);
    EXPECT_EQ(state.fight.code_counts.at(1080), 2u);
}

} // namespace
} // namespace zv
